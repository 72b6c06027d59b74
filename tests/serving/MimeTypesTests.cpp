/*
 * Checks getMimeType against a table of paths and the type each should get, one parameterised test
 * per row. The rows expect the type to follow only the last extension of the whole path, compared
 * without regard to case. Anything unlisted gets application/octet-stream, including paths with no
 * dot, a query suffix or a last extension outside the table.
 */
#include "page/serving/MimeTypes.h"

#include <gtest/gtest.h>

namespace
{
    struct MimeTypeCase
    {
        const char* path;
        const char* mimeType;
    };

    // Lets googletest name a failing row by its path in quotes instead of dumping the struct's
    // bytes.
    void PrintTo (const MimeTypeCase& c, std::ostream* os)   { *os << '"' << c.path << '"'; }

    class ServingMimeTypes : public testing::TestWithParam<MimeTypeCase> {};

    TEST_P (ServingMimeTypes, ChoosesTheTypeByHowThePathEnds)
    {
        // Compared as juce::String so that a mismatch prints both texts; the expected type comes
        // from the row's plain C string.
        EXPECT_EQ (getMimeType (GetParam().path), juce::String (GetParam().mimeType));
    }

    // Rows such as ".js" and "html" pin down that the dot belongs to the match: a bare extension
    // with its dot is enough, while the same letters without it are not.
    INSTANTIATE_TEST_SUITE_P (Table, ServingMimeTypes, testing::Values (
        // each row of the table
        MimeTypeCase { "index.html",                 "text/html" },
        MimeTypeCase { "index-CT2K8mA1.css",         "text/css" },
        MimeTypeCase { "index-DYo0S7wD.js",          "application/javascript" },
        MimeTypeCase { "data.json",                  "application/json" },
        MimeTypeCase { "copy.svg",                   "image/svg+xml" },
        MimeTypeCase { "logo.png",                   "image/png" },
        MimeTypeCase { "photo.jpg",                  "image/jpeg" },
        MimeTypeCase { "photo.jpeg",                 "image/jpeg" },
        MimeTypeCase { "spinner.gif",                "image/gif" },
        MimeTypeCase { "face.woff",                  "font/woff" },
        MimeTypeCase { "face.woff2",                 "font/woff2" },
        MimeTypeCase { "Inter-Bold-ojs_TOwc.ttf",    "font/ttf" },
        // no row: everything else
        MimeTypeCase { "wall-DqWpzOvW.webp",         "application/octet-stream" },
        MimeTypeCase { "Inter-OFL.txt",              "application/octet-stream" },
        MimeTypeCase { "",                           "application/octet-stream" },
        MimeTypeCase { "README",                     "application/octet-stream" },
        MimeTypeCase { "fonts/",                     "application/octet-stream" },
        // case does not matter
        MimeTypeCase { "INDEX.HTML",                 "text/html" },
        MimeTypeCase { "Style.Css",                  "text/css" },
        MimeTypeCase { "FACE.WOFF2",                 "font/woff2" },
        MimeTypeCase { "PHOTO.JPEG",                 "image/jpeg" },
        // only the end of the whole path counts
        MimeTypeCase { "vendor.min.js",              "application/javascript" },
        MimeTypeCase { "assets/app.js",              "application/javascript" },
        MimeTypeCase { "index.html?v=1",             "application/octet-stream" },
        MimeTypeCase { "index.js.map",               "application/octet-stream" },
        MimeTypeCase { "component.jsx",              "application/octet-stream" },
        MimeTypeCase { "page.htm",                   "application/octet-stream" },
        MimeTypeCase { "html",                       "application/octet-stream" },
        MimeTypeCase { ".js",                        "application/javascript" },
        MimeTypeCase { "archive.html.gz",            "application/octet-stream" }));
}
