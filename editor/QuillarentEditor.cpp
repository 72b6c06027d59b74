#include "QuillarentEditor.h"

#include "EditorBounds.h"
#include "WebBridge.h"
#include "WebKitLibraries.h"
#include "page/serving/PageResourceProvider.h"
#include "processor/QuillarentProcessor.h"

QuillarentEditor::QuillarentEditor (QuillarentProcessor& p)
    : AudioProcessorEditor (p), processorRef (p)
{
    webView = std::make_unique<juce::WebBrowserComponent> (makeWebViewOptions());

    // The web view has just loaded WebKit into the host's process, if it was
    // not there already; keep it there (see WebKitLibraries.h).
    WebKitLibraries::keepLoaded();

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
}

juce::WebBrowserComponent::Options QuillarentEditor::makeWebViewOptions()
{
    // The framework adds this origin to every answer of the resource provider
    // as the one allowed to read it: a loopback address, plain HTTP, no port.
    const auto allowedOrigin = juce::URL ("http://127.0.0.1").getOrigin();

    auto options = juce::WebBrowserComponent::Options()
                       .withNativeIntegrationEnabled()
                       .withResourceProvider ([this] (const juce::String& url) { return getResource (url); },
                                              allowedOrigin)
                       .withNativeFunction (WebBridge::getSettingsFunction,
                                            [this] (const juce::Array<juce::var>& arguments,
                                                    juce::WebBrowserComponent::NativeFunctionCompletion completion)
                                            {
                                                WebBridge::getSettings (processorRef, arguments, completion);
                                            })
                       .withNativeFunction (WebBridge::updateSettingsFunction,
                                            [this] (const juce::Array<juce::var>& arguments,
                                                    juce::WebBrowserComponent::NativeFunctionCompletion completion)
                                            {
                                                WebBridge::updateSettings (processorRef, arguments, completion);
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

std::optional<juce::WebBrowserComponent::Resource> QuillarentEditor::getResource (const juce::String& url) const
{
    return findPageFile (pageFileNameForRequest (url));
}

void QuillarentEditor::timerCallback()
{
    // Sent on every tick, changed or not: a page that has just (re)loaded gets
    // the full list on its first tick.
    webView->emitEventIfBrowserIsVisible (WebBridge::midiNotesEvent,
                                          WebBridge::midiNotesPayload (processorRef.heldNotes));
}
