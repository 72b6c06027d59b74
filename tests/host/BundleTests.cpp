// Both built bundles, loaded through their real entry points as a DAW loads
// them: what the factory says, how the plug-in presents itself, pass-through,
// and the settings carried through the host's saved state.

#include "PluginSession.h"
#include "VstFactoryInfo.h"

#include <gtest/gtest.h>

namespace
{
    struct BundleCase
    {
        const char* name;
        const char* path;
        const char* pluginName;
        const char* code;
        const char* subCategories;
        juce::uint32 classFlags;
        bool isInstrument;
    };

    const BundleCase bundles[] = {
        { "MidiEffect", QUILLARENT_MIDI_BUNDLE, "Quillarent MIDI", "Qvx2", "Fx", 0, false },
        { "Instrument", QUILLARENT_INSTRUMENT_BUNDLE, "Quillarent", "Qvx1", "Instrument|Synth", 2, true },
    };

    std::unique_ptr<PluginSession> load (const BundleCase& c)
    {
        auto loaded = PluginSession::load (juce::File (c.path));
        EXPECT_TRUE (loaded) << loaded.error;
        return std::move (loaded.session);
    }

    // The host's saved state with the component's block replaced by one
    // holding the given XML, as if a project had saved it.
    juce::MemoryBlock hostStateWithXml (PluginSession& session, const juce::String& xml)
    {
        juce::XmlDocument document (xml);
        auto element = document.getDocumentElement();
        juce::MemoryBlock component;
        juce::AudioProcessor::copyXmlToBinary (*element, component);
        return PluginSession::withComponentState (session.saveState(), component);
    }

    // The host's saved state with the component's block holding the given
    // text as it is, parsed by nobody on the way.
    juce::MemoryBlock hostStateWithText (PluginSession& session, const std::string& text)
    {
        juce::MemoryOutputStream component;
        component.writeInt (0x21324356);
        component.writeInt ((int) text.size());
        component.write (text.data(), text.size());
        component.writeByte (0);
        return PluginSession::withComponentState (session.saveState(), component.getMemoryBlock());
    }

    juce::String componentXml (PluginSession& session)
    {
        const auto block = PluginSession::componentState (session.saveState());

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
            return xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

        return {};
    }
}

class BundleFactory : public testing::TestWithParam<BundleCase> {};
class BundleProcessing : public testing::TestWithParam<BundleCase> {};
class BundleState : public testing::TestWithParam<BundleCase> {};

TEST_P (BundleFactory, ClassInformationMatchesTheBuild)
{
    const auto& c = GetParam();
    juce::String error;
    const auto info = readFactoryInfo (juce::File (c.path), error);
    ASSERT_TRUE (info.has_value()) << error;

    EXPECT_EQ (info->vendor, "Quillarent");
    EXPECT_EQ (info->url, "");
    EXPECT_EQ (info->email, "");
    EXPECT_TRUE (info->exportedEntryPoints.contains ("GetPluginFactory"));

    for (const auto* category : { "Audio Module Class", "Component Controller Class" })
    {
        SCOPED_TRACE (category);
        const auto* cls = info->findCategory (category);
        ASSERT_NE (cls, nullptr);

        EXPECT_EQ (cls->name, c.pluginName);
        EXPECT_EQ (cls->subCategories, c.subCategories);
        EXPECT_EQ (cls->classFlags, c.classFlags);
        EXPECT_EQ (cls->vendor, "Quillarent");
        EXPECT_EQ (cls->version, "1.0.0");
        EXPECT_TRUE (cls->sdkVersion.startsWith ("VST 3."));
        EXPECT_EQ (cls->cardinality, 2147483647);
        EXPECT_EQ (cls->cidChars (8), "Qvtx");
        EXPECT_EQ (cls->cidChars (12), c.code);
    }
}

TEST (BundleFactoryPair, IdentifiersDifferOnlyInThePluginCode)
{
    juce::String error;
    const auto midi = readFactoryInfo (juce::File (QUILLARENT_MIDI_BUNDLE), error);
    const auto instrument = readFactoryInfo (juce::File (QUILLARENT_INSTRUMENT_BUNDLE), error);
    ASSERT_TRUE (midi && instrument) << error;

    for (const auto* category : { "Audio Module Class", "Component Controller Class" })
    {
        const auto* a = midi->findCategory (category);
        const auto* b = instrument->findCategory (category);
        ASSERT_TRUE (a != nullptr && b != nullptr);
        EXPECT_EQ (std::memcmp (a->cid.data(), b->cid.data(), 12), 0) << category;
        EXPECT_NE (std::memcmp (a->cid.data() + 12, b->cid.data() + 12, 4), 0) << category;
    }
}

TEST_P (BundleProcessing, PresentsItsBusesAndMidiFlags)
{
    const auto& c = GetParam();
    auto session = load (c);
    ASSERT_NE (session, nullptr);
    auto& p = session->instance();

    EXPECT_EQ (p.getName(), c.pluginName);
    EXPECT_EQ (session->description().isInstrument, c.isInstrument);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());

    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());
}

TEST_P (BundleProcessing, AudioAndMidiPassThrough)
{
    auto session = load (GetParam());
    ASSERT_NE (session, nullptr);

    juce::AudioBuffer<float> audio (2, PluginSession::blockSize);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (ch, i, std::sin ((float) i * 0.05f + (float) ch));

    const juce::AudioBuffer<float> input (audio);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90), 10);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 64), 200);

    session->process (audio, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_FLOAT_EQ (audio.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << " sample " << i;

    std::vector<juce::String> out;

    for (const auto metadata : midi)
        out.push_back (juce::String (metadata.samplePosition) + " " + metadata.getMessage().getDescription());

    EXPECT_EQ (out, (std::vector<juce::String> { "0 Note on C3 Velocity 100 Channel 1",
                                                  "10 Note on E3 Velocity 90 Channel 2",
                                                  "200 Note off C3 Velocity 64 Channel 1" }));
}

TEST_P (BundleState, FreshInstanceSavesTheDefaultBlock)
{
    auto session = load (GetParam());
    ASSERT_NE (session, nullptr);

    const auto component = PluginSession::componentState (session->saveState());
    ASSERT_GE (component.getSize(), 157u);

    // The processor's 157-byte block comes first; the VST3 client's trailer follows.
    const auto* bytes = static_cast<const juce::uint8*> (component.getData());
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    EXPECT_EQ (bytes[4], 148);
    EXPECT_EQ (bytes[156], 0);
    EXPECT_EQ (componentXml (*session), "<Parameters enharmonic=\"sharps\" showInversions=\"1\" keyLabels=\"octaves\" "
                                        "maxAlternatives=\"10\" showHelpBar=\"0\"/>");
}

TEST_P (BundleState, SavedSettingsRestoreIntoAFreshInstance)
{
    auto first = load (GetParam());
    ASSERT_NE (first, nullptr);

    const juce::String xml = "<Parameters enharmonic=\"flats\" showInversions=\"0\" keyLabels=\"all\" "
                             "maxAlternatives=\"3\" showHelpBar=\"1\"/>";
    first->restoreState (hostStateWithXml (*first, xml));
    EXPECT_EQ (componentXml (*first), xml);

    const auto project = first->saveState();
    first.reset();

    auto second = load (GetParam());
    ASSERT_NE (second, nullptr);
    second->restoreState (project);
    EXPECT_EQ (componentXml (*second), xml);
}

TEST_P (BundleState, ForeignStateIsIgnored)
{
    auto session = load (GetParam());
    ASSERT_NE (session, nullptr);
    const auto before = componentXml (*session);

    session->restoreState (hostStateWithXml (*session, "<SomethingElse enharmonic=\"flats\"/>"));
    EXPECT_EQ (componentXml (*session), before);
}

// A damaged or hostile project: the settings block intact, followed by the
// framework's private-data trailer (eight zero bytes, a size, the marker) whose
// size does not fit in the state. The trailer is ignored and the settings
// restore; the host survives.
TEST_P (BundleState, HostileTrailerIsIgnored)
{
    const juce::String xml = "<Parameters enharmonic=\"flats\" showInversions=\"0\" keyLabels=\"all\" "
                             "maxAlternatives=\"3\" showHelpBar=\"1\"/>";
    juce::MemoryBlock settings;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), settings);

    // The size counted from the marker back: what would just not fit, a modest
    // false size and the largest one.
    const auto justTooLarge = (juce::uint64) settings.getSize() + 1;

    for (const juce::uint64 claimed : { justTooLarge, (juce::uint64) 1000, (juce::uint64) 0x7fffffffffffffffULL })
    {
        SCOPED_TRACE ("claimed size " + std::to_string (claimed));

        juce::MemoryOutputStream component;
        component.write (settings.getData(), settings.getSize());
        component.writeInt64 (0);
        component.writeInt64 ((juce::int64) claimed);
        component << "JUCEPrivateData";

        auto session = load (GetParam());
        ASSERT_NE (session, nullptr);
        session->restoreState (PluginSession::withComponentState (session->saveState(), component.getMemoryBlock()));
        EXPECT_EQ (componentXml (*session), xml);
    }
}

// Project states that the processor never writes and the framework cannot
// read safely: an attribute named with the binary prefix, read as binary data
// sized by its text ("-1." asks for all of memory, and the exception ended the
// host), and deep nesting, which overflowed the stack of the framework's
// recursive XML reader. The host survives; the binary attribute is dropped
// and the rest restored, the nested state ignored.
TEST_P (BundleState, HostileSettingsBlocksDoNotEndTheHost)
{
    const std::string settings = "<Parameters enharmonic=\"flats\" showInversions=\"0\" keyLabels=\"all\" "
                                 "maxAlternatives=\"3\" showHelpBar=\"1\"/>";
    std::string deep = "<Parameters>";

    for (int i = 0; i < 30000; ++i)
        deep += "<a>";

    const struct
    {
        const char* name;
        std::string text;
        const char* restoredXml; // nullptr: the state stays as it was
    } cases[] = {
        { "binary attribute", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters enharmonic=\"flats\" base64:x=\"-1.\"/>",
          "<Parameters enharmonic=\"flats\"/>" },
        { "binary setting", "<Parameters base64:enharmonic=\"1.V.\" keyLabels=\"all\"/>", "<Parameters keyLabels=\"all\"/>" },
        { "deep nesting", deep, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto session = load (GetParam());
        ASSERT_NE (session, nullptr);
        session->restoreState (hostStateWithXml (*session, settings));

        session->restoreState (hostStateWithText (*session, c.text));
        EXPECT_EQ (componentXml (*session), c.restoredXml != nullptr ? juce::String (c.restoredXml) : juce::String (settings));
    }
}

static std::string bundleName (const testing::TestParamInfo<BundleCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P (Builds, BundleFactory, testing::ValuesIn (bundles), bundleName);
INSTANTIATE_TEST_SUITE_P (Builds, BundleProcessing, testing::ValuesIn (bundles), bundleName);
INSTANTIATE_TEST_SUITE_P (Builds, BundleState, testing::ValuesIn (bundles), bundleName);
