/*
 * Builds what the editor sends to the page and answers the page's two native calls. The free
 * functions do the work; RestoreFollower wraps the two calls and keeps two restore counts for
 * them. A read brings both counts up to date. A tick tells the page once per new restore. A write
 * goes through only while the page's last read is current.
 */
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

    juce::String eventScript (const juce::Identifier& eventId, const juce::var& payload)
    {
        // Backslashes are doubled before apostrophes are escaped, so the backslash added for an
        // apostrophe is not doubled too. The string it's becomes the JSON text "it's", then
        // "it\'s". A note array such as [60,64] passes through unchanged.
        const auto escaped = juce::JSON::toString (payload, true).replace ("\\", "\\\\").replace ("'", "\\'");

        return "window.__JUCE__.backend.emitByBackend(" + eventId.toString().quoted() + ", "
             + escaped.quoted ('\'') + ");";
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

    RestoreFollower::RestoreFollower (QuillarentProcessor& p)
        : processor (p),
          readByPage (p.getRestoreCount()),
          toldToPage (readByPage)
    {
    }

    void RestoreFollower::getSettings (const juce::Array<juce::var>& arguments,
                                       const juce::WebBrowserComponent::NativeFunctionCompletion& completion)
    {
        // Counted before the read: a restore that lands during it is told
        // again rather than missed.
        const auto restores = processor.getRestoreCount();
        WebBridge::getSettings (processor, arguments, completion);
        // Both counts take the value from before the read. A restore that landed during it leaves
        // the processor's count ahead of both, so the page is told again and its writes are
        // refused until it reads once more.
        readByPage = toldToPage = restores;
    }

    void RestoreFollower::updateSettings (const juce::Array<juce::var>& arguments,
                                          const juce::WebBrowserComponent::NativeFunctionCompletion& completion)
    {
        // A refused write completes with the same empty value as an accepted one, so the page
        // cannot tell them apart.
        if (processor.getRestoreCount() == readByPage)
            WebBridge::updateSettings (processor, arguments, completion);
        else
            completion (juce::var());
    }

    bool RestoreFollower::takeRestoreToTell()
    {
        const auto restores = processor.getRestoreCount();

        if (restores == toldToPage)
            return false;

        // With a count of 5 and 3 told, this returns true and sets 5. The next call returns false
        // until another restore.
        toldToPage = restores;
        return true;
    }

    void RestoreFollower::tellPage (juce::WebBrowserComponent& webView)
    {
        // Visibility is checked first so that a hidden view does not use up the restore, which the
        // emit would then drop.
        if (webView.isVisible() && takeRestoreToTell())
            webView.emitEventIfBrowserIsVisible (settingsRestoredEvent, juce::var());
    }
}
