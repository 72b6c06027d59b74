/*
 * Checks that the page embedded in the binary is exactly the page this build produced, and that
 * the serving code answers requests with it. builtFiles lists dist/ by relative path, and every
 * expectation (archive members and sizes, served bytes, MIME types, and which hashed file a
 * "{.js}" token stands for) is derived from that listing. The embedded named resource is compared
 * with the archive on disk and its central directory is read through ZipFixtures. Each file is
 * then looked up through findPageFile, and the request tables pin which URL shapes map to a file
 * and which give nothing.
 */
#include "ZipFixtures.h"

#include "page/serving/PageResourceProvider.h"

#include <PageData.h>

#include <gtest/gtest.h>

#include <map>

// The page as this build made it: the files of its dist/ and the archive of them.
// Their names carry content hashes, so expectations come from here, never from
// a list written down in advance.
namespace
{
    // Both locations come from compile-time macros, so the tests always look at the output of the
    // same build they were compiled in.
    const juce::File builtPageDir { QUILLARENT_PAGE_DIST_DIR };
    const juce::File builtArchive { QUILLARENT_PAGE_ARCHIVE };

    /** Every built file by its path inside dist/, "/"-separated. */
    std::map<juce::String, juce::File> builtFiles()
    {
        std::map<juce::String, juce::File> files;

        // The search is recursive, covers files only and does not follow symlinks. Backslashes are
        // turned into "/" so that keys on Windows match the "/"-separated names of the archive
        // members.
        for (const auto& file : builtPageDir.findChildFiles (juce::File::findFiles, true, "*",
                                                            juce::File::FollowSymlinks::no))
            files.emplace (file.getRelativePathFrom (builtPageDir).replaceCharacter ('\\', '/'), file);

        return files;
    }

    /** The first built file whose name ends with suffix. */
    juce::String builtFileEndingWith (const juce::String& suffix)
    {
        // The map is ordered by name, so "first" means alphabetically first. An empty result means
        // no built file ends with suffix, and resolve passes that on as empty.
        for (const auto& [name, file] : builtFiles())
            if (name.endsWith (suffix))
                return name;

        return {};
    }

    /** The type each kind of page file must be answered with, by extension. */
    juce::String expectedMimeType (const juce::String& name)
    {
        static const std::map<juce::String, juce::String> byExtension
        {
            { ".html", "text/html" },       { ".css", "text/css" },
            { ".js", "application/javascript" }, { ".json", "application/json" },
            { ".svg", "image/svg+xml" },    { ".png", "image/png" },
            { ".jpg", "image/jpeg" },       { ".jpeg", "image/jpeg" },
            { ".gif", "image/gif" },        { ".woff", "font/woff" },
            { ".woff2", "font/woff2" },     { ".ttf", "font/ttf" }
        };

        // The leading "/" turns a bare name such as "index.html" into a path whose extension is
        // ".html". Lowercasing lets "logo.PNG" match ".png". Any extension not listed, such as
        // ".txt", expects application/octet-stream.
        const auto found = byExtension.find (juce::File::createFileWithoutCheckingPath ("/" + name)
                                                 .getFileExtension().toLowerCase());
        return found != byExtension.end() ? found->second : juce::String ("application/octet-stream");
    }

    juce::MemoryBlock contentsOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    bool sameBytes (const std::vector<std::byte>& served, const juce::MemoryBlock& expected)
    {
        // Two empty buffers count as equal without calling memcmp, whose pointers may be null when
        // there is no storage.
        return served.size() == expected.getSize()
            && (served.empty() || std::memcmp (served.data(), expected.getData(), served.size()) == 0);
    }

    //==============================================================================
    TEST (ServingEmbeddedPage, ArchiveHoldsExactlyTheBuiltFilesDeflatedWithoutFolders)
    {
        const auto files = builtFiles();
        ASSERT_TRUE (files.count ("index.html") == 1) << builtPageDir.getFullPathName();

        int size = 0;
        const auto* data = PageData::getNamedResource ("quillarentwebui_zip", size);
        ASSERT_NE (data, nullptr);
        // The embedded resource must match the archive file on disk byte for byte, not merely in
        // size.
        EXPECT_TRUE (juce::MemoryBlock (data, (size_t) size) == contentsOf (builtArchive));

        const auto directory = ZipFixtures::readCentralDirectory (data, (size_t) size);
        ASSERT_TRUE (directory.found);
        EXPECT_EQ (directory.commentLength, 0);

        std::map<juce::String, juce::int64> members;

        for (const auto& entry : directory.entries)
        {
            SCOPED_TRACE (entry.name);
            // Method 8 is deflate in the ZIP format, so every member must be compressed and none
            // may be stored.
            EXPECT_EQ (entry.method, 8);
            // Entries ending in "/" would be folder entries. The archive must hold files only.
            EXPECT_FALSE (entry.name.endsWith ("/"));
            // emplace reports false for a repeated name, so a duplicate member fails here.
            EXPECT_TRUE (members.emplace (entry.name, entry.uncompressedSize).second);
        }

        std::map<juce::String, juce::int64> expected;

        for (const auto& [name, file] : files)
            expected.emplace (name, file.getSize());

        // Names and uncompressed sizes must equal the dist/ listing, so one missing, extra or
        // resized file fails the test.
        EXPECT_EQ (members, expected);
    }

    TEST (ServingEmbeddedPage, EveryBuiltFileIsServedByteIdenticalWithItsType)
    {
        const auto files = builtFiles();
        ASSERT_FALSE (files.empty()) << builtPageDir.getFullPathName();

        for (const auto& [name, file] : files)
        {
            SCOPED_TRACE (name);
            const auto resource = findPageFile (name);
            ASSERT_TRUE (resource.has_value());
            EXPECT_TRUE (sameBytes (resource->data, contentsOf (file)));
            EXPECT_EQ (resource->mimeType, expectedMimeType (name));
        }

        // After the lookups, the module archive must report that it is unpacked and must hold as
        // many files as dist/.
        EXPECT_TRUE (getModulePageArchive().isUnpacked());
        EXPECT_EQ (getModulePageArchive().getNumFiles(), (int) files.size());
    }

    //==============================================================================
    struct RequestCase
    {
        const char* url;          // "{.js}" stands for the built file ending in ".js"
        const char* servedFile;   // nullptr: no resource; same token form as url
    };

    void PrintTo (const RequestCase& c, std::ostream* os)   { *os << '"' << c.url << '"'; }

    /** Replaces a "{suffix}" token with the name of the built file ending so. */
    juce::String resolve (const juce::String& pattern)
    {
        // The suffix is the text between the first "{" and the next "}", so "/{.js}" gives ".js".
        // A pattern with no "{" gives an empty suffix and comes back unchanged.
        const auto suffix = pattern.fromFirstOccurrenceOf ("{", false, false).upToFirstOccurrenceOf ("}", false, false);

        if (suffix.isEmpty())
            return pattern;

        const auto name = builtFileEndingWith (suffix);
        return name.isEmpty() ? juce::String()
                              : pattern.replace ("{" + suffix + "}", name);
    }

    class ServingRequestPaths : public testing::TestWithParam<RequestCase> {};

    TEST_P (ServingRequestPaths, AnswerTheBuiltFileOrNothing)
    {
        const auto url = resolve (GetParam().url);
        // An empty result is accepted only for the "" case. Anywhere else it means the build has
        // no file with that suffix, and the test stops with that message.
        ASSERT_TRUE (url.isNotEmpty() || juce::String (GetParam().url).isEmpty())
            << "the page has no file for " << GetParam().url;

        // The URL is first mapped to a file name, then looked up. Cases whose servedFile is
        // nullptr expect the lookup to find nothing.
        const auto resource = findPageFile (pageFileNameForRequest (url));

        if (GetParam().servedFile == nullptr)
        {
            EXPECT_FALSE (resource.has_value());
            return;
        }

        const auto name = resolve (GetParam().servedFile);
        ASSERT_TRUE (resource.has_value());
        EXPECT_TRUE (sameBytes (resource->data, contentsOf (builtPageDir.getChildFile (name))));
        EXPECT_EQ (resource->mimeType, expectedMimeType (name));
    }

    // Lookups are case-sensitive, and query strings, fragments, doubled slashes, subfolders and
    // "." segments are not normalised, so each of those URLs finds nothing. The ".txt" and ".webp"
    // rows need the built page to contain such files.
    INSTANTIATE_TEST_SUITE_P (Table, ServingRequestPaths, testing::Values (
        RequestCase { "/",                  "index.html" },
        RequestCase { "/index.html",        "index.html" },
        RequestCase { "/{.js}",             "{.js}" },
        RequestCase { "/{.css}",            "{.css}" },
        RequestCase { "/{.txt}",            "{.txt}" },
        RequestCase { "/{.webp}",           "{.webp}" },
        RequestCase { "/INDEX.HTML",        nullptr },
        RequestCase { "/index.html?v=1",    nullptr },
        RequestCase { "/index.html#top",    nullptr },
        RequestCase { "//index.html",       nullptr },
        RequestCase { "/assets/index.html", nullptr },
        RequestCase { "/./index.html",      nullptr },
        RequestCase { "/missing.js",        nullptr },
        RequestCase { "",                   nullptr },
        RequestCase { "index.html",         nullptr }));

    //==============================================================================
    struct FileNameCase
    {
        const char* url;
        const char* fileName;
    };

    void PrintTo (const FileNameCase& c, std::ostream* os)   { *os << '"' << c.url << '"'; }

    class ServingPageFileNames : public testing::TestWithParam<FileNameCase> {};

    TEST_P (ServingPageFileNames, AreWhatFollowsTheFirstSlash)
    {
        EXPECT_EQ (pageFileNameForRequest (GetParam().url), juce::String (GetParam().fileName));
    }

    // The name is whatever follows the first "/", with a lone "/" giving index.html. "//"
    // therefore gives "/", a URL with no slash gives "", and "a/b" gives "b".
    INSTANTIATE_TEST_SUITE_P (Table, ServingPageFileNames, testing::Values (
        FileNameCase { "/",                  "index.html" },
        FileNameCase { "/index.html",        "index.html" },
        FileNameCase { "//",                 "/" },
        FileNameCase { "//index.html",       "/index.html" },
        FileNameCase { "/assets/index.html", "assets/index.html" },
        FileNameCase { "/index.html?v=1",    "index.html?v=1" },
        FileNameCase { "/index.html#top",    "index.html#top" },
        FileNameCase { "/INDEX.HTML",        "INDEX.HTML" },
        FileNameCase { "",                   "" },
        FileNameCase { "index.html",         "" },
        FileNameCase { "a/b",                "b" }));

    //==============================================================================
    struct NamedResourceCase
    {
        const char* label;
        const char* name;
        bool findsArchive;
    };

    void PrintTo (const NamedResourceCase& c, std::ostream* os)   { *os << c.label; }

    class ServingNamedResource : public testing::TestWithParam<NamedResourceCase> {};

    TEST_P (ServingNamedResource, FindsOnlyTheArchiveByItsResourceName)
    {
        // size starts at -1 so that a failed lookup is seen to reset it to 0.
        int size = -1;
        const auto* data = PageData::getNamedResource (GetParam().name, size);

        if (! GetParam().findsArchive)
        {
            EXPECT_EQ (data, nullptr);
            EXPECT_EQ (size, 0);
            return;
        }

        ASSERT_NE (data, nullptr);
        EXPECT_EQ ((juce::int64) size, builtArchive.getSize());
    }

    // Only the exact generated resource name finds the archive. The original file name and a
    // different letter case do not.
    INSTANTIATE_TEST_SUITE_P (Table, ServingNamedResource, testing::Values (
        NamedResourceCase { "Null",             nullptr,                  false },
        NamedResourceCase { "Empty",            "",                       false },
        NamedResourceCase { "Unknown",          "index_html",             false },
        NamedResourceCase { "FileName",         "quillarent-webui.zip",   false },
        NamedResourceCase { "OtherCase",        "QuillarentWebui_zip",    false },
        NamedResourceCase { "ResourceName",     "quillarentwebui_zip",    true }),
        [] (const auto& testInfo) { return std::string (testInfo.param.label); });

    TEST (ServingNamedResourceLists, NameTheOneArchive)
    {
        // The resource list must hold just the archive, and originalFilenames must map it back to
        // its file name in the build.
        ASSERT_EQ (PageData::namedResourceListSize, 1);
        EXPECT_STREQ (PageData::namedResourceList[0], "quillarentwebui_zip");
        EXPECT_STREQ (PageData::originalFilenames[0], "quillarent-webui.zip");
    }
}
