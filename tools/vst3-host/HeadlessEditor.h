#pragma once

#include <juce_core/juce_core.h>

// The host's "headless-editor" command: what a render, a plug-in scan or a
// validator does where no display may be open. It asks the plug-in whether
// it has an editor and creates and deletes the editor, never showing it, and
// reports how many child processes are still running before it deletes it.
namespace HeadlessEditor
{
    int run (const juce::File& bundle);

    const char* usage();
}
