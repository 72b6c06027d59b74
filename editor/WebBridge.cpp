#include "WebBridge.h"

#include "processor/QuillarentProcessor.h"

namespace WebBridge
{
    juce::var midiNotesPayload (const HeldNotes& heldNotes)
    {
        // A var made from an empty Array is still an array, so the page gets
        // [] rather than null when nothing is held.
        return juce::var (heldNotes.toVarList());
    }

    void getSettings (QuillarentProcessor& processor,
                      const juce::Array<juce::var>&,
                      const juce::WebBrowserComponent::NativeFunctionCompletion& completion)
    {
        completion (processor.getSettings());
    }

    void updateSettings (QuillarentProcessor& processor,
                         const juce::Array<juce::var>& arguments,
                         const juce::WebBrowserComponent::NativeFunctionCompletion& completion)
    {
        if (! arguments.isEmpty())
            processor.applySettings (arguments.getReference (0));

        completion (juce::var());
    }
}
