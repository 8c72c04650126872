#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Fills paths with a solid colour into an ARGB or RGB image, pixel for pixel
// as the framework's software renderer does with no transform and the whole
// image as its clip: the same edge points per row, the same coverage and the
// same blending. It is faster where a path's edges cross the same rows many
// times, as a spectrum's do where bins crowd together: its buffers are kept
// from fill to fill, each row is sorted by radix in a block of its own, and
// a path drawn from left to right needs hardly any sorting.
class GraphRasteriser
{
public:
    // Any path.
    void fill (juce::Image::BitmapData& image, const juce::Path& path, juce::PixelARGB colour);

    // A path whose sub-paths run from left to right, x never decreasing along
    // any of them nor from one to the next, so that every row meets its
    // points nearly in order. Sub-paths of no width, which enclose nothing
    // and meet no other, are left out.
    void fillLeftToRight (juce::Image::BitmapData& image, const juce::Path& path, juce::PixelARGB colour);

    // What the framework's strokePath fills, filled.
    void stroke (juce::Image::BitmapData& image, const juce::Path& path, const juce::PathStrokeType& type,
                 juce::PixelARGB colour);

    // One edge between two rounded heights, as the rows see it.
    struct Edge
    {
        double startX, multiplier;
        int y1, y2, startY, direction, stepSize;
    };

    // A row's walk along its points: the last point's x (-1 before the
    // first), the winding so far and the current pixel's coverage so far.
    struct RowCursor
    {
        int x = -1, winding = 0, accumulated = 0;
    };

private:
    bool prepare (const juce::Image::BitmapData& image, const juce::Path& path, bool inOrder);
    void addEdge (float x1, float y1, float x2, float y2);
    void bucketPoints();
    template <typename Sort>
    void renderRows (juce::Image::BitmapData& image, juce::PixelARGB colour, Sort&& sort);

    int width = 0, height = 0, largestRow = 0;
    bool nonZero = true;
    std::vector<Edge> edges;
    std::vector<juce::Line<float>> subPath;
    // Each row's points, row after row: x in the upper half, the winding
    // change in the lower.
    std::vector<juce::uint64> points, pointScratch;
    std::vector<int> rowCounts, rowStart;
    juce::Path strokeScratch;
};
