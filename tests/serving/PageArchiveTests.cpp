/*
 * Drives PageArchive through a fake resource lookup that hands it zip bytes built by ZipFixtures,
 * or none, and counts how often it is asked. The tables expect the first findFile to unpack the
 * archive once into a table of exact, case-kept names. A resource that is absent or of size zero
 * is expected to be looked up again on every request until it appears. Answers are expected to be
 * copies, and misses should leave the table alone.
 */
#include "ZipFixtures.h"

#include "page/serving/PageArchive.h"

#include <gtest/gtest.h>

namespace
{
    using ZipFixtures::Member;
    using ZipFixtures::makeZip;

    /** Stands in for the compiled-in resources: holds an archive or nothing,
        and counts the lookups.
    */
    struct FakeResources
    {
        // An empty optional stands for a resource that does not exist; an empty block stands for
        // one that exists with size zero.
        std::optional<juce::MemoryBlock> archive;
        // Tests compare this with how often PageArchive asked for the resource, for example
        // exactly once however many names a case looks up.
        int lookups = 0;
        juce::StringArray namesAsked;

        PageArchive::ResourceLookup lookup()
        {
            return [this] (const char* name, int& sizeOut) -> const char*
            {
                ++lookups;
                namesAsked.add (name);
                // Reset first so that a caller reading sizeOut after a miss sees zero.
                sizeOut = 0;

                if (! archive.has_value())
                    return nullptr;

                // Stored but empty still has an address, as a zero-length resource would.
                static const char noBytes[1] {};
                sizeOut = (int) archive->getSize();
                // A size-zero resource therefore comes back as a non-null pointer with size 0, and
                // the SizeZero case still expects nothing to be found.
                return archive->isEmpty() ? noBytes : static_cast<const char*> (archive->getData());
            };
        }
    };

    juce::MemoryBlock bytesOf (const char* text)
    {
        return { text, std::strlen (text) };
    }

    // Decodes the served bytes as UTF-8, so contents compare with the plain strings of the tables.
    juce::String textOf (const juce::WebBrowserComponent::Resource& resource)
    {
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (resource.data.data()),
                                       (int) resource.data.size());
    }

    //==============================================================================
    struct Answer
    {
        const char* name;
        const char* contents;   // nullptr: no resource
        const char* mimeType;
    };

    struct UnpackCase
    {
        const char* label;
        std::function<juce::MemoryBlock()> makeArchive;
        std::vector<Answer> answers;
        // How many entries getNumFiles should report once every answer of the case has been asked
        // for: a later member of one name replaces the earlier one, and a symbolic link is left
        // out.
        int filesInTable;
    };

    void PrintTo (const UnpackCase& c, std::ostream* os)   { *os << c.label; }

    // DirectoryEntryIsAnEmptyFile shows that lookups use the whole stored name: "fonts/" is found,
    // while "fonts" and the bare "a.ttf" are not. MemberThatCannotBeRead still counts in the table
    // but is served empty.
    const UnpackCase unpackCases[]
    {
        { "LaterMemberOfOneNameWins",
          [] { return makeZip ({ { "index.html", "first" }, { "app.js", "code" }, { "index.html", "second" } }); },
          { { "index.html", "second", "text/html" },
            { "app.js", "code", "application/javascript" },
            { "", nullptr, nullptr } },
          2 },

        { "SymbolicLinkMemberIsNotServed",
          [] { return makeZip ({ { "index.html", "page" }, { "link.js", "index.html", true } }); },
          { { "index.html", "page", "text/html" },
            { "link.js", nullptr, nullptr } },
          1 },

        { "DirectoryEntryIsAnEmptyFile",
          [] { return makeZip ({ { "fonts/", "" }, { "fonts/a.ttf", "face" } }); },
          { { "fonts/", "", "application/octet-stream" },
            { "fonts/a.ttf", "face", "font/ttf" },
            { "fonts", nullptr, nullptr },
            { "a.ttf", nullptr, nullptr } },
          2 },

        { "NamesKeepTheirCase",
          [] { return makeZip ({ { "Inter-Bold.ttf", "bold" }, { "inter-600.ttf", "semibold" } }); },
          { { "Inter-Bold.ttf", "bold", "font/ttf" },
            { "inter-600.ttf", "semibold", "font/ttf" },
            { "inter-bold.ttf", nullptr, nullptr },
            { "Inter-600.ttf", nullptr, nullptr } },
          2 },

        { "MemberThatCannotBeReadIsServedEmpty",
          [] { return makeZip ({ { "index.html", "page", false, true }, { "app.js", "code" } }); },
          { { "index.html", "", "text/html" },
            { "app.js", "code", "application/javascript" } },
          2 },

        { "BytesThatAreNotAZipServeNothing",
          [] { return bytesOf ("<!DOCTYPE html><title>not a zip</title>"); },
          { { "index.html", nullptr, nullptr } },
          0 },

        { "ZipWithoutMembersServesNothing",
          [] { return makeZip ({}); },
          { { "index.html", nullptr, nullptr } },
          0 },
    };

    class ServingPageArchive : public testing::TestWithParam<UnpackCase> {};

    TEST_P (ServingPageArchive, UnpacksOnceAndAnswersByExactName)
    {
        FakeResources resources;
        resources.archive = GetParam().makeArchive();
        PageArchive archive { resources.lookup() };

        for (const auto& answer : GetParam().answers)
        {
            SCOPED_TRACE (answer.name);
            const auto resource = archive.findFile (answer.name);

            if (answer.contents == nullptr)
            {
                EXPECT_FALSE (resource.has_value());
                continue;
            }

            ASSERT_TRUE (resource.has_value());
            EXPECT_EQ (textOf (*resource), juce::String (answer.contents));
            EXPECT_EQ (resource->mimeType, juce::String (answer.mimeType));
        }

        // Bytes that are no zip, and a zip with no members, also end up unpacked after one lookup;
        // unlike an absent resource, they are not asked for again.
        EXPECT_TRUE (archive.isUnpacked());
        EXPECT_EQ (archive.getNumFiles(), GetParam().filesInTable);
        EXPECT_EQ (resources.lookups, 1);
        // The resource is asked for by this one name and no other.
        EXPECT_EQ (resources.namesAsked, juce::StringArray { "quillarentwebui_zip" });
    }

    // The label becomes the test's name, so labels must stay valid googletest names: letters,
    // digits and underscores.
    INSTANTIATE_TEST_SUITE_P (Fixtures, ServingPageArchive, testing::ValuesIn (unpackCases),
                              [] (const auto& testInfo) { return std::string (testInfo.param.label); });

    //==============================================================================
    struct AbsentCase
    {
        const char* label;
        // nullopt or an empty block; both mean there is nothing to serve.
        std::optional<juce::MemoryBlock> stored;
    };

    void PrintTo (const AbsentCase& c, std::ostream* os)   { *os << c.label; }

    class ServingPageArchiveAbsent : public testing::TestWithParam<AbsentCase> {};

    TEST_P (ServingPageArchiveAbsent, IsLookedUpAgainOnEveryRequestUntilFound)
    {
        FakeResources resources;
        resources.archive = GetParam().stored;
        // The constructor asks for nothing: three finds and one explicit unpack make exactly four
        // lookups below.
        PageArchive archive { resources.lookup() };

        for (const auto* name : { "index.html", "", "index.html" })
            EXPECT_FALSE (archive.findFile (name).has_value());

        archive.unpack();
        EXPECT_EQ (resources.lookups, 4);
        EXPECT_FALSE (archive.isUnpacked());

        // The resource appears only now, so the fifth lookup finds it and unpacks.
        resources.archive = makeZip ({ { "index.html", "page" } });
        const auto found = archive.findFile ("index.html");
        ASSERT_TRUE (found.has_value());
        EXPECT_EQ (textOf (*found), "page");

        archive.findFile ("index.html");
        archive.unpack();
        // Once the archive is unpacked, neither findFile nor unpack asks for the resource again,
        // so the count stays at five.
        EXPECT_EQ (resources.lookups, 5);
    }

    INSTANTIATE_TEST_SUITE_P (Fixtures, ServingPageArchiveAbsent, testing::Values (
        AbsentCase { "Missing", std::nullopt },
        AbsentCase { "SizeZero", juce::MemoryBlock {} }),
        [] (const auto& testInfo) { return std::string (testInfo.param.label); });

    //==============================================================================
    TEST (ServingPageArchiveAnswers, AreCopiesThatLeaveTheTableUntouched)
    {
        FakeResources resources;
        resources.archive = makeZip ({ { "index.html", "page" } });
        PageArchive archive { resources.lookup() };

        auto first = archive.findFile ("index.html");
        ASSERT_TRUE (first.has_value());
        // Overwrites the returned bytes; the second answer must still read "page", so each answer
        // is expected to carry bytes of its own.
        std::fill (first->data.begin(), first->data.end(), std::byte { 'x' });

        const auto second = archive.findFile ("index.html");
        ASSERT_TRUE (second.has_value());
        EXPECT_EQ (textOf (*second), "page");
        EXPECT_EQ (archive.getNumFiles(), 1);
    }

    TEST (ServingPageArchiveAnswers, UnknownNamesAddNothingToTheTable)
    {
        FakeResources resources;
        resources.archive = makeZip ({ { "index.html", "page" } });
        PageArchive archive { resources.lookup() };

        for (const auto* name : { "missing.js", "missing.js", "" })
            EXPECT_FALSE (archive.findFile (name).has_value());

        // Three misses, one repeated and one empty, leave the single entry: a miss is not stored
        // in the table.
        EXPECT_EQ (archive.getNumFiles(), 1);
    }
}
