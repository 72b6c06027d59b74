/*
 * An audio processor that passes audio and MIDI through unchanged, only recording which notes each
 * block holds, and keeps the page's display settings in its state tree. Saving copies the tree
 * under stateLock and writes the copy as a state block. Restoring parses a block outside the lock,
 * then swaps the tree in and counts the restore. The page's settings calls read and write that
 * same tree under the same lock.
 */
#include "QuillarentProcessor.h"

#include "Settings.h"
#include "StateBlock.h"
#include "editor/QuillarentEditor.h"

QuillarentProcessor::QuillarentProcessor (Deliverable d)
    : AudioProcessor (makeBuses()),
      treeState (*this, nullptr, "Parameters", {}),
      deliverable (std::move (d))
{
    // Fills only the keys the tree lacks, so a fresh processor gets every default in record order.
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

// Runs on the audio thread without stateLock; heldNotes uses only relaxed atomics.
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
    // The XML is built from a private copy, outside the lock.
    juce::ValueTree state;

    {
        const juce::ScopedLock lock (stateLock);
        state = treeState.copyState();
    }

    // When createXml gives null, destData is left as the host passed it.
    if (const auto xml = state.createXml())
        StateBlock::write (*xml, destData);
}

void QuillarentProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Parsed and built outside the lock; only the check of the tag and the
    // swap happen under it.
    const auto xml = StateBlock::read (data, sizeInBytes);

    // A block that fails any check leaves the current settings as they are.
    if (xml == nullptr)
        return;

    const auto restored = juce::ValueTree::fromXml (*xml);
    const juce::ScopedLock lock (stateLock);

    // A block whose root has another tag is refused, so it cannot replace the parameters.
    if (xml->hasTagName (treeState.state.getType()))
    {
        treeState.replaceState (restored);
        // Paired with the acquire load in getRestoreCount.
        restoreCount.fetch_add (1, std::memory_order_release);
    }
}

juce::var QuillarentProcessor::getSettings()
{
    const juce::ScopedLock lock (stateLock);
    return Settings::toObject (treeState.state);
}

void QuillarentProcessor::applySettings (const juce::var& settings)
{
    const juce::ScopedLock lock (stateLock);
    Settings::apply (treeState.state, settings);
}
