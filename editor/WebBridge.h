#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class HeldNotes;
class QuillarentProcessor;

// What passes between the processor and the page while the editor is open.
// Kept apart from the editor so that it can be exercised without a web view.
namespace WebBridge
{
    // The event that carries the held notes to the page on every tick.
    inline const juce::Identifier midiNotesEvent { "midi-notes" };

    inline const juce::Identifier getSettingsFunction { "getSettings" };
    inline const juce::Identifier updateSettingsFunction { "updateSettings" };

    // The held note numbers, ascending, each once, as an array value; an empty
    // array when nothing is held.
    juce::var midiNotesPayload (const HeldNotes& heldNotes);

    // "getSettings": the arguments are ignored; completes at once with the
    // processor's settings record.
    void getSettings (QuillarentProcessor& processor,
                      const juce::Array<juce::var>& arguments,
                      const juce::WebBrowserComponent::NativeFunctionCompletion& completion);

    // "updateSettings": hands the first argument, if any, to the processor and
    // completes at once with an empty value, whatever was written.
    void updateSettings (QuillarentProcessor& processor,
                         const juce::Array<juce::var>& arguments,
                         const juce::WebBrowserComponent::NativeFunctionCompletion& completion);
}
