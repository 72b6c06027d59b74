#pragma once

#include <juce_graphics/juce_graphics.h>

// Reading a screenshot of the editor as a person would: text through OCR,
// colours at known places.
namespace ScreenReading
{
    juce::Image load (const juce::File& png);

    // The text in an area (one line), read by tesseract. Light text on a dark
    // page is turned dark on light and enlarged first; with a threshold, what
    // is darker than it (0 to 1) after that becomes black, the rest white.
    juce::String readLine (const juce::Image& image, juce::Rectangle<int> area,
                           std::optional<float> threshold = std::nullopt);

    // All the text of the image, read by tesseract.
    juce::String readAll (const juce::Image& image);

    // How many different colours the image has, counting up to enough.
    int countColours (const juce::Image& image, int enough);

    // Pixels in the area that satisfy the predicate.
    int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> predicate);

    // Without spaces, for comparing OCR output.
    juce::String squeezed (const juce::String& text);
}
