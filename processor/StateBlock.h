#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The saved state: the framework's binary XML block (magic, length, one line
// of XML, a zero byte) that the host keeps in its project.
namespace StateBlock
{
    // Writes the element as a block into destData, replacing what it held.
    void write (const juce::XmlElement& xml, juce::MemoryBlock& destData);

    // The block's element, or nothing when the bytes are not a whole block
    // of the kind that write produces: wrong magic or length, malformed
    // UTF-8, XML cut short or holding what write never does.
    std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);
}
