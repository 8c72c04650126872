#include "DisplayLock.h"
#include "MessagePump.h"
#include "PixelCheck.h"
#include "PluginHost.h"
#include "Screen.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
const juce::Colour background (0xffb3b2a8), light (0xffececec), darkShadow (0xff0a0a0a);
const juce::Colour graphBackground (0xffebeae8), inputFill (0xffa9b3a1), outputFill (0xff2e2edb);

juce::Image screenImage (juce::Point<int> origin, int width, int height)
{
    const auto captured = screen::capture (origin.x, origin.y, width, height);
    juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    if (captured.size() == (size_t) width * (size_t) height)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour (captured[(size_t) (y * width + x)]));
    return image;
}

// Under Wine the framework's windows on Windows paint once and then wait
// for vertical blanks that never come (Wine does not implement
// IDXGIOutput::WaitForVBlank), so later repaints stay pending. Before the
// screen is read the window is asked to paint itself again, as Windows does
// when a window is uncovered; on X the call does nothing.
void showLatestPaint (juce::Component& window)
{
    screen::expose (window.getWindowHandle());
    harness::pump (50);
}

// Number of pixels in the area that are exactly `colour`.
int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    return area.getWidth() * area.getHeight() - pixels::countOther (image, area, colour);
}

// Pixels of bright text, cropped to the text's bounds.
struct Ink
{
    int width = 0, height = 0;
    std::vector<bool> on;
    bool at (int x, int y) const { return x < width && y < height && on[(size_t) (y * width + x)]; }
};

template <typename IsInk>
Ink cropInk (juce::Rectangle<int> area, IsInk&& isInk)
{
    juce::Rectangle<int> bounds;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isInk (x, y))
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
    Ink ink { bounds.getWidth(), bounds.getHeight(), {} };
    for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
        for (int x = bounds.getX(); x < bounds.getRight(); ++x)
            ink.on.push_back (isInk (x, y));
    return ink;
}

// The white letters over the title's blue gradient: a pixel is ink when its
// red is more than halfway from the gradient's to white. The face's top row
// has no letters and gives the gradient column by column.
Ink titleInk (const juce::Image& shot, juce::Rectangle<int> face)
{
    return cropInk (face.withTrimmedTop (1), [&] (int x, int y) {
        const auto gradient = shot.getPixelAt (x, face.getY()).getRed();
        return 2 * (shot.getPixelAt (x, y).getRed() - gradient) > 255 - gradient;
    });
}

// The same text laid out here with the given font, white on black.
Ink textInk (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::RGB, 400, 150, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawSingleLineText (text, 20, 110);
    }
    return cropInk (image.getBounds(), [&] (int x, int y) { return image.getPixelAt (x, y).getRed() > 127; });
}

// Intersection over union of two inks laid over each other at their top left.
double overlap (const Ink& a, const Ink& b)
{
    int both = 0, either = 0;
    for (int y = 0; y < std::max (a.height, b.height); ++y)
        for (int x = 0; x < std::max (a.width, b.width); ++x)
        {
            both += a.at (x, y) && b.at (x, y) ? 1 : 0;
            either += a.at (x, y) || b.at (x, y) ? 1 : 0;
        }
    return either == 0 ? 0.0 : (double) both / either;
}

// A host's audio thread playing a 1 kHz sine over quiet noise, in real time.
class AudioPlayer
{
public:
    explicit AudioPlayer (juce::AudioProcessor& p) : processor (p), thread ([this] { run(); }) {}
    ~AudioPlayer()
    {
        stop = true;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (7);
        double phase = 0.0;
        const double step = juce::MathConstants<double>::twoPi * 1000.0 / 44100.0;
        while (! stop)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto s = (float) (0.3 * std::sin (phase)) + 0.03f * (random.nextFloat() * 2.0f - 1.0f);
                phase += step;
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (11));
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread thread;
};
} // namespace

TEST (EditorWindow, OpensAt760By500WithItsPanelsWhileAudioPlays)
{
    DisplayLock displayLock;
    ASSERT_TRUE (screen::available()) << "needs a display (run under xvfb-run)";
    auto plugin = vesktest::loadPlugin (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 760);
    EXPECT_EQ (editor->getHeight(), 500);
    EXPECT_FALSE (editor->isResizable());

    // In the bottom right corner of the screen, away from where windows
    // open by default, and on top when the screen is read.
    auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto desktop = display->totalArea;
    const juce::Point<int> origin (juce::jmax (0, desktop.getRight() - 770), juce::jmax (0, desktop.getBottom() - 510));
    editor->setTopLeftPosition (origin);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::Image shot;
    {
        AudioPlayer player (*plugin);
        harness::pump (2000);
        editor->toFront (false);
        harness::pump (100);
        showLatestPaint (*editor);
        shot = screenImage (origin, 760, 500);
    }
    pixels::save (shot, "editor-window.png");

    // The panels at their rectangles: a sunken bevel starts dark at the top
    // left and ends light at the bottom right; the raised title the other
    // way round; the graph has a dark frame. One pixel outside, the background.
    const struct
    {
        const char* name;
        juce::Rectangle<int> bounds;
        juce::Colour topLeft, bottomRight;
    } panels[] = {
        { "title", { 10, 10, 250, 80 }, light, darkShadow },
        { "info", { 270, 10, 480, 80 }, darkShadow, light },
        { "left", { 10, 100, 250, 390 }, darkShadow, light },
        { "middle", { 270, 100, 310, 80 }, darkShadow, light },
        { "right", { 590, 100, 160, 390 }, darkShadow, light },
        { "graph", { 270, 190, 310, 240 }, darkShadow, darkShadow },
        { "resolution", { 270, 440, 310, 50 }, darkShadow, light },
    };
    for (auto& p : panels)
    {
        const auto r = p.bounds;
        EXPECT_EQ (shot.getPixelAt (r.getX(), r.getY()), p.topLeft) << p.name;
        EXPECT_EQ (shot.getPixelAt (r.getRight() - 1, r.getBottom() - 1), p.bottomRight) << p.name;
        const juce::Point<int> outside[] = { { r.getX() - 1, r.getCentreY() }, { r.getRight(), r.getCentreY() },
                                             { r.getCentreX(), r.getY() - 1 }, { r.getCentreX(), r.getBottom() } };
        for (auto q : outside)
            EXPECT_EQ (shot.getPixelAt (q.x, q.y), background) << p.name << " at " << q.x << ", " << q.y;
    }

    // The title is drawn in the embedded matrix face: its letters match the
    // word laid out with that typeface, and not with the embedded text face
    // or the system's sans-serif font (what the system would draw if it did
    // not take the embedded data).
    {
        const auto matrix = juce::Typeface::createSystemTypefaceFor (BinaryData::bedsteadsemicondensed_otf,
                                                                     (size_t) BinaryData::bedsteadsemicondensed_otfSize);
        const auto text = juce::Typeface::createSystemTypefaceFor (BinaryData::GontserratRegular_ttf,
                                                                   (size_t) BinaryData::GontserratRegular_ttfSize);
        const auto title = titleInk (shot, { 14, 14, 242, 72 });
        const auto asMatrix = overlap (title, textInk (juce::Font (matrix).withHeight (60.0f), "Vesk"));
        const auto asText = overlap (title, textInk (juce::Font (text).withHeight (60.0f), "Vesk"));
        const auto asSans = overlap (title, textInk (juce::Font (juce::Font::getDefaultSansSerifFontName(), 60.0f,
                                                                  juce::Font::plain), "Vesk"));
        std::cout << "title " << title.width << " x " << title.height << " pixels; overlap with the matrix face "
                  << asMatrix << ", the text face " << asText << ", the sans-serif font " << asSans << "\n";
        EXPECT_GT (asMatrix, 0.85);
        EXPECT_LT (asText, asMatrix - 0.2);
        EXPECT_LT (asSans, asMatrix - 0.2);
    }

    // The margins, whole rows and columns of them.
    EXPECT_EQ (countColour (shot, { 0, 0, 760, 10 }, background), 7600);
    EXPECT_EQ (countColour (shot, { 0, 490, 760, 10 }, background), 7600);
    EXPECT_EQ (countColour (shot, { 260, 0, 10, 500 }, background), 5000);
    EXPECT_EQ (countColour (shot, { 580, 100, 10, 400 }, background), 4000);
    EXPECT_EQ (countColour (shot, { 10, 90, 740, 10 }, background), 7400);

    // The live graph shows the input's spectrum over its background.
    const juce::Rectangle<int> graphInside (272, 192, 306, 236);
    EXPECT_GT (countColour (shot, graphInside, inputFill) + countColour (shot, graphInside, outputFill), 2000)
        << "no spectrum drawn";
    EXPECT_GT (countColour (shot, graphInside, graphBackground), 2000);

    // A host that tries to make the window larger leaves the view as it is.
    const auto largerOrigin = origin - juce::Point<int> (140, 150);
    editor->setBounds (largerOrigin.x, largerOrigin.y, 900, 650);
    editor->toFront (false);
    harness::pump (300);
    showLatestPaint (*editor);
    const auto larger = screenImage (largerOrigin, 900, 650);
    EXPECT_EQ (larger.getPixelAt (755, 495), background);
    EXPECT_NE (larger.getPixelAt (800, 300), background);
    EXPECT_NE (larger.getPixelAt (300, 560), background);

    editor.reset();
    plugin->releaseResources();
}

TEST (EditorWindow, InstanceReleasedOnAHostThreadAfterItsEditorClosed)
{
    // The closed editor leaves its controls with the instance, the stick
    // indicator still polling on the plug-in's message thread.
    auto plugin = vesktest::loadPlugin (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);
    {
        AudioPlayer player (*plugin);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        harness::pump (200);
    }
    harness::pump (200);

    std::atomic<bool> released { false };
    std::thread host ([&] {
        plugin.reset();
        released = true;
    });
    EXPECT_TRUE (harness::pumpUntil ([&] { return released.load(); }, 10000));
    host.join();
}
