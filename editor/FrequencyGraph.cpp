#include "editor/FrequencyGraph.h"

#include "editor/VeskLookAndFeel.h"
#include "processor/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace
{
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

    if (closed)
    {
        path.startNewSubPath (binX[(size_t) k], h);
        path.lineTo (binX[(size_t) k], y (levels[k]));
    }
    else
    {
        path.startNewSubPath (binX[(size_t) k], y (levels[k]));
    }

    for (int i = k; i < count; ++i)
        path.lineTo (binX[(size_t) i], y (levels[i]));

    if (closed)
    {
        path.lineTo (binX[(size_t) (count - 1)], h);
        path.closeSubPath();
    }

    return path;
}

void FrequencyGraph::update()
{
    int bins = 0;
    const float* curves[vesk::DisplayHandOver::numCurves] = {};

    std::uint64_t sequence = 0;
    if (displayData != nullptr)
    {
        const auto& snapshot = displayData->latest();
        bins = snapshot.bins;
        sequence = snapshot.sequence;
        for (int c = 0; c < vesk::DisplayHandOver::numCurves; ++c)
            curves[c] = snapshot.curves[(size_t) c].data();
    }

    // The engine may publish less often than the graph ticks (a long frame
    // at a fine resolution): the same publication, highlight, size and scale
    // give the same paths.
    const UpdateKey key { displayData.get(), sequence, hoveredRow (controls), getWidth(), getHeight(), bottomDb, topDb };
    if (key == lastUpdate)
        return;
    lastUpdate = key;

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
            bool inRun = false;
            float runEndX = 0.0f;
            for (int i = k; i < bins; ++i)
            {
                if (output[i] < bottomDb)
                {
                    if (inRun)
                    {
                        fill.lineTo (runEndX, h);
                        fill.closeSubPath();
                        inRun = false;
                    }
                    continue;
                }

                const float x = binX[(size_t) i];
                const float yi = y (output[i]);
                if (! inRun)
                {
                    fill.startNewSubPath (x, h);
                    fill.lineTo (x, yi);
                    outline.startNewSubPath (x, yi);
                    inRun = true;
                }
                else
                {
                    fill.lineTo (x, yi);
                    outline.lineTo (x, yi);
                }
                runEndX = x;
            }

            if (inRun)
            {
                fill.lineTo (runEndX, h);
                fill.closeSubPath();
            }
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
        if (g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f && getWidth() <= GraphRasteriser::maxWidth)
            paintCurvesIntoFrame (g);
        else
            paintCurves (g);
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

void FrequencyGraph::drawCurves (const AreaPainter& area, const LinePainter& line)
{
    area (inputPath, inputFillColour);
    area (outputFill, outputFillColour);
    line (outputOutline, 1.0f, outputLineColour);
    line (thresholdPath, 2.0f, thresholdColour);

    if (auto* row = hoveredRow (controls))
        line (this->*(row->path), 2.0f, highlightColour);
}

void FrequencyGraph::paintCurves (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    drawCurves (
        [&g] (const juce::Path& path, juce::Colour colour)
        {
            g.setColour (colour);
            g.fillPath (path);
        },
        [&g] (const juce::Path& path, float thickness, juce::Colour colour)
        {
            g.setColour (colour);
            g.strokePath (path, juce::PathStrokeType (thickness));
        });
}

// The same drawing at one image pixel per screen pixel: the rasteriser fills
// the paths into a frame of the component's size as the framework would, and
// the frame, opaque everywhere, is copied onto the screen unchanged (an RGB
// frame, as the editor's window is, so the copy can be a plain one). The two
// areas run from left to right, so their rows need hardly any sorting;
// where their bins crowd, the lines on top are worked out first, so that the
// areas skip the pixels the lines cover; below the curves, rows that come out
// the same are drawn once.
void FrequencyGraph::paintCurvesIntoFrame (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;
    if (frame.getWidth() != w || frame.getHeight() != h)
    {
        frame = juce::Image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
        frameDrawn = false;
    }

    {
        juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
        layers.clear();
        drawCurves ([this] (const juce::Path& path, juce::Colour colour)
                    { layers.push_back ({ &path, colour.getPixelARGB(), 0.0f }); },
                    [this] (const juce::Path& path, float thickness, juce::Colour colour)
                    { layers.push_back ({ &path, colour.getPixelARGB(), thickness }); });
        if (! frameDrawn || drawnBackground != backgroundColour || ! frameShows (layers))
        {
            rasteriser.drawOver (pixels, backgroundColour.getPixelARGB(), layers);
            remember (layers);
            drawnBackground = backgroundColour;
            frameDrawn = true;
        }
    }

    g.drawImageAt (frame, 0, 0);
}

// Whether the frame already holds these layers: the same paths, colours and
// thicknesses as when it was last drawn.
bool FrequencyGraph::frameShows (const std::vector<GraphRasteriser::Layer>& wanted) const
{
    if (wanted.size() != drawnLayers.size())
        return false;
    for (size_t i = 0; i < wanted.size(); ++i)
    {
        const auto& drawn = drawnLayers[i];
        if (wanted[i].thickness != drawn.thickness || wanted[i].colour.getNativeARGB() != drawn.colour.getNativeARGB()
            || *wanted[i].path != drawn.path)
            return false;
    }
    return true;
}

void FrequencyGraph::remember (const std::vector<GraphRasteriser::Layer>& drawn)
{
    drawnLayers.resize (drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        drawnLayers[i] = { *drawn[i].path, drawn[i].colour, drawn[i].thickness };
}

