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

// A 24-bit BMP of the image, for builds without the framework's PNG codec.
inline void writeBmp (const juce::Image& image, juce::OutputStream& out)
{
    const int w = image.getWidth(), h = image.getHeight(), rowBytes = (3 * w + 3) & ~3;
    out.write ("BM", 2);
    out.writeInt (54 + rowBytes * h);
    out.writeInt (0);
    out.writeInt (54);
    out.writeInt (40);
    out.writeInt (w);
    out.writeInt (h); // bottom row first
    out.writeShort (1);
    out.writeShort (24);
    for (int i = 0; i < 6; ++i)
        out.writeInt (0);
    for (int y = h - 1; y >= 0; --y)
    {
        for (int x = 0; x < w; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            out.writeByte ((char) c.getBlue());
            out.writeByte ((char) c.getGreen());
            out.writeByte ((char) c.getRed());
        }
        for (int pad = 3 * w; pad < rowBytes; ++pad)
            out.writeByte (0);
    }
}

// Writes the image as a PNG (a BMP without the PNG codec) into the build
// tree's test output, for a person to look at.
inline void save (const juce::Image& image, const juce::String& fileName)
{
    const juce::File dir (VESK_TEST_OUTPUT_DIR);
    dir.createDirectory();
#if VESK_NO_PNG_CODEC
    auto file = dir.getChildFile (fileName).withFileExtension ("bmp");
#else
    auto file = dir.getChildFile (fileName);
#endif
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
#if VESK_NO_PNG_CODEC
    writeBmp (image, out);
#else
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
#endif
}
} // namespace pixels
