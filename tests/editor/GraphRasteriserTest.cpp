#include "editor/GraphRasteriser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

// The rasteriser must give every pixel the value the framework's software
// renderer gives it: each case is drawn both ways over the same busy
// background and compared pixel for pixel.

namespace
{
constexpr int width = 310, height = 240;

juce::Image backdrop (juce::Image::PixelFormat format)
{
    juce::Image image (format, width, height, false, juce::SoftwareImageType());
    juce::Random random (11);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    return image;
}

// Where two images differ: how many pixels and the largest channel difference.
std::string differences (const juce::Image& a, const juce::Image& b)
{
    int count = 0, worst = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (p == q)
                continue;
            ++count;
            for (auto d : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue(),
                            p.getAlpha() - q.getAlpha() })
                worst = std::max (worst, std::abs (d));
        }
    return count == 0 ? std::string() : std::to_string (count) + " pixels differ, by up to " + std::to_string (worst);
}

// The graph's kind of curve: bins on a logarithmic axis, crowding to the
// right, at levels that jump about, some flat on the top edge.
std::vector<juce::Point<float>> spectrum (int bins, juce::uint32 seed)
{
    juce::Random random ((juce::int64) seed);
    std::vector<juce::Point<float>> points;
    const float c = (float) (bins / 256 + 1), s = (float) width / std::log ((float) bins / c);
    for (int i = bins / 256 + 1; i < bins; ++i)
    {
        const float y = random.nextFloat() < 0.1f ? 0.0f : 20.0f + 200.0f * random.nextFloat();
        points.push_back ({ std::log ((float) i / c) * s, y });
    }
    return points;
}

juce::Path area (const std::vector<juce::Point<float>>& curve)
{
    juce::Path p;
    p.startNewSubPath (curve.front().x, (float) height);
    for (auto& q : curve)
        p.lineTo (q);
    p.lineTo (curve.back().x, (float) height);
    p.closeSubPath();
    return p;
}

// Runs of bins down to the bottom edge with gaps between them, some runs a
// single bin wide.
juce::Path runs (const std::vector<juce::Point<float>>& curve)
{
    juce::Path p;
    juce::Random random (5);
    for (size_t i = 0; i < curve.size();)
    {
        const size_t length = random.nextFloat() < 0.3f ? 1 : (size_t) random.nextInt (40) + 1;
        const size_t end = std::min (curve.size(), i + length);
        p.startNewSubPath (curve[i].x, (float) height);
        for (size_t j = i; j < end; ++j)
            p.lineTo (curve[j]);
        p.lineTo (curve[end - 1].x, (float) height);
        p.closeSubPath();
        i = end + (size_t) random.nextInt (5) + 1;
    }
    return p;
}

juce::Path line (const std::vector<juce::Point<float>>& curve)
{
    juce::Path p;
    p.startNewSubPath (curve.front());
    for (auto& q : curve)
        p.lineTo (q);
    return p;
}

juce::Path star (bool nonZero)
{
    juce::Path p;
    p.addStar ({ 150.0f, 120.0f }, 7, 30.0f, 110.0f, 0.3f);
    p.addStar ({ 170.0f, 110.0f }, 5, 20.0f, 90.0f);
    p.setUsingNonZeroWinding (nonZero);
    return p;
}

juce::Path curves()
{
    juce::Path p;
    p.addEllipse (20.5f, 30.25f, 140.0f, 90.0f);
    p.addRoundedRectangle (120.0f, 100.0f, 170.0f, 120.0f, 25.0f);
    return p;
}

juce::Path beyondTheEdges()
{
    juce::Path p;
    p.addTriangle (-50.0f, 120.0f, 400.0f, -30.0f, 200.0f, 300.0f);
    p.addRectangle (-100.0f, 10.0f, 90.0f, 50.0f); // wholly left of the image
    return p;
}

juce::Path slivers()
{
    juce::Path p;
    p.addQuadrilateral (10.0f, 50.0f, 300.0f, 52.0f, 300.0f, 52.3f, 10.0f, 50.2f);
    p.addQuadrilateral (5.0f, 200.0f, 305.0f, 199.6f, 305.0f, 200.1f, 5.0f, 200.4f);
    p.addTriangle (0.0f, 100.0f, 309.0f, 100.004f, 150.0f, 100.5f);
    return p;
}

// Lines the outline must treat as the framework does: repeated points,
// steps too short to count, a sub-path of one point, a lone start, flat and
// vertical runs along one line, a hairpin back along itself, a staircase.
juce::Path awkwardLines()
{
    juce::Path p;
    p.startNewSubPath (10.0f, 20.0f);
    p.lineTo (10.0f, 20.0f);
    p.lineTo (60.0f, 80.0f);
    p.lineTo (60.0f, 80.0f);
    p.lineTo (60.005f, 80.004f);
    p.lineTo (60.01f, 120.0f);
    p.lineTo (60.012f, 120.003f);
    p.startNewSubPath (100.0f, 30.0f);
    p.lineTo (100.0f, 30.0f);
    p.startNewSubPath (5.0f, 5.0f);
    p.startNewSubPath (20.0f, 150.0f);
    p.lineTo (120.0f, 150.0f);
    p.lineTo (220.0f, 150.0f);
    p.lineTo (220.0f, 100.0f);
    p.lineTo (220.0f, 60.0f);
    p.lineTo (220.0f, 90.0f);
    p.lineTo (300.0f, 10.0f);
    p.lineTo (250.0f, 60.0f);
    p.startNewSubPath (130.0f, 230.0f);
    for (int i = 0; i < 12; ++i)
    {
        p.lineTo (130.0f + 10.0f * (float) i, 230.0f - 10.0f * (float) i);
        p.lineTo (140.0f + 10.0f * (float) i, 230.0f - 10.0f * (float) i);
    }
    return p;
}

// Closed sub-paths: sharp points beyond the miter limit and within it, one
// that ends on its start before closing, one of a single line closed back.
// Long lines nearly level, back and forth across the image: their edges,
// taken from left to right, still meet the rows they share far out of order.
juce::Path crossingLines()
{
    juce::Path p;
    p.startNewSubPath (2.0f, 100.0f);
    for (int i = 0; i < 12; ++i)
        p.lineTo (i % 2 == 0 ? 305.0f : 2.0f, 100.0f + 0.37f * (float) ((i * 7) % 5));
    return p;
}

// Flat stretches as a staircase threshold gives them, many points at one
// level: one whose upper side at 2 px lies on the boundary between two rows
// of subpixels, where steps of different lengths put that side a hair above
// or below it (so the outline has edges along it); one going left; one
// closed.
juce::Path flatStretches()
{
    juce::Path p;
    p.startNewSubPath (10.0f, 1.501953125f);
    for (int i = 1; i <= 40; ++i)
        p.lineTo (10.0f + 1.1015625f * (float) (i / 2) + 1.0f * (float) ((i + 1) / 2), 1.501953125f);
    p.lineTo (150.0f, 30.0f);
    for (int i = 1; i <= 30; ++i)
        p.lineTo (150.0f + 3.7f * (float) i, 30.0f);
    p.startNewSubPath (300.0f, 120.25f);
    for (int i = 1; i <= 30; ++i)
        p.lineTo (300.0f - 9.1f * (float) i, 120.25f);
    p.startNewSubPath (20.0f, 200.0f);
    for (int i = 1; i <= 20; ++i)
        p.lineTo (20.0f + 5.0f * (float) i, 200.0f);
    p.lineTo (120.0f, 220.0f);
    p.lineTo (20.0f, 220.0f);
    p.closeSubPath();
    return p;
}

juce::Path closedShapes()
{
    auto p = star (true);
    p.startNewSubPath (20.0f, 200.0f);
    p.lineTo (80.0f, 230.0f);
    p.lineTo (20.0f, 230.0f);
    p.lineTo (20.0f, 200.0f);
    p.closeSubPath();
    p.startNewSubPath (250.0f, 200.0f);
    p.lineTo (290.0f, 160.0f);
    p.closeSubPath();
    return p;
}

struct Case
{
    const char* name;
    std::function<juce::Path()> path;
    juce::Colour colour;
};

const juce::Colour opaque (0xff2e2edb), translucent (0x80ff6e3d);
} // namespace

TEST (GraphRasteriser, FillsAndStrokesEveryPathAsTheFrameworkDoes)
{
    const Case fills[] = {
        { "spectrum area, 512 bins", [] { return area (spectrum (512, 1)); }, opaque },
        { "spectrum area, 4096 bins", [] { return area (spectrum (4096, 2)); }, opaque },
        { "runs with gaps", [] { return runs (spectrum (4096, 3)); }, opaque },
        { "star, non-zero winding", [] { return star (true); }, opaque },
        { "star, even-odd winding", [] { return star (false); }, opaque },
        { "ellipse and rounded rectangle", curves, translucent },
        { "beyond every edge", beyondTheEdges, opaque },
        { "slivers", slivers, translucent },
        { "empty", [] { return juce::Path(); }, opaque },
    };
    const struct
    {
        const char* name;
        std::function<juce::Path()> path;
        juce::PathStrokeType type;
        juce::Colour colour;
    } strokes[] = {
        { "line through 4096 bins, 1 px", [] { return line (spectrum (4096, 4)); }, juce::PathStrokeType (1.0f), opaque },
        { "line through 512 bins, 2 px", [] { return line (spectrum (512, 5)); }, juce::PathStrokeType (2.0f), opaque },
        { "line through 4096 bins, 2 px, translucent", [] { return line (spectrum (4096, 6)); },
          juce::PathStrokeType (2.0f), translucent },
        { "rounded joints and ends", [] { return line (spectrum (64, 7)); },
          juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), opaque },
        { "runs' outlines, single bins among them", [] { return runs (spectrum (512, 8)); }, juce::PathStrokeType (1.0f),
          opaque },
        { "awkward lines, 1 px", awkwardLines, juce::PathStrokeType (1.0f), opaque },
        { "awkward lines, 3 px, translucent", awkwardLines, juce::PathStrokeType (3.0f), translucent },
        { "long lines crossing, 1 px", crossingLines, juce::PathStrokeType (1.0f), opaque },
        { "flat stretches, 1 px", flatStretches, juce::PathStrokeType (1.0f), opaque },
        { "flat stretches, 2 px, translucent", flatStretches, juce::PathStrokeType (2.0f), translucent },
        { "closed shapes, 2 px", closedShapes, juce::PathStrokeType (2.0f), opaque },
        { "closed shapes, 7 px", closedShapes, juce::PathStrokeType (7.0f), translucent },
        { "no thickness", [] { return line (spectrum (512, 13)); }, juce::PathStrokeType (0.0f), opaque },
        { "beyond every edge, 2 px", beyondTheEdges, juce::PathStrokeType (2.0f), opaque },
    };

    GraphRasteriser rasteriser;
    for (auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        const auto base = backdrop (format);
        const auto compare = [&] (const std::string& name, auto&& framework, auto&& ours)
        {
            auto expected = base.createCopy(), drawn = base.createCopy();
            {
                juce::Graphics g (expected);
                framework (g);
            }
            {
                juce::Image::BitmapData pixels (drawn, juce::Image::BitmapData::readWrite);
                ours (pixels);
            }
            EXPECT_EQ (differences (drawn, expected), "") << name << (format == juce::Image::RGB ? ", RGB" : ", ARGB");
        };

        for (auto& c : fills)
        {
            const auto path = c.path();
            compare (c.name, [&] (juce::Graphics& g) { g.setColour (c.colour); g.fillPath (path); },
                     [&] (juce::Image::BitmapData& pixels) { rasteriser.fill (pixels, path, c.colour.getPixelARGB()); });
        }
        for (auto& c : strokes)
        {
            const auto path = c.path();
            compare (c.name, [&] (juce::Graphics& g) { g.setColour (c.colour); g.strokePath (path, c.type); },
                     [&] (juce::Image::BitmapData& pixels)
                     { rasteriser.stroke (pixels, path, c.type, c.colour.getPixelARGB()); });
        }
    }
}

// The areas' shortcut: left-to-right paths sorted by insertion, sub-paths of
// no width left out. It must come to the same pixels, and so must a path
// that does not keep its promise.
TEST (GraphRasteriser, LeftToRightFillsAsTheFrameworkDoesAndSoDoesAPathThatRunsBack)
{
    auto backwards = []
    {
        auto curve = spectrum (4096, 9);
        std::reverse (curve.begin(), curve.end());
        return area (curve);
    };
    // Runs in order, then one more far to the left: each row it crosses
    // meets its points after all the others, out of order once.
    auto oneBack = []
    {
        auto p = runs (spectrum (4096, 17));
        p.addTriangle (12.5f, 239.0f, 30.25f, 3.0f, 41.0f, 239.0f);
        return p;
    };
    const Case cases[] = {
        { "spectrum area, 4096 bins", [] { return area (spectrum (4096, 10)); }, opaque },
        { "runs with gaps", [] { return runs (spectrum (4096, 11)); }, opaque },
        { "runs with gaps, translucent", [] { return runs (spectrum (512, 12)); }, translucent },
        { "right to left", backwards, opaque },
        { "one sub-path back at the left, last", oneBack, opaque },
        { "curves", curves, opaque },
    };

    GraphRasteriser rasteriser;
    const auto base = backdrop (juce::Image::RGB);
    for (auto& c : cases)
    {
        const auto path = c.path();
        auto expected = base.createCopy(), drawn = base.createCopy();
        {
            juce::Graphics g (expected);
            g.setColour (c.colour);
            g.fillPath (path);
        }
        {
            juce::Image::BitmapData pixels (drawn, juce::Image::BitmapData::readWrite);
            rasteriser.fillLeftToRight (pixels, path, c.colour.getPixelARGB());
        }
        EXPECT_EQ (differences (drawn, expected), "") << c.name;
    }
}

// Layers drawn as one list: the lines after the last area are worked out
// first and the areas skip what those lines cover. The picture must be the
// framework's drawing of the layers in turn, whether the lines on top are
// opaque or not and whatever lies among the areas.
TEST (GraphRasteriser, LayersDrawnTogetherAsTheFrameworkDrawsThemInTurn)
{
    const auto curve = spectrum (4096, 14), lower = spectrum (4096, 15);
    const auto input = area (curve), output = runs (lower), outline = line (lower), threshold = line (spectrum (512, 16));
    struct Layer
    {
        const juce::Path* path;
        juce::Colour colour;
        float thickness;
    };
    // A row whose points lie far apart before a crowd of them, and a line
    // drawn over itself 256 times, so that the winding reaches 2^16.
    juce::Path far, deep;
    far.startNewSubPath (10.0f, 100.3f);
    far.lineTo (300.0f, 100.6f);
    for (int i = 0; i < 40; ++i)
    {
        far.startNewSubPath (250.0f + (float) i, 60.0f);
        far.lineTo (250.7f + (float) i, 140.0f);
    }
    for (int i = 0; i < 256; ++i)
    {
        deep.startNewSubPath (20.0f, 180.0f);
        deep.lineTo (200.0f, 190.0f);
    }
    const juce::Colour blue (0xff2e2edb), brown (0xff9e7408);
    const struct
    {
        const char* name;
        std::vector<Layer> layers;
    } cases[] = {
        { "areas under opaque lines",
          { { &input, opaque, 0.0f }, { &output, blue, 0.0f }, { &outline, blue, 1.0f }, { &threshold, brown, 2.0f } } },
        { "a translucent line on top, a line among the areas",
          { { &input, opaque, 0.0f },
            { &outline, opaque, 1.0f },
            { &output, translucent, 0.0f },
            { &threshold, translucent, 3.0f },
            { &outline, opaque, 2.0f } } },
        { "lines only", { { &outline, opaque, 1.0f }, { &threshold, translucent, 2.0f } } },
        { "the same lines, one thicker", { { &outline, opaque, 3.0f }, { &threshold, translucent, 2.0f } } },
        { "lines far apart in a row, a line over itself", { { &input, opaque, 0.0f }, { &far, opaque, 1.0f }, { &deep, translucent, 2.0f } } },
    };

    // Each case twice, the second time with other colours over another
    // background: the lines on top are the same and keep their lists.
    GraphRasteriser rasteriser;
    for (auto& c : cases)
        for (int round = 0; round < 2; ++round)
        {
        auto base = backdrop (juce::Image::RGB);
        if (round == 1)
        {
            juce::Graphics g (base);
            g.fillAll (juce::Colour (0x60204080));
        }
        auto expected = base.createCopy(), drawn = base.createCopy();
        std::vector<GraphRasteriser::Layer> layers;
        {
            juce::Graphics g (expected);
            for (auto& layer : c.layers)
            {
                const auto colour = round == 0 ? layer.colour
                                               : (layer.colour.isOpaque() ? juce::Colour (0xff10a050) : layer.colour.withRotatedHue (0.3f));
                g.setColour (colour);
                if (layer.thickness > 0.0f)
                    g.strokePath (*layer.path, juce::PathStrokeType (layer.thickness));
                else
                    g.fillPath (*layer.path);
                layers.push_back ({ layer.path, colour.getPixelARGB(), layer.thickness });
            }
        }
        {
            juce::Image::BitmapData pixels (drawn, juce::Image::BitmapData::readWrite);
            rasteriser.draw (pixels, layers);
        }
        EXPECT_EQ (differences (drawn, expected), "") << c.name << (round == 1 ? ", drawn again" : "");
    }
}

// Over one background, rows that come out the same below the curves are
// drawn once. The graph's own kind of picture: an input area, the output's
// runs over it with the input dipping in the gaps between them, the
// output's outline, and lines low enough to cross the rows drawn once.
TEST (GraphRasteriser, LayersOverOneBackgroundAsTheFrameworkDrawsThem)
{
    struct Spectrum
    {
        juce::Path input, output, outline;
    };
    // The output's runs are sub-paths of their own, or, joined, one
    // sub-path that runs along the bottom through the gaps (a run of one bin
    // then goes down to the bottom and back at one x).
    auto spectrumWithGaps = [] (int bins, juce::uint32 seed, float deepestGap, float flatInput, bool joined)
    {
        juce::Random random ((juce::int64) seed);
        const float c = (float) (bins / 256 + 1), s = (float) width / std::log ((float) bins / c);
        Spectrum result;
        bool inRun = false, started = false;
        float runEnd = 0.0f;
        for (int i = bins / 256 + 1; i < bins; ++i)
        {
            const float x = std::log ((float) i / c) * s;
            const bool gap = random.nextFloat() < 0.3f;
            const float y = gap ? 40.0f + (deepestGap - 40.0f) * random.nextFloat() : 20.0f + 60.0f * random.nextFloat();
            if (! started)
                result.input.startNewSubPath (x, (float) height);
            result.input.lineTo (x, flatInput > 0.0f ? flatInput : y);
            started = true;
            if (gap)
            {
                if (inRun)
                {
                    result.output.lineTo (runEnd, (float) height);
                    if (! joined)
                        result.output.closeSubPath();
                }
                inRun = false;
                continue;
            }
            if (! inRun)
            {
                if (joined && ! result.output.isEmpty())
                    result.output.lineTo (x, (float) height);
                else
                    result.output.startNewSubPath (x, (float) height);
                result.outline.startNewSubPath (x, y);
            }
            else
                result.outline.lineTo (x, y);
            result.output.lineTo (x, y);
            inRun = true;
            runEnd = x;
        }
        if (inRun)
            result.output.lineTo (runEnd, (float) height);
        if (inRun || joined)
            result.output.closeSubPath();
        result.input.lineTo (std::log ((float) (bins - 1) / c) * s, (float) height);
        result.input.closeSubPath();
        return result;
    };

    const juce::Colour background (0xffebeae8), grey (0xffa9b3a1), blue (0xff2e2edb), brown (0xff9e7408);
    const struct
    {
        const char* name;
        int bins;
        float deepestGap, flatInput;
        bool joined;
    } cases[] = {
        { "512 bins", 512, 120.0f, 0.0f, false },
        { "4096 bins", 4096, 120.0f, 0.0f, false },
        { "4096 bins, the input deep in the gaps", 4096, 230.0f, 0.0f, false },
        { "512 bins under an input level across the lower rows", 512, 120.0f, 170.0f, false },
        { "512 bins, the output's runs joined, under a level input", 512, 120.0f, 10.0f, true },
        { "4096 bins, the output's runs joined, under a level input", 4096, 120.0f, 10.0f, true },
    };
    // A staircase across the lower rows and a line that wanders over them all.
    juce::Path low, wandering;
    low.startNewSubPath (0.0f, 150.0f);
    for (int i = 1; i <= 10; ++i)
    {
        low.lineTo (31.0f * (float) i, 150.0f + 8.0f * (float) (i % 4));
        low.lineTo (31.0f * (float) i, 150.0f + 8.0f * (float) ((i + 1) % 4));
    }
    wandering = line (spectrum (64, 21));

    GraphRasteriser rasteriser;
    for (auto& c : cases)
        for (auto format : { juce::Image::RGB, juce::Image::ARGB })
        {
            const auto curves = spectrumWithGaps (c.bins, 7, c.deepestGap, c.flatInput, c.joined);
            const std::pair<const juce::Path*, float> drawn[] = {
                { &curves.input, 0.0f }, { &curves.output, 0.0f }, { &curves.outline, 1.0f }, { &low, 2.0f }, { &wandering, 2.0f }
            };
            const juce::Colour colours[] = { grey, blue, blue, brown, brown };

            juce::Image expected (format, width, height, false, juce::SoftwareImageType());
            std::vector<GraphRasteriser::Layer> layers;
            {
                juce::Graphics g (expected);
                g.fillAll (background);
                for (size_t i = 0; i < std::size (drawn); ++i)
                {
                    g.setColour (colours[i]);
                    if (drawn[i].second > 0.0f)
                        g.strokePath (*drawn[i].first, juce::PathStrokeType (drawn[i].second));
                    else
                        g.fillPath (*drawn[i].first);
                    layers.push_back ({ drawn[i].first, colours[i].getPixelARGB(), drawn[i].second });
                }
            }
            auto image = backdrop (format);
            {
                juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
                rasteriser.drawOver (pixels, background.getPixelARGB(), layers);
            }
            EXPECT_EQ (differences (image, expected), "") << c.name << (format == juce::Image::RGB ? ", RGB" : ", ARGB");
        }
}
