#include "editor/GraphRasteriser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

// The arithmetic below is the software renderer's own, step by step (float
// and double where it uses them, its rounding and its integer divisions), so
// that every row gets the very points and every pixel the very value the
// framework would give it. What differs is only the order of the work.

namespace
{
using Edge = GraphRasteriser::Edge;

constexpr int subPixels = 256;

// A pixel's coverage from the winding at it: with non-zero winding a whole
// pixel's height or more is full; with even-odd it folds back every second
// height.
template <bool nonZero>
inline int levelOf (int winding)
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

// A row's points, x in the upper bits and the winding change plus 256 in
// the lower ten, sorted by x: each pixel a point lies in gets the share of
// it that the winding covers, each pixel between two points the level of the
// winding between them. Points at one x add nothing to the coverage, so they
// count as one, with their windings summed.
constexpr int windingBits = 10;
constexpr juce::uint32 windingMask = (1u << windingBits) - 1;

inline juce::uint32 packPoint (int x, int winding)
{
    return ((juce::uint32) x << windingBits) | (juce::uint32) (winding + subPixels);
}

inline int pointX (juce::uint32 point)
{
    return (int) (point >> windingBits);
}

inline int pointWinding (juce::uint32 point)
{
    return (int) (point & windingMask) - subPixels;
}

// Up to 48 bytes (whole pixels, so none or 3 or more) copied in copies of
// fixed sizes, which need no call: the first bytes and the last ones,
// overlapping where they meet.
inline void copyFewBytes (char* d, const char* s, int bytes)
{
    if (bytes >= 16)
    {
        std::memcpy (d, s, 16);
        if (bytes > 32)
            std::memcpy (d + 16, s + 16, 16);
        std::memcpy (d + bytes - 16, s + bytes - 16, 16);
    }
    else if (bytes >= 8)
    {
        std::memcpy (d, s, 8);
        std::memcpy (d + bytes - 8, s + bytes - 8, 8);
    }
    else if (bytes >= 4)
    {
        std::memcpy (d, s, 4);
        std::memcpy (d + bytes - 4, s + bytes - 4, 4);
    }
    else if (bytes > 0)
    {
        std::memcpy (d, s, 2);
        d[bytes - 1] = s[bytes - 1];
    }
}

// A pixel's blend with a colour at a coverage, as the framework's blend with
// an extra factor does it, with the colour's part of it worked out once for
// every coverage: its share of the pixel and the share it leaves of what is
// below.
class BlendTable
{
public:
    explicit BlendTable (juce::PixelARGB colour)
    {
        for (juce::uint32 alpha = 0; alpha < 256; ++alpha)
        {
            // The framework blends a full pixel without the extra factor
            // and skips an empty one; a factor of 256 and one of 0 give the
            // very same pixels.
            const juce::uint32 factor = alpha + (alpha >= 255 ? 1 : 0);
            Share& s = shares[alpha];
            s.rb = juce::maskPixelComponents (factor * colour.getEvenBytes());
            s.ag = juce::maskPixelComponents (factor * colour.getOddBytes());
            s.left = 0x100 - (s.ag >> 16);
        }
        opaque = colour.getAlpha() == 0xff;
        juce::PixelRGB opaqueRGB;
        opaqueRGB.set (colour);
        opaqueARGB.set (colour);
        std::fill (std::begin (rgbRun), std::end (rgbRun), opaqueRGB);
    }

    // Whole pixels at full coverage of an opaque colour are the colour
    // itself. Three-byte ones are copied from a run of sixteen kept ready:
    // a run put together just before it is copied would be read back
    // before it is written.
    bool fills (int level) const { return opaque && level >= 255; }
    void fill (juce::PixelRGB* dest, int pixels) const
    {
        // Copies of fixed sizes, which need no call: the run's first bytes
        // and its last ones, overlapping where they meet (the run kept
        // ready starts at a pixel, as every copy's source and target do).
        auto* d = reinterpret_cast<char*> (dest);
        const auto* s = reinterpret_cast<const char*> (rgbRun);
        const int bytes = pixels * (int) sizeof (juce::PixelRGB);
        constexpr int whole = (int) sizeof rgbRun;
        if (bytes >= whole)
        {
            for (int done = 0; done + whole < bytes; done += whole)
                std::memcpy (d + done, s, whole);
            std::memcpy (d + bytes - whole, s, whole);
        }
        else
            copyFewBytes (d, s, bytes);
    }
    void fill (juce::PixelARGB* dest, int pixels) const { std::fill (dest, dest + pixels, opaqueARGB); }

    // With an opaque colour no component's sum passes 255, for any
    // coverage and any colour and pixel (checked for every one of them):
    // the framework's clamp leaves it as it is, so it is left out.
    juce::uint32 clamp (juce::uint32 components) const
    {
        return opaque ? components : juce::clampPixelComponents (components);
    }

    void blend (juce::PixelRGB& pixel, int alpha) const
    {
        const Share& s = shares[(size_t) alpha];
        const juce::uint32 ag = clamp (s.ag + (pixel.getGreen() * s.left >> 8));
        const juce::uint32 rb = clamp (s.rb + juce::maskPixelComponents (pixel.getEvenBytes() * s.left));
        pixel.setARGB (0xff, (juce::uint8) (rb >> 16), (juce::uint8) ag, (juce::uint8) rb);
    }

    void blend (juce::PixelARGB& pixel, int alpha) const
    {
        const Share& s = shares[(size_t) alpha];
        const juce::uint32 rb = clamp (s.rb + juce::maskPixelComponents (pixel.getEvenBytes() * s.left));
        const juce::uint32 ag = clamp (s.ag + juce::maskPixelComponents (pixel.getOddBytes() * s.left));
        pixel = juce::PixelARGB ((juce::uint8) (ag >> 16), (juce::uint8) (rb >> 16), (juce::uint8) ag, (juce::uint8) rb);
    }

private:
    struct Share
    {
        juce::uint32 rb, ag, left;
    };
    std::array<Share, 256> shares;
    bool opaque = false;
    juce::PixelARGB opaqueARGB;
    static constexpr int runLength = 16;
    juce::PixelRGB rgbRun[runLength];
};

// Where a row's walk puts its pixels: straight into the image...
template <typename Pixel>
struct ImageSink
{
    Pixel* line;
    juce::PixelARGB colour;
    const BlendTable& table;

    void pixel (int x, int alpha) { table.blend (line[x], alpha); }
    void run (int x, int pixels, int level)
    {
        if (table.fills (level))
            table.fill (line + x, pixels);
        else
            fillRun (line + x, pixels, colour, level);
    }
};

// ...or into a list, to be drawn later.
struct DeferredSink
{
    std::vector<GraphRasteriser::PixelOp>& ops;
    int y;

    void pixel (int x, int alpha)
    {
        if (alpha > 0)
            add (x, 0, alpha);
    }
    void run (int x, int pixels, int level)
    {
        if (pixels > 0)
            add (x, pixels, level);
    }
    // Field by field into the list: an operation put together first and
    // copied in whole would be read back before its parts are written.
    void add (int x, int pixels, int level)
    {
        auto& op = ops.emplace_back();
        op.y = (juce::int16) y;
        op.x = (juce::int16) x;
        op.pixels = (juce::int16) pixels;
        op.level = (juce::uint8) level;
    }
};

// A row of the pixels that lines drawn later will cover completely, a bit
// each: no walk needs to work out what it would leave in them.
inline bool isCovered (const juce::uint64* covered, int pixel)
{
    return ((covered[pixel >> 6] >> (pixel & 63)) & 1) != 0;
}

// The first pixel from pixel on that is not covered.
inline int coveredSpanEnd (const juce::uint64* covered, int pixel, int width)
{
    int word = pixel >> 6;
    juce::uint64 open = ~covered[word] & (~juce::uint64 (0) << (pixel & 63));
    const int words = (width + 63) >> 6;
    while (open == 0)
    {
        if (++word >= words)
            return width;
        open = ~covered[word];
    }
    return std::min (width, (word << 6) + __builtin_ctzll (open));
}

// Adds the windings of the points after i that lie before limit (a point's
// x shifted into place) and returns the index of the last of them: a
// covered span's points, which only change the winding. Four at a time;
// sorted, the points before the limit come first in any four.
inline int addWindingsBefore (const juce::uint32* p, int n, int i, juce::uint32 limit, int& winding)
{
    int j = i + 1;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i flip = _mm_set1_epi32 ((int) 0x80000000u);
    const __m128i flippedLimit = _mm_set1_epi32 ((int) (limit ^ 0x80000000u));
    const __m128i mask = _mm_set1_epi32 ((int) windingMask);
    __m128i sums = _mm_setzero_si128();
    int whole = 0;
    for (; j + 4 <= n; j += 4, ++whole)
    {
        const __m128i v = _mm_loadu_si128 ((const __m128i*) (p + j));
        const __m128i before = _mm_cmplt_epi32 (_mm_xor_si128 (v, flip), flippedLimit);
        if (_mm_movemask_ps (_mm_castsi128_ps (before)) != 0xf)
            break;
        sums = _mm_add_epi32 (sums, _mm_and_si128 (v, mask));
    }
    if (whole > 0)
    {
        sums = _mm_add_epi32 (sums, _mm_shuffle_epi32 (sums, _MM_SHUFFLE (1, 0, 3, 2)));
        sums = _mm_add_epi32 (sums, _mm_shuffle_epi32 (sums, _MM_SHUFFLE (2, 3, 0, 1)));
        winding += _mm_cvtsi128_si32 (sums) - 4 * whole * subPixels;
    }
#endif
    for (; j < n && p[j] < limit; ++j)
        winding += pointWinding (p[j]);
    return j - 1;
}

// The sink is a copy of its own, so that where it draws stays in registers:
// as far as the compiler knows, a pixel written could be where the caller
// keeps it.
template <bool nonZero, bool skipCovered, typename Sink>
void walkRow (const juce::uint32* p, int n, Sink sink, const juce::uint64* covered, int width)
{
    int i = 0;
    int x = pointX (p[0]);
    int winding = pointWinding (p[0]);
    int accumulated = 0;

    // Points in a covered span only change the winding: the walk goes on
    // from the span's last subpixel, whatever it leaves in the span itself.
    auto skipSpan = [&]
    {
        const int end = coveredSpanEnd (covered, x >> 8, width) * subPixels;
        i = addWindingsBefore (p, n, i, (juce::uint32) end << windingBits, winding);
        x = end - 1;
        accumulated = 0;
    };
    if (skipCovered && isCovered (covered, x >> 8))
        skipSpan();

    while (++i < n)
    {
        // Points in the pixel x lies in only add to its coverage.
        const int pixelEnd = (x | 0xff) + 1;
        int level = levelOf<nonZero> (winding);
        juce::uint32 point = p[i];
        int nextX = pointX (point);
        while (nextX < pixelEnd)
        {
            accumulated += (nextX - x) * level;
            winding += pointWinding (point);
            level = levelOf<nonZero> (winding);
            x = nextX;
            if (++i == n)
            {
                sink.pixel (x >> 8, accumulated >> 8);
                return;
            }
            point = p[i];
            nextX = pointX (point);
        }

        const int pixel = x >> 8, nextPixel = nextX >> 8;
        winding += pointWinding (point);
        sink.pixel (pixel, (accumulated + (pixelEnd - x) * level) >> 8);
        // Points in neighbouring pixels have no run between them: no call.
        if (nextPixel > pixel + 1 && level > 0)
            sink.run (pixel + 1, nextPixel - pixel - 1, level);
        accumulated = (nextX & 0xff) * level;
        x = nextX;
        if (skipCovered && isCovered (covered, nextPixel))
            skipSpan();
    }
    // After the last point the level is 0: only the pixel it lies in is left.
    sink.pixel (x >> 8, accumulated >> 8);
}

// A row worked out from running sums instead of pixel by pixel:
// each point's share of its pixel (from it to the next point or to the
// pixel's end, at the level after it) is summed along the row, eight points
// at a time, and each pixel takes the difference of the sums at its last
// point and at the last point before it, plus the part of it before its
// first point, at the level before that. The same products and sums as
// walkRow, in integers, so the same coverage; with non-zero winding only.
// sums and levels need room for n values, ends for n bits.
template <typename Sink>
void walkRowBySums (const juce::uint32* p, int n, Sink& sink, int* sums, juce::int16* levels, juce::uint64* ends)
{
    std::fill_n (ends, (n + 63) >> 6, juce::uint64 (0));
    int k = 0, winding = 0, sum = 0;
#if defined(__SSE2__) || defined(_M_X64)
    {
        const __m128i mask = _mm_set1_epi32 ((int) windingMask), bias = _mm_set1_epi32 (subPixels);
        const __m128i low = _mm_set1_epi32 (0xff), zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi16 (255), width = _mm_set1_epi16 (subPixels);
        __m128i windings = zero, sumsSoFar = zero;
        auto addUp = [] (__m128i v, __m128i before)
        {
            v = _mm_add_epi32 (v, _mm_slli_si128 (v, 4));
            v = _mm_add_epi32 (v, _mm_slli_si128 (v, 8));
            return _mm_add_epi32 (v, _mm_shuffle_epi32 (before, _MM_SHUFFLE (3, 3, 3, 3)));
        };
        // The point after the last of each eight is read, so the row's last
        // point is left to the loop below.
        for (; k + 8 < n; k += 8)
        {
            const __m128i va = _mm_loadu_si128 ((const __m128i*) (p + k));
            const __m128i vb = _mm_loadu_si128 ((const __m128i*) (p + k + 4));
            const __m128i xa = _mm_srli_epi32 (va, windingBits), xb = _mm_srli_epi32 (vb, windingBits);
            const __m128i nextA = _mm_srli_epi32 (_mm_loadu_si128 ((const __m128i*) (p + k + 1)), windingBits);
            const __m128i nextB = _mm_srli_epi32 (_mm_loadu_si128 ((const __m128i*) (p + k + 5)), windingBits);
            const __m128i wa = addUp (_mm_sub_epi32 (_mm_and_si128 (va, mask), bias), windings);
            windings = addUp (_mm_sub_epi32 (_mm_and_si128 (vb, mask), bias), wa);
            // In sixteen bits, saturated: the level, |winding| up to 255;
            // the way to the next point (saturated, so a long way stays
            // long) and the way to the pixel's end.
            const __m128i w = _mm_packs_epi32 (wa, windings);
            const __m128i level = _mm_min_epi16 (_mm_max_epi16 (w, _mm_subs_epi16 (zero, w)), full);
            const __m128i toNext = _mm_packs_epi32 (_mm_sub_epi32 (nextA, xa), _mm_sub_epi32 (nextB, xb));
            const __m128i toEnd = _mm_sub_epi16 (width, _mm_packs_epi32 (_mm_and_si128 (xa, low), _mm_and_si128 (xb, low)));
            // Below 2^16: the product's lower half is all of it.
            const __m128i own = _mm_mullo_epi16 (_mm_min_epi16 (toNext, toEnd), level);
            const __m128i ownA = addUp (_mm_unpacklo_epi16 (own, zero), sumsSoFar);
            sumsSoFar = addUp (_mm_unpackhi_epi16 (own, zero), ownA);
            _mm_storeu_si128 ((__m128i*) (sums + k), ownA);
            _mm_storeu_si128 ((__m128i*) (sums + k + 4), sumsSoFar);
            _mm_storeu_si128 ((__m128i*) (levels + k), level);
            const __m128i inPixel = _mm_cmpgt_epi16 (toEnd, toNext);
            const int last = ~_mm_movemask_epi8 (_mm_packs_epi16 (inPixel, zero)) & 0xff;
            ends[k >> 6] |= (juce::uint64) last << (k & 63);
        }
        if (k > 0)
        {
            winding = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (windings, _MM_SHUFFLE (3, 3, 3, 3)));
            sum = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (sumsSoFar, _MM_SHUFFLE (3, 3, 3, 3)));
        }
    }
#endif
    for (; k < n; ++k)
    {
        const int x = pointX (p[k]);
        winding += pointWinding (p[k]);
        const int level = levelOf<true> (winding);
        bool last = true;
        if (k + 1 < n)
        {
            const int nextX = pointX (p[k + 1]);
            last = (nextX >> 8) != (x >> 8);
            sum += ((last ? (x | 0xff) + 1 : nextX) - x) * level;
        }
        sums[k] = sum;
        levels[k] = (juce::int16) level;
        if (last)
            ends[k >> 6] |= juce::uint64 (1) << (k & 63);
    }

    int before = 0, head = 0;
    for (int word = 0, words = (n + 63) >> 6; word < words; ++word)
        for (juce::uint64 bits = ends[word]; bits != 0; bits &= bits - 1)
        {
            const int i = (word << 6) + __builtin_ctzll (bits);
            const int pixel = pointX (p[i]) >> 8;
            sink.pixel (pixel, (sums[i] - before + head) >> 8);
            before = sums[i];
            if (i + 1 < n)
            {
                const int nextX = pointX (p[i + 1]), nextPixel = nextX >> 8, level = levels[i];
                if (nextPixel > pixel + 1 && level > 0)
                    sink.run (pixel + 1, nextPixel - pixel - 1, level);
                head = (nextX & 0xff) * level;
            }
        }
}

// The edge's x at the middle of a step of its height, as the framework
// rounds it, and then clamped to the image as the framework clamps it.
inline double edgeXAt (const Edge& e, int y)
{
    return e.startX + e.multiplier * (double) (y - e.startY);
}

inline int unclampedEdgeX (const Edge& e, int y, int step)
{
    return juce::roundToInt (edgeXAt (e, y + (step >> 1)));
}

inline int edgeX (const Edge& e, int y, int step, int rightLimit)
{
    const int x = unclampedEdgeX (e, y, step);
    return x < 0 ? 0 : (x >= rightLimit ? rightLimit - 1 : x);
}

// The points an edge gives the rows it crosses, top to bottom: emit (row, x,
// winding change). A steep edge gives each row one point, a whole row's
// height except at its ends.
template <typename Emit, typename EmitFullRows>
inline void forEachPoint (const Edge& e, int rightLimit, Emit&& emit, EmitFullRows&& emitFullRows)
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
        emitFullRows (e, firstFull, endFull, rightLimit);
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

// The index of the first point below the one before it, or n.
int firstOutOfOrder (const juce::uint32* p, int n)
{
    int i = 1;
#if defined(__SSE2__) || defined(_M_X64)
    // Four at a time, unsigned compared as signed with the top bit flipped.
    const __m128i flip = _mm_set1_epi32 ((int) 0x80000000u);
    for (; i + 4 <= n; i += 4)
    {
        const __m128i before = _mm_xor_si128 (_mm_loadu_si128 ((const __m128i*) (p + i - 1)), flip);
        const __m128i here = _mm_xor_si128 (_mm_loadu_si128 ((const __m128i*) (p + i)), flip);
        const int below = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpgt_epi32 (before, here)));
        if (below != 0)
            return i + __builtin_ctz ((unsigned) below);
    }
#endif
    while (i < n && p[i - 1] <= p[i])
        ++i;
    return i;
}

// Moves the point at i back into place among the points before it, which
// are in order, and returns how many places it moved.
inline int moveBack (juce::uint32* p, int i)
{
    const juce::uint32 v = p[i];
    int j = i;
    do
    {
        p[j] = p[j - 1];
        --j;
    } while (j > 0 && p[j - 1] > v);
    p[j] = v;
    return i - j;
}

// How many moves a row's sort by insertion may take before the row, less
// orderly than its path promised, is sorted outright.
inline long movesAllowed (int n)
{
    return 8L * n + 64;
}

// Left to right, a row's points are in order but where an edge's points
// overshoot its ends (a shallow edge rounded to whole steps), so insertion
// sorts them in about one pass: each point below the one before it is moved
// back into place, the next one looked for four at a time. Any path's short
// rows are sorted here too.
void sortNearlySorted (juce::uint32* p, int n)
{
    auto nextOutOfOrder = [p, n] (int from) { return from - 1 + firstOutOfOrder (p + from - 1, n - from + 1); };
    const long budget = movesAllowed (n);
    long moves = 0;
    for (int i = nextOutOfOrder (1); i < n; i = nextOutOfOrder (i + 1))
        if ((moves += moveBack (p, i)) > budget)
        {
            std::sort (p, p + n);
            return;
        }
}

// A line's rows, its edges taken from left to right: about one point in
// ten is below the one before it, most of them by one place. Every point
// below the one before it is marked first, four at a time, and then each
// marked point moved back into place, and after it each next one that the
// moves left below the point before it; beyond those the marks still hold,
// as neither neighbour of a point there has moved. marks needs room for n
// bits.
void sortOftenOutOfOrder (juce::uint32* p, int n, juce::uint64* marks)
{
    const int words = (n + 63) >> 6;
    std::fill_n (marks, words, juce::uint64 (0));
    auto mark = [p, marks] (int at) { marks[at >> 6] |= juce::uint64 (p[at - 1] > p[at] ? 1 : 0) << (at & 63); };
    int i = 1;
    for (; i < std::min (n, 4); ++i)
        mark (i);
#if defined(__SSE2__) || defined(_M_X64)
    // Unsigned compared as signed with the top bit flipped; four places
    // from a multiple of four, so that they share a word. A word's marks
    // are put together in a register and stored once: an or into memory at
    // every step would wait for the one before it.
    const __m128i flip = _mm_set1_epi32 ((int) 0x80000000u);
    juce::uint64 word = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128i before = _mm_xor_si128 (_mm_loadu_si128 ((const __m128i*) (p + i - 1)), flip);
        const __m128i here = _mm_xor_si128 (_mm_loadu_si128 ((const __m128i*) (p + i)), flip);
        const auto below = (juce::uint64) _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpgt_epi32 (before, here)));
        word |= below << (i & 63);
        if ((i & 63) == 60)
        {
            marks[i >> 6] |= word;
            word = 0;
        }
    }
    // The marks left over are those of the last four places, in the word
    // i lies in; with none left, i may lie one past the last word.
    if (word != 0)
        marks[i >> 6] |= word;
#endif
    for (; i < n; ++i)
        mark (i);

    const long budget = movesAllowed (n);
    long moves = 0;
    int done = 0; // every place before it is in order
    for (int word = 0; word < words; ++word)
        for (juce::uint64 bits = word == (done >> 6) ? marks[word] & (~juce::uint64 (0) << (done & 63)) : marks[word];
             bits != 0; bits &= bits - 1)
        {
            int j = (word << 6) + __builtin_ctzll (bits);
            if (j < done)
                continue;
            do
            {
                if ((moves += moveBack (p, j)) > budget)
                {
                    std::sort (p, p + n);
                    return;
                }
                ++j;
            } while (j < n && p[j - 1] > p[j]);
            done = j;
        }
}

// Sorts a row's points by x: by insertion when there are few, else by
// radix, first by the subpixel, then by the pixel. The counts stay zero
// between rows.
void sortByRadix (juce::uint32* p, int n, juce::uint32* scratch, int* subPixelCounts, int* pixelCounts, int pixels)
{
    if (n < 64)
    {
        sortNearlySorted (p, n);
        return;
    }

    constexpr int pixelShift = windingBits + 8;
    for (int i = 0; i < n; ++i)
    {
        const juce::uint32 v = p[i];
        ++subPixelCounts[(v >> windingBits) & 0xff];
        ++pixelCounts[v >> pixelShift];
    }
    for (int i = 0, sum = 0; i < subPixels; ++i)
    {
        const int c = subPixelCounts[i];
        subPixelCounts[i] = sum;
        sum += c;
    }
    for (int i = 0, sum = 0; i < pixels; ++i)
    {
        const int c = pixelCounts[i];
        pixelCounts[i] = sum;
        sum += c;
    }
    for (int i = 0; i < n; ++i)
        scratch[subPixelCounts[(p[i] >> windingBits) & 0xff]++] = p[i];
    for (int i = 0; i < n; ++i)
        p[pixelCounts[scratch[i] >> pixelShift]++] = scratch[i];
    std::fill (subPixelCounts, subPixelCounts + subPixels, 0);
    std::fill (pixelCounts, pixelCounts + pixels, 0);
}

// 256 / (1 + k) for the whole part k of a slope below 255.
struct StepSizes
{
    constexpr StepSizes()
    {
        for (int k = 0; k < 255; ++k)
            sizes[k] = (short) (256 / (1 + k));
    }
    constexpr short operator[] (int k) const { return sizes[k]; }
    short sizes[255] {};
};
constexpr StepSizes stepSizes;

} // namespace

void GraphRasteriser::addEdge (float x1, float y1f, float x2, float y2f)
{
    int y1 = juce::roundToInt (y1f * 256.0f);
    int y2 = juce::roundToInt (y2f * 256.0f);
    if (y1 == y2)
    {
        if (collectingLevelEdges && y1 > 0 && y1 < subPixels * height)
            levelEdges.push_back ({ x1, x2, y1 });
        return;
    }

    // Upwards or downwards, worked out without a branch: a line's edges
    // take turns, which no prediction follows.
    const int startY = y1;
    const int rise = y2 - y1;
    const int upwards = rise >> 31; // all ones going up, else 0
    const int direction = -(upwards | 1);
    y1 = std::max (startY + (rise & upwards), 0);
    y2 = std::min (startY + rise - (rise & upwards), subPixels * height);
    if (y1 >= y2)
        return;

    const double startX = 256.0f * x1;
    const double multiplier = (x2 - x1) / (y2f - y1f);
    // As the framework's 256 / (1 + (int) |multiplier|), which is 1 from 255
    // on (and for a slope that is not a number); spelt so that a near-level
    // edge cannot overflow the int, and taken from a table, not divided.
    const double slope = std::abs (multiplier);
    const int stepSize = ! (slope < 255.0) ? 1 : stepSizes[(int) slope];
    // Field by field where it is kept (see StrokeOutline::build).
    Edge& e = edges.emplace_back();
    e.startX = startX;
    e.multiplier = multiplier;
    e.y1 = y1;
    e.y2 = y2;
    e.startY = startY;
    e.direction = direction;
    e.stepSize = stepSize;
    e.subPath = subPath;
}

void GraphRasteriser::useImage (const juce::Image::BitmapData& image)
{
    // x takes the bits above the winding's ten.
    jassert (image.width <= maxWidth);
    width = std::min (image.width, maxWidth);
    height = image.height;
}

bool GraphRasteriser::begin (const juce::Image::BitmapData& image, juce::Rectangle<float> bounds, bool isNonZero)
{
    jassert ((image.pixelFormat == juce::Image::ARGB && image.pixelStride == (int) sizeof (juce::PixelARGB))
             || (image.pixelFormat == juce::Image::RGB && image.pixelStride == (int) sizeof (juce::PixelRGB)));
    useImage (image);
    nonZero = isNonZero;
    edges.clear();
    // What the framework's fill checks before it builds an edge table.
    return bounds.transformedBy ({}).getSmallestIntegerContainer().intersects ({ width, height });
}

bool GraphRasteriser::prepare (const juce::Image::BitmapData& image, const juce::Path& path, bool inOrder)
{
    if (! begin (image, path.getBounds(), path.isUsingNonZeroWinding()) || path.isEmpty())
        return true;

    // Lines are walked as the framework's flattening walks them, only
    // faster; a path with curves is flattened by the framework itself. In
    // order, a sub-path's edges are taken back if it turns out to have no
    // width.
    juce::Point<float> start, last;
    size_t subPathEdges = 0;
    bool hasWidth = false;
    subPath = 0;
    auto flush = [&]
    {
        if (inOrder && ! hasWidth)
            edges.resize (subPathEdges);
    };
    auto line = [&] (juce::Point<float> to)
    {
        hasWidth |= (last.x != start.x) | (to.x != start.x);
        addEdge (last.x, last.y, to.x, to.y);
        last = to;
    };

    for (juce::Path::Iterator i (path); i.next();)
    {
        switch (i.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                flush();
                ++subPath;
                start = last = { i.x1, i.y1 };
                subPathEdges = edges.size();
                hasWidth = false;
                break;
            case juce::Path::Iterator::lineTo:
                line ({ i.x1, i.y1 });
                break;
            case juce::Path::Iterator::closePath:
                if (last != start)
                    line (start);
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
    fillEdgesAnyOrder (image, colour);
}

void GraphRasteriser::fillEdgesAnyOrder (juce::Image::BitmapData& image, juce::PixelARGB colour)
{
    if (edges.empty())
        return;
    bucketPoints();
    if ((int) pointScratch.size() < largestRow)
        pointScratch.resize ((size_t) largestRow);
    subPixelCounts.resize ((size_t) subPixels, 0);
    if ((int) pixelCounts.size() < width)
        pixelCounts.resize ((size_t) width, 0);
    renderRows (image, colour, [this] (juce::uint32* p, int n)
                { sortByRadix (p, n, pointScratch.data(), subPixelCounts.data(), pixelCounts.data(), width); });
}

void GraphRasteriser::fillLeftToRight (juce::Image::BitmapData& image, const juce::Path& path, juce::PixelARGB colour)
{
    if (! prepare (image, path, true))
    {
        fill (image, path, colour);
        return;
    }
    fillEdgesNearlyInOrder (image, colour);
}

void GraphRasteriser::fillEdgesNearlyInOrder (juce::Image::BitmapData& image, juce::PixelARGB colour)
{
    if (edges.empty())
        return;
    bucketPoints();
    renderRows (image, colour, [] (juce::uint32* p, int n) { sortNearlySorted (p, n); });
}

void GraphRasteriser::addLinesLeftToRight (const std::vector<juce::Line<float>>& lines)
{
    // A thin line's edges are short or steep: taken from left to right,
    // they give each row its points nearly in order. Sorted by radix, on
    // the x halfway along each (in subpixels of the image: 22 bits at
    // most), with its index, and added in that order. The order only
    // spares the rows' sort work: their points are sorted in full.
    const size_t n = lines.size();
    // Grown, never shrunk: a line of few edges between two of many would
    // otherwise have the buffers' elements made again every time.
    if (edgeKeys.size() < n)
    {
        edgeKeys.resize (n);
        edgeKeyScratch.resize (n);
    }
    const int largestKey = subPixels * width - 1;
    juce::uint64* keys = edgeKeys.data();
    juce::uint64* sorted = edgeKeyScratch.data();
    for (size_t i = 0; i < n; ++i)
    {
        const float halfway = 128.0f * (lines[i].getStartX() + lines[i].getEndX());
        const auto key = (juce::uint64) (halfway > 0.0f ? std::min (halfway, (float) largestKey) : 0.0f);
        keys[i] = (key << 32) | i;
    }
    constexpr int digitBits = 11;
    constexpr juce::uint64 digitMask = (1u << digitBits) - 1;
    std::array<int, 1 << digitBits> counts;
    for (int shift = 0; shift < 2 * digitBits; shift += digitBits)
    {
        // Counts only as far as the image's width needs.
        const int digits = std::min ((int) counts.size(), (largestKey >> shift) + 1);
        std::fill_n (counts.begin(), digits, 0);
        for (size_t i = 0; i < n; ++i)
            ++counts[(size_t) ((keys[i] >> (32 + shift)) & digitMask)];
        for (int i = 0, sum = 0; i < digits; ++i)
        {
            const int c = counts[(size_t) i];
            counts[(size_t) i] = sum;
            sum += c;
        }
        for (size_t i = 0; i < n; ++i)
            sorted[counts[(size_t) ((keys[i] >> (32 + shift)) & digitMask)]++] = keys[i];
        std::swap (keys, sorted);
    }
    for (size_t i = 0; i < n; ++i)
    {
        const auto& l = lines[(size_t) (keys[i] & 0xffffffffu)];
        addEdge (l.getStartX(), l.getStartY(), l.getEndX(), l.getEndY());
    }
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

    juce::uint32* const out = points.data();
    int* const next = rowCounts.data();
    auto emit = [out, next] (int row, int x, int level) { out[next[row]++] = packPoint (x, level); };
    // A steep edge's whole rows: x at each row's middle, one row's height
    // on from the last. Rounding keeps the order of the values it rounds, so
    // where the first and last rows need no clamp, no row between does.
    auto emitFullRows = [out, next, emit] (const Edge& e, int firstRow, int endRow, int limit)
    {
        const int level = e.direction * subPixels;
        const int firstX = unclampedEdgeX (e, firstRow * subPixels, subPixels);
        const int lastX = unclampedEdgeX (e, (endRow - 1) * subPixels, subPixels);
        // Both inside [0, limit) as unsigned numbers, a negative one being
        // larger than any limit: one test, whichever way the edge leans.
        if (std::max ((juce::uint32) firstX, (juce::uint32) lastX) >= (juce::uint32) limit)
        {
            for (int row = firstRow; row < endRow; ++row)
                emit (row, edgeX (e, row * subPixels, subPixels, limit), level);
            return;
        }
        const juce::uint32 tag = (juce::uint32) (level + subPixels);
        if (e.multiplier == 0.0)
        {
            // A vertical edge: the same x in every row.
            const juce::uint32 point = ((juce::uint32) firstX << windingBits) | tag;
            for (int row = firstRow; row < endRow; ++row)
                out[next[row]++] = point;
            return;
        }
        double t = (double) ((firstRow * subPixels + subPixels / 2) - e.startY);
        int row = firstRow;
#if defined(__SSE2__) || defined(_M_X64)
        // An odd count's first row on its own, without a branch on the
        // count: its point is written either way, and where the count is
        // even it is written again, in the same place, by the first pair.
        const int odd = (endRow - firstRow) & 1;
        out[next[row]] = ((juce::uint32) firstX << windingBits) | tag;
        next[row] += odd;
        row += odd;
        t += (double) (odd * subPixels);
        // Two rows at a time: the same products and sums, rounded to the
        // nearest (ties to even) as roundToInt's added constant rounds them.
        const __m128d startX = _mm_set1_pd (e.startX), multiplier = _mm_set1_pd (e.multiplier);
        const __m128d twoRows = _mm_set1_pd (2.0 * subPixels);
        __m128d ts = _mm_set_pd (t + (double) subPixels, t);
        for (; row + 2 <= endRow; row += 2, ts = _mm_add_pd (ts, twoRows))
        {
            const __m128i xs = _mm_cvtpd_epi32 (_mm_add_pd (startX, _mm_mul_pd (multiplier, ts)));
            out[next[row]++] = ((juce::uint32) _mm_cvtsi128_si32 (xs) << windingBits) | tag;
            out[next[row + 1]++] = ((juce::uint32) _mm_cvtsi128_si32 (_mm_srli_si128 (xs, 4)) << windingBits) | tag;
        }
        t = _mm_cvtsd_f64 (ts);
#endif
        for (; row < endRow; ++row, t += (double) subPixels)
            out[next[row]++] = ((juce::uint32) juce::roundToInt (e.startX + e.multiplier * t) << windingBits) | tag;
    };
    for (const auto& e : edges)
        forEachPoint (e, rightLimit, emit, emitFullRows);
}

// Under pixels the lines on top cover, an area's walk only sums the windings
// of its points, so in a covered pixel any points with the same sum give the
// same picture. Where a sub-path's edges zigzag within one pixel column (a
// spectrum's bins crowding), their windings in a row add up to the part of
// the row between where the zigzag enters the column and where it leaves
// it: one vertical edge gives those rows the same sums. The zigzag's edges
// keep only their rows outside a run of covered rows they cross (the one
// through its middle, or the longer next to it).
void GraphRasteriser::mergeCoveredPieces (std::vector<Edge>& area)
{
    const int rightLimit = subPixels * width, bottom = subPixels * height;
    const int columnWords = coveredColumnWords();
    // The column all of an edge's points lie in, or -1: x at either end,
    // rounded as its points are (the rounding keeps their order).
    auto columnOf = [rightLimit] (const Edge& e)
    {
        const int a = juce::roundToInt (edgeXAt (e, e.y1)), b = juce::roundToInt (edgeXAt (e, e.y2));
        // Tested together, not one after the other: which way an edge
        // leans follows no pattern.
        const bool inside = ((juce::uint32) a < (juce::uint32) rightLimit) & ((juce::uint32) b < (juce::uint32) rightLimit)
                            & ((a >> 8) == (b >> 8));
        return inside ? a >> 8 : -1;
    };
    // The covered rows around a covered row of a column, as [first, end):
    // the ones either side of its bit, counted a word at a time.
    auto onesFromBottom = [] (juce::uint64 bits) { return ~bits == 0 ? 64 : __builtin_ctzll (~bits); };
    auto onesFromTop = [] (juce::uint64 bits) { return ~bits == 0 ? 64 : __builtin_clzll (~bits); };
    auto coveredRun = [&] (int column, int row, int& first, int& end)
    {
        const juce::uint64* bits = coveredColumns.data() + (size_t) (column * columnWords);
        const juce::uint64 word = bits[row >> 6];
        const int bit = row & 63;
        if (((word >> bit) & 1) == 0)
            return false;
        end = row + onesFromBottom (word >> bit);
        while ((end & 63) == 0 && (end >> 6) < columnWords)
        {
            const int more = onesFromBottom (bits[end >> 6]);
            end += more;
            if (more < 64)
                break;
        }
        first = row + 1 - onesFromTop (word << (63 - bit));
        while ((first & 63) == 0 && first > 0)
        {
            const int more = onesFromTop (bits[(first >> 6) - 1]);
            first -= more;
            if (more < 64)
                break;
        }
        return true;
    };

    // The run of covered rows through the middle of the rows first to last,
    // or where the middle is not covered, the longer of those next to it
    // above and below.
    auto coveredRunNear = [&] (int column, int first, int last, int& runFirst, int& runEnd)
    {
        const int middle = (first + last) / 2;
        if (coveredRun (column, middle, runFirst, runEnd))
            return true;
        const juce::uint64* bits = coveredColumns.data() + (size_t) (column * columnWords);
        // The first covered row below the middle and the last above it.
        int below = -1, above = -1;
        for (int row = middle + 1; row <= last;)
        {
            const juce::uint64 b = bits[row >> 6] >> (row & 63);
            if (b != 0)
            {
                const int found = row + __builtin_ctzll (b);
                below = found <= last ? found : -1;
                break;
            }
            row = ((row >> 6) + 1) << 6;
        }
        for (int row = middle - 1; row >= first;)
        {
            const juce::uint64 b = bits[row >> 6] << (63 - (row & 63));
            if (b != 0)
            {
                const int found = row - __builtin_clzll (b);
                above = found >= first ? found : -1;
                break;
            }
            row = ((row >> 6) << 6) - 1;
        }
        int belowFirst = 0, belowEnd = 0, aboveFirst = 0, aboveEnd = 0;
        const bool hasBelow = below >= 0 && coveredRun (column, below, belowFirst, belowEnd);
        const bool hasAbove = above >= 0 && coveredRun (column, above, aboveFirst, aboveEnd);
        auto inside = [first, last] (int a, int b) { return std::min (b, last + 1) - std::max (a, first); };
        if (hasBelow && (! hasAbove || inside (belowFirst, belowEnd) >= inside (aboveFirst, aboveEnd)))
        {
            runFirst = belowFirst;
            runEnd = belowEnd;
            return true;
        }
        if (hasAbove)
        {
            runFirst = aboveFirst;
            runEnd = aboveEnd;
            return true;
        }
        return false;
    };

    // Rewritten in place: a zigzag is merged only where that leaves it
    // fewer edges than it had, so that every edge written (or written and
    // dropped) stays within its slots.
    const size_t n = area.size();
    Edge* const edgeData = area.data();
    size_t written = 0;
    size_t k = 0;
    int column = n > 0 ? columnOf (edgeData[0]) : -1;
    auto keep = [edgeData, &written] (size_t from, size_t to)
    {
        if (written != from)
            std::copy (edgeData + from, edgeData + to, edgeData + written);
        written += to - from;
    };
    while (k < n)
    {
        size_t end = k + 1;
        int nextColumn = end < n ? columnOf (edgeData[end]) : -1;
        if (column >= 0)
            while (end < n && nextColumn == column && edgeData[end].subPath == edgeData[k].subPath)
                nextColumn = ++end < n ? columnOf (edgeData[end]) : -1;
        const size_t count = end - k;

        // The run of covered rows through the zigzag's middle, and how
        // many edges keep rows above it and below it.
        int runStart = 0, runEnd = 0;
        size_t above = 0, below = 0;
        bool merge = false;
        if (count >= 2)
        {
            int top = bottom, low = 0;
            for (size_t i = k; i < end; ++i)
            {
                top = std::min (top, edgeData[i].y1);
                low = std::max (low, edgeData[i].y2);
            }
            if (coveredRunNear (column, top / subPixels, (low - 1) / subPixels, runStart, runEnd))
            {
                for (size_t i = k; i < end; ++i)
                {
                    above += edgeData[i].y1 < runStart * subPixels ? 1 : 0;
                    below += edgeData[i].y2 > runEnd * subPixels ? 1 : 0;
                }
                merge = above + below + 1 < count;
            }
        }
        if (! merge)
        {
            keep (k, end);
            k = end;
            column = nextColumn;
            continue;
        }

        // Each edge's rows above the run, then the run's sums, then each
        // edge's rows below it: a row meets them in the order it did. The
        // rows below are put aside first, as the rows above are written
        // over the zigzag's own slots.
        const int coverFrom = runStart * subPixels, coverTo = runEnd * subPixels;
        const Edge first = edgeData[k];
        const Edge lastEdge = edgeData[end - 1];
        pieceEdges.clear();
        for (size_t i = k; i < end; ++i)
            if (edgeData[i].y2 > coverTo)
            {
                Edge& e = pieceEdges.emplace_back (edgeData[i]);
                e.y1 = std::max (e.y1, coverTo);
            }
        for (size_t i = k; i < end; ++i)
        {
            const int y1 = edgeData[i].y1;
            if (y1 < coverFrom)
            {
                Edge& e = edgeData[written++] = edgeData[i];
                e.y2 = std::min (e.y2, coverFrom);
            }
        }
        // Where the zigzag enters the column and where it leaves it, within
        // the image (an edge going up starts at its bottom); the sums at the
        // x where it enters, ahead of its points in every row.
        const int enter = first.direction > 0 ? first.y2 : first.y1;
        const int leave = lastEdge.direction > 0 ? lastEdge.y1 : lastEdge.y2;
        const int from = std::max (std::min (enter, leave), coverFrom), to = std::min (std::max (enter, leave), coverTo);
        if (from < to)
        {
            Edge& e = edgeData[written++];
            e.startX = (double) juce::roundToInt (edgeXAt (first, enter));
            e.multiplier = 0.0;
            e.y1 = from;
            e.y2 = to;
            e.startY = from;
            e.direction = leave < enter ? 1 : -1;
            e.stepSize = subPixels;
            e.subPath = first.subPath;
        }
        for (const Edge& e : pieceEdges)
            edgeData[written++] = e;
        k = end;
        column = nextColumn;
    }
    area.resize (written);
}

template <typename Sort>
void GraphRasteriser::renderRows (juce::Image::BitmapData& image, juce::PixelARGB colour, Sort&& sort)
{
    const int words = coveredWords();
    auto eachRow = [&] (auto&& walk)
    {
        for (int y = 0; y < height; ++y)
        {
            juce::uint32* const p = points.data() + rowStart[(size_t) y];
            const int n = rowStart[(size_t) y + 1] - rowStart[(size_t) y];
            if (n == 0)
                continue;
            sort (p, n);
            walk (y, p, n);
        }
    };
    auto walkWith = [&] (auto nonZeroRule, auto skip)
    {
        constexpr bool rule = decltype (nonZeroRule)::value, skipCovered = decltype (skip)::value;
        // Non-zero rows that skip no pixels are walked by running sums.
        const size_t room = (size_t) largestRow;
        if (rule && rowSums.size() < room)
        {
            rowSums.resize (room);
            rowLevels.resize (room);
            rowEnds.resize ((room + 63) / 64);
        }
        if (deferTo != nullptr)
        {
            eachRow ([&] (int y, const juce::uint32* p, int n)
                     {
                         DeferredSink sink { *deferTo, y };
                         if constexpr (rule)
                             walkRowBySums (p, n, sink, rowSums.data(), rowLevels.data(), rowEnds.data());
                         else
                             walkRow<rule, false> (p, n, sink, nullptr, width);
                     });
            return;
        }
        const BlendTable table (colour);
        withPixelType (image,
                       [&] (auto* type)
                       {
                           using Pixel = std::remove_pointer_t<decltype (type)>;
                           eachRow ([&] (int y, const juce::uint32* p, int n)
                                    {
                                        ImageSink<Pixel> sink { linePointer<Pixel> (image, y), colour, table };
                                        const juce::uint64* rowCovered = skipCovered ? covered.data() + (size_t) (y * words) : nullptr;
                                        if constexpr (rule && ! skipCovered)
                                            walkRowBySums (p, n, sink, rowSums.data(), rowLevels.data(), rowEnds.data());
                                        else
                                            walkRow<rule, skipCovered> (p, n, sink, rowCovered, width);
                                    });
                       });
    };
    using Yes = std::true_type;
    using No = std::false_type;
    if (nonZero)
        skippingCovered ? walkWith (Yes(), Yes()) : walkWith (Yes(), No());
    else
        skippingCovered ? walkWith (No(), Yes()) : walkWith (No(), No());
}

int GraphRasteriser::coveredWords() const
{
    return (width + 63) / 64;
}

int GraphRasteriser::coveredColumnWords() const
{
    return (height + 63) / 64;
}

void GraphRasteriser::draw (juce::Image::BitmapData& image, const std::vector<Layer>& layers)
{
    drawLayers (image, layers, false);
}

void GraphRasteriser::drawOver (juce::Image::BitmapData& image, juce::PixelARGB background, const std::vector<Layer>& layers)
{
    withPixelType (image,
                   [&] (auto* type)
                   {
                       using Pixel = std::remove_pointer_t<decltype (type)>;
                       Pixel value;
                       value.set (background);
                       for (int y = 0; y < image.height; ++y)
                       {
                           Pixel* line = linePointer<Pixel> (image, y);
                           std::fill (line, line + image.width, value);
                       }
                   });
    drawLayers (image, layers, true);
}

void GraphRasteriser::drawLayers (juce::Image::BitmapData& image, const std::vector<Layer>& layers, bool uniformRows)
{
    // A kept pixel holds its row in 16 bits.
    size_t firstLate = layers.size();
    while (image.height <= 32767 && firstLate > 0 && layers[firstLate - 1].thickness > 0.0f)
        --firstLate;

    // Over one background, with nothing but areas under the lines, the
    // areas are prepared together (and rows that would come out the same
    // are drawn once).
    const bool onlyAreas = std::all_of (layers.begin(), layers.begin() + (std::ptrdiff_t) firstLate,
                                        [] (const Layer& l) { return l.thickness <= 0.0f; });
    const bool together = uniformRows && onlyAreas && firstLate > 0 && prepareAreas (image, layers, firstLate);

    // The lines on top first, each into a list of its own, where the areas
    // crowd: the more of their edge points the lines cover, the more the
    // areas gain from skipping them. Where the areas' edges are few, the
    // lines that changed are drawn in turn after them instead. A line drawn
    // as last time, on an image of the same size, keeps its list.
    size_t areaEdgeCount = 0;
    if (together)
        for (size_t i = 0; i < firstLate; ++i)
            areaEdgeCount += areaEdges[i].size();
    const bool linesFirst = ! together || areaEdgeCount > (size_t) (crowdedEdgesPerColumn * image.width);
    const size_t lateCount = layers.size() - firstLate;
    if (late.size() < lateCount)
        late.resize (lateCount);
    for (size_t i = firstLate; i < layers.size(); ++i)
    {
        LateLine& line = late[i - firstLate];
        const Layer& layer = layers[i];
        if (line.drawn && line.thickness == layer.thickness && line.width == image.width && line.height == image.height
            && line.path == *layer.path)
            continue;
        line.drawn = false;
        line.ops.clear();
        if (! linesFirst)
            continue;
        line.drawn = true;
        line.thickness = layer.thickness;
        line.width = image.width;
        line.height = image.height;
        line.path = *layer.path;
        deferTo = &line.ops;
        stroke (image, *layer.path, juce::PathStrokeType (layer.thickness), layer.colour);
        deferTo = nullptr;
    }

    // The pixels the lines worked out set to an opaque colour whatever lies
    // under them.
    useImage (image);
    const int words = coveredWords();
    covered.assign ((size_t) (words * height), 0);
    const int columnWords = coveredColumnWords();
    coveredColumns.assign ((size_t) (columnWords * width), 0);
    bool anyCovered = false;
    for (size_t i = firstLate; i < layers.size(); ++i)
    {
        if (layers[i].colour.getAlpha() != 0xff)
            continue;
        for (const PixelOp& op : late[i - firstLate].ops)
        {
            if (op.level < 255)
                continue;
            juce::uint64* row = covered.data() + (size_t) (op.y * words);
            const juce::uint64 rowBit = juce::uint64 (1) << (op.y & 63);
            for (int x = op.x, end = op.x + std::max (1, (int) op.pixels); x < end; ++x)
            {
                row[x >> 6] |= juce::uint64 (1) << (x & 63);
                coveredColumns[(size_t) (x * columnWords + (op.y >> 6))] |= rowBit;
            }
            anyCovered = true;
        }
    }

    skippingCovered = anyCovered;
    if (together)
    {
        const bool repeating = findRepeatedRows();
        for (size_t i = 0; i < firstLate; ++i)
        {
            if (skippingCovered)
                mergeCoveredPieces (areaEdges[i]);
            std::swap (edges, areaEdges[i]);
            nonZero = layers[i].path->isUsingNonZeroWinding();
            fillEdgesNearlyInOrder (image, layers[i].colour);
            std::swap (edges, areaEdges[i]);
        }
        if (repeating)
            copyRepeatedRows (image);
    }
    else
        for (size_t i = 0; i < firstLate; ++i)
        {
            if (layers[i].thickness > 0.0f)
                stroke (image, *layers[i].path, juce::PathStrokeType (layers[i].thickness), layers[i].colour);
            else
                fillLeftToRight (image, *layers[i].path, layers[i].colour);
        }
    skippingCovered = false;

    for (size_t i = firstLate; i < layers.size(); ++i)
    {
        if (late[i - firstLate].drawn)
            drawPixelOps (image, late[i - firstLate].ops, layers[i].colour);
        else
            stroke (image, *layers[i].path, juce::PathStrokeType (layers[i].thickness), layers[i].colour);
    }
}

void GraphRasteriser::drawPixelOps (juce::Image::BitmapData& image, const std::vector<PixelOp>& ops, juce::PixelARGB colour)
{
    withPixelType (image,
                   [&] (auto* type)
                   {
                       using Pixel = std::remove_pointer_t<decltype (type)>;
                       const BlendTable table (colour);
                       // Drawn as a walk straight into the image draws
                       // them (a whole pixel of an opaque colour blends to
                       // the colour itself, so a pixel is blended, not
                       // tested for).
                       // Where the rows start, read once: as far as the
                       // compiler knows, a pixel written could be where
                       // the image keeps it.
                       juce::uint8* const rows = image.data;
                       const std::ptrdiff_t rowBytes = image.lineStride;
                       for (const PixelOp& op : ops)
                       {
                           ImageSink<Pixel> sink { reinterpret_cast<Pixel*> (rows + op.y * rowBytes), colour, table };
                           if (op.pixels == 0)
                               sink.pixel (op.x, op.level);
                           else
                               sink.run (op.x, op.pixels, op.level);
                       }
                   });
}

bool GraphRasteriser::prepareAreas (juce::Image::BitmapData& image, const std::vector<Layer>& layers, size_t count)
{
    if (areaEdges.size() < count)
        areaEdges.resize (count);
    levelEdges.clear();
    collectingLevelEdges = true;
    bool inOrder = true;
    for (size_t i = 0; i < count && inOrder; ++i)
    {
        // Each area is prepared in the buffer it had last time, which has
        // room for it.
        std::swap (edges, areaEdges[i]);
        inOrder = prepare (image, *layers[i].path, true);
        std::swap (edges, areaEdges[i]);
    }
    collectingLevelEdges = false;
    return inOrder;
}

namespace
{
// An edge straight down to the image's bottom: the same point in every
// row it crosses whole.
inline bool isClosingEdge (const Edge& e, int height)
{
    return e.multiplier == 0.0 && std::isfinite (e.startX) && e.y2 == subPixels * height;
}

// The widest group of closing edges whose rows are repeated: copying a
// row's pixels costs more than walking its two points where it is wider.
constexpr int widestRepeatedGroup = 32;
} // namespace

bool GraphRasteriser::findRepeatedRows()
{
    // A row's pixels in a range of columns follow from the winding at the
    // range's left and the points in it. Below every edge that comes near
    // the range (closing edges down to the bottom aside, and level edges
    // included, since they too part one winding from another), the winding
    // at its left stays what it is; below the tops of the closing edges in
    // it, its points are theirs, whole rows, the same in every row. A group
    // of closing edges whose windings add up to nothing can then be left
    // out of those rows altogether, the walk seeing no change on either
    // side of them, and its columns copied from the first such row.
    const int w = width, h = height;
    settledFrom.assign ((size_t) w, 0);
    repeatFrom.assign ((size_t) w, h);

    bool finite = true;
    auto settle = [&] (double fromX, double toX, int row)
    {
        // Columns a point between the two could round or be clamped into;
        // an edge that passes a column's left side within half a subpixel,
        // and so changes the winding there, counts in that column too.
        if (! (std::abs (fromX) < 1.0e12 && std::abs (toX) < 1.0e12))
        {
            finite = false;
            return;
        }
        // Whole columns, clamped a little beyond the image, so that a cast
        // of a positive number rounds down.
        auto column = [w] (double x) { return (int) (juce::jlimit (-2.0, (double) w + 2.0, x * (1.0 / subPixels)) + 3.0) - 3; };
        const int first = column (std::min (fromX, toX) - 1.0), last = column (std::max (fromX, toX) + 1.0);
        for (int c = std::max (0, first), end = std::min (w - 1, last); c <= end; ++c)
            settledFrom[(size_t) c] = std::max (settledFrom[(size_t) c], row);
    };

    // A closing edge's top is where another edge, or a level one, meets
    // it, in its own column: below that edge the closing edge is whole.
    const int rightLimit = subPixels * w;
    for (const auto& areaList : areaEdges)
        for (const auto& e : areaList)
            if (! isClosingEdge (e, h))
                settle (edgeXAt (e, e.y1), edgeXAt (e, e.y2), (e.y2 - 1) / subPixels + 1);
    for (const auto& l : levelEdges)
        settle (subPixels * (double) l.x1, subPixels * (double) l.x2, l.y / subPixels + 1);
    if (! finite)
        return false;

    bool any = false;
    for (auto& areaList : areaEdges)
    {
        int winding = 0;
        size_t groupStart = 0;
        int lo = 0, hi = 0, firstWholeRow = 0;
        for (size_t i = 0; i < areaList.size(); ++i)
        {
            const Edge& e = areaList[i];
            if (! isClosingEdge (e, h))
                continue;
            const int pixel = edgeX (e, e.y1, subPixels, rightLimit) >> 8;
            if (winding == 0)
            {
                groupStart = i;
                lo = hi = pixel;
                firstWholeRow = 0;
            }
            lo = std::min (lo, pixel);
            hi = std::max (hi, pixel);
            // Where another edge meets a closing edge's top, that edge
            // settles the column below it already; where none does (one
            // going down to the bottom and straight back up), the rows are
            // repeated only from its first whole one.
            firstWholeRow = std::max (firstWholeRow, (e.y1 + subPixels - 1) / subPixels);
            winding += e.direction;
            if (winding != 0 || hi - lo > widestRepeatedGroup)
                continue;

            int from = firstWholeRow;
            for (int c = lo; c <= hi; ++c)
                from = std::max (from, settledFrom[(size_t) c]);
            if (from >= h - 1)
                continue;
            for (size_t j = groupStart; j <= i; ++j)
                if (isClosingEdge (areaList[j], h))
                    areaList[j].y2 = subPixels * (from + 1);
            for (int c = lo; c <= hi; ++c)
                repeatFrom[(size_t) c] = std::min (repeatFrom[(size_t) c], from);
            any = true;
        }
    }
    if (! any)
        return false;

    // The rows repeated from are worked out in full, covered or not.
    if (skippingCovered)
    {
        const int words = coveredWords(), columnWords = coveredColumnWords();
        for (int c = 0; c < w; ++c)
            if (const int row = repeatFrom[(size_t) c]; row < h)
            {
                covered[(size_t) (row * words + (c >> 6))] &= ~(juce::uint64 (1) << (c & 63));
                coveredColumns[(size_t) (c * columnWords + (row >> 6))] &= ~(juce::uint64 (1) << (row & 63));
            }
    }
    return true;
}

void GraphRasteriser::copyRepeatedRows (juce::Image::BitmapData& image)
{
    withPixelType (image,
                   [&] (auto* type)
                   {
                       using Pixel = std::remove_pointer_t<decltype (type)>;
                       for (int c = 0; c < width;)
                       {
                           const int from = repeatFrom[(size_t) c];
                           int end = c + 1;
                           while (end < width && repeatFrom[(size_t) end] == from)
                               ++end;
                           if (from < height)
                           {
                               const Pixel* source = linePointer<Pixel> (image, from) + c;
                               const int bytes = (end - c) * (int) sizeof (Pixel);
                               for (int y = from + 1; y < height; ++y)
                               {
                                   auto* d = reinterpret_cast<char*> (linePointer<Pixel> (image, y) + c);
                                   if (bytes > 48)
                                       std::memcpy (d, source, (size_t) bytes);
                                   else
                                       copyFewBytes (d, reinterpret_cast<const char*> (source), bytes);
                               }
                           }
                           c = end;
                       }
                   });
}

void GraphRasteriser::stroke (juce::Image::BitmapData& image, const juce::Path& path, const juce::PathStrokeType& type,
                              juce::PixelARGB colour)
{
    if (! outline.build (path, type))
    {
        type.createStrokedPath (strokeScratch, path, {}, 1.0f);
        fill (image, strokeScratch, colour);
        return;
    }

    // The framework fills the outline with non-zero winding, if it has a
    // line and its bounds meet the image.
    if (! begin (image, outline.bounds(), true) || ! outline.hasLines)
        return;
    addLinesLeftToRight (outline.edges);
    if (edges.empty())
        return;
    bucketPoints();
    sortMarks.resize ((size_t) (largestRow + 63) / 64);
    renderRows (image, colour, [this] (juce::uint32* p, int n) { sortOftenOutOfOrder (p, n, sortMarks.data()); });
}
