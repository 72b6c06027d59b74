#include "PageResourceProvider.h"

#include <PageData.h>

namespace
{
    // Made empty when the module loads; freed, with every file, when it unloads.
    PageArchive modulePageArchive { PageData::getNamedResource };
}

PageArchive& getModulePageArchive()
{
    return modulePageArchive;
}

void unpackPageArchive()
{
    modulePageArchive.unpack();
}

std::optional<juce::WebBrowserComponent::Resource> findPageFile (const juce::String& name)
{
    return modulePageArchive.findFile (name);
}

juce::String pageFileNameForRequest (const juce::String& url)
{
    if (url == "/")
        return "index.html";

    return url.fromFirstOccurrenceOf ("/", false, false);
}
