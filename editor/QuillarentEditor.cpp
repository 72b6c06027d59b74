#include "QuillarentEditor.h"

#include "EditorBounds.h"
#include "HostWindow.h"
#include "WebBridge.h"
#include "page/serving/PageResourceProvider.h"
#include "processor/QuillarentProcessor.h"

QuillarentEditor::QuillarentEditor (QuillarentProcessor& p)
    : AudioProcessorEditor (p), processorRef (p)
{
    EditorBounds::applyLimits (boundsConstrainer, EditorBounds::primaryUserArea());
    setConstrainer (&boundsConstrainer);
    setResizable (true, false);
    setSize (EditorBounds::defaultWidth, EditorBounds::defaultHeight);

    // Until the web view exists, the ticks also look for the editor to show:
    // not every way onto the screen tells the editor itself.
    startTimer (timerPeriodMs);
}

QuillarentEditor::~QuillarentEditor()
{
    // No tick may reach the web view while it is being destroyed.
    stopTimer();

    // Destroyed at once, and its helper process with it: some hosts handle
    // none of the plug-in's messages once its window has closed.
    webView.reset();
}

juce::WebBrowserComponent::Options QuillarentEditor::makeWebViewOptions()
{
    // The framework adds this origin to every answer of the resource provider
    // as the one allowed to read it: a loopback address, plain HTTP, no port.
    const auto allowedOrigin = juce::URL ("http://127.0.0.1").getOrigin();

    // The callbacks hold the editor weakly, so that a call arriving while the
    // editor is being torn down finds none; the page files need no editor.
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
                                                    editor->restores.getSettings (arguments, completion);
                                            })
                       .withNativeFunction (WebBridge::updateSettingsFunction,
                                            [editor] (const juce::Array<juce::var>& arguments,
                                                      juce::WebBrowserComponent::NativeFunctionCompletion completion)
                                            {
                                                if (editor != nullptr)
                                                    editor->restores.updateSettings (arguments, completion);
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
    if (webView != nullptr)
        webView->setBounds (0, 0, getWidth(), getHeight());
}

void QuillarentEditor::parentHierarchyChanged()
{
    createWebViewIfShowing();
}

void QuillarentEditor::visibilityChanged()
{
    createWebViewIfShowing();
}

void QuillarentEditor::createWebViewIfShowing()
{
    if (webView != nullptr || getPeer() == nullptr || ! isShowing())
        return;

    webView = std::make_unique<juce::WebBrowserComponent> (makeWebViewOptions());
    addAndMakeVisible (*webView);
    resized();
    webView->goToURL (juce::WebBrowserComponent::getResourceProviderRoot());
}

std::optional<juce::WebBrowserComponent::Resource> QuillarentEditor::getResource (const juce::String& url)
{
    return findPageFile (pageFileNameForRequest (url));
}

void QuillarentEditor::timerCallback()
{
    createWebViewIfShowing();

    if (webView == nullptr || ! webView->isVisible() || ticksAwaitingPage >= maxTicksAwaitingPage)
        return;

    // A host that hides the editor's window may not tell the editor: nothing
    // is sent while it cannot be seen, so the page, which does nothing of its
    // own between events, stays idle. The first tick once it shows again
    // brings the full list.
    if (! HostWindow::isViewable (*this))
        return;

    // Sent on every tick, changed or not: a page that has just (re)loaded gets
    // the full list on its first tick. Each tick carries the whole list, so a
    // skipped one loses nothing but time.
    //
    // The event goes as the framework's emitEventIfBrowserIsVisible would send
    // it, but as one script whose answer also tells that the page has run it:
    // emitting, then asking for an answer, took two trips through the web
    // view's helper and WebKit for every tick.
    ++ticksAwaitingPage;
    webView->evaluateJavascript (WebBridge::eventScript (WebBridge::midiNotesEvent,
                                                         WebBridge::midiNotesPayload (processorRef.heldNotes))
                                     + "0",
                                 [editor = SafePointer<QuillarentEditor> (this)] (const auto&)
                                 {
                                     if (editor != nullptr)
                                         editor->ticksAwaitingPage = juce::jmax (0, editor->ticksAwaitingPage - 1);
                                 });

    restores.tellPage (*webView);
}
