#include "ScreenReading.h"

#include <set>

namespace ScreenReading
{
    namespace
    {
        juce::String runTesseract (const juce::Image& image, const juce::StringArray& options)
        {
            juce::TemporaryFile file (".png");

            {
                juce::FileOutputStream out (file.getFile());
                juce::PNGImageFormat png;

                if (! out.openedOk() || ! png.writeImageToStream (image, out))
                    return {};
            }

            juce::StringArray command { "tesseract", file.getFile().getFullPathName(), "stdout" };
            command.addArray (options);
            juce::ChildProcess process;

            if (! process.start (command, juce::ChildProcess::wantStdOut))
                return {};

            return process.readAllProcessOutput().trim();
        }

        // Dark text on white, twice the size: what tesseract reads best.
        juce::Image preparedForReading (const juce::Image& image, std::optional<float> threshold)
        {
            auto scaled = image.rescaled (image.getWidth() * 2, image.getHeight() * 2, juce::Graphics::highResamplingQuality)
                               .convertedToFormat (juce::Image::RGB);
            juce::Image::BitmapData pixels (scaled, juce::Image::BitmapData::readWrite);

            for (int y = 0; y < scaled.getHeight(); ++y)
            {
                for (int x = 0; x < scaled.getWidth(); ++x)
                {
                    auto level = 1.0f - pixels.getPixelColour (x, y).getPerceivedBrightness();

                    if (threshold.has_value())
                        level = level > *threshold ? 1.0f : 0.0f;

                    const auto grey = (juce::uint8) juce::roundToInt (level * 255.0f);
                    pixels.setPixelColour (x, y, juce::Colour (grey, grey, grey));
                }
            }

            return scaled;
        }
    }

    juce::Image load (const juce::File& png)
    {
        return juce::ImageFileFormat::loadFrom (png);
    }

    juce::String readLine (const juce::Image& image, juce::Rectangle<int> area, std::optional<float> threshold)
    {
        return runTesseract (preparedForReading (image.getClippedImage (area.getIntersection (image.getBounds())), threshold),
                             { "--psm", "7" });
    }

    juce::String readAll (const juce::Image& image)
    {
        return runTesseract (preparedForReading (image, std::nullopt), {});
    }

    int countColours (const juce::Image& image, int enough)
    {
        std::set<juce::uint32> colours;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight() && (int) colours.size() < enough; ++y)
            for (int x = 0; x < image.getWidth() && (int) colours.size() < enough; ++x)
                colours.insert (pixels.getPixelColour (x, y).getARGB());

        return (int) colours.size();
    }

    int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> predicate)
    {
        area = area.getIntersection (image.getBounds());
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (predicate (pixels.getPixelColour (x, y)))
                    ++count;

        return count;
    }

    juce::String squeezed (const juce::String& text)
    {
        return text.removeCharacters (" \t\r\n");
    }
}
