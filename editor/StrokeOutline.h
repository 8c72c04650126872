#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The outline the framework's PathStrokeType::createStrokedPath gives a path
// of straight lines with mitered joints and butt ends, edge for edge and in
// the same float arithmetic, but as a list of edges instead of a new path:
// building the path and walking it again costs more than filling a thin
// line through a few thousand points.
class StrokeOutline
{
public:
    // False, with nothing built, for a path or a stroke it does not handle
    // (curves, other joints or ends): let the framework build that outline.
    bool build (const juce::Path& source, const juce::PathStrokeType& type);

    // The outline's edges, in the order the framework's path would give
    // them to a fill, closing edges included, but for those of no height
    // (in subpixels, as the fill rounds them).
    std::vector<juce::Line<float>> edges;

    // What the framework's fill checks before it draws: whether the outline
    // has an edge at all, and the bounds of every point of it.
    bool hasLines = false;
    juce::Rectangle<float> bounds() const;

    // One line of the source and its two sides at half the stroke's width.
    struct Section
    {
        float x1, y1, x2, y2;
        float lx1, ly1, lx2, ly2;
        float rx1, ry1, rx2, ry2;
        // Whether both sides are level, and then the row of subpixels each
        // lies in.
        bool level;
        int leftRow, rightRow;
    };

private:
    void addSubPath (bool isClosed);
    void addEdgeAndJoint (float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    void moveTo (float x, float y);
    void lineTo (float x, float y);
    void close();
    void addEdge (float x, float y);
    void dropLevelMiddle();

    float width = 0.0f, maxMiterExtensionSquared = 0.0f;
    std::vector<Section> sections;
    struct Element
    {
        int type; // 0 move, 1 line, 2 close
        float x, y;
    };
    std::vector<Element> elements;

    bool hasPoints = false;
    float startX = 0, startY = 0, lastX = 0, lastY = 0;
    int lastRow = 0; // of the last point, in subpixels
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    // The extent of the sections left out of flat stretches (empty where
    // there are none).
    float droppedMinX = 0, droppedMaxX = 0, droppedMinY = 0, droppedMaxY = 0;
};
