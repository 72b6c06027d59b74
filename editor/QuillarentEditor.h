#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "WebBridge.h"

class QuillarentProcessor;

// The plug-in's window: a web view over its whole area showing the page stored
// in the plug-in, fed the held notes every 33 ms, and answering the page's
// calls that read and write the processor's settings.
//
// The web view is made only once the editor is on screen. Hosts make editors
// they never show (a has-editor check creates one and deletes it at once), and
// each web view starts a helper process of some 160 MB and holds the message
// thread while it starts; an editor that never shows starts nothing.
class QuillarentEditor final : public juce::AudioProcessorEditor,
                               private juce::Timer
{
public:
    explicit QuillarentEditor (QuillarentProcessor&);
    ~QuillarentEditor() override;

    void resized() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

    // The page file for a request path below the resource-provider root
    // ("/" is "index.html"); empty when the page holds no such file.
    static std::optional<juce::WebBrowserComponent::Resource> getResource (const juce::String& url);

    static constexpr int timerPeriodMs = 33;

    // Ticks sent that the page has not yet taken in. A page that is busy or
    // hung takes none; beyond this many, ticks are skipped rather than queued
    // without end. A working page is never this far behind.
    static constexpr int maxTicksAwaitingPage = 3;

private:
    void timerCallback() override;

    // Makes the web view and points it at the page, if the editor is in a
    // window and showing and has no web view yet.
    void createWebViewIfShowing();

    juce::WebBrowserComponent::Options makeWebViewOptions();

    QuillarentProcessor& processorRef;
    WebBridge::RestoreFollower restores { processorRef };
    std::unique_ptr<juce::WebBrowserComponent> webView;
    juce::ComponentBoundsConstrainer boundsConstrainer;
    int ticksAwaitingPage = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillarentEditor)
};
