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
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (treeState.state.getType()))
        return;

    treeState.replaceState (juce::ValueTree::fromXml (*xml));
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
