#pragma once

#include <juce_core/juce_core.h>

// LeakSanitizer's report read back: each leak with the stack that allocated
// it, and whose code that was. A leak belongs to the first frame that is
// neither the allocator nor the standard library: the project's own code (a
// function of its own binaries outside the framework), the framework's (juce::)
// or a system library's.
namespace LeakReport
{
    enum class Owner { ownCode, framework, library };

    struct Leak
    {
        bool direct = true;
        juce::int64 bytes = 0, objects = 0;
        juce::StringArray frames;   // innermost first, as reported
        Owner owner = Owner::library;
        juce::String decidingFrame;
    };

    // ownBinaries: paths (or parts of them) of the project's own binaries and
    // sources, as they appear in the report's frames.
    std::vector<Leak> parse (const juce::String& report, const juce::StringArray& ownBinaries);

    // One line per leak: its size, kind, owner and deciding frame.
    juce::String summarise (const std::vector<Leak>&);
}
