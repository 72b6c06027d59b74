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

    // The event that tells the page that the host has restored the plug-in's
    // state, so that it reads the settings again. It carries nothing.
    inline const juce::Identifier settingsRestoredEvent { "settings-restored" };

    inline const juce::Identifier getSettingsFunction { "getSettings" };
    inline const juce::Identifier updateSettingsFunction { "updateSettings" };

    // The held note numbers, ascending, each once, as an array value; an empty
    // array when nothing is held.
    juce::var midiNotesPayload (const HeldNotes& heldNotes);

    // The script that runs an event in the page as the framework's
    // emitEventIfBrowserIsVisible does: the payload's JSON text, with every
    // backslash doubled and every apostrophe escaped, in apostrophes, handed
    // to window.__JUCE__.backend.emitByBackend with the event id.
    juce::String eventScript (const juce::Identifier& eventId, const juce::var& payload);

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

    // Keeps an open page in step with the host's restores (a project, a
    // preset, an undo), which may come on any thread while the page shows
    // the settings it read before. The page is told on a tick and reads the
    // settings again. Until it has read them, a record it writes was made
    // from the values before the restore and would put them back, so it is
    // refused. Message thread only.
    class RestoreFollower
    {
    public:
        explicit RestoreFollower (QuillarentProcessor&);

        // The two native functions, as above, seen from the page's side.
        void getSettings (const juce::Array<juce::var>& arguments,
                          const juce::WebBrowserComponent::NativeFunctionCompletion& completion);
        void updateSettings (const juce::Array<juce::var>& arguments,
                             const juce::WebBrowserComponent::NativeFunctionCompletion& completion);

        // Whether the page is yet to be told of a restore since it last read
        // the settings or was told; true once for any number of restores.
        bool takeRestoreToTell();

        // For a tick that sends to the page: the event, when there is a
        // restore to tell. One not sent stays to tell on a later tick.
        void tellPage (juce::WebBrowserComponent& webView);

    private:
        QuillarentProcessor& processor;

        // Restore counts: as of the page's last read of the settings, and as
        // of the last time it was told or read them.
        juce::uint32 readByPage, toldToPage;
    };
}
