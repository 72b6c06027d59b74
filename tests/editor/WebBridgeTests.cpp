// The bridge's bodies without a web view: the "midi-notes" payload built from
// the held-note table, and the two native functions against a processor.

#include "editor/WebBridge.h"
#include "processor/QuillarentProcessor.h"

#include <gtest/gtest.h>

#include <thread>

template <typename Case>
static std::string caseName (const testing::TestParamInfo<Case>& param) { return param.param.name; }

namespace
{
    juce::MidiBuffer noteOns (const std::vector<int>& notes)
    {
        juce::MidiBuffer midi;

        for (auto n : notes)
            midi.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 0);

        return midi;
    }

    juce::String json (const juce::var& value)
    {
        return juce::JSON::toString (value, juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::none));
    }

    juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto o = std::make_unique<juce::DynamicObject>();

        for (const auto& [name, value] : properties)
            o->setProperty (name, value);

        return juce::var (o.release());
    }

    // Calls a native function the way the framework does and records what it
    // completed with; the completion must come before the call returns.
    struct Completion
    {
        int calls = 0;
        juce::var result { "not completed" };

        juce::WebBrowserComponent::NativeFunctionCompletion function()
        {
            return [this] (juce::var value)
            {
                ++calls;
                result = std::move (value);
            };
        }
    };

    juce::String treeXml (QuillarentProcessor& p)
    {
        return p.treeState.state.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    const Deliverable instrument { "Quillarent", false };
    const juce::String defaultSettingsJson = R"({"enharmonic":"sharps","showInversions":true,"keyLabels":"octaves","maxAlternatives":10,"showHelpBar":false})";
}

//==============================================================================
struct PayloadCase
{
    const char* name;
    std::vector<int> played;
    juce::String expectedJson;
};

class EditorWebBridgePayload : public testing::TestWithParam<PayloadCase> {};

static juce::String allNotesJson()
{
    juce::StringArray numbers;

    for (int n = 0; n < 128; ++n)
        numbers.add (juce::String (n));

    return "[" + numbers.joinIntoString (",") + "]";
}

static std::vector<int> allNotesDescending()
{
    std::vector<int> notes;

    for (int n = 127; n >= 0; --n)
        notes.push_back (n);

    return notes;
}

TEST_P (EditorWebBridgePayload, ListsHeldNotesAscendingEachOnce)
{
    QuillarentProcessor processor (instrument);
    processor.heldNotes.process (noteOns (GetParam().played));

    const auto payload = WebBridge::midiNotesPayload (processor.heldNotes);

    EXPECT_TRUE (payload.isArray());
    EXPECT_EQ (json (payload), GetParam().expectedJson);

    // Built afresh from the table on every call: the same list again.
    EXPECT_EQ (json (WebBridge::midiNotesPayload (processor.heldNotes)), GetParam().expectedJson);
}

INSTANTIATE_TEST_SUITE_P (Table, EditorWebBridgePayload,
    testing::Values (PayloadCase { "Empty", {}, "[]" },
                     PayloadCase { "TriadInOrder", { 60, 64, 67 }, "[60,64,67]" },
                     PayloadCase { "TriadUnsorted", { 67, 60, 64 }, "[60,64,67]" },
                     PayloadCase { "RepeatedNoteOnce", { 64, 60, 64, 67, 60 }, "[60,64,67]" },
                     PayloadCase { "Extremes", { 127, 0 }, "[0,127]" },
                     PayloadCase { "All128", allNotesDescending(), allNotesJson() }),
    caseName<PayloadCase>);

TEST (EditorWebBridgePayload, FollowsReleases)
{
    QuillarentProcessor processor (instrument);
    processor.heldNotes.process (noteOns ({ 60, 64, 67 }));

    juce::MidiBuffer release;
    release.addEvent (juce::MidiMessage::noteOff (1, 64), 0);
    processor.heldNotes.process (release);
    EXPECT_EQ (json (WebBridge::midiNotesPayload (processor.heldNotes)), "[60,67]");

    juce::MidiBuffer allOff;
    allOff.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    processor.heldNotes.process (allOff);
    EXPECT_EQ (json (WebBridge::midiNotesPayload (processor.heldNotes)), "[]");
}

//==============================================================================
struct GetSettingsCase
{
    const char* name;
    juce::Array<juce::var> arguments;
};

class EditorWebBridgeGetSettings : public testing::TestWithParam<GetSettingsCase> {};

TEST_P (EditorWebBridgeGetSettings, CompletesOnceWithTheFiveSettingsWhateverTheArguments)
{
    QuillarentProcessor processor (instrument);
    Completion completion;

    WebBridge::getSettings (processor, GetParam().arguments, completion.function());

    EXPECT_EQ (completion.calls, 1);
    EXPECT_EQ (json (completion.result), defaultSettingsJson);
}

INSTANTIATE_TEST_SUITE_P (Table, EditorWebBridgeGetSettings,
    testing::Values (GetSettingsCase { "NoArguments", {} },
                     GetSettingsCase { "OneObject", { object ({ { "enharmonic", "flats" } }) } },
                     GetSettingsCase { "SeveralOfAnyKind", { juce::var ("x"), juce::var (3), juce::var() } }),
    caseName<GetSettingsCase>);

TEST (EditorWebBridgeGetSettings, HandsOnRestoredValuesAsTheTreeHoldsThem)
{
    QuillarentProcessor processor (instrument);
    processor.treeState.state.removeProperty ("maxAlternatives", nullptr);
    processor.treeState.state.setProperty ("showInversions", "0", nullptr);
    processor.treeState.state.setProperty ("somethingElse", "kept", nullptr);
    Completion completion;

    WebBridge::getSettings (processor, {}, completion.function());

    // A missing key arrives as null; text stays text; only the five keys.
    EXPECT_EQ (json (completion.result),
               R"({"enharmonic":"sharps","showInversions":"0","keyLabels":"octaves","maxAlternatives":null,"showHelpBar":false})");
}

//==============================================================================
struct UpdateSettingsCase
{
    const char* name;
    juce::Array<juce::var> arguments;
    juce::String expectedTreeXml;
};

class EditorWebBridgeUpdateSettings : public testing::TestWithParam<UpdateSettingsCase> {};

static const juce::String defaultTreeXml = R"(<Parameters enharmonic="sharps" showInversions="1" keyLabels="octaves" maxAlternatives="10" showHelpBar="0"/>)";

TEST_P (EditorWebBridgeUpdateSettings, WritesTheFirstObjectOnlyAndCompletesWithNull)
{
    QuillarentProcessor processor (instrument);
    Completion completion;

    WebBridge::updateSettings (processor, GetParam().arguments, completion.function());

    EXPECT_EQ (completion.calls, 1);
    EXPECT_TRUE (completion.result.isVoid());
    EXPECT_EQ (treeXml (processor), GetParam().expectedTreeXml);
}

INSTANTIATE_TEST_SUITE_P (Table, EditorWebBridgeUpdateSettings,
    testing::Values (
        UpdateSettingsCase { "NoArgument", {}, defaultTreeXml },
        UpdateSettingsCase { "EmptyObject", { object ({}) }, defaultTreeXml },
        UpdateSettingsCase { "Null", { juce::var() }, defaultTreeXml },
        UpdateSettingsCase { "Text", { juce::var ("flats") }, defaultTreeXml },
        UpdateSettingsCase { "Number", { juce::var (1) }, defaultTreeXml },
        UpdateSettingsCase { "List", { juce::var (juce::Array<juce::var> { "enharmonic", "flats" }) }, defaultTreeXml },
        UpdateSettingsCase { "WholeRecord",
                             { object ({ { "enharmonic", "flats" }, { "showInversions", false }, { "keyLabels", "all" },
                                         { "maxAlternatives", 3 }, { "showHelpBar", true } }) },
                             R"(<Parameters enharmonic="flats" showInversions="0" keyLabels="all" maxAlternatives="3" showHelpBar="1"/>)" },
        UpdateSettingsCase { "ExtraKey",
                             { object ({ { "showHelpBar", true }, { "zoom", 2 } }) },
                             R"(<Parameters enharmonic="sharps" showInversions="1" keyLabels="octaves" maxAlternatives="10" showHelpBar="1" zoom="2"/>)" },
        UpdateSettingsCase { "TwoArguments",
                             { object ({ { "enharmonic", "flats" } }), object ({ { "keyLabels", "none" } }) },
                             R"(<Parameters enharmonic="flats" showInversions="1" keyLabels="octaves" maxAlternatives="10" showHelpBar="0"/>)" },
        UpdateSettingsCase { "NonObjectThenObject",
                             { juce::var ("x"), object ({ { "keyLabels", "none" } }) },
                             defaultTreeXml }),
    caseName<UpdateSettingsCase>);

TEST (EditorWebBridgeUpdateSettings, ExtraKeyIsKeptButNotReturned)
{
    QuillarentProcessor processor (instrument);
    Completion update, read;

    WebBridge::updateSettings (processor, { object ({ { "zoom", 2 } }) }, update.function());
    WebBridge::getSettings (processor, {}, read.function());

    EXPECT_TRUE (processor.treeState.state.hasProperty ("zoom"));
    EXPECT_EQ (json (read.result), defaultSettingsJson);
}

TEST (EditorWebBridgeUpdateSettings, AnEqualValueNotifiesNobody)
{
    struct Counter final : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { changed.add (id.toString()); }
        juce::StringArray changed;
    };

    QuillarentProcessor processor (instrument);
    Counter counter;
    processor.treeState.state.addListener (&counter);
    Completion first, second;

    WebBridge::updateSettings (processor, { object ({ { "showHelpBar", true } }) }, first.function());
    WebBridge::updateSettings (processor, { object ({ { "showHelpBar", true } }) }, second.function());

    EXPECT_EQ (counter.changed, juce::StringArray { "showHelpBar" });
    EXPECT_EQ (second.calls, 1);
    processor.treeState.state.removeListener (&counter);
}

//==============================================================================
namespace
{
    void restore (QuillarentProcessor& p, const juce::String& xml)
    {
        juce::MemoryBlock block;

        if (const auto element = juce::parseXML (xml))
            juce::AudioProcessor::copyXmlToBinary (*element, block);
        else
            block.append (xml.toRawUTF8(), xml.getNumBytesAsUTF8());

        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    const juce::String flatsXml = R"(<Parameters enharmonic="flats" showInversions="1" keyLabels="octaves" maxAlternatives="10" showHelpBar="0"/>)";

    juce::var wholeRecord (const char* enharmonic, bool showHelpBar)
    {
        return object ({ { "enharmonic", enharmonic }, { "showInversions", true }, { "keyLabels", "octaves" },
                         { "maxAlternatives", 10 }, { "showHelpBar", showHelpBar } });
    }
}

struct RestoreCase
{
    const char* name;
    juce::String state;
    bool taken;
};

class EditorWebBridgeRestores : public testing::TestWithParam<RestoreCase> {};

TEST_P (EditorWebBridgeRestores, TellsThePageOnceOfEachRestoreTaken)
{
    QuillarentProcessor processor (instrument);

    // Restored before the editor opened: its page reads that at start.
    restore (processor, flatsXml);
    WebBridge::RestoreFollower follower (processor);
    EXPECT_FALSE (follower.takeRestoreToTell());

    // Hosts restore on threads of their own.
    std::thread host ([&] { restore (processor, GetParam().state); });
    host.join();

    EXPECT_EQ (follower.takeRestoreToTell(), GetParam().taken);
    EXPECT_FALSE (follower.takeRestoreToTell());
}

INSTANTIATE_TEST_SUITE_P (Table, EditorWebBridgeRestores,
    testing::Values (RestoreCase { "Taken", flatsXml, true },
                     RestoreCase { "SameValuesAgain", flatsXml.replace ("flats", "sharps"), true },
                     RestoreCase { "OtherTag", R"(<Other enharmonic="flats"/>)", false },
                     RestoreCase { "NotABlock", "not a state block", false }),
    caseName<RestoreCase>);

TEST (EditorWebBridgeRestores, SeveralRestoresAreToldOnce)
{
    QuillarentProcessor processor (instrument);
    WebBridge::RestoreFollower follower (processor);

    restore (processor, flatsXml);
    restore (processor, flatsXml);
    EXPECT_TRUE (follower.takeRestoreToTell());
    EXPECT_FALSE (follower.takeRestoreToTell());
}

TEST (EditorWebBridgeRestores, APageThatReadTheRestoredValuesIsNotToldAgain)
{
    QuillarentProcessor processor (instrument);
    WebBridge::RestoreFollower follower (processor);
    restore (processor, flatsXml);

    Completion read;
    follower.getSettings ({}, read.function());

    EXPECT_TRUE (json (read.result).contains (R"("enharmonic":"flats")")) << json (read.result);
    EXPECT_FALSE (follower.takeRestoreToTell());
}

TEST (EditorWebBridgeRestores, ARecordMadeBeforeThePageReadTheRestoreIsRefused)
{
    QuillarentProcessor processor (instrument);
    WebBridge::RestoreFollower follower (processor);
    Completion start;
    follower.getSettings ({}, start.function());

    restore (processor, flatsXml);

    // A click on a page still showing sharps sends sharps with its change.
    Completion stale;
    follower.updateSettings ({ wholeRecord ("sharps", true) }, stale.function());
    EXPECT_EQ (stale.calls, 1);
    EXPECT_TRUE (stale.result.isVoid());
    EXPECT_EQ (treeXml (processor), flatsXml);

    // Told, it reads the restored values; what it sends then is written.
    EXPECT_TRUE (follower.takeRestoreToTell());
    Completion reread, fresh;
    follower.getSettings ({}, reread.function());
    follower.updateSettings ({ wholeRecord ("flats", true) }, fresh.function());

    EXPECT_EQ (fresh.calls, 1);
    EXPECT_EQ (treeXml (processor), flatsXml.replace (R"(showHelpBar="0")", R"(showHelpBar="1")"));
}

TEST (EditorWebBridgeNames, MatchThePageProtocol)
{
    EXPECT_EQ (WebBridge::midiNotesEvent.toString(), "midi-notes");
    EXPECT_EQ (WebBridge::settingsRestoredEvent.toString(), "settings-restored");
    EXPECT_EQ (WebBridge::getSettingsFunction.toString(), "getSettings");
    EXPECT_EQ (WebBridge::updateSettingsFunction.toString(), "updateSettings");
}

// The tick's script must reach the page as the framework's own event call
// does: the JSON text on one line, escaped for the apostrophes around it.
TEST (EditorWebBridgeEventScript, RunsTheEventAsTheFrameworkSendsIt)
{
    struct Case { juce::var payload; juce::String script; };

    juce::Array<juce::var> chord { 60, 64, 67 };
    const Case cases[] = {
        { juce::var (chord), R"(window.__JUCE__.backend.emitByBackend("midi-notes", '[60, 64, 67]');)" },
        { juce::var (juce::Array<juce::var>()), R"(window.__JUCE__.backend.emitByBackend("midi-notes", '[]');)" },
        { juce::var ("it's a \\ \"path\"\n"),
          R"(window.__JUCE__.backend.emitByBackend("midi-notes", '"it\'s a \\\\ \\"path\\"\\n"');)" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (WebBridge::eventScript (WebBridge::midiNotesEvent, c.payload), c.script);
}
