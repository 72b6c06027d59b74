#include "EditorWindow.h"

EditorWindow::EditorWindow (const juce::String& title, std::unique_ptr<juce::AudioProcessorEditor> editor)
    : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::closeButton),
      pluginEditor (std::move (editor))
{
    // Without a window manager a native title bar takes no room, so the
    // editor starts at the window's top-left corner.
    setUsingNativeTitleBar (true);
    setContentNonOwned (pluginEditor.get(), true);
    setTopLeftPosition (0, 0);
    setVisible (true);
}

EditorWindow::~EditorWindow()
{
    // The editor goes first, while the window that shows it still exists.
    clearContentComponent();
    pluginEditor.reset();
}

void EditorWindow::closeButtonPressed()
{
    if (onCloseRequest != nullptr)
        onCloseRequest();
}
