#include "PixelCheck.h"

#include "editor/VeskAudioProcessorEditor.h"

#include <memory>
#include <string>

// Letters beyond ASCII in the two matrix faces, as the editor draws them: the
// help title (bold face) and a caption (main face). A character a face lacks
// draws as its missing-glyph box.

using Rect = juce::Rectangle<int>;

namespace
{
const juce::Colour paper (0xffffffff);

juce::String utf8 (const std::string& s) { return juce::String::fromUTF8 (s.data(), (int) s.size()); }

std::string encode (juce::juce_wchar c) { return juce::String::charToString (c).toStdString(); }

struct Editor
{
    Editor() : editor (dynamic_cast<VeskAudioProcessorEditor*> (processor.createEditor())) {}

    // The help panel's title label showing `text`, as drawn in the panel.
    juce::Image title (const std::string& text)
    {
        auto& info = editor->infoPanel;
        info.setText (text, {});
        const auto image = pixels::snapshot (info);
        return image.getClippedImage (info.titleLabel.getBounds());
    }

    // `text` in a caption's font, centred in a strip of the caption's size.
    juce::Image caption (const std::string& text) const
    {
        const auto& panel = editor->leftPanel;
        return pixels::render (60, 24, paper, [&] (juce::Graphics& g) {
            g.setColour (panel.textColour);
            g.setFont (panel.subheadingFont);
            g.drawText (utf8 (text), juce::Rectangle<float> (0, 0, 60, 24), juce::Justification::centred, true);
        });
    }

    VeskAudioProcessor processor;
    std::unique_ptr<VeskAudioProcessorEditor> editor;
};

juce::Colour background (const juce::Image& image) { return image.getPixelAt (0, 0); }

bool samePixels (const juce::Image& a, const juce::Image& b, int y0, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// First and one past the last row with ink.
std::pair<int, int> inkRows (const juce::Image& image)
{
    const auto bg = background (image);
    int top = image.getHeight(), bottom = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        if (pixels::countOther (image, { 0, y, image.getWidth(), 1 }, bg) > 0)
        {
            top = juce::jmin (top, y);
            bottom = y + 1;
        }
    return { top, bottom };
}

template <typename Draw>
void expectNoMissingGlyphs (Draw&& draw, const char* face)
{
    // U+0100 lies outside Latin-1, so every matrix face draws it as the box.
    const auto box = draw (encode (0x100));
    ASSERT_GT (pixels::countOther (box, box.getBounds(), background (box)), 20) << face;

    juce::String boxes;
    for (juce::juce_wchar c = 0x21; c < 0x100; ++c)
    {
        if (c == 0x7f)
            c = 0xa1; // past the controls and the no-break space
        const auto image = draw (encode (c));
        if (samePixels (image, box, 0, image.getHeight())
            || pixels::countOther (image, image.getBounds(), background (image)) == 0)
            boxes << juce::String::charToString (c);
    }
    EXPECT_TRUE (boxes.isEmpty()) << face << " draws no glyph for: " << boxes;
}
} // namespace

TEST (MatrixFaces, EveryLatin1CharacterHasAGlyph)
{
    Editor e;
    ASSERT_NE (e.editor, nullptr);
    expectNoMissingGlyphs ([&] (const std::string& s) { return e.title (s); }, "help title (bold face)");
    expectNoMissingGlyphs ([&] (const std::string& s) { return e.caption (s); }, "caption (main face)");
}

TEST (MatrixFaces, AccentsAddInkAboveTheLetterOnly)
{
    Editor e;
    ASSERT_NE (e.editor, nullptr);

    struct Case { const char* accented; const char* base; bool below; };
    const Case cases[] = {
        { "\xc3\xa9", "e", false }, // é
        { "\xc3\xbc", "u", false }, // ü
        { "\xc3\xa0", "a", false }, // à
        { "\xc3\xb1", "n", false }, // ñ
        { "\xc3\xa7", "c", true },  // ç: the cedilla hangs below the baseline
    };
    for (const auto& c : cases)
        for (const bool bold : { true, false })
        {
            SCOPED_TRACE (testing::Message() << c.accented << (bold ? " in the help title" : " in a caption"));
            const auto accented = bold ? e.title (c.accented) : e.caption (c.accented);
            const auto base = bold ? e.title (c.base) : e.caption (c.base);
            const auto [top, bottom] = inkRows (base);
            ASSERT_LT (top, bottom);
            const auto [accentTop, accentBottom] = inkRows (accented);
            if (c.below)
            {
                // The letter unchanged down to its bottom, and more ink under it.
                EXPECT_TRUE (samePixels (accented, base, 0, bottom - 1));
                EXPECT_GT (accentBottom, bottom + 1);
                EXPECT_EQ (accentTop, top);
            }
            else
            {
                // Unchanged from the x-height down; the accent clear above it.
                EXPECT_TRUE (samePixels (accented, base, top, accented.getHeight()));
                EXPECT_LT (accentTop, top - 2);
                EXPECT_EQ (pixels::countOther (accented, { 0, top - 1, accented.getWidth(), 1 }, background (accented)), 0)
                    << "a clear row between the accent and the letter";
            }
        }
}

// Mixed text with accents in both faces, written as a PNG for a person to look at.
TEST (MatrixFaces, SnapshotOfAccentedText)
{
    Editor e;
    ASSERT_NE (e.editor, nullptr);
    const std::string title = "Gr\xc3\xb6\xc3\x9f" "e \xc3\x9c" "bergang D\xc3\xa9j\xc3\xa0 \xc3\xa7\xc3\xb1";
    e.editor->infoPanel.setText (title, "Running text: Gr\xc3\xb6\xc3\x9f" "e, d\xc3\xa9j\xc3\xa0 vu, \xc2\xb1" "3 dB");
    const auto& panel = e.editor->leftPanel;
    const auto image = pixels::render (480, 140, panel.face, [&] (juce::Graphics& g) {
        e.editor->infoPanel.paintEntireComponent (g, false);
        g.setColour (panel.textColour);
        const std::pair<juce::Font, const char*> lines[] = {
            { panel.headingFont, "Sch\xc3\xa4rfe \xc2\xb7 \xc3\x86sthetik \xc2\xbd \xc2\xb0" },
            { panel.subheadingFont, "\xc2\xbf" "Qu\xc3\xa9? \xc2\xa1" "Ni\xc3\xb1o! \xc3\x85 \xc3\x98 \xc3\xbe \xc3\xb0 \xc2\xb5 \xc2\xa9" },
        };
        int y = 85;
        for (const auto& [font, text] : lines)
        {
            g.setFont (font);
            g.drawText (utf8 (text), Rect (4, y, 472, 26).toFloat(), juce::Justification::centredLeft, true);
            y += 27;
        }
    });
    // Three times the size, pixel for pixel, so that the dots can be seen.
    pixels::save (image.rescaled (image.getWidth() * 3, image.getHeight() * 3, juce::Graphics::lowResamplingQuality),
                  "MatrixFacesLatin1.png");
    const auto [top, bottom] = inkRows (image.getClippedImage ({ 0, 82, 480, 58 }));
    EXPECT_LT (top, bottom);
}
