#pragma once

#include <optional>
#include <string>
#include <vector>

// On Linux the framework's web view runs in a helper process that the host
// starts, and that helper loads this plug-in's library to run the view. If
// the host dies, the helper reads the end of its command pipe over and over
// at full CPU, forever; and if the helper is slow to quit when the editor
// closes, the host ends it with SIGTERM and then loops forever waiting for a
// normal exit. Loaded into that helper, this library asks the kernel to end
// it with its host, and makes SIGTERM a normal exit. Does nothing in the
// host, or on other platforms.
namespace WebViewHelperGuard
{
    // In a web-view helper: has the kernel end this process when its host
    // goes, ends it at once if the host has gone already, and turns SIGTERM
    // into a normal exit. Called while the library loads; true if this
    // process is such a helper.
    bool endWithHostIfHelper();

    // The command pipe that a web-view helper started with these arguments
    // reads from; nothing for any other process.
    std::optional<int> commandPipeFromArguments (const std::vector<std::string>& arguments);

    // Whether the writing end of a pipe has been closed: the host has gone.
    bool isPipeWriterGone (int fd);
}
