// Preloaded into the test host (LD_PRELOAD), which hands it on to the web
// view's helper: dlopen refuses the unversioned names of WebKit, GTK, GLib and
// their companions, which only the -dev packages install, as on a user's
// system without them; with QUILLARENT_REFUSE_WEBKIT set, every name of
// WebKitGTK too, as on a system without it. Every name refused is appended
// to the file named by QUILLARENT_REFUSED_LOG, if set.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
    bool isRefused (const char* name)
    {
        if (name == nullptr)
            return false;

        const char* base = std::strrchr (name, '/');
        base = base != nullptr ? base + 1 : name;

        if (std::getenv ("QUILLARENT_REFUSE_WEBKIT") != nullptr && std::strncmp (base, "libwebkit2gtk-", 14) == 0)
            return true;

        const auto length = std::strlen (base);

        if (length < 3 || std::strcmp (base + length - 3, ".so") != 0)
            return false;

        for (const auto* prefix : { "libwebkit2gtk-", "libjavascriptcoregtk-", "libsoup-", "libgtk-3", "libglib-2.0" })
            if (std::strncmp (base, prefix, std::strlen (prefix)) == 0)
                return true;

        return false;
    }
}

extern "C" void* dlopen (const char* name, int flags)
{
    using Open = void* (*) (const char*, int);
    static const auto realOpen = reinterpret_cast<Open> (dlsym (RTLD_NEXT, "dlopen"));

    if (isRefused (name))
    {
        if (const auto* log = std::getenv ("QUILLARENT_REFUSED_LOG"))
        {
            if (auto* file = std::fopen (log, "a"))
            {
                std::fprintf (file, "%s\n", name);
                std::fclose (file);
            }
        }

        return nullptr;
    }

    return realOpen (name, flags);
}
