/*
 * Finds libraries loaded in this process by the start of their file name and pins them there.
 * loadedPaths walks every loaded object with dl_iterate_phdr and collects each distinct path whose
 * last component begins with the prefix. keepLoaded reopens each such path without loading
 * anything new, marking it never to be unloaded, and counts them.
 */
#include "WebKitLibraries.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
 #include <link.h>
#endif

namespace WebKitLibraries
{
   #if JUCE_LINUX || JUCE_BSD
    namespace
    {
        // The names of both WebKitGTK APIs the framework tries (4.1 and 4.0)
        // and their libsoup versions.
        constexpr const char* pinnedPrefixes[] { "libwebkit2gtk-", "libjavascriptcoregtk-", "libsoup-" };

        juce::StringArray loadedPaths (const char* fileNamePrefix)
        {
            struct Search
            {
                const char* prefix;
                juce::StringArray paths;
            };

            Search search { fileNamePrefix, {} };

            // The main program reports an empty name and is skipped. A name such as
            // /usr/lib/libsoup-3.0.so.0 matches "libsoup-" by its part after the last slash.
            // Returning 0 lets the walk go on through every object.
            dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* context)
                             {
                                 auto& s = *static_cast<Search*> (context);

                                 if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0)
                                 {
                                     const auto path = juce::String::fromUTF8 (info->dlpi_name);

                                     if (path.fromLastOccurrenceOf ("/", false, false).startsWith (s.prefix))
                                         s.paths.addIfNotAlreadyThere (path);
                                 }

                                 return 0;
                             },
                             &search);

            return search.paths;
        }
    }

    int keepLoaded()
    {
        int pinned = 0;

        for (const auto* prefix : pinnedPrefixes)
        {
            for (const auto& path : loadedPaths (prefix))
            {
                // RTLD_NOLOAD finds the copy already loaded without loading
                // another; RTLD_NODELETE then stays with it, so the reference
                // taken here can be given back at once.
                if (auto* handle = dlopen (path.toRawUTF8(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
                {
                    dlclose (handle);
                    // A path that dlopen no longer finds loaded is not counted, so the count can
                    // be lower than the number of paths found.
                    ++pinned;
                }
            }
        }

        return pinned;
    }

    bool isLoaded (const char* fileNamePrefix)
    {
        return ! loadedPaths (fileNamePrefix).isEmpty();
    }
   #else
    int keepLoaded() { return 0; }
    bool isLoaded (const char*) { return false; }
   #endif
}
