#pragma once

#include <juce_core/juce_core.h>

// What a VST3 module's factory says about itself, read through the module's
// real entry points, below anything the hosting framework interprets.
struct VstClassInfo
{
    juce::String category, name, subCategories, vendor, version, sdkVersion;
    juce::uint32 classFlags = 0;
    juce::int32 cardinality = 0;
    std::array<juce::uint8, 16> cid {};

    // The four characters at bytes [offset, offset + 4) of the class identifier.
    juce::String cidChars (int offset) const;
};

struct VstFactoryInfo
{
    juce::String vendor, url, email;
    juce::int32 flags = 0;
    std::vector<VstClassInfo> classes;
    juce::StringArray exportedEntryPoints;

    const VstClassInfo* findCategory (const juce::String& category) const;
    juce::String describe() const;
};

// The shared object inside a bundle: <bundle>/Contents/x86_64-linux/<name>.so
juce::File findBundleBinary (const juce::File& bundle);

// Loads the module, reads its factory and unloads it again. Empty on failure,
// with the reason in error.
std::optional<VstFactoryInfo> readFactoryInfo (const juce::File& bundle, juce::String& error);
