#include "DisplayLock.h"
#include "MessagePump.h"
#include "PixelCheck.h"
#include "PluginHost.h"
#include "XScreen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
const juce::Colour background (0xffb3b2a8), light (0xffececec), darkShadow (0xff0a0a0a);
const juce::Colour graphBackground (0xffebeae8), inputFill (0xffa9b3a1), outputFill (0xff2e2edb);

juce::Image screenImage (juce::Point<int> origin, int width, int height)
{
    const auto captured = xscreen::capture (origin.x, origin.y, width, height);
    juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    if (captured.size() == (size_t) width * (size_t) height)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour (captured[(size_t) (y * width + x)]));
    return image;
}

// Number of pixels in the area that are exactly `colour`.
int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    return area.getWidth() * area.getHeight() - pixels::countOther (image, area, colour);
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
    ASSERT_TRUE (xscreen::available()) << "needs an X display (run under xvfb-run)";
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
    const auto screen = display->totalArea;
    const juce::Point<int> origin (juce::jmax (0, screen.getRight() - 770), juce::jmax (0, screen.getBottom() - 510));
    editor->setTopLeftPosition (origin);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::Image shot;
    {
        AudioPlayer player (*plugin);
        harness::pump (2000);
        editor->toFront (false);
        harness::pump (100);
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
