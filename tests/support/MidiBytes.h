#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <initializer_list>

// A MIDI buffer built from raw events, so that tests can send what no
// juce::MidiMessage factory makes: short events, note numbers of 128 and up.
inline juce::MidiBuffer midiFrom (std::initializer_list<std::vector<juce::uint8>> events)
{
    juce::MidiBuffer buffer;
    int position = 0;

    for (const auto& bytes : events)
        buffer.addEvent (bytes.data(), (int) bytes.size(), position++);

    return buffer;
}
