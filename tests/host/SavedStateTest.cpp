/*
 * Tests the component state the plug-in writes and reads through VST3 hosting: its exact default
 * layout, round trips, refusal of malformed blocks, the rules for reading odd values, and a state
 * saved by the Linux module. Test blocks are built by hand as a magic value, a little-endian
 * length, the XML text and a zero byte. savedValue parses a written state back so that single
 * attributes can be compared.
 */
#include "LinuxProjectState.h"
#include "PluginHost.h"
#include "PluginState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The 320-byte XML of the default state, each parameter stored in normalised form: Smoothness 2 in
// 0 to 10 appears as 0.2, and Frequency resolution choice 8 of 0 to 11 appears as 8/11.
const char* const defaultXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <veskParams Dynamicthreshold=\"0.5\" Staticthreshold=\"0.0\" "
    "Smoothness=\"0.2000000029802322\" Quantization=\"0.0\" Speed=\"0.0\" Frequencyresolution=\"0.7272727489471436\" "
    "Stickprobability=\"0.0\" Sticklength=\"0.1666666716337204\" Bias=\"0.5\" Curve=\"1.0\" Mix=\"1.0\" Ratio=\"1.0\" "
    "StickToggle=\"0.0\"/>";

// Sentinel for the length argument that means the text's own size, so a length field of -1 itself
// cannot be requested.
constexpr juce::int64 actualLength = -1;

// A state block around the given bytes, written as they are.
juce::MemoryBlock rawStateBlock (const std::string& text, juce::int64 lengthField = actualLength, juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt (lengthField == actualLength ? (int) text.size() : (int) lengthField);
    // The length field counts only the text; the zero byte after it falls outside that count, as
    // in the 320-byte default, where the zero sits at offset 328.
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock stateBlock (const juce::String& xml, juce::int64 lengthField = actualLength, juce::uint32 magic = 0x21324356)
{
    return rawStateBlock (xml.toStdString(), lengthField, magic);
}

std::vector<float> values (juce::AudioPluginInstance& plugin)
{
    std::vector<float> v;
    for (auto* p : plugin.getParameters())
        v.push_back (p->getValue());
    return v;
}

// The plug-in's own parameter values, read back from the state it writes.
double savedValue (juce::AudioPluginInstance& plugin, const char* attribute)
{
    const auto state = vesktest::componentState (plugin);
    const auto* bytes = static_cast<const char*> (state.getData());
    // The length field at offset 4 bounds the text read from offset 8, so the trailing zero and
    // any data after the XML are ignored.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) juce::ByteOrder::littleEndianInt (bytes + 4)));
    return xml != nullptr && xml->hasAttribute (attribute) ? xml->getDoubleAttribute (attribute) : -1.0;
}
} // namespace

TEST (SavedState, DefaultStateAsTheHostStoresIt)
{
    auto plugin = vesktest::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto state = vesktest::componentState (*plugin);
    // 389 bytes: a 4-byte magic value, a 4-byte length of 320, the XML, a zero byte at offset 328,
    // then 60 bytes of trailing data ending in the framework's private-data marker.
    ASSERT_EQ (state.getSize(), 389u);

    const auto* bytes = static_cast<const char*> (state.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), 320u);
    EXPECT_EQ (std::string (bytes + 8, 320), defaultXml);
    EXPECT_EQ (bytes[328], 0);
    EXPECT_EQ (std::string (bytes + 389 - 15, 15), "JUCEPrivateData");
}

TEST (SavedState, RoundTripOfRandomValues)
{
    auto plugin = vesktest::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    juce::Random random (42);
    const auto& parameters = plugin->getParameters();
    // Only the thirteen processor parameters are randomised; index 13 stays at its default.
    for (int i = 0; i < 13; ++i)
        parameters[i]->setValueNotifyingHost (random.nextFloat());
    const auto saved = vesktest::componentState (*plugin);

    juce::MemoryBlock hostState;
    // The framework's own wrapped state, restored below through setStateInformation rather than
    // through the raw component call.
    plugin->getStateInformation (hostState);

    for (int i = 0; i < 13; ++i)
        parameters[i]->setValueNotifyingHost (random.nextFloat());
    // Guards the test: without a real change, the restore below would pass trivially.
    ASSERT_NE (vesktest::componentState (*plugin), saved);
    plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());

    EXPECT_EQ (vesktest::componentState (*plugin), saved);
    auto otherInstance = vesktest::loadPlugin();
    // A fresh instance fed the raw bytes must write them back identically.
    ASSERT_TRUE (vesktest::setComponentState (*otherInstance, saved.getData(), saved.getSize()));
    EXPECT_EQ (vesktest::componentState (*otherInstance), saved);

    // The host's view of the parameters follows the restored values.
    const char* keys[] = { "Dynamicthreshold", "Staticthreshold", "Smoothness", "Quantization", "Speed",
                           "Frequencyresolution", "Stickprobability", "Sticklength", "Bias", "Curve",
                           "Mix", "Ratio", "StickToggle" };
    const auto restored = values (*plugin);
    // Compared as floats because the saved attributes are float values widened to double, as in
    // the default's 0.2000000029802322.
    for (int i = 0; i < 13; ++i)
        EXPECT_FLOAT_EQ (restored[(size_t) i], (float) savedValue (*plugin, keys[i])) << i;
}

TEST (SavedState, FailingBlocksChangeNothing)
{
    auto plugin = vesktest::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    // Mix is moved off its default, so a failed load that reset to defaults would also show up as
    // a change.
    plugin->getParameters()[10]->setValueNotifyingHost (0.25f);
    const auto before = vesktest::componentState (*plugin);

    const juce::String partial = "<veskParams Mix=\"0.5\"/>";
    struct Case { const char* what; juce::MemoryBlock block; };
    std::vector<Case> cases;
    cases.push_back ({ "8 bytes", juce::MemoryBlock (stateBlock (partial).getData(), 8) });
    cases.push_back ({ "empty", juce::MemoryBlock() });
    cases.push_back ({ "wrong magic", stateBlock (partial, actualLength, 0x21324357) });
    // A header that claims no text, or a negative length, must be refused even though valid text
    // follows it.
    cases.push_back ({ "length 0", stateBlock (partial, 0) });
    cases.push_back ({ "negative length", stateBlock (partial, -5) });
    cases.push_back ({ "not XML", stateBlock ("this is not xml") });
    cases.push_back ({ "other tag", stateBlock ("<otherParams Mix=\"0.5\"/>") });
    // 100000 nested opening tags with no closing ones.
    cases.push_back ({ "deep nesting", stateBlock (juce::String::repeatedString ("<a>", 100000)) });
    cases.push_back ({ "character reference cut short", stateBlock ("<veskParams Mix=\"0.5\">&#x") });
    cases.push_back ({ "cut short behind an overlong ampersand", rawStateBlock ("<veskParams Mix=\"0.5\">\xc0\xa6#x") });
    cases.push_back ({ "bare ampersand", stateBlock ("<veskParams Mix=\"0.5&\"/>") });
    for (auto& c : cases)
    {
        // The return value is not checked; only whether the written state changed counts.
        vesktest::setComponentState (*plugin, c.block.getData(), c.block.getSize());
        EXPECT_EQ (vesktest::componentState (*plugin), before) << c.what;
    }
}

TEST (SavedState, ReadingRules)
{
    auto plugin = vesktest::loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // Tag in another case is accepted; an attribute in another case is missing.
    auto block = stateBlock ("<VESKPARAMS Mix=\"0.5\" bias=\"0.75\" Speed=\"2.5\" Curve=\"-1\" Ratio=\"abc\" "
                             "Quantization=\"nan\" Stickprobability=\"1e400\" Sticklength=\"1e+0000099999999999\" "
                             "Dynamicthreshold=\"5e-99999999999\" StickToggle=\"1e300\"/>");
    ASSERT_TRUE (vesktest::setComponentState (*plugin, block.getData(), block.getSize()));
    EXPECT_EQ (savedValue (*plugin, "Mix"), 0.5);
    EXPECT_EQ (savedValue (*plugin, "Bias"), 0.0);                // missing: bottom of its range
    EXPECT_EQ (savedValue (*plugin, "Speed"), 1.0);               // clamped
    EXPECT_EQ (savedValue (*plugin, "Curve"), 0.0);               // clamped
    EXPECT_EQ (savedValue (*plugin, "Ratio"), 0.0);               // not a number reads 0
    EXPECT_EQ (savedValue (*plugin, "Frequencyresolution"), 0.0); // missing: the empty first choice
    EXPECT_EQ (savedValue (*plugin, "Quantization"), 0.0);        // "nan" reads 0 like any other non-number
    EXPECT_EQ (savedValue (*plugin, "Stickprobability"), 1.0);    // infinity clamped
    EXPECT_EQ (savedValue (*plugin, "Sticklength"), 1.0);         // an exponent too long for an int
    EXPECT_EQ (savedValue (*plugin, "Dynamicthreshold"), 0.0);
    EXPECT_GT (savedValue (*plugin, "StickToggle"), 3.4e38);        // kept, but no further than a float goes
    // Index 12 is StickToggle; its huge stored value must not reach the host as infinity.
    EXPECT_TRUE (std::isfinite (plugin->getParameters()[12]->getValue()));

    // A length field larger than the data reads only what is there.
    block = stateBlock ("<veskParams Mix=\"0.75\"/>", 100000);
    // The header claims 100000 bytes while the text is far shorter, and the load still succeeds.
    ASSERT_TRUE (vesktest::setComponentState (*plugin, block.getData(), block.getSize()));
    EXPECT_EQ (savedValue (*plugin, "Mix"), 0.75);

    // A truncated multi-byte character at the very end of the data.
    juce::MemoryBlock truncated (block);
    // Drops the trailing zero and puts a lone UTF-8 lead byte of a four-byte sequence last, so
    // decoding runs out of data in the middle of a character.
    truncated.setSize (truncated.getSize() - 1);
    truncated.append ("\xf0", 1);
    // Only that the call returns is checked; neither its result nor the state is.
    vesktest::setComponentState (*plugin, truncated.getData(), truncated.getSize());
}

// A project moves between machines: the state the Linux module saved for
// these settings (with the bypass on), kept in LinuxProjectState.h, is what
// this build writes for them too, and restores them.
TEST (SavedState, ProjectSavedByTheLinuxModule)
{
    // Thirteen settings in normalised form, in parameter order; 4/11 selects choice index 4 of
    // Frequency resolution.
    const float settings[13] = { 0.25f, 0.8f, 0.6f, 0.3f, 0.45f, 4.0f / 11.0f, 0.1f, 0.5f, 0.7f, 0.35f, 0.65f, 0.9f, 1.0f };
    juce::MemoryBlock saved;
    saved.loadFromHexString (vesktest::linuxProjectState);

    auto plugin = vesktest::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    for (int i = 0; i < 13; ++i)
        parameters[i]->setValueNotifyingHost (settings[i]);
    // Index 13 is the hosted bypass parameter; switching it on is part of the saved project.
    parameters[13]->setValueNotifyingHost (1.0f);
    const auto written = vesktest::componentState (*plugin);
    // On a mismatch, the written bytes are printed as hex, the same form the expected state is
    // kept in.
    EXPECT_EQ (written, saved) << juce::String::toHexString (written.getData(), (int) written.getSize(), 0);

    auto restored = vesktest::loadPlugin();
    ASSERT_NE (restored, nullptr);
    ASSERT_TRUE (vesktest::setComponentState (*restored, saved.getData(), saved.getSize()));
    EXPECT_EQ (vesktest::componentState (*restored), saved);

    // The restored bypass is the one that runs: the input passes undelayed.
    restored->prepareToPlay (44100.0, 512);
    // Four blocks of the same 512 random samples in -0.5 to 0.5 are processed. Each output must
    // equal its input exactly, so neither a latency delay nor any processing applies.
    juce::AudioBuffer<float> block (2, 512), input (2, 512);
    juce::Random random (3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            input.setSample (c, i, random.nextFloat() - 0.5f);
    juce::MidiBuffer midi;
    for (int n = 0; n < 4; ++n)
    {
        block.makeCopyOf (input);
        restored->processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (block.getSample (c, i), input.getSample (c, i)) << n << " " << c << " " << i;
    }
    restored->releaseResources();
}
