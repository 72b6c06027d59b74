/*
 * Pins the processor's saved state and its settings exchange with the page. The state is a
 * Parameters value tree holding the five settings, saved as a block of magic, length, UTF-8 XML
 * text and a zero byte, and restored from such a block. Helpers build these blocks by hand so that
 * damaged ones can be fed to setStateInformation, which must then leave the state as it was.
 * applySettings writes a record's properties into the tree and notifies only on a real change, and
 * getSettings must answer exactly the five keys as readable JSON whatever the tree holds.
 * Settings::isStorableName is checked against the names that really survive a save and restore.
 */
#include "processor/QuillarentProcessor.h"
#include "processor/Settings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace
{
    // Returns the block getStateInformation writes, so two states can be compared byte for byte
    // with EXPECT_EQ on MemoryBlock.
    juce::MemoryBlock saved (QuillarentProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Hands the whole block, at its full size, to setStateInformation.
    void restore (QuillarentProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // A state block around the given text: magic, length, text, zero byte.
    juce::MemoryBlock blockWithText (const juce::String& xml, std::optional<int> storedLength = {})
    {
        // storedLength lets a test write a length that disagrees with the text, such as 0, -5, 12
        // or 100000 for the 33-byte text used below; with no value the true UTF-8 byte count is
        // written.
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        // MemoryOutputStream writes integers little-endian, which is why the saved header checked
        // below starts 0x56, 0x43, 0x32, 0x21 for this magic.
        out.writeInt (storedLength.value_or ((int) xml.getNumBytesAsUTF8()));
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // Builds a var holding a DynamicObject whose properties keep the order given. Tests rely on
    // that order when they read properties by index or compare JSON text.
    juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto o = std::make_unique<juce::DynamicObject>();

        for (const auto& [name, value] : properties)
            o->setProperty (name, value);

        return juce::var (o.release());
    }

    // Records the name of every property the tree reports as changed, repeats included, so the
    // array's size counts the notifications sent.
    struct PropertyCounter final : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { changed.add (id.toString()); }
        juce::StringArray changed;
    };

    // The text a fresh processor saves: the XML declaration, one space, then the five defaults in
    // the tree's property order, 148 bytes in all.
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

    // Properties keep the order they were created in, and a save writes them in that order, so
    // these indexes fix the attribute order of the saved XML.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), names[i]);

    // A fresh tree keeps the original types, while a restore turns every value into text as the
    // next tests show; these checks tell the two states apart.
    EXPECT_TRUE (tree["enharmonic"].isString());
    EXPECT_TRUE (tree["showInversions"].isBool());
    EXPECT_TRUE (tree["maxAlternatives"].isInt());
    EXPECT_EQ (tree["maxAlternatives"], juce::var (10));
}

TEST (ProcessorState, FreshProcessorSavesTheExactBlock)
{
    QuillarentProcessor processor ({ "Quillarent MIDI", true });
    const auto block = saved (processor);

    // 157 bytes = 8 header bytes (the magic, then the length 0x94 = 148) + 148 bytes of XML + the
    // zero byte at index 156.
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

    // After a restore every value is a string, "1" and "10" included, because XML attributes are
    // text; saving again still gives the identical block, since the save writes text either way.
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

    // Before any restore the tree holds real types, so true, 10 and false appear unquoted, in the
    // tree's key order.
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

    // showHelpBar is now the boolean true, so the same write compares equal and must not notify;
    // the count stays at one.
    restored.applySettings (object ({ { "showHelpBar", true } }));
    EXPECT_EQ (listener.changed.size(), 1);

    // Equal text of the same type is no change either.
    restored.applySettings (object ({ { "enharmonic", "sharps" } }));
    EXPECT_EQ (listener.changed.size(), 1);

    // The listener is a local, so it is removed before it goes out of scope, while the tree can
    // still call it.
    restored.treeState.state.removeListener (&listener);
}

TEST (ProcessorState, ExtraKeysAreKeptAndSavedButNotReturned)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    // zoom is none of the five settings, yet it is stored as a sixth property after them and
    // carried through a save; getSettings leaves it out.
    processor.applySettings (object ({ { "enharmonic", "flats" }, { "zoom", 1.5 } }));

    ASSERT_EQ (processor.treeState.state.getNumProperties(), 6);
    EXPECT_EQ (processor.treeState.state.getPropertyName (5).toString(), "zoom");

    QuillarentProcessor restored ({ "Quillarent", false });
    restore (restored, saved (processor));
    // The double 1.5 comes back from the restore as the text "1.5".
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

    // Only an object with properties can change anything: void, a number, a string, an array and
    // an empty object must all leave the saved block byte for byte the same.
    for (const auto& value : { juce::var(), juce::var (3), juce::var ("enharmonic"), juce::var (list), object ({}) })
    {
        processor.applySettings (value);
        // The streamed JSON names the input that changed the state when a case fails.
        EXPECT_EQ (saved (processor), before) << juce::JSON::toString (value, true);
    }
}

TEST (ProcessorState, RestoreAcceptsTheTagInAnyCaseAndKeepsIt)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    // The root tag is matched regardless of case, and the restored tree keeps the tag as written,
    // so the next save writes it back in lowercase.
    restore (processor, blockWithText ("<parameters enharmonic=\"flats\"/>"));

    EXPECT_EQ (processor.treeState.state.getType().toString(), "parameters");
    EXPECT_EQ (processor.treeState.state["enharmonic"].toString(), "flats");

    const auto block = saved (processor);
    // The XML text starts after the 8-byte header and stops before the trailing zero byte, hence
    // the offset of 8 and the size minus 9.
    EXPECT_TRUE (juce::String::fromUTF8 ((const char*) block.getData() + 8, (int) block.getSize() - 9)
                     .contains ("<parameters enharmonic=\"flats\"/>"));
}

TEST (ProcessorState, RestoreAppliesNoDefaults)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    // Only four of the five settings are present; the restore does not fill in showHelpBar with
    // its default.
    restore (processor, blockWithText ("<Parameters enharmonic=\"flats\" showInversions=\"1\" keyLabels=\"all\" "
                                       "maxAlternatives=\"4\"/>"));

    EXPECT_EQ (processor.treeState.state.getNumProperties(), 4);

    const auto settings = processor.getSettings();
    const auto* o = settings.getDynamicObject();
    // getSettings still lists the missing key, with a void value, which JSON writes as null.
    ASSERT_TRUE (o->hasProperty ("showHelpBar"));
    EXPECT_TRUE (o->getProperty ("showHelpBar").isVoid());
}

TEST (ProcessorState, StoredLengthBeyondTheBlockReadsToTheZeroByte)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    // The length field claims 100000 bytes while the block is far shorter; reading stops at the
    // zero byte, so the XML still restores.
    restore (processor, blockWithText ("<Parameters keyLabels=\"none\"/>", 100000));

    EXPECT_EQ (processor.treeState.state["keyLabels"].toString(), "none");
}

// A named block that setStateInformation must reject without touching the state.
struct IgnoredBlock
{
    const char* name;
    juce::MemoryBlock block;
};

class ProcessorStateIgnored : public testing::TestWithParam<IgnoredBlock> {};

TEST_P (ProcessorStateIgnored, LeavesTheStateAsItWas)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    // A non-default value is set first, so that a reset to defaults would also show up as a
    // difference.
    processor.applySettings (object ({ { "enharmonic", "flats" } }));
    const auto before = saved (processor);

    const auto& block = GetParam().block;
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (saved (processor), before);
}

// Damaged blocks built from good, a 33-byte valid text. withMagic overwrites the first four bytes
// with another magic, and truncated cuts a block to the given size. So EightBytes keeps only the
// header, and TruncatedBlock cuts into the text. ZeroLength and NegativeLength store lengths no
// text can have, and LengthCutsTheXml stores 12, which ends the text inside the tag. PlainText has
// no header at all.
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

// The row names become the test names.
INSTANTIATE_TEST_SUITE_P (Table, ProcessorStateIgnored, testing::ValuesIn (ignoredBlocks()),
                          [] (const auto& info) { return std::string (info.param.name); });

// Records as the page could send them, each with one property that the saved
// state cannot hold: a name that is no XML attribute name, or a value that is
// not text, a number or a boolean. That property is dropped; the others,
// valid extra keys included, are kept and survive saving and restoring.
struct BadRecord
{
    const char* name;
    juce::var record;
    // The five settings as text after a save and restore, in the fixed key order used by the test.
    juce::StringArray expectedFive;

    // Makes gtest print the row's name, rather than the struct's raw bytes, when a case fails.
    friend void PrintTo (const BadRecord& r, std::ostream* os) { *os << r.name; }
};

class ProcessorStateBadRecord : public testing::TestWithParam<BadRecord> {};

TEST_P (ProcessorStateBadRecord, OthersAreAppliedAndTheSavedStateRestores)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    processor.applySettings (GetParam().record);

    // fresh is the MIDI-effect build, so the test also requires that a state saved by one build
    // restores in the other.
    QuillarentProcessor fresh ({ "Quillarent MIDI", true });
    restore (fresh, saved (processor));

    juce::StringArray five;

    for (const auto* key : { "enharmonic", "showInversions", "keyLabels", "maxAlternatives", "showHelpBar" })
        five.add (fresh.treeState.state[key].toString());

    EXPECT_EQ (five.joinIntoString (", "), GetParam().expectedFive.joinIntoString (", "));
    EXPECT_EQ (fresh.treeState.state["zoom"].toString(), "2");
    // Six properties means the bad property was dropped while zoom was kept; the final comparison
    // requires that the restored tree saves exactly the same bytes again.
    EXPECT_EQ (fresh.treeState.state.getNumProperties(), 6);
    EXPECT_EQ (saved (fresh), saved (processor));
}

static std::vector<BadRecord> badRecords()
{
    // The page's record as text after a restore: flats, false, all, 3, true.
    const juce::StringArray applied { "flats", "0", "all", "3", "1" };

    // The page's whole record, a valid extra key, and the bad property in
    // between, so that keys after it must still be applied.
    auto withBadKey = [] (const char* badKeyJson)
    {
        // The JSON reader keeps the key order of the text, so the bad key sits third, after
        // showInversions.
        return juce::JSON::parse (juce::String::fromUTF8 (R"({"enharmonic": "flats", "showInversions": false, )")
                                  + badKeyJson
                                  + R"(, "keyLabels": "all", "maxAlternatives": 3, "showHelpBar": true, "zoom": 2})");
    };

    // Names that the framework's JSON reader refuses, set directly.
    auto withBadKeyName = [] (const juce::String& key)
    {
        // Built property by property so that the bad name also sits third, as in withBadKey.
        auto record = object ({ { "enharmonic", "flats" }, { "showInversions", false } });
        record.getDynamicObject()->setProperty (key, 1);

        for (const auto& [name, value] : { std::pair<const char*, juce::var> { "keyLabels", "all" }, { "maxAlternatives", 3 },
                                           { "showHelpBar", true }, { "zoom", 2 } })
            record.getDynamicObject()->setProperty (name, value);

        return record;
    };

    auto withValue = [] (const char* key, juce::var value)
    {
        auto record = object ({ { "enharmonic", "flats" }, { "showInversions", false }, { "keyLabels", "all" },
                                { "maxAlternatives", 3 }, { "showHelpBar", true }, { "zoom", 2 } });
        // setProperty on an existing name replaces the value in place, so the bad value takes that
        // setting's slot and the key order stays the same.
        record.getDynamicObject()->setProperty (key, value);
        return record;
    };

    auto with = [&] (int index, const char* text)
    {
        // Copies applied with one entry swapped for the default that a rejected value leaves in
        // place: sharps, 1, octaves, 10 or 0.
        auto five = applied;
        five.set (index, text);
        return five;
    };

    // The first rows break the name of an extra key, the next three its value, and the six after
    // them the value of one of the five settings. The last three use names with the base64: prefix
    // described in the comment above them.
    return {
        { "Space", withBadKey (R"("a b": 1)"), applied },
        { "Empty", withBadKeyName ({}), applied },
        { "Quote", withBadKey (R"("x\"y": 1)"), applied },
        { "LessThan", withBadKey (R"("<": 1)"), applied },
        { "GreaterThan", withBadKey (R"("a>": 1)"), applied },
        { "Ampersand", withBadKey (R"("a&b": 1)"), applied },
        { "Equals", withBadKey (R"("a=b": 1)"), applied },
        { "Slash", withBadKey (R"("a/b": 1)"), applied },
        { "Apostrophe", withBadKey (R"("a'b": 1)"), applied },
        { "LineBreak", withBadKey (R"("a\nb": 1)"), applied },
        { "Tab", withBadKey (R"("a\tb": 1)"), applied },
        { "StartsWithDigit", withBadKey (R"("1a": 1)"), applied },
        { "StartsWithHyphen", withBadKey (R"("-a": 1)"), applied },
        { "StartsWithDot", withBadKey (R"(".a": 1)"), applied },
        { "NonAsciiLetter", withBadKey (R"("cl\u00e9": 1)"), applied },
        { "Cyrillic", withBadKey (R"("\u043a\u043b\u044e\u0447": 1)"), applied },
        { "Emoji", withBadKey (R"("a\ud83c\udfb9": 1)"), applied },
        { "LoneSurrogate", withBadKeyName ("a" + juce::String::charToString (0xd800)), applied },
        { "ObjectValue", withBadKey (R"("extra": {"a": 1})"), applied },
        { "ArrayValue", withBadKey (R"("extra": [1, 2])"), applied },
        { "NullValue", withBadKey (R"("extra": null)"), applied },
        { "ObjectForASetting", withValue ("keyLabels", object ({ { "a", 1 } })), with (2, "octaves") },
        { "ArrayForASetting", withValue ("enharmonic", juce::var (juce::Array<juce::var> { "flats" })), with (0, "sharps") },
        { "NullForASetting", withValue ("showHelpBar", juce::var()), with (4, "0") },
        { "UndefinedForASetting", withValue ("maxAlternatives", juce::var::undefined()), with (3, "10") },
        { "BinaryForASetting", withValue ("showInversions", juce::var (juce::MemoryBlock ("ab", 2))), with (1, "1") },
        { "InfinityForASetting", withValue ("maxAlternatives", std::numeric_limits<double>::infinity()), with (3, "10") },
        // Saved as an attribute that the framework reads back as binary data
        // sized by its text: "-1." asks for all of memory.
        { "BinaryPrefix", withBadKey (R"("base64:x": "-1.")"), applied },
        { "BinaryPrefixOfASetting", withBadKey (R"("base64:enharmonic": "1.V.")"), applied },
        { "BinaryPrefixAlone", withBadKey (R"("base64:": "")"), applied },
    };
}

INSTANTIATE_TEST_SUITE_P (Table, ProcessorStateBadRecord, testing::ValuesIn (badRecords()),
                          [] (const auto& info) { return std::string (info.param.name); });

// The name rule against the real thing: a property set straight into the tree
// under a name with any one ASCII character, first or later in the name, is
// accepted exactly when it survives saving and restoring and is an XML name
// by the framework's own check. (Its parser also reads names that start with
// a digit, '-' or '.', which that check refuses, and a debug build of the
// framework stops at.)
TEST (ProcessorState, StorableNamesAreTheAsciiNamesThatRestore)
{
    for (juce::juce_wchar c = 1; c < 128; ++c)
    {
        // Each character from 1 to 127 is tried both first and in the middle of a name, each time
        // on fresh processors, so that one bad name cannot spoil the next try.
        for (const auto& name : { juce::String::charToString (c) + "a", "a" + juce::String::charToString (c) + "b" })
        {
            QuillarentProcessor processor ({ "Quillarent", false });
            processor.treeState.state.setProperty (name, "v", nullptr);

            QuillarentProcessor fresh ({ "Quillarent", false });
            restore (fresh, saved (processor));

            // A name counts as restoring only when the restored tree has six properties, the five
            // defaults and this one, and the value comes back as v.
            const auto restores = fresh.treeState.state.getNumProperties() == 6 && fresh.treeState.state[name] == juce::var ("v");
            // The message gives the character's code, since many of these characters do not print.
            EXPECT_EQ (Settings::isStorableName (name), restores && juce::XmlElement::isValidXmlName (name)) << "name " << name.toRawUTF8() << " (character " << (int) c << ")";
        }
    }
}

// Outside ASCII the framework's parser asks the C library, whose answer
// depends on the process's locale; in the "C" locale that a host may leave
// alone, a name as plain as "clé" makes the whole saved state unreadable.
TEST (ProcessorState, ANonAsciiNameCanMakeTheSavedStateUnreadable)
{
    const auto name = juce::String::fromUTF8 ("cl\xc3\xa9");
    EXPECT_FALSE (Settings::isStorableName (name));

    // Asked with a null locale, setlocale only queries the current one. Its text is copied before
    // the next setlocale call, which may overwrite it, so the test can put the locale back.
    const auto* previous = std::setlocale (LC_CTYPE, nullptr);
    const std::string restoreLocale = previous != nullptr ? previous : "C";
    std::setlocale (LC_CTYPE, "C");

    QuillarentProcessor processor ({ "Quillarent", false });
    processor.treeState.state.setProperty ("enharmonic", "flats", nullptr);
    // Both properties go straight into the tree, not through applySettings, so the unstorable name
    // reaches the saved state.
    processor.treeState.state.setProperty (name, "v", nullptr);

    QuillarentProcessor fresh ({ "Quillarent", false });
    restore (fresh, saved (processor));
    // The locale is restored before the checks, so the rest of the run sees the locale it had
    // before.
    std::setlocale (LC_CTYPE, restoreLocale.c_str());

    // enharmonic still holds the default sharps, so the restore rejected the whole block, not just
    // the one name.
    EXPECT_EQ (fresh.treeState.state["enharmonic"].toString(), "sharps");
}

// Whatever the tree holds, "getSettings" answers JSON that the page can read:
// exactly the five keys, each value one the page can take or null, which it
// reads as "use the default". The framework's JSON writer writes binary data
// and undefined unquoted, and text holding a surrogate or a code point past
// U+10FFFF as bytes that are not UTF-8.
struct TreeValue
{
    const char* name;
    juce::var value;
    // The expected JSON of keyLabels once the answer is parsed and written again, as UTF-8 bytes.
    const char* json;

    friend void PrintTo (const TreeValue& v, std::ostream* os) { *os << v.name; }
};

class ProcessorGetSettings : public testing::TestWithParam<TreeValue> {};

TEST_P (ProcessorGetSettings, AnswersFiveReadableKeys)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    // Any value is put straight into the tree under keyLabels, so getSettings has to cope with
    // types a restore or the page would not produce.
    processor.treeState.state.setProperty (SettingIds::keyLabels, GetParam().value, nullptr);

    const auto text = juce::JSON::toString (processor.getSettings(), true);
    // The text must first be valid UTF-8 and parse as a JSON object; only then are the keys and
    // the one value compared.
    ASSERT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));

    juce::var parsed;
    ASSERT_TRUE (juce::JSON::parse (text, parsed).wasOk()) << text;
    ASSERT_NE (parsed.getDynamicObject(), nullptr) << text;

    juce::StringArray keys;

    for (const auto& property : parsed.getDynamicObject()->getProperties())
        keys.add (property.name.toString());

    EXPECT_EQ (keys.joinIntoString (","), "enharmonic,showInversions,keyLabels,maxAlternatives,showHelpBar");
    // Writing the parsed value again compares it as JSON, so "null" means the answer carried null
    // for keyLabels.
    EXPECT_EQ (juce::JSON::toString (parsed["keyLabels"]), juce::String::fromUTF8 (GetParam().json)) << text;
}

// Text, integers, finite numbers and booleans come through as they are. Binary data, undefined,
// infinity, NaN, objects, lists, and text that is not valid Unicode all become null.
INSTANTIATE_TEST_SUITE_P (Table, ProcessorGetSettings, testing::ValuesIn (std::vector<TreeValue> {
    { "Text", "all", "\"all\"" },
    { "TextWithQuotesAndControls", juce::String ("a\"b\\c\x01"), "\"a\\\"b\\\\c\\u0001\"" },
    { "NonAsciiText", juce::String::fromUTF8 ("fl\xc3\xa5ts"), "\"fl\xc3\xa5ts\"" },
    { "Integer", 3, "3" },
    { "LargeInteger", (juce::int64) 1 << 40, "1099511627776" },
    { "Number", 2.5, "2.5" },
    { "Boolean", true, "true" },
    { "Void", juce::var(), "null" },
    { "Binary", juce::var (juce::MemoryBlock ("1.V.", 4)), "null" },
    { "EmptyBinary", juce::var (juce::MemoryBlock()), "null" },
    { "Undefined", juce::var::undefined(), "null" },
    { "Infinity", std::numeric_limits<double>::infinity(), "null" },
    { "NotANumber", std::numeric_limits<double>::quiet_NaN(), "null" },
    { "Object", juce::var (new juce::DynamicObject()), "null" },
    { "List", juce::var (juce::Array<juce::var> { 1, 2 }), "null" },
    { "LoneSurrogate", juce::String::charToString (0xd800), "null" },
    { "PastLastCodePoint", juce::String::charToString (0x110000), "null" },
}), [] (const auto& info) { return std::string (info.param.name); });

// A restored state that held the binary value: the page still gets a record.
TEST (ProcessorGetSettings, AfterRestoringABinaryValue)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    restore (processor, blockWithText ("<Parameters base64:enharmonic=\"1.V.\" showHelpBar=\"1\"/>"));

    // enharmonic comes back as binary data, which getSettings answers as null. The three settings
    // the block lacks are null too, and showHelpBar is the text "1" rather than a boolean.
    const auto text = juce::JSON::toString (processor.getSettings(), true);
    EXPECT_EQ (text, R"({"enharmonic": null, "showInversions": null, "keyLabels": null, "maxAlternatives": null, "showHelpBar": "1"})");
}
