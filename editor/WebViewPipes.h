#pragma once

#include <map>
#include <vector>

// The framework's Linux web view talks to its helper process through pipes
// that it never closes: each web view leaves four descriptors open in the
// host for good, and a host that opens the editor a few hundred times runs
// out. The editor notes the pipes that appear while its web view is made and
// closes them once the view is destroyed, if they are still those pipes.
// Finds nothing on other platforms.
namespace WebViewPipes
{
    // One end of a pipe: a descriptor and the pipe it was open on.
    struct End
    {
        int fd = -1;
        unsigned long long device = 0, inode = 0;

        bool operator== (const End&) const = default;
    };

    // Every pipe end this process has open, by descriptor.
    using Snapshot = std::map<int, End>;
    Snapshot openPipes();

    // The ends open after and not before, if they are what one web view
    // opens: two pipes to its helper with one end here each, and one pipe
    // with both ends here. Anything else (nothing opened, or other pipes
    // opened meanwhile) gives none, so that nobody else's pipe is closed.
    std::vector<End> openedByOneWebView (const Snapshot& before, const Snapshot& after);

    // Closes each end still open on the same pipe; the number closed.
    int closeStillOpen (const std::vector<End>&);
}
