// Pinning the web view's libraries: once pinned, closing the last handle no
// longer unloads them.

#include "editor/WebKitLibraries.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#if JUCE_LINUX
 #include <dlfcn.h>

namespace
{
    // The names the framework's Linux web view opens, newest API first.
    void* openWebKit()
    {
        for (const auto* name : { "libwebkit2gtk-4.1.so", "libwebkit2gtk-4.1.so.0", "libwebkit2gtk-4.0.so.37" })
            if (auto* handle = dlopen (name, RTLD_LAZY | RTLD_LOCAL))
                return handle;

        return nullptr;
    }
}

TEST (EditorWebKitLibraries, StayLoadedAfterTheLastCloseOncePinned)
{
    ASSERT_FALSE (WebKitLibraries::isLoaded ("libwebkit2gtk-")) << "this test needs WebKit not yet loaded";
    EXPECT_EQ (WebKitLibraries::keepLoaded(), 0);

    // Closing the handle unpinned would unload WebKit under the thread it
    // starts when loaded, and this process would crash: not tried here.
    auto* handle = openWebKit();

    if (handle == nullptr)
        GTEST_SKIP() << "WebKitGTK is not installed";

    ASSERT_TRUE (WebKitLibraries::isLoaded ("libwebkit2gtk-"));
    EXPECT_GE (WebKitLibraries::keepLoaded(), 3);
    dlclose (handle);

    for (const auto* prefix : { "libwebkit2gtk-", "libjavascriptcoregtk-", "libsoup-" })
        EXPECT_TRUE (WebKitLibraries::isLoaded (prefix)) << prefix;
}
#endif
