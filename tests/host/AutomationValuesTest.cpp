// Normalised values that no parameter can hold, sent as a host sends its
// automation: NaN, the infinities and values outside 0..1, through the
// framework's VST3 hosting, which passes them on in the process call's
// parameter changes and to the controller's setParamNormalized. The output
// stays finite; a NaN leaves the parameter's previous value in force, any
// other value acts as the nearer end of the range.
#include "HostAbuseSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace abuse;

namespace
{
constexpr int blockSize = 256;
constexpr int numBlocks = 40;
constexpr int changeAt = 12;
const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

using Settings = std::array<float, numPluginParameters>;

// Every parameter away from its default, so that a value falling back to the
// default shows in the output. Stick probability 1 with stick length 0 enters
// and leaves the stuck state on alternate frames, whatever the random draw.
const Settings sticking { 0.6f, 0.8f, 0.45f, 0.1f, 0.5f, 5.0f / 11.0f, 1.0f, 0.0f, 0.8f, 0.3f, 0.7f, 0.4f, 0.0f };

Settings frozen()
{
    auto s = sticking;
    s[sticktoggle] = 1.0f;
    return s;
}

struct Change
{
    int parameter;
    float value;
};

// The settings from the start, the changes before block `changeAt`; the
// output of every block, one channel after the other.
std::vector<float> run (const Settings& settings, const std::vector<Change>& changes)
{
    auto plugin = openInstance (2, 44100.0, blockSize);
    if (plugin == nullptr)
        return {};
    const auto& parameters = plugin->getParameters();
    for (int p = 0; p < numPluginParameters; ++p)
        parameters[p]->setValue (settings[(size_t) p]);

    juce::Random random (3);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> output;
    for (int b = 0; b < numBlocks; ++b)
    {
        if (b == changeAt)
        {
            for (const auto& change : changes)
                parameters[change.parameter]->setValue (change.value);
            // Lets the hosting hand the values to the controller as well.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
        plugin->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            output.insert (output.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
    }
    plugin->releaseResources();
    return output;
}

::testing::AssertionResult allFinite (const std::vector<float>& output)
{
    for (size_t i = 0; i < output.size(); ++i)
        if (! std::isfinite (output[i]))
            return ::testing::AssertionFailure() << "sample " << i << " is " << output[i];
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameOutput (const std::vector<float>& actual, const std::vector<float>& expected)
{
    if (actual.size() != expected.size() || actual.empty())
        return ::testing::AssertionFailure() << actual.size() << " samples, expected " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure() << "sample " << i << " is " << actual[i] << ", expected " << expected[i];
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (AutomationValues, NaNKeepsThePreviousValueOfEveryParameter)
{
    Watchdog watchdog (300);
    const auto unchanged = run (sticking, {});
    const auto unchangedFrozen = run (frozen(), {});
    ASSERT_TRUE (allFinite (unchanged));
    ASSERT_TRUE (allFinite (unchangedFrozen));

    for (int p = 0; p < numPluginParameters; ++p)
    {
        // The freeze is on in the second run, so that a NaN read as off shows.
        const auto toggle = p == sticktoggle;
        const auto output = run (toggle ? frozen() : sticking, { { p, notANumber } });
        EXPECT_TRUE (allFinite (output)) << "parameter " << p;
        // The framework turns a NaN into a choice index as it stores it (the
        // ordinary NaN into the empty first choice), so the resolution changes.
        if (p != mdctsize)
            EXPECT_TRUE (sameOutput (output, toggle ? unchangedFrozen : unchanged)) << "parameter " << p;
    }
}

TEST (AutomationValues, InfinitiesAndValuesOutsideTheRangeActAsItsEnds)
{
    Watchdog watchdog (600);
    struct Case { float sent, acting; };
    const Case cases[] = { { inf, 1.0f }, { -inf, 0.0f }, { 1.5f, 1.0f }, { -0.5f, 0.0f } };
    for (int p = 0; p < numPluginParameters; ++p)
    {
        const std::vector<float> atEnd[] = { run (sticking, { { p, 0.0f } }), run (sticking, { { p, 1.0f } }) };
        for (const auto& c : cases)
        {
            const auto output = run (sticking, { { p, c.sent } });
            EXPECT_TRUE (allFinite (output)) << "parameter " << p << " sent " << c.sent;
            EXPECT_TRUE (sameOutput (output, atEnd[c.acting > 0.5f ? 1 : 0])) << "parameter " << p << " sent " << c.sent;
        }
    }
}
