#include "processor/QuillarentProcessor.h"
#include "processor/Settings.h"

#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock saved (QuillarentProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    void restore (QuillarentProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // A state block around the given text: magic, length, text, zero byte.
    juce::MemoryBlock blockWithText (const juce::String& xml, std::optional<int> storedLength = {})
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt (storedLength.value_or ((int) xml.getNumBytesAsUTF8()));
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto o = std::make_unique<juce::DynamicObject>();

        for (const auto& [name, value] : properties)
            o->setProperty (name, value);

        return juce::var (o.release());
    }

    struct PropertyCounter final : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { changed.add (id.toString()); }
        juce::StringArray changed;
    };

    const char* defaultsXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters enharmonic=\"sharps\" "
                              "showInversions=\"1\" keyLabels=\"octaves\" maxAlternatives=\"10\" showHelpBar=\"0\"/>";
}

TEST (ProcessorState, FreshProcessorHoldsTheFiveDefaultsInOrder)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    const auto& tree = processor.treeState.state;

    EXPECT_EQ (tree.getType().toString(), "Parameters");
    EXPECT_EQ (tree.getNumChildren(), 0);
    ASSERT_EQ (tree.getNumProperties(), 5);

    const char* names[] = { "enharmonic", "showInversions", "keyLabels", "maxAlternatives", "showHelpBar" };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), names[i]);

    EXPECT_TRUE (tree["enharmonic"].isString());
    EXPECT_TRUE (tree["showInversions"].isBool());
    EXPECT_TRUE (tree["maxAlternatives"].isInt());
    EXPECT_EQ (tree["maxAlternatives"], juce::var (10));
}

TEST (ProcessorState, FreshProcessorSavesTheExactBlock)
{
    QuillarentProcessor processor ({ "Quillarent MIDI", true });
    const auto block = saved (processor);

    ASSERT_EQ (block.getSize(), 157u);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    const juce::uint8 header[] = { 0x56, 0x43, 0x32, 0x21, 0x94, 0x00, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (bytes, header, 8), 0);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes + 8, 148), defaultsXml);
    EXPECT_EQ (bytes[156], 0);
}

TEST (ProcessorState, RestoredValuesComeBackAsText)
{
    QuillarentProcessor source ({ "Quillarent", false });
    QuillarentProcessor target ({ "Quillarent", false });
    restore (target, saved (source));

    const auto settings = target.getSettings();
    auto* o = settings.getDynamicObject();
    ASSERT_NE (o, nullptr);

    const auto& props = o->getProperties();
    ASSERT_EQ (props.size(), 5);

    const char* expected[][2] = { { "enharmonic", "sharps" }, { "showInversions", "1" }, { "keyLabels", "octaves" },
                                  { "maxAlternatives", "10" }, { "showHelpBar", "0" } };

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (props.getName (i).toString(), expected[i][0]);
        EXPECT_TRUE (props.getValueAt (i).isString()) << expected[i][0];
        EXPECT_EQ (props.getValueAt (i).toString(), expected[i][1]);
    }

    EXPECT_EQ (saved (target), saved (source));
}

TEST (ProcessorState, GetSettingsOfAFreshProcessorKeepsTypes)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    const auto settings = processor.getSettings();

    EXPECT_EQ (juce::JSON::toString (settings, true),
               R"({"enharmonic": "sharps", "showInversions": true, "keyLabels": "octaves", "maxAlternatives": 10, "showHelpBar": false})");
}

TEST (ProcessorState, ApplySettingsWritesChangesAndNotifiesOnlyOnChange)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    QuillarentProcessor restored ({ "Quillarent", false });
    restore (restored, saved (processor));

    PropertyCounter listener;
    restored.treeState.state.addListener (&listener);

    // Text "0" becomes the boolean true: a change of value and type.
    restored.applySettings (object ({ { "showHelpBar", true } }));
    EXPECT_EQ (listener.changed, juce::StringArray { "showHelpBar" });
    EXPECT_TRUE (restored.treeState.state["showHelpBar"].isBool());

    restored.applySettings (object ({ { "showHelpBar", true } }));
    EXPECT_EQ (listener.changed.size(), 1);

    // Equal text of the same type is no change either.
    restored.applySettings (object ({ { "enharmonic", "sharps" } }));
    EXPECT_EQ (listener.changed.size(), 1);

    restored.treeState.state.removeListener (&listener);
}

TEST (ProcessorState, ExtraKeysAreKeptAndSavedButNotReturned)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    processor.applySettings (object ({ { "enharmonic", "flats" }, { "zoom", 1.5 } }));

    ASSERT_EQ (processor.treeState.state.getNumProperties(), 6);
    EXPECT_EQ (processor.treeState.state.getPropertyName (5).toString(), "zoom");

    QuillarentProcessor restored ({ "Quillarent", false });
    restore (restored, saved (processor));
    EXPECT_EQ (restored.treeState.state["zoom"].toString(), "1.5");
    EXPECT_EQ (restored.treeState.state["enharmonic"].toString(), "flats");
    const auto settings = restored.getSettings();
    EXPECT_EQ (settings.getDynamicObject()->getProperties().size(), 5);
}

TEST (ProcessorState, ApplySettingsIgnoresAnythingButAnObject)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    const auto before = saved (processor);

    juce::Array<juce::var> list { juce::var ("flats") };

    for (const auto& value : { juce::var(), juce::var (3), juce::var ("enharmonic"), juce::var (list), object ({}) })
    {
        processor.applySettings (value);
        EXPECT_EQ (saved (processor), before) << juce::JSON::toString (value, true);
    }
}

TEST (ProcessorState, RestoreAcceptsTheTagInAnyCaseAndKeepsIt)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    restore (processor, blockWithText ("<parameters enharmonic=\"flats\"/>"));

    EXPECT_EQ (processor.treeState.state.getType().toString(), "parameters");
    EXPECT_EQ (processor.treeState.state["enharmonic"].toString(), "flats");

    const auto block = saved (processor);
    EXPECT_TRUE (juce::String::fromUTF8 ((const char*) block.getData() + 8, (int) block.getSize() - 9)
                     .contains ("<parameters enharmonic=\"flats\"/>"));
}

TEST (ProcessorState, RestoreAppliesNoDefaults)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    restore (processor, blockWithText ("<Parameters enharmonic=\"flats\" showInversions=\"1\" keyLabels=\"all\" "
                                       "maxAlternatives=\"4\"/>"));

    EXPECT_EQ (processor.treeState.state.getNumProperties(), 4);

    const auto settings = processor.getSettings();
    const auto* o = settings.getDynamicObject();
    ASSERT_TRUE (o->hasProperty ("showHelpBar"));
    EXPECT_TRUE (o->getProperty ("showHelpBar").isVoid());
}

TEST (ProcessorState, StoredLengthBeyondTheBlockReadsToTheZeroByte)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    restore (processor, blockWithText ("<Parameters keyLabels=\"none\"/>", 100000));

    EXPECT_EQ (processor.treeState.state["keyLabels"].toString(), "none");
}

struct IgnoredBlock
{
    const char* name;
    juce::MemoryBlock block;
};

class ProcessorStateIgnored : public testing::TestWithParam<IgnoredBlock> {};

TEST_P (ProcessorStateIgnored, LeavesTheStateAsItWas)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    processor.applySettings (object ({ { "enharmonic", "flats" } }));
    const auto before = saved (processor);

    const auto& block = GetParam().block;
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (saved (processor), before);
}

static std::vector<IgnoredBlock> ignoredBlocks()
{
    const juce::String good = "<Parameters enharmonic=\"sharps\"/>";
    auto withMagic = [] (juce::uint32 magic, juce::MemoryBlock block)
    {
        block.copyFrom (&magic, 0, 4);
        return block;
    };
    auto truncated = [] (juce::MemoryBlock block, size_t size)
    {
        block.setSize (size);
        return block;
    };

    return {
        { "Empty", {} },
        { "EightBytes", truncated (blockWithText (good), 8) },
        { "NotTheMagic", withMagic (0x21324357, blockWithText (good)) },
        { "PlainText", juce::MemoryBlock ("<Parameters enharmonic=\"flats\"/>", 33) },
        { "ZeroLength", blockWithText (good, 0) },
        { "NegativeLength", blockWithText (good, -5) },
        { "NotXml", blockWithText ("this is not xml at all") },
        { "OtherRootTag", blockWithText ("<Settings enharmonic=\"sharps\"/>") },
        { "LengthCutsTheXml", blockWithText (good, 12) },
        { "TruncatedBlock", truncated (blockWithText (good), 20) },
        { "UnclosedElement", blockWithText ("<Parameters enharmonic=\"sharps\">") },
        { "UnclosedAttribute", blockWithText ("<Parameters enharmonic=\"sha") },
        { "CutAfterAnAttribute", blockWithText ("<Parameters enharmonic=\"flats\" ") },
    };
}

INSTANTIATE_TEST_SUITE_P (Table, ProcessorStateIgnored, testing::ValuesIn (ignoredBlocks()),
                          [] (const auto& info) { return std::string (info.param.name); });
