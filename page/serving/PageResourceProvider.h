#pragma once

#include "PageArchive.h"

/** The loaded module's one table of page files, read from the archive compiled
    into the plug-in. Every plug-in instance and editor of the module shares it;
    it is filled at the first request and freed when the module unloads.
*/
PageArchive& getModulePageArchive();

/** Unpacks the compiled-in archive into the module's table, once. */
void unpackPageArchive();

/** The page file of this member name from the module's table, unpacking the
    archive first if needed; nothing for an empty or unknown name.
*/
std::optional<juce::WebBrowserComponent::Resource> findPageFile (const juce::String& name);

/** The member name that a web view request path asks for: "/" is
    "index.html", any other path is everything after its first "/" (so a query
    or fragment stays part of the name and finds nothing), and a path without
    "/" is the empty name.
*/
juce::String pageFileNameForRequest (const juce::String& url);
