#include "editor/StrokeOutline.h"

#include <cmath>
#include <limits>

// Every expression below keeps the framework's operands and their order, so
// that each float comes out bit for bit as in its stroked path.

namespace
{
enum ElementType
{
    moveElement,
    lineElement,
    closeElement
};

// Where the lines (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4) meet, and how far
// beyond the first line's end, squared and signed; true where they cross
// within both.
bool lineIntersection (float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float& ix,
                       float& iy, float& beyondSquared)
{
    if (x2 == x3 && y2 == y3)
    {
        ix = x2;
        iy = y2;
        beyondSquared = 0.0f;
        return true;
    }

    const float dx1 = x2 - x1, dy1 = y2 - y1, dx2 = x4 - x3, dy2 = y4 - y3;
    const float divisor = dx1 * dy2 - dx2 * dy1;

    if (divisor == 0.0f)
    {
        if (! ((dx1 == 0.0f && dy1 == 0.0f) || (dx2 == 0.0f && dy2 == 0.0f)))
        {
            if (dy1 == 0.0f && dy2 != 0.0f)
            {
                const float along = (y1 - y3) / dy2;
                ix = x3 + along * dx2;
                iy = y1;
                beyondSquared = ix - x2;
                beyondSquared *= beyondSquared;
                if ((x2 > x1) == (ix < x2))
                    beyondSquared = -beyondSquared;
                return along >= 0 && along <= 1.0f;
            }

            if (dy2 == 0.0f && dy1 != 0.0f)
            {
                const float along = (y3 - y1) / dy1;
                ix = x1 + along * dx1;
                iy = y3;
                beyondSquared = (along - 1.0f) * dx1;
                beyondSquared *= beyondSquared;
                if (along < 1.0f)
                    beyondSquared = -beyondSquared;
                return along >= 0 && along <= 1.0f;
            }

            if (dx1 == 0.0f && dx2 != 0.0f)
            {
                const float along = (x1 - x3) / dx2;
                ix = x1;
                iy = y3 + along * dy2;
                beyondSquared = iy - y2;
                beyondSquared *= beyondSquared;
                if ((y2 > y1) == (iy < y2))
                    beyondSquared = -beyondSquared;
                return along >= 0 && along <= 1.0f;
            }

            if (dx2 == 0.0f && dx1 != 0.0f)
            {
                const float along = (x3 - x1) / dx1;
                ix = x3;
                iy = y1 + along * dy1;
                beyondSquared = (along - 1.0f) * dy1;
                beyondSquared *= beyondSquared;
                if (along < 1.0f)
                    beyondSquared = -beyondSquared;
                return along >= 0 && along <= 1.0f;
            }
        }

        ix = 0.5f * (x2 + x3);
        iy = 0.5f * (y2 + y3);
        beyondSquared = 0.0f;
        return false;
    }

    const float along1 = ((y1 - y3) * dx2 - (x1 - x3) * dy2) / divisor;
    ix = x1 + along1 * dx1;
    iy = y1 + along1 * dy1;

    if (along1 >= 0 && along1 <= 1.0f)
    {
        const float along2 = ((y1 - y3) * dx1 - (x1 - x3) * dy1) / divisor;
        if (along2 >= 0 && along2 <= 1.0f)
        {
            beyondSquared = 0.0f;
            return true;
        }
    }

    beyondSquared = along1 - 1.0f;
    beyondSquared *= beyondSquared;
    beyondSquared *= (dx1 * dx1 + dy1 * dy1);
    if (along1 < 1.0f)
        beyondSquared = -beyondSquared;
    return false;
}
} // namespace

juce::Rectangle<float> StrokeOutline::bounds() const
{
    // With the extent of the sections left out of flat stretches, if any.
    const float x1 = std::min (minX, droppedMinX), y1 = std::min (minY, droppedMinY);
    return { x1, y1, std::max (maxX, droppedMaxX) - x1, std::max (maxY, droppedMaxY) - y1 };
}

// A flat stretch of the source (a curve on one level for many points) gives
// level sections, and two level sides meet in a blunt joint, their two
// points, whatever their lengths. So where the middle one of the last three
// sections and both its neighbours are level and the points of all three
// sides lie in one row of subpixels on either side, the joints through it add
// no edge the joint past it would not: it is left out, only its points'
// extent kept.
void StrokeOutline::dropLevelMiddle()
{
    const size_t n = sections.size();
    if (n < 3)
        return;
    const Section& a = sections[n - 3];
    const Section& b = sections[n - 2];
    const Section& c = sections[n - 1];
    if (! (c.level && b.level && a.level) || a.leftRow != b.leftRow || c.leftRow != b.leftRow
        || a.rightRow != b.rightRow || c.rightRow != b.rightRow)
        return;

    droppedMinX = std::min (droppedMinX, std::min (std::min (b.lx1, b.lx2), std::min (b.rx1, b.rx2)));
    droppedMaxX = std::max (droppedMaxX, std::max (std::max (b.lx1, b.lx2), std::max (b.rx1, b.rx2)));
    droppedMinY = std::min (droppedMinY, std::min (b.ly1, b.ry1));
    droppedMaxY = std::max (droppedMaxY, std::max (b.ly1, b.ry1));
    sections[n - 2] = c;
    sections.pop_back();
}

void StrokeOutline::moveTo (float x, float y)
{
    if (! hasPoints)
    {
        minX = maxX = x;
        minY = maxY = y;
        hasPoints = true;
    }
    else
    {
        minX = std::min (minX, x);
        maxX = std::max (maxX, x);
        minY = std::min (minY, y);
        maxY = std::max (maxY, y);
    }
    startX = lastX = x;
    startY = lastY = y;
    lastRow = juce::roundToInt (y * 256.0f);
}

void StrokeOutline::lineTo (float x, float y)
{
    minX = std::min (minX, x);
    maxX = std::max (maxX, x);
    minY = std::min (minY, y);
    maxY = std::max (maxY, y);
    addEdge (x, y);
    hasLines = true;
}

void StrokeOutline::close()
{
    if (lastX != startX || lastY != startY)
        addEdge (startX, startY);
}

// An edge from the last point, unless it starts and ends in the same row of
// subpixels, where a fill finds nothing to draw (a nearly level line's
// joints give many such edges).
void StrokeOutline::addEdge (float x, float y)
{
    const int row = juce::roundToInt (y * 256.0f);
    if (row != lastRow)
        edges.emplace_back (lastX, lastY, x, y);
    lastX = x;
    lastY = y;
    lastRow = row;
}

void StrokeOutline::addEdgeAndJoint (float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    if ((x3 == x4 && y3 == y4) || (x1 == x2 && y1 == y2))
    {
        lineTo (x2, y2);
        lineTo (x3, y3);
        return;
    }

    float jx, jy, beyondSquared;
    if (lineIntersection (x1, y1, x2, y2, x3, y3, x4, y4, jx, jy, beyondSquared)
        || (beyondSquared < maxMiterExtensionSquared && beyondSquared > 0.0f))
    {
        lineTo (jx, jy);
    }
    else
    {
        // The miter would stick out too far: a blunt joint.
        lineTo (x2, y2);
        lineTo (x3, y3);
    }
}

// One side out along the left-hand lines, the other back along the
// right-hand ones.
void StrokeOutline::addSubPath (bool isClosed)
{
    const Section& first = sections.front();
    float lastX1 = first.lx1, lastY1 = first.ly1, lastX2 = first.lx2, lastY2 = first.ly2;

    if (isClosed)
    {
        moveTo (lastX1, lastY1);
    }
    else
    {
        moveTo (first.rx2, first.ry2);
        lineTo (lastX1, lastY1);
    }

    for (size_t i = 1; i < sections.size(); ++i)
    {
        const Section& l = sections[i];
        addEdgeAndJoint (lastX1, lastY1, lastX2, lastY2, l.lx1, l.ly1, l.lx2, l.ly2);
        lastX1 = l.lx1;
        lastY1 = l.ly1;
        lastX2 = l.lx2;
        lastY2 = l.ly2;
    }

    const Section& lastLine = sections.back();
    if (isClosed)
    {
        addEdgeAndJoint (lastX1, lastY1, lastX2, lastY2, first.lx1, first.ly1, first.lx2, first.ly2);
        close();
        moveTo (lastLine.rx1, lastLine.ry1);
    }
    else
    {
        lineTo (lastX2, lastY2);
        lineTo (lastLine.rx1, lastLine.ry1);
    }

    lastX1 = lastLine.rx1;
    lastY1 = lastLine.ry1;
    lastX2 = lastLine.rx2;
    lastY2 = lastLine.ry2;

    for (size_t i = sections.size() - 1; i-- > 0;)
    {
        const Section& l = sections[i];
        addEdgeAndJoint (lastX1, lastY1, lastX2, lastY2, l.rx1, l.ry1, l.rx2, l.ry2);
        lastX1 = l.rx1;
        lastY1 = l.ry1;
        lastX2 = l.rx2;
        lastY2 = l.ry2;
    }

    if (isClosed)
        addEdgeAndJoint (lastX1, lastY1, lastX2, lastY2, lastLine.rx1, lastLine.ry1, lastLine.rx2, lastLine.ry2);
    else
        lineTo (lastX2, lastY2);

    close();
}

bool StrokeOutline::build (const juce::Path& source, const juce::PathStrokeType& type)
{
    if (type.getJointStyle() != juce::PathStrokeType::mitered || type.getEndStyle() != juce::PathStrokeType::butt)
        return false;

    elements.clear();
    auto addElement = [this] (int kind, float x, float y)
    {
        Element& e = elements.emplace_back();
        e.type = kind;
        e.x = x;
        e.y = y;
    };
    for (juce::Path::Iterator i (source); i.next();)
    {
        switch (i.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: addElement (moveElement, i.x1, i.y1); break;
            case juce::Path::Iterator::lineTo: addElement (lineElement, i.x1, i.y1); break;
            case juce::Path::Iterator::closePath: addElement (closeElement, 0.0f, 0.0f); break;
            case juce::Path::Iterator::quadraticTo:
            case juce::Path::Iterator::cubicTo:
            default: return false;
        }
    }

    edges.clear();
    sections.clear();
    hasLines = hasPoints = false;
    droppedMinX = droppedMinY = std::numeric_limits<float>::infinity();
    droppedMaxX = droppedMaxY = -std::numeric_limits<float>::infinity();
    const float thickness = type.getStrokeThickness();
    if (thickness <= 0)
        return true;
    maxMiterExtensionSquared = 9.0f * thickness * thickness;
    width = 0.5f * thickness;

    // The source's lines as the framework's flattening walk gives them: the
    // index of each in its sub-path, whether it closes the sub-path, whether
    // it is the sub-path's last.
    const size_t count = elements.size();
    size_t next = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, closeX = 0, closeY = 0;
    int subPathIndex = -1;
    bool closes = false;
    auto nextLine = [&]
    {
        x1 = x2;
        y1 = y2;
        while (next < count)
        {
            const Element& e = elements[next++];
            if (e.type == lineElement)
            {
                x2 = e.x;
                y2 = e.y;
                ++subPathIndex;
                closes = next < count && elements[next].type == closeElement && x2 == closeX && y2 == closeY;
                return true;
            }
            if (e.type == closeElement)
            {
                if (x2 != closeX || y2 != closeY)
                {
                    x1 = x2;
                    y1 = y2;
                    x2 = closeX;
                    y2 = closeY;
                    closes = true;
                    return true;
                }
            }
            else
            {
                x2 = e.x;
                y2 = e.y;
                subPathIndex = -1;
                closeX = x1 = x2;
                closeY = y1 = y2;
            }
        }
        return false;
    };
    auto isLastInSubPath = [&] { return next == count || elements[next].type == moveElement; };

    // Lines shorter than this join the next one, unless they end a sub-path.
    const float minSegmentLength = 0.0001f;
    // Each section is written where it is kept, field by field: one put
    // together first and copied in whole would be read back before its
    // fields are written.
    float fromX = 0, fromY = 0;
    while (nextLine())
    {
        if (subPathIndex == 0)
        {
            if (! sections.empty())
            {
                addSubPath (false);
                sections.clear();
            }
            fromX = x1;
            fromY = y1;
        }

        float dx = x2 - fromX;
        float dy = y2 - fromY;
        const float hypotSquared = dx * dx + dy * dy;

        if (closes || hypotSquared > minSegmentLength || isLastInSubPath())
        {
            Section& l = sections.emplace_back();
            l.x1 = fromX;
            l.y1 = fromY;
            l.x2 = x2;
            l.y2 = y2;
            const float len = std::sqrt (hypotSquared);
            if (len == 0.0f)
            {
                l.rx1 = l.rx2 = l.lx1 = l.lx2 = l.x1;
                l.ry1 = l.ry2 = l.ly1 = l.ly2 = l.y1;
            }
            else
            {
                const float offset = width / len;
                dx *= offset;
                dy *= offset;
                l.rx2 = l.x1 - dy;
                l.ry2 = l.y1 + dx;
                l.lx1 = l.x1 + dy;
                l.ly1 = l.y1 - dx;
                l.lx2 = l.x2 + dy;
                l.ly2 = l.y2 - dx;
                l.rx1 = l.x2 - dy;
                l.ry1 = l.y2 + dx;
            }
            // Level, and with lengths that make a joint with another level
            // section take the parallel case.
            l.level = l.ly1 == l.ly2 && l.ry1 == l.ry2 && std::isfinite (l.lx2 - l.lx1) && std::isfinite (l.rx1 - l.rx2);
            if (l.level)
            {
                l.leftRow = juce::roundToInt (l.ly1 * 256.0f);
                l.rightRow = juce::roundToInt (l.ry1 * 256.0f);
                dropLevelMiddle();
            }

            if (closes)
            {
                addSubPath (true);
                sections.clear();
            }
            else
            {
                fromX = x2;
                fromY = y2;
            }
        }
    }

    if (! sections.empty())
        addSubPath (false);
    return true;
}
