#include "MimeTypes.h"

namespace
{
    struct MimeTypeRow
    {
        const char* suffix;
        const char* mimeType;
    };

    // The first row whose suffix ends the whole path wins, without regard to
    // case. No extension is parsed out: "a.min.js" is a script, and ".woff2"
    // never ends with ".woff".
    constexpr MimeTypeRow mimeTypeRows[]
    {
        { ".html",  "text/html" },
        { ".css",   "text/css" },
        { ".js",    "application/javascript" },
        { ".json",  "application/json" },
        { ".svg",   "image/svg+xml" },
        { ".png",   "image/png" },
        { ".jpg",   "image/jpeg" },
        { ".jpeg",  "image/jpeg" },
        { ".gif",   "image/gif" },
        { ".woff",  "font/woff" },
        { ".woff2", "font/woff2" },
        { ".ttf",   "font/ttf" }
    };
}

juce::String getMimeType (const juce::String& path)
{
    for (const auto& row : mimeTypeRows)
        if (path.endsWithIgnoreCase (row.suffix))
            return row.mimeType;

    // Everything else, the page's ".webp" picture included.
    return "application/octet-stream";
}
