/*
 * Loads the first plug-in type that JUCE's VST3 format finds in a bundle, enables all its buses
 * and prepares it for stereo at the class's fixed sample rate and block size before handing it to
 * a session. Blocks then run under the instance's callback lock, and state moves in and out
 * through the instance's own calls. componentState and withComponentState read and rewrite the
 * IComponent element of the host's XML state, so a block taken out by one can be edited and put
 * back by the other.
 */
#include "PluginSession.h"

PluginSession::Loaded PluginSession::load (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
        return { {}, "no plug-in found in " + bundle.getFullPathName() };

    juce::String error;
    // Only the first type is used, even when the bundle lists several.
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        return { {}, error };

    // Enabling, configuring and preparing all happen here, so every session is ready for process
    // as soon as load returns.
    instance->enableAllBuses();
    instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    return { std::unique_ptr<PluginSession> (new PluginSession (std::move (instance), *types[0])), {} };
}

PluginSession::PluginSession (std::unique_ptr<juce::AudioPluginInstance> p, juce::PluginDescription d)
    : plugin (std::move (p)), pluginDescription (std::move (d))
{
}

PluginSession::~PluginSession()
{
    // Pairs with the prepareToPlay call in load.
    if (plugin != nullptr)
        plugin->releaseResources();
}

void PluginSession::process (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    // Held through the block, so the block never overlaps other work done under the same lock.
    const juce::ScopedLock lock (plugin->getCallbackLock());
    plugin->processBlock (audio, midi);
}

juce::MidiBuffer PluginSession::processMidi (const juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> audio (2, blockSize);
    audio.clear();
    // Copied because process replaces the MIDI with whatever the plug-in leaves in it.
    auto copy = midi;
    process (audio, copy);
    return copy;
}

juce::MemoryBlock PluginSession::saveState()
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    return state;
}

void PluginSession::restoreState (const juce::MemoryBlock& state)
{
    plugin->setStateInformation (state.getData(), (int) state.getSize());
}

// The framework's host saves an XML document whose "IComponent" element holds
// the component's state in base 64.
juce::MemoryBlock PluginSession::componentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;

    // Returns an empty block when the state is not XML or has no IComponent element.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());

    return component;
}

juce::MemoryBlock PluginSession::withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    juce::MemoryBlock result;

    // A state that is not XML gives an empty result; XML without an IComponent element is written
    // back unchanged.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        if (auto* element = xml->getChildByName ("IComponent"))
        {
            element->deleteAllTextElements();
            element->addTextElement (component.toBase64Encoding());
        }

        juce::AudioProcessor::copyXmlToBinary (*xml, result);
    }

    return result;
}
