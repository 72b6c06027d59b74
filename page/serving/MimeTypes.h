#pragma once

#include <juce_core/juce_core.h>

/** The MIME type that a page file is answered with, chosen by how its name
    ends; never empty.
*/
juce::String getMimeType (const juce::String& path);
