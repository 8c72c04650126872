#pragma once

#include "editor/GraphRasteriser.h"
#include "engine/DisplayHandOver.h"
#include "processor/ParameterInfo.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>
#include <vector>

class VeskLookAndFeel;

// Live view of the engine's per-bin curves: the input level as an area, the
// output level as an outlined area with gaps where it falls below the bottom
// edge, the final threshold as a line and, while the mouse is over one of the
// controls that shape it, one more curve highlighted. Redrawn 30 times a
// second; a double-click switches the metering off and on.
class FrequencyGraph : public juce::AnimatedAppComponent
{
public:
    FrequencyGraph();
    ~FrequencyGraph() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void update() override;

    // The curve of count levels as an open line, or as an area closed down to
    // the bottom edge; bottom and top are the levels in dB at the edges.
    juce::Path buildCurvePath (const float* levels, int count, float bottom, float top, bool closed);

    // Bin x positions for count bins at the current width: linear below 64
    // bins, logarithmic from 64 on.
    void updateBinPositions (juce::uint32 count);

    bool meteringEnabled = true;
    juce::Path inputPath;
    juce::Path thresholdPath;
    juce::Path biasPath;
    juce::Path staticPath;
    juce::Path dynamicPath;
    juce::Path spreadPath;
    juce::Path outputOutline;
    juce::Path outputFill;

    // Set by the editor. Only this graph takes snapshots from the hand-over,
    // on the message thread; see DisplayHandOver for how the audio thread's
    // writes and re-preparations stay clear of what is read here.
    std::shared_ptr<vesk::DisplayHandOver> displayData;
    ParameterInfo* controls = nullptr;

    std::vector<float> binX;
    int firstVisibleBin = 0;

    juce::Colour backgroundColour { 0xffebeae8 };
    juce::Colour inputFillColour { 0xffa9b3a1 };
    juce::Colour outputLineColour { 0xff2e2edb };
    juce::Colour outputFillColour { 0xff2e2edb };
    juce::Colour borderColour { 0xff0a0a0a };
    juce::Colour highlightColour { 0xffff6e3d };
    juce::Colour thresholdColour { 0xff9e7408 };
    float topDb = 6.0f;
    float bottomDb = -100.0f;

private:
    // The disabled view's colour and typeface, from one look-and-feel made
    // at its first paint: making one builds its typefaces.
    std::unique_ptr<VeskLookAndFeel> lookAndFeel;

    // The curves in their order, each area filled and each line stroked by
    // the painter given: the framework, or the rasteriser into frame.
    using AreaPainter = std::function<void (const juce::Path&, juce::Colour)>;
    using LinePainter = std::function<void (const juce::Path&, float thickness, juce::Colour)>;
    void drawCurves (const AreaPainter&, const LinePainter&);
    void paintCurves (juce::Graphics&);
    void paintCurvesIntoFrame (juce::Graphics&);

    GraphRasteriser rasteriser;
    std::vector<GraphRasteriser::Layer> layers;

    // What the frame holds, so that a tick with nothing new only copies it.
    struct DrawnLayer
    {
        juce::Path path;
        juce::PixelARGB colour;
        float thickness = 0.0f;
    };
    std::vector<DrawnLayer> drawnLayers;
    juce::Colour drawnBackground;
    bool frameDrawn = false;
    bool frameShows (const std::vector<GraphRasteriser::Layer>&) const;
    void remember (const std::vector<GraphRasteriser::Layer>&);

    // What the paths were last built from.
    struct UpdateKey
    {
        const void* source = nullptr;
        std::uint64_t sequence = 0;
        const void* highlight = nullptr;
        int width = -1, height = -1;
        float bottom = 0.0f, top = 0.0f;

        bool operator== (const UpdateKey& o) const
        {
            return source == o.source && sequence == o.sequence && highlight == o.highlight && width == o.width
                   && height == o.height && bottom == o.bottom && top == o.top;
        }
    };
    UpdateKey lastUpdate;
    juce::Image frame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyGraph)
};
