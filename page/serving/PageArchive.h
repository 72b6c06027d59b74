#pragma once

#include <juce_core/juce_core.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <optional>

/** The page's files, unpacked once from a zip archive that is found by
    resource name, and answered by member name with a copy of their bytes and
    their MIME type. Not thread-safe: the web view asks on the message thread.
*/
class PageArchive final
{
public:
    /** Finds a stored resource by its NUL-terminated name, as the generated
        binary-data lookup does: returns its bytes and writes their count to
        sizeOut, or returns nullptr. The bytes must outlive the PageArchive.
    */
    using ResourceLookup = std::function<const char* (const char* resourceName, int& sizeOut)>;

    /** The name under which the archive is stored. */
    static constexpr const char* archiveResourceName = "quillarentwebui_zip";

    explicit PageArchive (ResourceLookup lookupToUse);

    /** Fills the table from the archive on the first call that finds it, and
        afterwards returns at once. While the archive is missing or empty,
        every call looks it up again.
    */
    void unpack();

    /** Unpacks if that has not happened yet, then answers the member of
        exactly this name (case-sensitive), or nothing.
    */
    std::optional<juce::WebBrowserComponent::Resource> findFile (const juce::String& name);

    bool isUnpacked() const noexcept        { return pageFilesUnpacked; }
    int getNumFiles() const noexcept        { return webFileCache.size(); }

private:
    ResourceLookup lookup;
    juce::HashMap<juce::String, juce::MemoryBlock> webFileCache;
    bool pageFilesUnpacked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageArchive)
};
