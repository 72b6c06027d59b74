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
//  - Deep nesting: the framework's XML reader calls itself for each level and
//    overflows the stack.
// None of these is anything the processor writes: it writes a declaration,
// elements and attributes, and escapes '<' and '&' in values; its element has
// no children.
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

    std::string repeated (const std::string& text, int times)
    {
        std::string result;

        for (int i = 0; i < times; ++i)
            result += text;

        return result;
    }

    // The root, then levels - 1 elements each inside the one before, opened
    // by the given tag and closed again, all of them.
    std::string nested (int levels, const std::string& openTag = "<a>")
    {
        return "<Parameters enharmonic=\"flats\">" + repeated (openTag, levels - 1) + repeated ("</a>", levels - 1) + "</Parameters>";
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
        { "NestedThirtyThousandDeep", blockWithBytes ("<Parameters>" + repeated ("<a>", 30000)) },
        { "NestedOneLevelTooDeep",    blockWithBytes (nested (9)) },
        { "NestedWithTagsInValues",   blockWithBytes (nested (9, "<a x=\"></\">")) },
        { "NestedAfterEndTagInValue", blockWithBytes (nested (9, "<a x='/>'>")) },
        { "NestedAfterTextOfQuotes",  blockWithBytes (nested (9, "\"<a>")) },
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

// A state of the processor's kind with a few levels of children, as a later
// version might save: it restores as before, children and all.
TEST (ProcessorStateRobustness, NestingWithinEightLevelsIsRestored)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    const auto block = blockWithBytes (nested (8, "<a b=\"1\">"));
    processor.setStateInformation (block.getData(), (int) block.getSize());

    auto tree = processor.treeState.state;
    EXPECT_EQ (tree["enharmonic"].toString(), "flats");

    for (int level = 2; level <= 8; ++level)
    {
        ASSERT_EQ (tree.getNumChildren(), 1) << "level " << level;
        tree = tree.getChild (0);
        EXPECT_EQ (tree["b"].toString(), "1");
    }

    EXPECT_EQ (tree.getNumChildren(), 0);
}

// The framework reads an attribute named with the binary prefix as binary data
// sized by its text: "-1." asked for all of memory and the exception ended the
// host; "1.V." restored as binary data that the page could not read. Such an
// attribute is dropped and everything else in the block restored.
struct BinaryAttributeBlock
{
    const char* name;
    std::string text;
    const char* restoredXml;

    friend void PrintTo (const BinaryAttributeBlock& b, std::ostream* os) { *os << b.name; }
};

class ProcessorStateBinaryAttribute : public testing::TestWithParam<BinaryAttributeBlock> {};

TEST_P (ProcessorStateBinaryAttribute, IsDroppedAndTheRestRestored)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    const auto block = blockWithBytes (GetParam().text);
    processor.setStateInformation (block.getData(), (int) block.getSize());

    const auto xml = processor.treeState.state.createXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), GetParam().restoredXml);

    const auto settings = juce::JSON::toString (processor.getSettings(), true);
    EXPECT_TRUE (juce::JSON::parse (settings).isObject()) << settings;
}

INSTANTIATE_TEST_SUITE_P (Table, ProcessorStateBinaryAttribute, testing::ValuesIn (std::vector<BinaryAttributeBlock> {
    { "AllOfMemory", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters base64:x=\"-1.\"/>", "<Parameters/>" },
    { "AllOfMemoryBesideSettings", "<Parameters enharmonic=\"flats\" base64:x=\"-1.\" showHelpBar=\"1\"/>",
      "<Parameters enharmonic=\"flats\" showHelpBar=\"1\"/>" },
    { "BinarySetting", "<Parameters base64:enharmonic=\"1.V.\" keyLabels=\"all\"/>", "<Parameters keyLabels=\"all\"/>" },
    { "BinaryBesideTheSameSetting", "<Parameters enharmonic=\"flats\" base64:enharmonic=\"1.V.\"/>",
      "<Parameters enharmonic=\"flats\"/>" },
    { "SeveralAndRepeated", "<Parameters base64:a=\"1.V.\" keyLabels=\"all\" base64:a=\"-1.\" base64:=\"\" base64:b=\"2.\"/>",
      "<Parameters keyLabels=\"all\"/>" },
    { "InAChild", "<Parameters keyLabels=\"all\"><c base64:x=\"-1.\" d=\"1\"/></Parameters>",
      "<Parameters keyLabels=\"all\"><c d=\"1\"/></Parameters>" },
}), [] (const auto& info) { return std::string (info.param.name); });
