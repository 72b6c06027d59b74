// The pipes a web view leaves open: recognised by their shape, closed only if
// each descriptor still holds the same pipe.

#include "editor/WebViewPipes.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#if JUCE_LINUX
namespace
{
    using WebViewPipes::End;
    using WebViewPipes::Snapshot;

    Snapshot snapshotOf (std::initializer_list<End> ends)
    {
        Snapshot s;

        for (const auto& e : ends)
            s[e.fd] = e;

        return s;
    }

    bool isOpen (int fd) { return fcntl (fd, F_GETFD) != -1; }
}

TEST (EditorWebViewPipes, TakesOnlyWhatOneWebViewOpens)
{
    // As the cases use it, the third value names the pipe, so both ends of one pipe share it, as
    // wakeRead and wakeWrite share 202.
    const End old { 3, 9, 100 };
    // Reading from the helper, writing to it, and both ends of one more pipe.
    const End fromHelper { 10, 9, 200 }, toHelper { 11, 9, 201 }, wakeRead { 12, 9, 202 }, wakeWrite { 13, 9, 202 };
    const Snapshot before = snapshotOf ({ old });

    // Four ends are taken only when the new ends are one read end and one write end of two
    // separate pipes plus both ends of a third. An extra pipe, a mismatched pair or a second
    // complete pair yields none.
    const struct
    {
        const char* name;
        Snapshot after;
        size_t taken;
    } cases[] {
        { "one web view", snapshotOf ({ old, fromHelper, toHelper, wakeRead, wakeWrite }), 4 },
        { "nothing opened (no WebKit)", snapshotOf ({ old }), 0 },
        { "another pipe opened meanwhile", snapshotOf ({ old, fromHelper, toHelper, wakeRead, wakeWrite, { 14, 9, 300 } }), 0 },
        { "four unrelated ends", snapshotOf ({ old, fromHelper, toHelper, wakeRead, { 13, 9, 203 } }), 0 },
        { "two pipes with both ends here", snapshotOf ({ old, fromHelper, { 11, 9, 200 }, wakeRead, wakeWrite }), 0 },
        { "an old descriptor now on a new pipe counts as opened",
          snapshotOf ({ { 3, 9, 200 }, toHelper, wakeRead, wakeWrite }), 4 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (WebViewPipes::openedByOneWebView (before, c.after).size(), c.taken) << c.name;
}

TEST (EditorWebViewPipes, ClosesOnlyDescriptorsStillOnTheSamePipe)
{
    int first[2], second[2], other[2];
    ASSERT_EQ (pipe2 (first, O_CLOEXEC), 0);
    ASSERT_EQ (pipe2 (second, O_CLOEXEC), 0);
    ASSERT_EQ (pipe2 (other, O_CLOEXEC), 0);

    // openPipes reads the process's pipe descriptors as they are now, so the four ends just made
    // must be among them.
    const auto now = WebViewPipes::openPipes();

    for (auto fd : { first[0], first[1], second[0], second[1] })
        ASSERT_EQ (now.count (fd), 1u) << fd;

    // These record which pipe each descriptor held at this moment, for closeStillOpen to compare
    // against later.
    std::vector<End> noted { now.at (first[0]), now.at (first[1]), now.at (second[0]), now.at (second[1]) };

    // Meanwhile one descriptor was closed and its number given to another pipe.
    ASSERT_EQ (dup3 (other[0], second[1], O_CLOEXEC), second[1]);

    // Three descriptors still hold their noted pipe and are closed. second[1] now holds other's
    // read end, so it is left open and not counted.
    EXPECT_EQ (WebViewPipes::closeStillOpen (noted), 3);
    EXPECT_FALSE (isOpen (first[0]));
    EXPECT_FALSE (isOpen (first[1]));
    EXPECT_FALSE (isOpen (second[0]));
    EXPECT_TRUE (isOpen (second[1])) << "a descriptor now on another pipe was closed";

    // Nothing is closed twice.
    EXPECT_EQ (WebViewPipes::closeStillOpen (noted), 0);

    // second[1] became a duplicate of other[0], so the test closes it and both ends of other
    // itself.
    for (auto fd : { second[1], other[0], other[1] })
        close (fd);
}
#endif
