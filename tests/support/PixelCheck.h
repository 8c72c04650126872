#pragma once

// Pixel checks for components and look-and-feel drawing rendered with the
// software renderer.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <initializer_list>

namespace pixels
{
// Fills a new image with `background`, then lets `draw` paint into it.
template <typename Draw>
juce::Image render (int width, int height, juce::Colour background, Draw&& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    draw (g);
    return image;
}

inline juce::Image snapshot (juce::Component& c, juce::Colour background = juce::Colour (0xffff00ff))
{
    return render (c.getWidth(), c.getHeight(), background,
                   [&c] (juce::Graphics& g) { c.paintEntireComponent (g, false); });
}

// Every pixel of the inclusive span (x0..x1, y0..y1) is exactly `expected`.
inline ::testing::AssertionResult regionIs (const juce::Image& image, int x0, int x1, int y0, int y1,
                                            juce::Colour expected)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (image.getPixelAt (x, y) != expected)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << image.getPixelAt (x, y).toDisplayString (true)
                       << ", expected " << expected.toDisplayString (true) << " in columns " << x0 << "-" << x1
                       << ", rows " << y0 << "-" << y1;
    return ::testing::AssertionSuccess();
}

inline int distance (juce::Colour a, juce::Colour b)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) + std::abs ((int) a.getGreen() - (int) b.getGreen())
           + std::abs ((int) a.getBlue() - (int) b.getBlue()) + std::abs ((int) a.getAlpha() - (int) b.getAlpha());
}

// For anti-aliased edges: the pixel is nearer to `expected` than to any of `others`.
inline ::testing::AssertionResult nearestIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                             std::initializer_list<juce::Colour> others)
{
    const auto pixel = image.getPixelAt (x, y);
    for (auto other : others)
        if (distance (pixel, other) <= distance (pixel, expected))
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is " << pixel.toDisplayString (true) << ", nearer to "
                   << other.toDisplayString (true) << " than to " << expected.toDisplayString (true);
    return ::testing::AssertionSuccess();
}

// Number of pixels in the area that differ from `colour`.
inline int countOther (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y) != colour ? 1 : 0;
    return n;
}

// Writes the image as a PNG into the build tree's test output, for a person to look at.
inline void save (const juce::Image& image, const juce::String& fileName)
{
    const juce::File dir (VESK_TEST_OUTPUT_DIR);
    dir.createDirectory();
    auto file = dir.getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
} // namespace pixels
