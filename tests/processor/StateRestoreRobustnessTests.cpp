#include "processor/QuillarentProcessor.h"

#include <gtest/gtest.h>

// Blocks that the fuzzer found to break the framework's text and XML code, and
// their relatives: each is ignored, so the state stays as it was. The memory
// faults show only under AddressSanitizer (scripts/fuzz.sh asan); the endless
// loop shows anywhere.
//  - Malformed UTF-8: the framework steps over a multi-byte character by its
//    lead byte alone and so reads past the end of the text.
//  - A processing instruction inside an element, followed by text: the
//    framework's parser loops for ever.
//  - An unknown entity starting with '<' in an element's text: the parser
//    parses the entity's name as elements and reads past its end.
// None of these is anything the processor writes: it writes a declaration,
// elements and attributes, and escapes '<' and '&' in values.
namespace
{
    juce::MemoryBlock saved (QuillarentProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    juce::MemoryBlock blockWithBytes (const std::string& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock fromBase64 (const char* text)
    {
        juce::MemoryOutputStream out;
        juce::Base64::convertFromBase64 (out, text);
        return out.getMemoryBlock();
    }

    std::string attribute (const std::string& value)
    {
        return "<Parameters enharmonic=\"" + value + "\"/>";
    }
}

struct HostileBlock
{
    const char* name;
    juce::MemoryBlock block;

    friend void PrintTo (const HostileBlock& b, std::ostream* os) { *os << b.name; }
};

class ProcessorStateRobustness : public testing::TestWithParam<HostileBlock> {};

TEST_P (ProcessorStateRobustness, LeavesTheStateAsItWas)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    const auto before = saved (processor);

    const auto& block = GetParam().block;
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (saved (processor), before);
}

static std::vector<HostileBlock> hostileBlocks()
{
    return {
        { "Utf8FoundByFuzzer", fromBase64 (
              "VkMyIXYBegA8P3htbCB2ZXJzaW9uPSIxLjAiIGVWQzIhbmNvZGluZz0iFVRGLTgiPz4gPFBhcmFtZXRlcnMgZW5oYXJtb25pYz0ic2hh"
              "cnBzIj48Q2hpbGQgZW5oYXJtb25pYz0wY2hpbGQmIzEwO2hpbGQ+PC9QYXJhbWV0////////////////////////////////////////////"
              "//////////////////////////////////////////////////////////////9lcnM+AA==") },
        { "Utf8InvalidByte",          blockWithBytes (attribute ("\xff")) },
        { "Utf8LoneContinuation",     blockWithBytes (attribute ("\x80")) },
        { "Utf8CutBeforeZeroByte",    blockWithBytes (attribute ("\xe2\x88") + std::string (1, '\0') + "\"/>") },
        { "Utf8CutAtEndOfText",       blockWithBytes ("<Parameters enharmonic=\"a\"/>\xf0\x9f") },
        { "Utf8OverlongSlash",        blockWithBytes (attribute ("\xc0\xaf")) },
        { "Utf8Surrogate",            blockWithBytes (attribute ("\xed\xa0\x80")) },
        { "Utf8BeyondLastCodePoint",  blockWithBytes (attribute ("\xf4\x90\x80\x80")) },
        { "Utf8AsciiAfterLead",       blockWithBytes (attribute ("\xc3" "A")) },
        { "InstructionFoundByFuzzer", fromBase64 (
              "VkMyIdkAAAA8P3htbCBjbw9kaW5nPSJVVEYtOCI/PiA8UGFyYW1ldGVycyBlbmhhcm1vbmljPSJzaGFycHMiPjxDaGltZCBhPSIwIj44"
              "R25pYz0ic2hhcnBz3rw8Q2hpIC8+PD94bWwgdmVyc2lvbj0iMS4wIiBlbmNvZGluZz0iVVRGLTgiPz44NzExOyIvPgA=") },
        { "InstructionThenText",      blockWithBytes ("<Parameters enharmonic=\"flats\"><?x?>text</Parameters>") },
        { "InstructionInChild",       blockWithBytes ("<?xml version=\"1.0\"?><Parameters><C><?x y?> t</C></Parameters>") },
        { "InstructionAfterRoot",     blockWithBytes ("<?xml version=\"1.0\"?> <Parameters enharmonic=\"flats\"/><?x?>") },
        { "EntityFoundByFuzzer", fromBase64 (
              "VkMyIY//YwA8IURPQ1RZUEUiYXJ5THI9IjEmcj0iaW1uZz0iVVRGLTgiPiA8UGFyYT5ldAgICC8ICDM7OCAgIlAmPGFyYW1lMj48Q2hp"
              "CGhpbGTansKacnNpbzAmI3g0MTsvPgA=") },
        { "EntityNamedLikeAnElement", blockWithBytes ("<Parameters>&<a>&#x41;</Parameters>") },
        { "UnknownEntity",            blockWithBytes (attribute ("&nbsp;")) },
        { "AmpersandAlone",           blockWithBytes (attribute ("a & b")) },
        { "NumericReferenceTooLong",  blockWithBytes (attribute ("&#123456789;")) },
        { "DocumentTypeWithEntity",   blockWithBytes ("<!DOCTYPE Parameters [<!ENTITY e \"<x/>\">]><Parameters>&e;</Parameters>") },
        { "Comment",                  blockWithBytes ("<Parameters enharmonic=\"flats\"><!-- note --></Parameters>") },
        { "CharacterData",            blockWithBytes ("<Parameters enharmonic=\"flats\"><![CDATA[x]]></Parameters>") },
    };
}

INSTANTIATE_TEST_SUITE_P (Table, ProcessorStateRobustness, testing::ValuesIn (hostileBlocks()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (ProcessorStateRobustness, WellFormedNonAsciiTextIsRestoredAndSavedAgain)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    const std::string value = "\xc3\xa9 \xe2\x88\x86 \xf0\x9f\x8e\xb9"; // e-acute, increment, musical keyboard
    const auto block = blockWithBytes ("  <?xml version=\"1.0\" encoding=\"UTF-8\"?> " + attribute (value));
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (processor.treeState.state["enharmonic"].toString(), juce::String::fromUTF8 (value.data(), (int) value.size()));

    QuillarentProcessor restored ({ "Quillarent", false });
    const auto again = saved (processor);
    restored.setStateInformation (again.getData(), (int) again.getSize());
    EXPECT_EQ (saved (restored), again);
}

TEST (ProcessorStateRobustness, EveryReferenceTheWriterUsesIsRestored)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    const auto block = blockWithBytes ("<Parameters enharmonic=\"&amp;&quot;&apos;&lt;&gt;&#10;&#233;&#x41;\"/>");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (processor.treeState.state["enharmonic"].toString(), juce::String::fromUTF8 ("&\"'<>\n\xc3\xa9" "A"));
}
