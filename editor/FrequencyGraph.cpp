#include "editor/FrequencyGraph.h"

#include "editor/VeskLookAndFeel.h"
#include "processor/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace
{
using AreaPiece = FrequencyGraph::AreaPiece;

// Curve order in a hand-over snapshot.
enum Curve
{
    inputCurve,
    outputCurve,
    thresholdCurve,
    biasCurve,
    staticCurve,
    dynamicCurve,
    spreadCurve
};

// The highlighted curve follows the first hovered row.
struct HighlightRow
{
    int record;
    int alsoRecord; // -1 when the row has one control
    int curve;
    juce::Path FrequencyGraph::*path;
    bool biasScale; // -60 to +60 dB instead of the graph's own scale
};

const HighlightRow highlightRows[] = {
    { ParamIndex::bias, -1, biasCurve, &FrequencyGraph::biasPath, true },
    { ParamIndex::dynamicthresh, ParamIndex::speed, dynamicCurve, &FrequencyGraph::dynamicPath, false },
    { ParamIndex::staticthresh, ParamIndex::curve, staticCurve, &FrequencyGraph::staticPath, false },
    { ParamIndex::spreadwidth, -1, spreadCurve, &FrequencyGraph::spreadPath, false },
};

const HighlightRow* hoveredRow (const ParameterInfo* controls)
{
    if (controls == nullptr)
        return nullptr;

    for (auto& row : highlightRows)
        if (controls[row.record].hovered || (row.alsoRecord >= 0 && controls[row.alsoRecord].hovered))
            return &row;

    return nullptr;
}

// Level to y, clamped to the component: above top on the top edge, below
// bottom on the bottom edge, NaN on the top edge.
struct LevelMapping
{
    LevelMapping (float bottomIn, float top, float heightIn)
        : bottom (bottomIn), height (heightIn), scale (1.0f / (top - bottomIn)) {}

    float operator() (float level) const
    {
        const float y = height - (level - bottom) * scale * height;
        if (y > height)
            return height;
        if (! (y >= 0.0f))
            return 0.0f;
        return y;
    }

    float bottom, height, scale;
};

// A pixel column holding more points than this is drawn in the reduced
// forms below; all others keep every point.
constexpr int crowdedColumn = 8;

// Where bins crowd together, more of them fall into one pixel column than a
// line through them can show: of a crowded column's bins [first, end) only
// the first, the lowest, the highest and the last are drawn, in their order.
// emit (i) draws bin i.
template <typename Emit>
void emitColumn (const float* ys, int first, int end, Emit&& emit)
{
    if (end - first <= crowdedColumn)
    {
        for (int i = first; i < end; ++i)
            emit (i);
        return;
    }

    int low = first, high = first;
    for (int i = first + 1; i < end; ++i)
    {
        if (ys[i] < ys[low])
            low = i;
        if (ys[i] > ys[high])
            high = i;
    }

    emit (first);
    const int a = std::min (low, high), b = std::max (low, high);
    if (a != first && a != end - 1)
        emit (a);
    if (b != a && b != first && b != end - 1)
        emit (b);
    emit (end - 1);
}

// Bins [first, end) column by column; a column is the whole pixel under x.
template <typename Emit>
void emitReduced (const float* xs, const float* ys, int first, int end, Emit&& emit)
{
    while (first < end)
    {
        const float column = std::floor (xs[first]);
        int next = first + 1;
        while (next < end && std::floor (xs[next]) == column)
            ++next;
        emitColumn (ys, first, next, emit);
        first = next;
    }
}

juce::Point<float> atX (juce::Point<float> a, juce::Point<float> b, float x)
{
    if (b.x <= a.x)
        return b;
    return { x, a.y + (b.y - a.y) * ((x - a.x) / (b.x - a.x)) };
}

// Closes the area between a curve (x never decreasing; the first point and
// the last on the bottom edge) and the bottom edge into path, as one
// sub-path.
//
// The rasteriser's work grows with the rows each edge crosses, and where many
// bins share a pixel column the curve crosses the column's rows again and
// again. In a crowded column the curve's piece is
// therefore redrawn with its heights sorted: at every height the column is
// covered over the same width as before, so each pixel keeps its share of
// the area, and the edge crosses each row of the column once. The sorted
// curve is taken at every whole row, where the covered width is exact, and
// falls or rises across the column, whichever starts nearer to where the
// curve comes from.
void addArea (juce::Path& path, const std::vector<juce::Point<float>>& pts, std::vector<AreaPiece>& pieces,
              std::vector<double>& rowSums)
{
    const int m = (int) pts.size();
    if (m == 0)
        return;

    path.startNewSubPath (pts[0]);
    auto previous = pts[0];
    for (int j = 1; j < m;)
    {
        const float column = std::floor (pts[(size_t) j].x);
        int e = j;
        while (e + 1 < m && std::floor (pts[(size_t) e + 1].x) == column)
            ++e;

        if (e - j + 1 <= crowdedColumn)
        {
            for (int i = j; i <= e; ++i)
                path.lineTo (pts[(size_t) i]);
            previous = pts[(size_t) e];
            j = e + 1;
            continue;
        }

        const auto in = previous.x < column ? atX (previous, pts[(size_t) j], column) : previous;
        const auto out = e + 1 < m ? atX (pts[(size_t) e], pts[(size_t) e + 1], column + 1.0f) : pts[(size_t) e];

        pieces.clear();
        auto addPiece = [&pieces] (juce::Point<float> a, juce::Point<float> b)
        {
            if (b.x > a.x)
                pieces.push_back ({ std::min (a.y, b.y), std::max (a.y, b.y), (double) b.x - (double) a.x });
        };
        addPiece (in, pts[(size_t) j]);
        for (int i = j; i < e; ++i)
            addPiece (pts[(size_t) i], pts[(size_t) i + 1]);
        addPiece (pts[(size_t) e], out);

        float top = in.y, bottom = in.y;
        double width = 0.0;
        for (auto& p : pieces)
        {
            top = std::min (top, p.lo);
            bottom = std::max (bottom, p.hi);
            width += p.dx;
        }
        if (pieces.empty())
            top = bottom = in.y;

        // Covered width w(t) at the whole rows r0 .. r1 strictly between top
        // and bottom: each piece adds its share of dx, rising linearly from
        // lo to hi, all of it below hi. Kept as w(t) = a + s t per row.
        const int r0 = (int) std::floor (top) + 1;
        const int r1 = (int) std::ceil (bottom) - 1;
        const int rows = std::max (0, r1 - r0 + 1);
        rowSums.assign ((size_t) (2 * (rows + 1)), 0.0);
        double* offset = rowSums.data();
        double* slope = rowSums.data() + rows + 1;
        auto addFrom = [&] (double at, double a, double s)
        {
            const int t = std::max (r0, (int) std::ceil (at));
            if (t <= r1)
            {
                offset[t - r0] += a;
                slope[t - r0] += s;
            }
        };
        double topWidth = 0.0; // pieces level with the top
        for (auto& p : pieces)
        {
            if (p.hi > p.lo)
            {
                const double s = p.dx / ((double) p.hi - (double) p.lo);
                addFrom (p.lo, -s * p.lo, s);
                addFrom (p.hi, p.dx + s * p.lo, -s);
            }
            else
            {
                addFrom (p.lo, p.dx, 0.0);
                if (p.lo == top)
                    topWidth += p.dx;
            }
        }

        const bool falling = std::abs (previous.y - top) <= std::abs (previous.y - bottom);
        const float left = in.x, right = left + (float) width;
        const auto vertex = [&] (double w, float y)
        { path.lineTo (falling ? left + (float) w : right - (float) w, y); };

        path.lineTo (in);
        if (falling)
        {
            vertex (topWidth, top);
            double a = 0.0, s = 0.0;
            for (int r = 0; r < rows; ++r)
            {
                a += offset[r];
                s += slope[r];
                vertex (a + s * (r0 + r), (float) (r0 + r));
            }
            vertex (width, bottom);
        }
        else
        {
            // The same widths, from the bottom up.
            vertex (width, bottom);
            double a = 0.0, s = 0.0;
            for (int r = 0; r < rows; ++r)
            {
                a += offset[r];
                s += slope[r];
                offset[r] = a + s * (r0 + r);
            }
            for (int r = rows; --r >= 0;)
                vertex (offset[r], (float) (r0 + r));
            vertex (topWidth, top);
        }
        path.lineTo (out);
        previous = out;
        j = e + 1;
    }
    path.closeSubPath();
}
} // namespace

FrequencyGraph::FrequencyGraph()
{
    setFramesPerSecond (30);
}

FrequencyGraph::~FrequencyGraph() = default;

void FrequencyGraph::mouseDoubleClick (const juce::MouseEvent&)
{
    meteringEnabled = ! meteringEnabled;
}

void FrequencyGraph::updateBinPositions (juce::uint32 count)
{
    binX.resize (count, 0.0f);
    const float w = (float) getWidth();

    if (count < 64)
    {
        if (count == 0)
            return;
        for (juce::uint32 i = 0; i < count; ++i)
            binX[i] = (float) i * w / (float) (count - 1);
    }
    else
    {
        const juce::uint32 b = count / 256;
        const float c = (float) (b + 1);
        const float s = w / std::log ((float) count / c);
        for (juce::uint32 i = 0; i < count; ++i)
            binX[i] = i <= b ? -1.0f : std::log ((float) i / c) * s;
    }

    for (juce::uint32 i = 0; i < count; ++i)
    {
        if (binX[i] >= 0.0f)
        {
            firstVisibleBin = (int) i;
            break;
        }
    }
}

juce::Path FrequencyGraph::buildCurvePath (const float* levels, int count, float bottom, float top, bool closed)
{
    if ((int) binX.size() != count)
        updateBinPositions ((juce::uint32) count);

    juce::Path path;
    const int k = firstVisibleBin;
    if (count <= 0 || k >= count)
        return path;

    const float h = (float) getHeight();
    const LevelMapping y (bottom, top, h);
    path.preallocateSpace (count - k + (closed ? 10 : 3));

    mappedY.resize ((size_t) count);
    for (int i = k; i < count; ++i)
        mappedY[(size_t) i] = y (levels[i]);
    const float* xs = binX.data();
    const float* ys = mappedY.data();

    if (closed)
    {
        // Bin k starts the curve and is drawn once more, as in the line.
        areaPoints.clear();
        areaPoints.push_back ({ xs[k], h });
        areaPoints.push_back ({ xs[k], ys[k] });
        for (int i = k; i < count; ++i)
            areaPoints.push_back ({ xs[i], ys[i] });
        areaPoints.push_back ({ xs[count - 1], h });
        addArea (path, areaPoints, areaPieces, rowSums);
        return path;
    }

    path.startNewSubPath (xs[k], ys[k]);
    emitReduced (xs, ys, k, count, [&] (int i) { path.lineTo (xs[i], ys[i]); });
    return path;
}

void FrequencyGraph::update()
{
    int bins = 0;
    const float* curves[vesk::DisplayHandOver::numCurves] = {};

    if (displayData != nullptr)
    {
        const auto& snapshot = displayData->latest();
        bins = snapshot.bins;
        for (int c = 0; c < vesk::DisplayHandOver::numCurves; ++c)
            curves[c] = snapshot.curves[(size_t) c].data();
    }

    inputPath = buildCurvePath (curves[inputCurve], bins, bottomDb, topDb, true);

    // The output pair, built together.
    {
        const float* output = curves[outputCurve];
        if ((int) binX.size() != bins)
            updateBinPositions ((juce::uint32) bins);

        juce::Path outline;
        juce::Path fill;
        const int k = firstVisibleBin;

        if (bins > 0 && k < bins)
        {
            const float h = (float) getHeight();
            const LevelMapping y (bottomDb, topDb, h);
            outline.preallocateSpace (3 * bins - k);
            fill.preallocateSpace (3 * bins - k);

            // Each run of bins at or above the bottom edge is one sub-path in
            // both paths; a bin below it is a gap. NaN levels are drawn.
            mappedY.resize ((size_t) bins);
            for (int i = k; i < bins; ++i)
                mappedY[(size_t) i] = y (output[i]);
            const float* ys = mappedY.data();
            const float* xs = binX.data();

            // The runs' areas go into one outline along the bottom edge,
            // which encloses nothing in the gaps; the outline is one
            // sub-path per run.
            areaPoints.clear();
            for (int i = k; i < bins;)
            {
                if (output[i] < bottomDb)
                {
                    ++i;
                    continue;
                }

                int end = i + 1;
                while (end < bins && ! (output[end] < bottomDb))
                    ++end;

                areaPoints.push_back ({ xs[i], h });
                for (int j = i; j < end; ++j)
                    areaPoints.push_back ({ xs[j], ys[j] });
                areaPoints.push_back ({ xs[end - 1], h });

                outline.startNewSubPath (xs[i], ys[i]);
                emitReduced (xs, ys, i + 1, end, [&] (int j) { outline.lineTo (xs[j], ys[j]); });
                i = end;
            }
            addArea (fill, areaPoints, areaPieces, rowSums);
        }

        outputOutline = std::move (outline);
        outputFill = std::move (fill);
    }

    thresholdPath = buildCurvePath (curves[thresholdCurve], bins, bottomDb, topDb, false);

    if (auto* row = hoveredRow (controls))
    {
        const float bottom = row->biasScale ? -60.0f : bottomDb;
        const float top = row->biasScale ? 60.0f : topDb;
        this->*(row->path) = buildCurvePath (curves[row->curve], bins, bottom, top, false);
    }
}

void FrequencyGraph::paint (juce::Graphics& g)
{
    if (meteringEnabled)
    {
        g.fillAll (backgroundColour);
        g.setColour (inputFillColour);
        g.fillPath (inputPath);
        g.setColour (outputFillColour);
        g.fillPath (outputFill);
        g.setColour (outputLineColour);
        g.strokePath (outputOutline, juce::PathStrokeType (1.0f));
        g.setColour (thresholdColour);
        g.strokePath (thresholdPath, juce::PathStrokeType (2.0f));

        if (auto* row = hoveredRow (controls))
        {
            g.setColour (highlightColour);
            g.strokePath (this->*(row->path), juce::PathStrokeType (2.0f));
        }
    }
    else
    {
        if (lookAndFeel == nullptr)
            lookAndFeel = std::make_unique<VeskLookAndFeel>();
        g.fillAll (lookAndFeel->midLight);
        juce::Font font (lookAndFeel->typefaceMain);
        font.setHeight (14.0f);
        font.setHorizontalScale (1.0f);
        g.setFont (font);
        g.drawText ("double-click to enable metering", getLocalBounds(), juce::Justification::centred, true);
    }

    g.setColour (borderColour);
    g.drawRect (getLocalBounds(), 2);
}
