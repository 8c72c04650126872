#pragma once

#include "editor/StrokeOutline.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Fills paths with a solid colour into an ARGB or RGB image, pixel for pixel
// as the framework's software renderer does with no transform and the whole
// image as its clip: the same edge points per row, the same coverage and the
// same blending. It is faster where a path's edges cross the same rows many
// times, as a spectrum's do where bins crowd together: its buffers are kept
// from fill to fill, each row is sorted in a block of its own (by radix for
// any path), and a path drawn from left to right, or a thin line's edges
// taken from left to right, need hardly any sorting.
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

    // Something to draw: an area, its sub-paths from left to right as
    // fillLeftToRight expects, or a line.
    struct Layer
    {
        const juce::Path* path;
        juce::PixelARGB colour;
        float thickness; // 0 for an area
    };

    // The layers one over the other, pixel for pixel as the framework would
    // draw them in turn. The lines after the last area are worked out first
    // and drawn last; where they set a pixel to an opaque colour whatever
    // lies under it, the layers before them need not work out what they
    // would leave there.
    void draw (juce::Image::BitmapData& image, const std::vector<Layer>& layers);

    // The same over a background of one colour, filled first. Where the
    // areas' closing edges run straight down to the bottom, every row below
    // whatever else meets their pixels is the same: those rows take their
    // pixels from the first of them instead of working them out again. The
    // lines are worked out first only where the areas crowd; over areas of
    // few edges, a line that changed is drawn in turn after them.
    void drawOver (juce::Image::BitmapData& image, juce::PixelARGB background, const std::vector<Layer>& layers);

    // A pixel or a run of pixels a line sets, kept to be drawn later: the
    // coverage of a pixel (pixels 0) or the level of a run.
    struct PixelOp
    {
        juce::int16 y, x, pixels;
        juce::uint8 level;
    };

    // The widest image it fills: x takes the bits of a point above its
    // winding's ten.
    static constexpr int maxWidth = 16383;

    // One edge between two rounded heights, as the rows see it.
    struct Edge
    {
        double startX, multiplier;
        int y1, y2, startY, direction, stepSize;
        int subPath; // numbered from 0 along a path, the same along a sub-path
    };

private:
    void drawLayers (juce::Image::BitmapData& image, const std::vector<Layer>& layers, bool uniformRows);
    void drawPixelOps (juce::Image::BitmapData& image, const std::vector<PixelOp>& ops, juce::PixelARGB colour);
    // Areas with more edges than this for each pixel column of the image
    // have the lines on top worked out first.
    static constexpr int crowdedEdgesPerColumn = 8;
    bool prepareAreas (juce::Image::BitmapData& image, const std::vector<Layer>& layers, size_t count);
    bool findRepeatedRows();
    void copyRepeatedRows (juce::Image::BitmapData& image);
    void useImage (const juce::Image::BitmapData& image);
    bool begin (const juce::Image::BitmapData& image, juce::Rectangle<float> bounds, bool isNonZero);
    bool prepare (const juce::Image::BitmapData& image, const juce::Path& path, bool inOrder);
    void fillEdgesAnyOrder (juce::Image::BitmapData& image, juce::PixelARGB colour);
    void fillEdgesNearlyInOrder (juce::Image::BitmapData& image, juce::PixelARGB colour);
    void addEdge (float x1, float y1, float x2, float y2);
    void addLinesLeftToRight (const std::vector<juce::Line<float>>& lines);
    void bucketPoints();
    void mergeCoveredPieces (std::vector<Edge>& area);
    // Words of the covered masks: a row's, a column's.
    int coveredWords() const;
    int coveredColumnWords() const;
    template <typename Sort>
    void renderRows (juce::Image::BitmapData& image, juce::PixelARGB colour, Sort&& sort);

    int width = 0, height = 0, largestRow = 0;
    bool nonZero = true;
    std::vector<Edge> edges, pieceEdges;
    int subPath = 0;
    // Each edge's x halfway along above its index, for taking a line's
    // edges from left to right.
    std::vector<juce::uint64> edgeKeys, edgeKeyScratch;
    // Each row's points, row after row: x above the lower ten bits, the
    // winding change plus 256 in them.
    std::vector<juce::uint32> points, pointScratch;
    // Any path's rows are sorted by radix with these counts, zero between rows.
    std::vector<int> subPixelCounts, pixelCounts;
    std::vector<int> rowCounts, rowStart;
    // A row walked by running sums: each point's sum and level, and a bit
    // for each pixel's last point.
    std::vector<int> rowSums;
    std::vector<juce::int16> rowLevels;
    std::vector<juce::uint64> rowEnds;
    // A line's row's points below the one before them, a bit each.
    std::vector<juce::uint64> sortMarks;
    StrokeOutline outline;
    // Lines to be drawn later, each with what it was worked out from, and
    // the pixels they cover, a bit a pixel.
    struct LateLine
    {
        bool drawn = false;
        float thickness = 0.0f;
        int width = 0, height = 0;
        juce::Path path;
        std::vector<PixelOp> ops;
    };
    std::vector<LateLine> late;
    std::vector<PixelOp>* deferTo = nullptr;
    bool skippingCovered = false;
    std::vector<juce::uint64> covered;
    // The same, a bit a row, column after column.
    std::vector<juce::uint64> coveredColumns;
    juce::Path strokeScratch;

    // Areas drawn over one background: each area's edges, and the level
    // edges it leaves out (x from, x to, height in subpixels), which still
    // part what lies above them from what lies below.
    struct LevelEdge
    {
        float x1, x2;
        int y;
    };
    std::vector<std::vector<Edge>> areaEdges;
    std::vector<LevelEdge> levelEdges;
    bool collectingLevelEdges = false;
    // Per pixel column: the first row below every edge near it that is not
    // a closing edge down to the bottom, and the row its pixels are
    // repeated from (the height where they are not).
    std::vector<int> settledFrom, repeatFrom;
};
