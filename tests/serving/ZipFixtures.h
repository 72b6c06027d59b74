#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Small zip archives for the serving tests, and a reader of a zip's central
    directory, which the framework's zip reader does not show.
*/
namespace ZipFixtures
{
    struct Member
    {
        juce::String name;
        juce::String contents;
        bool symbolicLink = false;   // marked as a link in its external attributes
        bool damagedHeader = false;  // local header signature overwritten
    };

    /** The members in this order, deflated by the framework's zip builder. */
    juce::MemoryBlock makeZip (const std::vector<Member>& members);

    struct CentralEntry
    {
        juce::String name;
        int method = -1;
        juce::int64 uncompressedSize = 0;
        juce::uint32 externalAttributes = 0;
        size_t localHeaderOffset = 0;
        size_t recordOffset = 0;
    };

    struct CentralDirectory
    {
        bool found = false;
        int commentLength = -1;
        std::vector<CentralEntry> entries;
    };

    CentralDirectory readCentralDirectory (const void* data, size_t size);
}
