#include "QuillarentProcessor.h"

#include "Settings.h"
#include "editor/QuillarentEditor.h"

QuillarentProcessor::QuillarentProcessor (Deliverable d)
    : AudioProcessor (makeBuses()),
      treeState (*this, nullptr, "Parameters", {}),
      deliverable (std::move (d))
{
    Settings::writeMissingDefaults (treeState.state);
}

QuillarentProcessor::~QuillarentProcessor() = default;

juce::AudioProcessor::BusesProperties QuillarentProcessor::makeBuses()
{
    // Both builds, the MIDI effect included, declare these two audio buses.
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

const juce::String QuillarentProcessor::getName() const { return deliverable.name; }

void QuillarentProcessor::prepareToPlay (double, int) {}
void QuillarentProcessor::releaseResources() {}

void QuillarentProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    // Audio and MIDI stay as they are, so the host passes both through.
    heldNotes.process (midi);
}

double QuillarentProcessor::getTailLengthSeconds() const { return 0.0; }
bool QuillarentProcessor::acceptsMidi() const { return true; }
bool QuillarentProcessor::producesMidi() const { return true; }
bool QuillarentProcessor::isMidiEffect() const { return deliverable.isMidiEffect; }

juce::AudioProcessorEditor* QuillarentProcessor::createEditor() { return new QuillarentEditor (*this); }
bool QuillarentProcessor::hasEditor() const { return true; }

int QuillarentProcessor::getNumPrograms() { return 1; }
int QuillarentProcessor::getCurrentProgram() { return 0; }
void QuillarentProcessor::setCurrentProgram (int) {}
const juce::String QuillarentProcessor::getProgramName (int) { return "Default"; }
void QuillarentProcessor::changeProgramName (int, const juce::String&) {}

void QuillarentProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState holds the state object's lock only while copying; the XML is
    // built from the private copy.
    const auto state = treeState.copyState();

    if (const auto xml = state.createXml())
    {
        destData.reset();
        copyXmlToBinary (*xml, destData);
    }
}

void QuillarentProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseStateBlock (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (treeState.state.getType()))
        return;

    treeState.replaceState (juce::ValueTree::fromXml (*xml));
}

std::unique_ptr<juce::XmlElement> QuillarentProcessor::parseStateBlock (const void* data, int sizeInBytes)
{
    // The framework's reader, but strict: its parser accepts a start tag cut
    // short ("<Parameters enharmonic=\"flats\" "), and restoring that would
    // wipe the settings that were cut off.
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (storedLength <= 0)
        return {};

    const auto text = juce::String::fromUTF8 (bytes + 8, juce::jmin (sizeInBytes - 8, storedLength));

    if (! text.trimEnd().endsWithChar ('>'))
        return {};

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();

    if (document.getLastParseError().isNotEmpty())
        return {};

    return element;
}

juce::var QuillarentProcessor::getSettings()
{
    // A copy taken under the state object's lock, since a host may restore a
    // project on another thread while the page asks.
    return Settings::toObject (treeState.copyState());
}

void QuillarentProcessor::applySettings (const juce::var& settings)
{
    Settings::apply (treeState.state, settings);
}
