/*
 * Tests FrequencyGraph, which turns published per-bin level curves into paths and a picture. Bin
 * positions are linear below 64 bins and logarithmic from 64, and levels map onto the height with
 * clamps. The output curve breaks into separate sub-paths where it has no level. The graph's own
 * rasteriser must match the framework's drawing of the same paths pixel for pixel, also when a
 * tick reuses its last picture. GraphFixture feeds a graph from its own DisplayHandOver and
 * records: publish, then render, which updates and takes a snapshot. Further tests cover which
 * curve a hovered control highlights, the empty state and the double-click that turns metering
 * off.
 */
#include "OpenEditor.h"
#include "PixelCheck.h"
#include "editor/FrequencyGraph.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

struct Point
{
    juce::Path::Iterator::PathElementType type;
    float x, y;
};

// Keeps each element's type and first point; for a closePath element the coordinates carry no
// point.
std::vector<Point> pointsOf (const juce::Path& path)
{
    std::vector<Point> points;
    juce::Path::Iterator it (path);
    while (it.next())
        points.push_back ({ it.elementType, it.x1, it.y1 });
    return points;
}

// Counts startNewSubPath elements, that is, the number of separately drawn runs.
int subPaths (const juce::Path& path)
{
    int n = 0;
    for (auto& p : pointsOf (path))
        n += p.type == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    return n;
}

// The seven curves, all of `bins` entries, with one value each unless set.
vesk::DisplayVectors curves (size_t bins, float input, float output, float threshold, float bias = -10000.0f,
                             float staticLevel = -10000.0f, float dynamic = -10000.0f, float spread = -10000.0f)
{
    vesk::DisplayVectors v;
    v.inputLevels.assign (bins, input);
    v.outputLevels.assign (bins, output);
    v.thresholdLevels.assign (bins, threshold);
    v.biasLevels.assign (bins, bias);
    v.staticLevels.assign (bins, staticLevel);
    v.dynamicLevels.assign (bins, dynamic);
    v.spreadLevels.assign (bins, spread);
    return v;
}

// A graph at its size in the editor, fed from a hand-over of its own.
struct GraphFixture
{
    GraphFixture()
    {
        // 310 by 240 is the graph's size in the editor; every expected position in these tests
        // assumes it.
        graph.setSize (310, 240);
        // The graph reads this shared hand-over on update, so publishing on it reaches the graph.
        graph.displayData = handOver;
        // The graph reads hover flags from these records, which tests set directly.
        graph.controls = records;
    }

    juce::Image render()
    {
        // update takes the latest publication and rebuilds the paths; the snapshot then paints
        // them.
        graph.update();
        return graph.createComponentSnapshot (graph.getLocalBounds());
    }

    ParameterInfo records[ParamIndex::numParameters];
    std::shared_ptr<vesk::DisplayHandOver> handOver = std::make_shared<vesk::DisplayHandOver>();
    FrequencyGraph graph;
};

// The pixel colours the graph is expected to paint.
const juce::Colour background (0xffebeae8), border (0xff0a0a0a), outputFill (0xff2e2edb), highlight (0xffff6e3d);
} // namespace

TEST (FrequencyGraph, BinPositionsLinearBelow64LogarithmicFrom64)
{
    const struct
    {
        juce::uint32 count;
        int firstVisible;
        std::vector<std::pair<int, double>> positions;
    } cases[] = {
        { 32, 0, { { 0, 0.0 }, { 1, 10.0 }, { 31, 310.0 } } },
        { 64, 1, { { 0, -1.0 }, { 1, 0.0 }, { 2, 51.667 }, { 63, 310.0 * std::log (63.0) / std::log (64.0) } } },
        { 512, 3, { { 2, -1.0 }, { 3, 0.0 }, { 4, 17.351 }, { 256, 268.193 }, { 511, 309.882 } } },
        { 4096, 17, { { 16, -1.0 }, { 17, 0.0 }, { 4095, 310.0 * std::log (4095.0 / 17.0) / std::log (4096.0 / 17.0) } } },
    };

    // Below 64 bins, bin i sits at 310·i/(N−1), so 32 bins are 10 pixels apart. From 64 bins, bins
    // below firstVisible f sit at −1 and bin i at 310·ln(i/f)/ln(N/f), so the last bin stays short
    // of 310. For example, with 512 bins and f = 3, bin 4 sits at 310·ln(4/3)/ln(512/3) ≈ 17.351.
    FrequencyGraph graph;
    graph.setSize (310, 240);
    for (auto& c : cases)
    {
        graph.updateBinPositions (c.count);
        // binX is rebuilt to one entry per bin on each call.
        ASSERT_EQ (graph.binX.size(), c.count);
        EXPECT_EQ (graph.firstVisibleBin, c.firstVisible) << c.count << " bins";
        for (auto [bin, x] : c.positions)
            EXPECT_NEAR (graph.binX[(size_t) bin], x, 2e-3) << c.count << " bins, bin " << bin;
    }
}

TEST (FrequencyGraph, LevelsMapOntoTheHeightWithClamps)
{
    // y = 240·(top − level)/(top − bottom), clamped to 0..240, with NaN on the top edge. For
    // example, −50 on −100..6 gives 240·56/106 ≈ 126.792.
    const struct
    {
        float level, bottom, top, y;
    } cases[] = {
        { -50.0f, -100.0f, 6.0f, 126.792f },
        { 0.0f, -100.0f, 6.0f, 13.585f },
        { 6.0f, -100.0f, 6.0f, 0.0f },
        { 40.0f, -100.0f, 6.0f, 0.0f },      // above the top edge
        { -100.0f, -100.0f, 6.0f, 240.0f },
        { -10000.0f, -100.0f, 6.0f, 240.0f }, // no signal: bottom edge, first point included
        { notANumber, -100.0f, 6.0f, 0.0f },
        { -20.0f, -60.0f, 60.0f, 160.0f },   // the bias scale
        { 0.0f, -60.0f, 60.0f, 120.0f },
        { 70.0f, -60.0f, 60.0f, 0.0f },
    };

    FrequencyGraph graph;
    graph.setSize (310, 240);
    for (auto& c : cases)
    {
        const std::vector<float> levels (32, c.level);
        const auto points = pointsOf (graph.buildCurvePath (levels.data(), 32, c.bottom, c.top, false));
        ASSERT_EQ (points.size(), 33u); // the first bin starts the line and is drawn once more
        for (auto& p : points)
            ASSERT_NEAR (p.y, c.y, 1e-3) << "level " << c.level << " on " << c.bottom << " to " << c.top;
    }
}

TEST (FrequencyGraph, ClosedCurveRunsDownToTheBottomEdge)
{
    FrequencyGraph graph;
    graph.setSize (310, 240);
    const std::vector<float> levels (512, 0.0f);
    const auto points = pointsOf (graph.buildCurvePath (levels.data(), 512, -100.0f, 6.0f, true));

    // Bins 0 to 2 lie left of the view: the area starts at bin 3, x = 0.
    ASSERT_EQ (points.size(), 2u + (512u - 3u) + 2u);
    // A closed path starts on the bottom edge under the first visible bin and follows bins 3 to
    // 511. It then drops to the bottom under the last bin at 309.882 and closes.
    EXPECT_EQ (points.front().type, juce::Path::Iterator::startNewSubPath);
    EXPECT_FLOAT_EQ (points[0].x, 0.0f);
    EXPECT_FLOAT_EQ (points[0].y, 240.0f);
    EXPECT_NEAR (points[1].y, 13.585f, 1e-3);
    EXPECT_NEAR (points[points.size() - 2].x, 309.882f, 2e-3);
    EXPECT_FLOAT_EQ (points[points.size() - 2].y, 240.0f);
    EXPECT_EQ (points.back().type, juce::Path::Iterator::closePath);
}

TEST (FrequencyGraph, OutputBreaksWhereItFallsBelowTheBottomEdge)
{
    GraphFixture f;
    // Input and threshold have no signal, so only the output curve draws; it runs at −50.
    auto v = curves (32, -10000.0f, -50.0f, -10000.0f);
    for (int bin : { 10, 11, 12 })
        v.outputLevels[(size_t) bin] = -10000.0f;
    v.outputLevels[20] = -100.001f; // just below: a gap of its own
    v.outputLevels[25] = -100.0f;   // exactly the bottom edge: drawn
    v.outputLevels[28] = notANumber;      // drawn, on the top edge
    f.handOver->publish (v);
    const auto image = f.render();

    // Bins 10 to 12 and bin 20 cut the output into three runs, 0–9, 13–19 and 21–31, in both
    // outline and fill.
    EXPECT_EQ (subPaths (f.graph.outputOutline), 3);
    EXPECT_EQ (subPaths (f.graph.outputFill), 3);
    std::set<std::pair<float, float>> outline;
    for (auto& p : pointsOf (f.graph.outputOutline))
        outline.insert ({ p.x, p.y });
    // With 32 bins, bin i sits at x = 10·i: bin 25 at 250 on the bottom edge and bin 28 at 280 on
    // the top.
    EXPECT_EQ (outline.count ({ 250.0f, 240.0f }), 1u); // bin 25
    EXPECT_EQ (outline.count ({ 280.0f, 0.0f }), 1u);   // bin 28

    // Rows 135 to 225 lie under the −50 line at y ≈ 126.8, so the fill shows inside a run and the
    // background shows in the gap; x = 110 falls between bin 9 at 90 and bin 13 at 130.
    for (int y = 135; y < 230; y += 5)
    {
        EXPECT_EQ (image.getPixelAt (50, y), outputFill) << "inside the first run, row " << y;
        EXPECT_EQ (image.getPixelAt (110, y), background) << "in the gap of bins 10 to 12, row " << y;
        EXPECT_EQ (image.getPixelAt (160, y), outputFill) << "inside the second run, row " << y;
    }
}

namespace
{
// Noisy curves that crowd to the right, with gaps, levels off the scale and
// NaN.
vesk::DisplayVectors noisyCurves (size_t bins)
{
    auto v = curves (bins, 0.0f, 0.0f, 0.0f);
    // Seeding with the bin count makes each size's curves the same on every run.
    juce::Random random ((juce::int64) bins);
    for (size_t i = 0; i < bins; ++i)
    {
        const float u = random.nextFloat();
        // About 2% of bins get NaN and 3% get 20, above the top edge of 6; the rest spread from
        // −110 to 10, off the scale on both sides. About half the output bins have no signal, so
        // the output breaks often.
        v.inputLevels[i] = u < 0.02f ? notANumber : (u < 0.05f ? 20.0f : -110.0f + 120.0f * random.nextFloat());
        v.outputLevels[i] = u < 0.5f ? -10000.0f : v.inputLevels[i] - 3.0f;
        v.thresholdLevels[i] = -60.0f + 20.0f * std::sin ((float) i * 0.01f);
        v.biasLevels[i] = -30.0f + 50.0f * random.nextFloat();
    }
    return v;
}

// The graph's paths drawn by the framework, in the graph's order and colours.
void drawWithTheFramework (juce::Graphics& c, const FrequencyGraph& g)
{
    // Reference drawing: the background, then the input fill, output fill, output outline at 1
    // pixel and threshold at 2, the bias curve only while bias is hovered, and a 2-pixel border
    // last.
    c.fillAll (g.backgroundColour);
    c.setColour (g.inputFillColour);
    c.fillPath (g.inputPath);
    c.setColour (g.outputFillColour);
    c.fillPath (g.outputFill);
    c.setColour (g.outputLineColour);
    c.strokePath (g.outputOutline, juce::PathStrokeType (1.0f));
    c.setColour (g.thresholdColour);
    c.strokePath (g.thresholdPath, juce::PathStrokeType (2.0f));
    if (g.controls[ParamIndex::bias].hovered)
    {
        c.setColour (g.highlightColour);
        c.strokePath (g.biasPath, juce::PathStrokeType (2.0f));
    }
    c.setColour (g.borderColour);
    c.drawRect (0, 0, 310, 240, 2);
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return differing;
}
} // namespace

// The graph fills its paths with a rasteriser of its own; its picture must be
// the framework's drawing of the same paths, pixel for pixel, with and
// without a highlight.
TEST (FrequencyGraph, PictureIsTheFrameworksDrawingOfItsPaths)
{
    // 512 and 4096 bins, each with and without the bias highlight.
    for (size_t bins : { (size_t) 512, (size_t) 4096 })
        for (bool highlighted : { false, true })
        {
            GraphFixture f;
            f.records[ParamIndex::bias].hovered = highlighted;
            f.handOver->publish (noisyCurves (bins));
            const auto image = f.render();
            // The black base is fully covered by the background fill, so only the graph's drawing
            // counts.
            const auto expected = pixels::render (310, 240, juce::Colours::black,
                                                  [&f] (juce::Graphics& c) { drawWithTheFramework (c, f.graph); });
            EXPECT_EQ (differingPixels (image, expected), 0) << bins << " bins" << (highlighted ? ", bias highlighted" : "");
        }
}

// At a display scale other than 1 a frame of the graph's own size would be
// magnified; there the framework draws the curves at the screen's pixels.
TEST (FrequencyGraph, AtAScaleOtherThanOneTheFrameworkDrawsTheCurves)
{
    GraphFixture f;
    f.handOver->publish (noisyCurves (512));
    f.graph.update();
    const auto atDoubleScale = [] (auto&& draw)
    {
        // Twice the graph's 310 by 240, painted through a 2× transform.
        juce::Image image (juce::Image::ARGB, 620, 480, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        draw (g);
        return image;
    };
    // update ran once above; both images paint the same paths at double scale.
    const auto image = atDoubleScale ([&f] (juce::Graphics& g) { f.graph.paintEntireComponent (g, false); });
    const auto expected = atDoubleScale ([&f] (juce::Graphics& g) { drawWithTheFramework (g, f.graph); });
    EXPECT_EQ (differingPixels (image, expected), 0);
}

// Ticks with nothing new reuse what the last one drew; anything new, from a
// publication, the mouse, a colour or a path set from outside, is drawn.
TEST (FrequencyGraph, ATickWithNothingNewShowsTheSamePictureAndAnythingNewIsDrawn)
{
    GraphFixture f;
    const auto framework = [&f]
    { return pixels::render (310, 240, juce::Colours::black, [&f] (juce::Graphics& c) { drawWithTheFramework (c, f.graph); }); };

    f.handOver->publish (noisyCurves (4096));
    const auto first = f.render();
    EXPECT_EQ (differingPixels (first, framework()), 0) << "first tick";
    // A second render with nothing newly published must give the same picture.
    EXPECT_EQ (differingPixels (f.render(), first), 0) << "no new publication";

    auto next = noisyCurves (4096);
    // Lowering every input level by 7 moves the input fill; more than 1000 pixels must change.
    for (auto& level : next.inputLevels)
        level -= 7.0f;
    f.handOver->publish (next);
    const auto second = f.render();
    EXPECT_GT (differingPixels (second, first), 1000) << "a new publication";
    EXPECT_EQ (differingPixels (second, framework()), 0) << "a new publication";

    const struct
    {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        { "the mouse over a control", [&f] { f.records[ParamIndex::bias].hovered = true; } },
        { "a colour", [&f] { f.graph.outputFillColour = juce::Colour (0xff20a040); } },
        { "the background", [&f] { f.graph.backgroundColour = juce::Colour (0xff303030); } },
        { "a path set from outside",
          [&f]
          {
              juce::Path p;
              p.addTriangle (20.0f, 230.0f, 150.0f, 30.0f, 290.0f, 230.0f);
              f.graph.inputPath = p;
          } },
    };
    auto previous = second;
    for (auto& c : changes)
    {
        c.change();
        // The path case takes the snapshot without update, so the assignment itself is the change
        // the next paint must notice.
        const auto image = c.name == std::string ("a path set from outside")
                               ? f.graph.createComponentSnapshot (f.graph.getLocalBounds())
                               : f.render();
        // More than 100 changed pixels show the change was drawn rather than the old picture
        // reused; matching the framework shows it was drawn right.
        EXPECT_GT (differingPixels (image, previous), 100) << c.name;
        EXPECT_EQ (differingPixels (image, framework()), 0) << c.name;
        previous = image;
    }
}

TEST (FrequencyGraph, HighlightFollowsTheFirstHoveredRow)
{
    // Each highlightable curve flat at its own height.
    const int biasRow = 120;    // 0 dB on -60 to +60
    const int dynamicRow = 58;  // -20 dB: y = 58.87
    const int staticRow = 149;  // -60 dB: y = 149.43
    const int spreadRow = 194;  // -80 dB: y = 194.72
    // The cases fix the order. Bias comes first, then the dynamic row for dynamicthresh or speed,
    // then the static row for staticthresh or curve, then the spread row for spreadwidth; mix,
    // ratio and lossq highlight nothing.
    const struct
    {
        std::vector<int> hovered;
        int row; // -1: nothing highlighted
    } cases[] = {
        { { ParamIndex::bias, ParamIndex::dynamicthresh, ParamIndex::staticthresh, ParamIndex::spreadwidth }, biasRow },
        { { ParamIndex::speed, ParamIndex::curve, ParamIndex::spreadwidth }, dynamicRow },
        { { ParamIndex::dynamicthresh }, dynamicRow },
        { { ParamIndex::curve, ParamIndex::spreadwidth }, staticRow },
        { { ParamIndex::staticthresh }, staticRow },
        { { ParamIndex::spreadwidth }, spreadRow },
        { { ParamIndex::mix, ParamIndex::ratio, ParamIndex::lossq }, -1 },
        { {}, -1 },
    };

    for (auto& c : cases)
    {
        GraphFixture f;
        // Input, output and threshold have no signal, so at x = 150 only a highlight can colour
        // these rows in the highlight colour.
        f.handOver->publish (curves (64, -10000.0f, -10000.0f, -10000.0f, 0.0f, -60.0f, -20.0f, -80.0f));
        for (int index : c.hovered)
            f.records[index].hovered = true;
        const auto image = f.render();

        for (int row : { biasRow, dynamicRow, staticRow, spreadRow })
            EXPECT_EQ (image.getPixelAt (150, row) == highlight, row == c.row)
                << "row " << row << " with " << c.hovered.size() << " hovered, expected row " << c.row;
    }
}

TEST (FrequencyGraph, EmptyCurvesShowBackgroundAndFrameAndSizeChangesRebuildPositions)
{
    GraphFixture f;
    // With nothing published, the paths stay empty and only the background and the 2-pixel frame
    // show.
    auto image = f.render();
    EXPECT_TRUE (f.graph.inputPath.isEmpty() && f.graph.outputFill.isEmpty() && f.graph.outputOutline.isEmpty()
                 && f.graph.thresholdPath.isEmpty());
    EXPECT_EQ (image.getPixelAt (155, 120), background);
    for (auto [x, y] : { std::pair { 0, 0 }, { 1, 1 }, { 309, 239 }, { 308, 120 }, { 155, 238 } })
        EXPECT_EQ (image.getPixelAt (x, y), border) << x << ", " << y;

    f.handOver->publish (curves (512, -40.0f, -50.0f, -30.0f));
    // update rebuilds binX when the published bin count changes: 512 bins give first visible bin
    // 3, and 32 go back to linear with the last bin on the right edge.
    f.graph.update();
    EXPECT_EQ (f.graph.binX.size(), 512u);
    EXPECT_EQ (f.graph.firstVisibleBin, 3);

    f.handOver->publish (curves (32, -40.0f, -50.0f, -30.0f));
    f.graph.update();
    EXPECT_EQ (f.graph.binX.size(), 32u);
    EXPECT_EQ (f.graph.firstVisibleBin, 0);
    EXPECT_FLOAT_EQ (f.graph.binX[31], 310.0f);
}

TEST (FrequencyGraph, DoubleClickTogglesTheDisabledView)
{
    harness::OpenEditor open;
    VESK_REQUIRE_DISPLAY (open);
    auto& graph = open.editor->frequencyGraph;
    const juce::Colour midLight (0xffdfdfdf);

    auto doubleClick = [&] {
        open.moveToCentre (graph);
        for (int i = 0; i < 2; ++i)
        {
            xpointer::setButton (true);
            harness::pump (15);
            xpointer::setButton (false);
            harness::pump (15);
        }
    };

    doubleClick();
    // Waits until the double-click's handling has turned metering off.
    ASSERT_TRUE (harness::pumpUntil ([&] { return ! graph.meteringEnabled; }));
    auto image = graph.createComponentSnapshot (graph.getLocalBounds());
    // The disabled view fills with a light grey under the same border and writes a caption in
    // black; more than 50 dark pixels in the middle band show the caption.
    EXPECT_EQ (image.getPixelAt (20, 20), midLight);
    EXPECT_EQ (image.getPixelAt (0, 0), border);
    int textPixels = 0;
    for (int y = 100; y < 140; ++y)
        for (int x = 20; x < 290; ++x)
            textPixels += image.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;
    EXPECT_GT (textPixels, 50) << "the caption is drawn in black";

    harness::pump (600); // past the double-click time: a new double-click, not a third click
    doubleClick();
    ASSERT_TRUE (harness::pumpUntil ([&] { return graph.meteringEnabled; }));
    image = graph.createComponentSnapshot (graph.getLocalBounds());
    // With metering back on, the normal background returns.
    EXPECT_EQ (image.getPixelAt (20, 20), background);
}
