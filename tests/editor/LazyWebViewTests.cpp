// An editor that is made but never put on screen, as a host's has-editor check
// does: it must start no web view (each one starts a helper process and holds
// the message thread while it starts).

#include "editor/QuillarentEditor.h"
#include "processor/QuillarentProcessor.h"

#include <gtest/gtest.h>

TEST (EditorWebView, AnEditorNeverShownMakesNoWebView)
{
    QuillarentProcessor processor (Deliverable { "Quillarent", false });
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getWidth(), 1280);
    EXPECT_EQ (editor->getHeight(), 852);
    EXPECT_TRUE (editor->isResizable());

    // Its ticks run meanwhile: they look for the editor to show, and find it not.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (editor->getNumChildComponents(), 0);

    // Made visible, but in no window: still not on screen.
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (editor->getNumChildComponents(), 0);

    // Resized while it has none.
    editor->setSize (640, 426);
    EXPECT_EQ (editor->getWidth(), 640);

    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
