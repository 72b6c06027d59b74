#include "PageArchive.h"

#include "MimeTypes.h"

PageArchive::PageArchive (ResourceLookup lookupToUse)
    : lookup (std::move (lookupToUse))
{
    // A table that lives until the module unloads must be destroyed before the
    // leak detector's count of memory blocks, or its blocks are reported as
    // leaked. Making one block here creates that count first.
    [[maybe_unused]] const juce::MemoryBlock createsLeakCount;
}

void PageArchive::unpack()
{
    if (pageFilesUnpacked)
        return;

    int size = 0;
    const auto* data = lookup != nullptr ? lookup (archiveResourceName, size) : nullptr;

    if (data == nullptr || size <= 0)
        return;

    // The stored bytes are read where they are, not copied.
    juce::MemoryInputStream archiveStream (data, (size_t) size, false);
    juce::ZipFile zip (&archiveStream, false);

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);

        // A link member holds the path of its target, not a page file.
        if (entry == nullptr || entry->isSymbolicLink)
            continue;

        const std::unique_ptr<juce::InputStream> entryStream (zip.createStreamForEntry (i));

        if (entryStream == nullptr)
            continue;

        // A read that ends early keeps what arrived.
        juce::MemoryBlock bytes;
        entryStream->readIntoMemoryBlock (bytes);

        // Of two members with one name, the later one wins.
        webFileCache.set (entry->filename, bytes);
    }

    // Also when nothing was found: bytes that are not a zip will not become one.
    pageFilesUnpacked = true;
}

std::optional<juce::WebBrowserComponent::Resource> PageArchive::findFile (const juce::String& name)
{
    unpack();

    // contains() first: getReference() would add an empty file for an unknown name.
    if (name.isEmpty() || ! webFileCache.contains (name))
        return std::nullopt;

    const auto& bytes = webFileCache.getReference (name);
    const auto* begin = static_cast<const std::byte*> (bytes.getData());

    return juce::WebBrowserComponent::Resource { { begin, begin + bytes.getSize() },
                                                 getMimeType (name) };
}
