#include "QuillarentEditor.h"

#include "EditorBounds.h"
#include "RetiredWebViews.h"
#include "WebBridge.h"
#include "page/serving/PageResourceProvider.h"
#include "processor/QuillarentProcessor.h"

QuillarentEditor::QuillarentEditor (QuillarentProcessor& p)
    : AudioProcessorEditor (p), processorRef (p)
{
    webView = std::make_unique<juce::WebBrowserComponent> (makeWebViewOptions());

    EditorBounds::applyLimits (boundsConstrainer, EditorBounds::primaryUserArea());
    setConstrainer (&boundsConstrainer);
    setResizable (true, false);

    // The web view must exist before this: setSize calls resized at once.
    setSize (EditorBounds::defaultWidth, EditorBounds::defaultHeight);
    addAndMakeVisible (*webView);

    webView->goToURL (juce::WebBrowserComponent::getResourceProviderRoot());
    startTimer (timerPeriodMs);
}

QuillarentEditor::~QuillarentEditor()
{
    // No tick may reach the web view while it is being destroyed.
    stopTimer();

    // Not destroyed here: the framework may still hold a message for it (see
    // RetiredWebViews.h). Until it goes, its page's calls find no editor.
    RetiredWebViews::retire (std::move (webView));
}

juce::WebBrowserComponent::Options QuillarentEditor::makeWebViewOptions()
{
    // The framework adds this origin to every answer of the resource provider
    // as the one allowed to read it: a loopback address, plain HTTP, no port.
    const auto allowedOrigin = juce::URL ("http://127.0.0.1").getOrigin();

    // The web view outlives the editor for a moment when it closes, so its
    // callbacks hold the editor only weakly; the page files need no editor.
    const SafePointer<QuillarentEditor> editor (this);

    auto options = juce::WebBrowserComponent::Options()
                       .withNativeIntegrationEnabled()
                       .withResourceProvider ([] (const juce::String& url) { return getResource (url); },
                                              allowedOrigin)
                       .withNativeFunction (WebBridge::getSettingsFunction,
                                            [editor] (const juce::Array<juce::var>& arguments,
                                                      juce::WebBrowserComponent::NativeFunctionCompletion completion)
                                            {
                                                if (editor != nullptr)
                                                    WebBridge::getSettings (editor->processorRef, arguments, completion);
                                            })
                       .withNativeFunction (WebBridge::updateSettingsFunction,
                                            [editor] (const juce::Array<juce::var>& arguments,
                                                      juce::WebBrowserComponent::NativeFunctionCompletion completion)
                                            {
                                                if (editor != nullptr)
                                                    WebBridge::updateSettings (editor->processorRef, arguments, completion);
                                            });

   #if JUCE_WINDOWS
    // Every instance shares the temporary directory as WebView2's user-data
    // folder.
    options = options.withBackend (juce::WebBrowserComponent::Options::Backend::webview2)
                     .withWinWebView2Options (juce::WebBrowserComponent::Options::WinWebView2()
                                                  .withUserDataFolder (juce::File::getSpecialLocation (juce::File::tempDirectory)));
   #endif

    return options;
}

void QuillarentEditor::resized()
{
    webView->setBounds (0, 0, getWidth(), getHeight());
}

std::optional<juce::WebBrowserComponent::Resource> QuillarentEditor::getResource (const juce::String& url)
{
    return findPageFile (pageFileNameForRequest (url));
}

void QuillarentEditor::timerCallback()
{
    if (! webView->isVisible() || ticksAwaitingPage >= maxTicksAwaitingPage)
        return;

    // Sent on every tick, changed or not: a page that has just (re)loaded gets
    // the full list on its first tick. Each tick carries the whole list, so a
    // skipped one loses nothing but time.
    webView->emitEventIfBrowserIsVisible (WebBridge::midiNotesEvent,
                                          WebBridge::midiNotesPayload (processorRef.heldNotes));

    // Answered after the event, in order, once the page has run it.
    ++ticksAwaitingPage;
    webView->evaluateJavascript ("0", [editor = SafePointer<QuillarentEditor> (this)] (const auto&)
    {
        if (editor != nullptr)
            editor->ticksAwaitingPage = juce::jmax (0, editor->ticksAwaitingPage - 1);
    });
}
