/*
 * Reads a sanitizer leak report into Leak records and decides whose code each leak belongs to.
 * parse walks the report once: each "Direct/Indirect leak of" line starts a new Leak, and the "#"
 * frame lines after it are added to that Leak. decideOwner then picks the first frame that is
 * neither an allocator nor standard library and classes it as framework, own code or library.
 * summarise gives one line per record, in the order of the report.
 */
#include "LeakReport.h"

namespace LeakReport
{
    namespace
    {
        // "    #3 0x7f.. in Some::function(int) (/path/lib.so+0x1234)" gives
        // "Some::function(int)"; a frame without a name gives "".
        juce::String functionOf (const juce::String& frame)
        {
            if (! frame.contains (" in "))
                return {};

            // Everything after the first " in ", which holds the function and then the module or
            // source location.
            auto rest = frame.fromFirstOccurrenceOf (" in ", false, false).trim();

            // Drop the module "(...+0x..)" or the source "/path/file.cpp:12" at the end.
            if (rest.endsWithChar (')') && rest.contains ("+0x"))
                rest = rest.upToLastOccurrenceOf (" (", false, false);
            else if (rest.contains (" /"))
                rest = rest.upToLastOccurrenceOf (" /", false, false);

            return rest.trim();
        }

        // "void std::vector<int, std::allocator<int> >::push_back(int const&)"
        // gives "std::vector::push_back": no template arguments, parameters or
        // return type.
        juce::String qualifiedName (const juce::String& function)
        {
            juce::String plain;
            int depth = 0;

            // depth counts open '<' so template arguments are skipped, and the first '(' outside
            // them ends the name. "void std::vector<int, ...>::push_back(int const&)" keeps "void
            // std::vector::push_back".
            for (auto c : function)
            {
                if (c == '(' && depth == 0)
                    break;

                if (c == '<') ++depth;
                else if (c == '>') depth = juce::jmax (0, depth - 1);
                else if (depth == 0) plain << juce::String::charToString (c);
            }

            // The last space-separated word drops the return type: "std::vector::push_back". A
            // name with no space is kept whole.
            return plain.trim().fromLastOccurrenceOf (" ", false, false);
        }

        bool isAllocator (const juce::String& function)
        {
            static const juce::StringArray names { "malloc", "calloc", "realloc", "reallocarray", "memalign",
                                                   "posix_memalign", "aligned_alloc", "valloc", "strdup", "strndup" };
            // The whole unqualified function text is compared, so "malloc" matches but "my_malloc"
            // does not.
            return function.startsWith ("operator new") || function.startsWith ("__interceptor_")
                || function.startsWith ("__lsan") || function.startsWith ("__sanitizer")
                || names.contains (function);
        }

        bool isStandardLibrary (const juce::String& frame, const juce::String& name)
        {
            return name.startsWith ("std::") || name.startsWith ("__gnu_cxx::")
                || frame.contains ("/libstdc++.so") || frame.contains ("/libc.so") || frame.contains ("/liblsan.so");
        }

        bool isOwn (const juce::String& frame, const juce::StringArray& ownBinaries)
        {
            // Empty entries are skipped because every frame contains the empty string.
            for (const auto& binary : ownBinaries)
                if (binary.isNotEmpty() && frame.contains (binary))
                    return true;

            return false;
        }

        void decideOwner (Leak& leak, const juce::StringArray& ownBinaries)
        {
            for (const auto& frame : leak.frames)
            {
                const auto function = functionOf (frame);
                const auto name = qualifiedName (function);

                if (isAllocator (function) || isStandardLibrary (frame, name))
                    continue;

                // The first remaining frame decides. juce:: is checked before the own binaries, so
                // a juce function inside an own binary counts as framework.
                leak.decidingFrame = frame;

                if (name.startsWith ("juce::"))
                    leak.owner = Owner::framework;
                else if (isOwn (frame, ownBinaries))
                    leak.owner = Owner::ownCode;
                else
                    leak.owner = Owner::library;

                return;
            }

            // With no deciding frame (no frames, or only allocator and standard library ones),
            // decidingFrame stays empty and the leak counts as library.
            leak.owner = Owner::library;
        }
    }

    std::vector<Leak> parse (const juce::String& report, const juce::StringArray& ownBinaries)
    {
        std::vector<Leak> leaks;

        for (const auto& rawLine : juce::StringArray::fromLines (report))
        {
            const auto line = rawLine.trim();

            // "Direct leak of 96 byte(s) in 2 object(s) allocated from:"
            if (line.startsWith ("Direct leak of ") || line.startsWith ("Indirect leak of "))
            {
                Leak leak;
                leak.direct = line.startsWith ("Direct");
                // "Direct leak of 96 byte(s) in 2 object(s)" gives 96 from the digits after " of "
                // and 2 from those after the first " in ".
                leak.bytes = line.fromFirstOccurrenceOf (" of ", false, false).getLargeIntValue();
                leak.objects = line.fromFirstOccurrenceOf (" in ", false, false).getLargeIntValue();
                leaks.push_back (leak);
                continue;
            }

            // Frame lines before the first leak header belong to no leak and are dropped.
            if (line.startsWith ("#") && ! leaks.empty())
            {
                leaks.back().frames.add (line);
                continue;
            }
        }

        for (auto& leak : leaks)
            decideOwner (leak, ownBinaries);

        return leaks;
    }

    juce::String summarise (const std::vector<Leak>& leaks)
    {
        juce::StringArray lines;

        for (const auto& leak : leaks)
        {
            const auto* owner = leak.owner == Owner::ownCode ? "OWN CODE" : leak.owner == Owner::framework ? "framework" : "library";
            lines.add (juce::String (leak.bytes) + " bytes in " + juce::String (leak.objects) + " objects, "
                       + (leak.direct ? "direct" : "indirect") + ", " + owner + ": " + leak.decidingFrame);
        }

        return lines.joinIntoString ("\n");
    }
}
