#pragma once

// The framework's Linux web view loads WebKit into the host's process and
// unloads it again when the plug-in goes, while a thread that WebKit started
// still runs there: the host then crashes seconds later. Pinning WebKit,
// JavaScriptCore and libsoup once they are loaded keeps them until the
// process ends. Does nothing on other platforms.
namespace WebKitLibraries
{
    // Marks every loaded copy of the three libraries as never to be unloaded;
    // returns how many were found loaded.
    int keepLoaded();

    // Whether a library whose file name begins with the prefix is loaded.
    bool isLoaded (const char* fileNamePrefix);
}
