#include "editor/GraphRasteriser.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// The arithmetic below is the software renderer's own, step by step (float
// and double where it uses them, its rounding and its integer divisions), so
// that every row gets the very points and every pixel the very value the
// framework would give it. What differs is only the order of the work.

namespace
{
using Edge = GraphRasteriser::Edge;
using RowCursor = GraphRasteriser::RowCursor;

constexpr int subPixels = 256;

// A pixel's coverage from the winding at it: with non-zero winding a whole
// pixel's height or more is full; with even-odd it folds back every second
// height.
inline int levelOf (int winding, bool nonZero)
{
    int level = std::abs (winding);
    if (level >= subPixels)
    {
        if (nonZero)
            return 255;
        level &= 511;
        if (level >= subPixels)
            level = 511 - level;
    }
    return level;
}

template <typename Pixel>
inline void blendPixel (Pixel* line, int x, int alpha, juce::PixelARGB colour)
{
    // The framework blends a full pixel without the extra factor and skips
    // an empty one; a factor of 256 and one of 0 give the very same pixels,
    // without a branch.
    line[x].blend (colour, (juce::uint32) (alpha + (alpha >= 255 ? 1 : 0)));
}

// Whole pixels between two points, all at one level.
template <typename Pixel>
inline void fillRun (Pixel* dest, int pixels, juce::PixelARGB colour, int level)
{
    if (pixels <= 0)
        return;
    colour.multiplyAlpha (level);
    if (colour.getAlpha() >= 0xff)
    {
        Pixel value;
        value.set (colour);
        std::fill (dest, dest + pixels, value);
    }
    else
        for (int i = 0; i < pixels; ++i)
            dest[i].blend (colour);
}

// The row meets its next point, x not left of the last one. A point at the
// same x as the last adds nothing to the coverage, so points at one x count
// as one, with their windings summed.
template <typename Pixel>
inline void advance (RowCursor& row, Pixel* line, int x, int level, juce::PixelARGB colour, bool nonZero)
{
    if (row.x >= 0)
    {
        const int runLevel = levelOf (row.winding, nonZero);
        const int pixel = row.x / subPixels;
        if (x / subPixels == pixel)
        {
            row.accumulated += (x - row.x) * runLevel;
        }
        else
        {
            blendPixel (line, pixel, (row.accumulated + (subPixels - (row.x & 0xff)) * runLevel) / subPixels, colour);
            if (runLevel > 0)
                fillRun (line + pixel + 1, x / subPixels - pixel - 1, colour, runLevel);
            row.accumulated = (x & 0xff) * runLevel;
        }
    }
    row.x = x;
    row.winding += level;
}

// After a row's last point the level is 0: only the pixel it lies in is left.
template <typename Pixel>
inline void finish (RowCursor& row, Pixel* line, juce::PixelARGB colour)
{
    if (row.x >= 0)
        blendPixel (line, row.x / subPixels, row.accumulated / subPixels, colour);
    row = {};
}

inline int edgeX (const Edge& e, int y, int step, int rightLimit)
{
    const int x = juce::roundToInt (e.startX + e.multiplier * ((y + (step >> 1)) - e.startY));
    return x < 0 ? 0 : (x >= rightLimit ? rightLimit - 1 : x);
}

// The points an edge gives the rows it crosses, top to bottom: emit (row, x,
// winding change). A steep edge gives each row one point, a whole row's
// height except at its ends.
template <typename Emit>
inline void forEachPoint (const Edge& e, int rightLimit, Emit&& emit)
{
    int y = e.y1;
    if (e.stepSize == subPixels)
    {
        const int firstFull = (y + 0xff) / subPixels;
        const int endFull = e.y2 / subPixels;
        if (firstFull >= endFull)
        {
            do
            {
                const int step = std::min (e.y2 - y, subPixels - (y & 0xff));
                emit (y / subPixels, edgeX (e, y, step, rightLimit), e.direction * step);
                y += step;
            } while (y < e.y2);
            return;
        }

        if ((y & 0xff) != 0)
            emit (y / subPixels, edgeX (e, y, subPixels - (y & 0xff), rightLimit), e.direction * (subPixels - (y & 0xff)));
        const int level = e.direction * subPixels;
        for (int row = firstFull; row < endFull; ++row)
            emit (row, edgeX (e, row * subPixels, subPixels, rightLimit), level);
        if ((e.y2 & 0xff) != 0)
            emit (endFull, edgeX (e, endFull * subPixels, e.y2 & 0xff, rightLimit), e.direction * (e.y2 & 0xff));
        return;
    }

    do
    {
        const int step = std::min (std::min (e.stepSize, e.y2 - y), subPixels - (y & 0xff));
        emit (y / subPixels, edgeX (e, y, step, rightLimit), e.direction * step);
        y += step;
    } while (y < e.y2);
}

template <typename Pixel>
inline Pixel* linePointer (const juce::Image::BitmapData& image, int y)
{
    return reinterpret_cast<Pixel*> (image.getLinePointer (y));
}

// Calls draw with a null pointer of the image's pixel type.
template <typename Draw>
inline void withPixelType (const juce::Image::BitmapData& image, Draw&& draw)
{
    if (image.pixelFormat == juce::Image::RGB)
        draw ((juce::PixelRGB*) nullptr);
    else
        draw ((juce::PixelARGB*) nullptr);
}

// Sorts by insertion, giving up (false, the points all still there) once it
// has taken more than budget moves.
bool insertionSort (juce::uint64* p, int n, long budget)
{
    long moves = 0;
    for (int i = 1; i < n; ++i)
    {
        const juce::uint64 v = p[i];
        int j = i;
        for (; j > 0 && p[j - 1] > v; --j)
            p[j] = p[j - 1];
        p[j] = v;
        if ((moves += i - j) > budget)
            return false;
    }
    return true;
}

// Sorts a row's points, x in the upper half, by x: by insertion when there
// are few, else by radix, nine bits a pass, least significant first.
void sortByRadix (juce::uint64* p, int n, juce::uint64* scratch, int rightLimit)
{
    if (n < 64)
    {
        insertionSort (p, n, (long) n * n);
        return;
    }

    juce::uint64* from = p;
    juce::uint64* to = scratch;
    for (int shift = 32; ((juce::uint32) (rightLimit - 1) >> (shift - 32)) != 0; shift += 9)
    {
        int offset[512] = {};
        for (int i = 0; i < n; ++i)
            ++offset[(from[i] >> shift) & 511];
        for (int i = 0, sum = 0; i < 512; ++i)
        {
            const int c = offset[i];
            offset[i] = sum;
            sum += c;
        }
        for (int i = 0; i < n; ++i)
            to[offset[(from[i] >> shift) & 511]++] = from[i];
        std::swap (from, to);
    }
    if (from != p)
        std::copy (from, from + n, p);
}

// Left to right, a row's points are in order but where an edge's points
// overshoot its ends (a shallow edge rounded to whole steps), so insertion
// sorts them in about one pass; should a path be less orderly than promised,
// a row that takes many moves is sorted outright.
void sortNearlySorted (juce::uint64* p, int n)
{
    if (! insertionSort (p, n, 8L * n + 64))
        std::sort (p, p + n);
}
} // namespace

void GraphRasteriser::addEdge (float x1, float y1f, float x2, float y2f)
{
    int y1 = juce::roundToInt (y1f * 256.0f);
    int y2 = juce::roundToInt (y2f * 256.0f);
    if (y1 == y2)
        return;

    const int startY = y1;
    int direction = -1;
    if (y1 > y2)
    {
        std::swap (y1, y2);
        direction = 1;
    }
    y1 = std::max (y1, 0);
    y2 = std::min (y2, subPixels * height);
    if (y1 >= y2)
        return;

    const double startX = 256.0f * x1;
    const double multiplier = (x2 - x1) / (y2f - y1f);
    // As the framework's 256 / (1 + (int) |multiplier|), which is 1 from 255
    // on; spelt so that a near-level edge cannot overflow the int.
    const int stepSize = std::abs (multiplier) >= 255.0 ? 1 : juce::jlimit (1, 256, 256 / (1 + (int) std::abs (multiplier)));
    edges.push_back ({ startX, multiplier, y1, y2, startY, direction, stepSize });
}

bool GraphRasteriser::prepare (const juce::Image::BitmapData& image, const juce::Path& path, bool inOrder)
{
    jassert ((image.pixelFormat == juce::Image::ARGB && image.pixelStride == (int) sizeof (juce::PixelARGB))
             || (image.pixelFormat == juce::Image::RGB && image.pixelStride == (int) sizeof (juce::PixelRGB)));
    width = image.width;
    nonZero = path.isUsingNonZeroWinding();
    height = image.height;
    edges.clear();

    const juce::Rectangle<int> area (width, height);
    if (path.isEmpty() || ! path.getBounds().getSmallestIntegerContainer().intersects (area))
        return true;

    // Lines are walked as the framework's flattening walks them, only
    // faster; a path with curves is flattened by the framework itself. In
    // order, each sub-path is held back until it is known to have a width.
    subPath.clear();
    juce::Point<float> start, last;
    auto flush = [this, inOrder]
    {
        const bool hasWidth = ! inOrder
                              || std::any_of (subPath.begin(), subPath.end(), [this] (const juce::Line<float>& l)
                                              { return l.getStartX() != subPath.front().getStartX()
                                                       || l.getEndX() != subPath.front().getStartX(); });
        if (hasWidth)
            for (auto& l : subPath)
                addEdge (l.getStartX(), l.getStartY(), l.getEndX(), l.getEndY());
        subPath.clear();
    };

    for (juce::Path::Iterator i (path); i.next();)
    {
        switch (i.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                flush();
                start = last = { i.x1, i.y1 };
                break;
            case juce::Path::Iterator::lineTo:
                subPath.push_back ({ last, { i.x1, i.y1 } });
                last = { i.x1, i.y1 };
                break;
            case juce::Path::Iterator::closePath:
                if (last != start)
                    subPath.push_back ({ last, start });
                last = start;
                break;
            case juce::Path::Iterator::quadraticTo:
            case juce::Path::Iterator::cubicTo:
            default:
                edges.clear();
                if (inOrder)
                    return false;
                for (juce::PathFlatteningIterator iter (path, {}); iter.next();)
                    addEdge (iter.x1, iter.y1, iter.x2, iter.y2);
                return true;
        }
    }
    flush();
    return true;
}

void GraphRasteriser::fill (juce::Image::BitmapData& image, const juce::Path& path, juce::PixelARGB colour)
{
    prepare (image, path, false);
    if (edges.empty())
        return;
    bucketPoints();
    if ((int) pointScratch.size() < largestRow)
        pointScratch.resize ((size_t) largestRow);
    const int rightLimit = subPixels * width;
    renderRows (image, colour, [this, rightLimit] (juce::uint64* p, int n) { sortByRadix (p, n, pointScratch.data(), rightLimit); });
}

void GraphRasteriser::fillLeftToRight (juce::Image::BitmapData& image, const juce::Path& path, juce::PixelARGB colour)
{
    if (! prepare (image, path, true))
    {
        fill (image, path, colour);
        return;
    }
    if (edges.empty())
        return;

    bucketPoints();
    renderRows (image, colour, [] (juce::uint64* p, int n) { sortNearlySorted (p, n); });
}

void GraphRasteriser::bucketPoints()
{
    // Each row's points in a block of its own, counted first: a steep edge
    // gives every row it crosses one point, a shallow one several.
    const int rightLimit = subPixels * width;
    rowCounts.assign ((size_t) height + 1, 0);
    for (const auto& e : edges)
    {
        if (e.stepSize == subPixels)
        {
            ++rowCounts[(size_t) (e.y1 / subPixels)];
            --rowCounts[(size_t) ((e.y2 - 1) / subPixels) + 1];
            continue;
        }
        int y = e.y1;
        do
        {
            const int row = y / subPixels;
            ++rowCounts[(size_t) row];
            --rowCounts[(size_t) row + 1];
            y += std::min (std::min (e.stepSize, e.y2 - y), subPixels - (y & 0xff));
        } while (y < e.y2);
    }

    rowStart.resize ((size_t) height + 1);
    int total = 0, running = 0;
    largestRow = 0;
    for (int y = 0; y < height; ++y)
    {
        running += rowCounts[(size_t) y];
        rowStart[(size_t) y] = total;
        rowCounts[(size_t) y] = total; // from here on: where the row's next point goes
        total += running;
        largestRow = std::max (largestRow, running);
    }
    rowStart[(size_t) height] = total;
    if ((int) points.size() < total)
        points.resize ((size_t) total);

    juce::uint64* const out = points.data();
    int* const next = rowCounts.data();
    for (const auto& e : edges)
        forEachPoint (e, rightLimit,
                      [out, next] (int row, int x, int level)
                      { out[next[row]++] = ((juce::uint64) (juce::uint32) x << 32) | (juce::uint32) level; });
}

template <typename Sort>
void GraphRasteriser::renderRows (juce::Image::BitmapData& image, juce::PixelARGB colour, Sort&& sort)
{
    juce::uint64* const out = points.data();
    withPixelType (image,
                   [&] (auto* type)
                   {
                       using Pixel = std::remove_pointer_t<decltype (type)>;
                       for (int y = 0; y < height; ++y)
                       {
                           juce::uint64* const p = out + rowStart[(size_t) y];
                           const int n = rowStart[(size_t) y + 1] - rowStart[(size_t) y];
                           if (n == 0)
                               continue;
                           sort (p, n);

                           auto* line = linePointer<Pixel> (image, y);
                           RowCursor cursor;
                           for (int i = 0; i < n; ++i)
                               advance (cursor, line, (int) (p[i] >> 32), (int) (juce::int32) (juce::uint32) p[i], colour,
                                        nonZero);
                           finish (cursor, line, colour);
                       }
                   });
}

void GraphRasteriser::stroke (juce::Image::BitmapData& image, const juce::Path& path, const juce::PathStrokeType& type,
                              juce::PixelARGB colour)
{
    type.createStrokedPath (strokeScratch, path, {}, 1.0f);
    fill (image, strokeScratch, colour);
}
