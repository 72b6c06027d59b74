// Reading LeakSanitizer's report and telling whose code leaked.

#include "LeakReport.h"

#include <gtest/gtest.h>

namespace
{
    // Shaped as the runtime writes it; the plug-in's path holds a space.
    const char* const report = R"(=================================================================
==4242==ERROR: LeakSanitizer: detected memory leaks

Direct leak of 96 byte(s) in 2 object(s) allocated from:
    #0 0x7f4a73213545 in operator new(unsigned long) ../../../../src/libsanitizer/lsan/lsan_interceptors.cpp:238
    #1 0x7f4a700011aa in void std::vector<int, std::allocator<int> >::_M_realloc_insert<int const&>(__gnu_cxx::__normal_iterator<int*, std::vector<int, std::allocator<int> > >, int const&) (/build/Quillarent MIDI.vst3/Contents/x86_64-linux/Quillarent MIDI.so+0x11aa)
    #2 0x7f4a70002bbb in QuillarentEditor::timerCallback() (/build/Quillarent MIDI.vst3/Contents/x86_64-linux/Quillarent MIDI.so+0x2bbb)
    #3 0x7f4a70003ccc in juce::Timer::TimerThread::callTimers() (/build/Quillarent MIDI.vst3/Contents/x86_64-linux/Quillarent MIDI.so+0x3ccc)

Indirect leak of 32 byte(s) in 1 object(s) allocated from:
    #0 0x7f4a73213545 in __interceptor_malloc ../../../../src/libsanitizer/lsan/lsan_interceptors.cpp:75
    #1 0x7f4a70004ddd in juce::StringHolder::createUninitialisedBytes(unsigned long) (/build/Quillarent MIDI.vst3/Contents/x86_64-linux/Quillarent MIDI.so+0x4ddd)
    #2 0x7f4a70002bbb in WebBridge::midiNotesPayload(HeldNotes const&) (/build/Quillarent MIDI.vst3/Contents/x86_64-linux/Quillarent MIDI.so+0x2bbb)

Direct leak of 64 byte(s) in 1 object(s) allocated from:
    #0 0x7f4a73213545 in __interceptor_calloc ../../../../src/libsanitizer/lsan/lsan_interceptors.cpp:90
    #1 0x7f4a6f05d7a3  (/lib/x86_64-linux-gnu/libglib-2.0.so.0+0x5d7a3)
    #2 0x7f4a70002bbb in QuillarentEditor::QuillarentEditor(QuillarentProcessor&) (/build/Quillarent MIDI.vst3/Contents/x86_64-linux/Quillarent MIDI.so+0x2bbb)

Direct leak of 16 byte(s) in 1 object(s) allocated from:
    #0 0x7f4a73213545 in operator new(unsigned long) ../../../../src/libsanitizer/lsan/lsan_interceptors.cpp:238
    #1 0x55cedc0c114a in EditorScript::openEditor() (/build/tools/vst3-host/quillarent-vst3-host-lsan+0x114a)

SUMMARY: LeakSanitizer: 208 byte(s) leaked in 5 allocation(s).
)";
}

TEST (EditorLeakReport, ReadsEachLeakAndTellsWhoseCodeMadeIt)
{
    const auto leaks = LeakReport::parse (report, { "/Quillarent MIDI.so", "/quillarent-vst3-host-lsan" });
    ASSERT_EQ (leaks.size(), 4u);

    using Owner = LeakReport::Owner;

    const struct
    {
        bool direct;
        juce::int64 bytes, objects;
        Owner owner;
        const char* decidedBy;
    } expected[] {
        // A standard container filled by the system's own code is its leak.
        { true, 96, 2, Owner::ownCode, "QuillarentEditor::timerCallback()" },
        // The framework's string storage, even when called from the system's code.
        { false, 32, 1, Owner::framework, "juce::StringHolder" },
        // A system library's allocation, whoever called it.
        { true, 64, 1, Owner::library, "libglib-2.0.so.0" },
        // The test host is the project's own code too.
        { true, 16, 1, Owner::ownCode, "EditorScript::openEditor()" },
    };

    for (size_t i = 0; i < leaks.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (leaks[i].direct, expected[i].direct);
        EXPECT_EQ (leaks[i].bytes, expected[i].bytes);
        EXPECT_EQ (leaks[i].objects, expected[i].objects);
        EXPECT_EQ (leaks[i].owner, expected[i].owner) << leaks[i].decidingFrame;
        EXPECT_TRUE (leaks[i].decidingFrame.contains (expected[i].decidedBy)) << leaks[i].decidingFrame;
    }

    EXPECT_TRUE (LeakReport::parse ("", {}).empty());
    EXPECT_TRUE (LeakReport::summarise (leaks).contains ("96 bytes in 2 objects, direct, OWN CODE"));
}
