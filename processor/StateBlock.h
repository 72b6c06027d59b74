#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string_view>

// The saved state: the framework's binary XML block (magic, length, one line
// of XML, a zero byte) that the host keeps in its project.
namespace StateBlock
{
    // Writes the element as a block into destData, replacing what it held.
    void write (const juce::XmlElement& xml, juce::MemoryBlock& destData);

    // The block's element, or nothing when the bytes are not a whole block
    // of the kind that write produces: wrong magic or length, malformed
    // UTF-8, XML cut short, nested deeper than a few levels or holding what
    // write never does. Attributes that the framework would read as binary
    // data, which write never produces either, are dropped and the rest kept.
    std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

    // Whether the bytes are whole UTF-8 characters of valid code points: no
    // cut or overlong sequence, no surrogate, nothing past U+10FFFF.
    bool isWellFormedUtf8 (std::string_view text) noexcept;
}
