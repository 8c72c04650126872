// Records what the plug-in produces, so that two builds (before and after an
// optimisation) can be compared on exactly the same work:
//
//   vesk_output_compare audio FILE          processor output over a table of cases
//   vesk_output_compare curves FILE         display curves of a running engine
//   vesk_output_compare graph CURVES DIR    the graph drawn from those curves, as PNGs
//   vesk_output_compare diff-audio A B      relative RMS difference per case
//   vesk_output_compare diff-images A B [D] differing pixels per image (D: where)
//
// The audio cases cover every resolution, mono and stereo, and settings
// across every parameter's range, each case switching from one row of
// settings to the next half-way so that changes of every setting are
// exercised too. The stick settings are chosen so that the outcome does not
// depend on the random draws: never entering (stick probability 0), or
// entering at once and never leaving (probability 1 at the longest length).

#include "BenchSettings.h"

#include "editor/FrequencyGraph.h"
#include "processor/VeskAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace vesk;

constexpr int blockSize = 512;
constexpr int caseSamples = 44100; // one second per case, half of it per row

// Parameter values in their own units, in the processor's parameter order.
struct Row
{
    float dynamicThreshold, staticThreshold, smoothness, quantization, speed;
    float stickProbability, stickLength, bias, curve, mix, ratio;
    bool freeze;
};

const Row rows[] = {
    // dyn    static smooth quant speed  lossp lossq bias   curve mix    ratio  freeze
    { 0.5f,  0.0f,  2.0f,  0.0f,  0.0f,  0.0f, 0.5f, 0.0f,  1.0f, 100.0f, 100.0f, false }, // defaults
    { 0.0f,  0.0f,  0.0f,  0.0f,  0.0f,  0.0f, 0.0f, 0.0f,  0.0f, 100.0f, 1.0f,   false }, // all neutral
    { 1.0f,  0.3f,  10.0f, 0.0f,  1.0f,  0.0f, 3.0f, 2.0f,  0.5f, 100.0f, 100.0f, false },
    { 0.25f, 0.8f,  0.5f,  6.0f,  0.5f,  0.0f, 1.0f, -2.0f, 0.0f, 50.0f,  10.0f,  false },
    { 0.7f,  0.6f,  2.5f,  100.0f, 0.2f, 0.0f, 2.0f, 1.0f,  0.3f, 100.0f, 2.0f,   false },
    { 0.5f,  1.0f,  1.5f,  0.5f,  0.05f, 1.0f, 3.0f, -1.0f, 1.0f, 100.0f, 100.0f, false }, // stuck at once
    { 0.6f,  0.4f,  7.3f,  0.0f,  0.8f,  0.0f, 3.0f, 0.5f,  0.7f, 100.0f, 30.0f,  true },  // frozen
    { 1.0f / 1.4f, 0.5f, 3.0f, 12.0f, 0.3f, 0.0f, 0.2f, -0.3f, 0.9f, 0.0f, 5.0f, false },  // dry only
    { 0.9f,  0.2f,  5.0f,  3.0f,  0.0f,  1.0f, 3.0f, 1.7f,  0.1f, 75.0f,  60.0f,  true },  // stuck and frozen
    { 0.4f,  0.9f,  1.0f,  0.0f,  1.0f,  0.0f, 1.5f, -1.5f, 0.6f, 100.0f, 100.0f, false },
    { 0.1f,  0.0f,  9.9f,  40.0f, 0.6f,  0.0f, 0.0f, 0.2f,  1.0f, 25.0f,  3.0f,   false },
    { 0.8f,  0.7f,  4.2f,  0.0f,  0.15f, 0.0f, 2.9f, 0.0f,  0.2f, 100.0f, 100.0f, false },
};
constexpr int numRows = (int) (sizeof (rows) / sizeof (rows[0]));

void setValue (juce::RangedAudioParameter* p, float value)
{
    p->setValue (p->convertTo0to1 (value));
}

void applyRow (VeskAudioProcessor& processor, const Row& row, int resolution)
{
    using namespace ParamIndex;
    auto* info = processor.info;
    setValue (info[dynamicthresh].parameter, row.dynamicThreshold);
    setValue (info[staticthresh].parameter, row.staticThreshold);
    setValue (info[spreadwidth].parameter, row.smoothness);
    setValue (info[quantization].parameter, row.quantization);
    setValue (info[speed].parameter, row.speed);
    setValue (info[mdctsize].parameter, (float) resolution);
    setValue (info[lossp].parameter, row.stickProbability);
    setValue (info[lossq].parameter, row.stickLength);
    setValue (info[bias].parameter, row.bias);
    setValue (info[curve].parameter, row.curve);
    setValue (info[mix].parameter, row.mix);
    setValue (info[ratio].parameter, row.ratio);
    info[sticktoggle].parameter->setValue (row.freeze ? 1.0f : 0.0f);
}

// A reproducible input: noise whose level sweeps from -90 dB to 0 dB and
// back, a sine sweep, and stretches of exact silence; the second channel has
// its own noise, or the first channel negated in every third case.
std::vector<std::vector<float>> makeInput (int numChannels, int caseIndex)
{
    std::vector<std::vector<float>> input ((size_t) numChannels, std::vector<float> ((size_t) caseSamples));
    std::uint32_t state = 0x9e3779b9u ^ (std::uint32_t) caseIndex;
    const auto noise = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) / 16777216.0f - 0.5f;
    };

    for (int c = 0; c < numChannels; ++c)
    {
        const bool mirror = c == 1 && caseIndex % 3 == 2;
        for (int i = 0; i < caseSamples; ++i)
        {
            if (mirror)
            {
                input[1][(size_t) i] = -input[0][(size_t) i];
                continue;
            }
            const double t = (double) i / 44100.0;
            const double sweepDb = -90.0 + 90.0 * std::abs (std::sin (2.0 * 3.141592653589793 * 1.3 * t + c));
            const double level = std::pow (10.0, sweepDb / 20.0);
            const double tone = 0.3 * std::sin (2.0 * 3.141592653589793 * (200.0 + 3000.0 * t) * t * (1 + c));
            float v = (float) (level * noise() + tone * level);
            if ((i / 2048) % 9 == 4)
                v = 0.0f;
            input[(size_t) c][(size_t) i] = v;
        }
    }
    return input;
}

struct Case
{
    std::string name;
    int numChannels;
    int resolution;
    int firstRow, secondRow;
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (int channels = 1; channels <= 2; ++channels)
        for (int resolution = 0; resolution < (int) resolutionSizes.size(); ++resolution)
            for (int r = 0; r < numRows; ++r)
            {
                const int second = (r + 1 + resolution) % numRows;
                cases.push_back ({ (channels == 1 ? "mono" : "stereo") + std::string (" res ")
                                       + std::to_string (resolution) + " rows " + std::to_string (r) + ">"
                                       + std::to_string (second),
                                   channels, resolution, r, second });
            }
    return cases;
}

juce::AudioProcessor::BusesLayout layoutFor (int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return layout;
}

// Runs one case through a fresh processor; returns the output, channel after channel.
std::vector<float> runCase (const Case& c, int caseIndex, std::vector<std::vector<float>>* lastCurves = nullptr)
{
    VeskAudioProcessor processor;
    processor.setBusesLayout (layoutFor (c.numChannels));
    processor.setRateAndBufferSizeDetails (44100.0, blockSize);
    processor.prepareToPlay (44100.0, blockSize);

    const auto input = makeInput (c.numChannels, caseIndex);
    std::vector<float> output ((size_t) (c.numChannels * caseSamples));
    juce::AudioBuffer<float> buffer (c.numChannels, blockSize);
    juce::MidiBuffer midi;

    Row second = rows[c.secondRow];
    // Once stuck for good, the next row must not let go by chance.
    if (rows[c.firstRow].stickProbability == 1.0f)
        second.stickLength = 3.0f;

    applyRow (processor, rows[c.firstRow], c.resolution);
    for (int done = 0; done < caseSamples; done += blockSize)
    {
        if (done >= caseSamples / 2 && done - blockSize < caseSamples / 2)
            applyRow (processor, second, c.resolution);

        const int n = std::min (blockSize, caseSamples - done);
        buffer.setSize (c.numChannels, n, false, false, true);
        for (int ch = 0; ch < c.numChannels; ++ch)
            buffer.copyFrom (ch, 0, input[(size_t) ch].data() + done, n);
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < c.numChannels; ++ch)
            std::copy_n (buffer.getReadPointer (ch), n, output.data() + (size_t) ch * caseSamples + done);

        // Take every snapshot, as an editor would if it ticked after every block.
        if (lastCurves != nullptr)
            processor.engine.displayData()->latest();
    }

    if (lastCurves != nullptr)
    {
        const auto& snapshot = processor.engine.displayData()->latest();
        lastCurves->clear();
        for (const auto& curve : snapshot.curves)
            lastCurves->emplace_back (curve.begin(), curve.begin() + snapshot.bins);
    }
    return output;
}

// Files: records of a name, a count and that many floats.
void writeRecord (std::ofstream& out, const std::string& name, const std::vector<float>& values)
{
    const auto nameLength = (std::uint32_t) name.size();
    const auto count = (std::uint64_t) values.size();
    out.write ((const char*) &nameLength, sizeof nameLength);
    out.write (name.data(), nameLength);
    out.write ((const char*) &count, sizeof count);
    out.write ((const char*) values.data(), (std::streamsize) (count * sizeof (float)));
}

std::vector<std::pair<std::string, std::vector<float>>> readRecords (const char* path)
{
    std::vector<std::pair<std::string, std::vector<float>>> records;
    std::ifstream in (path, std::ios::binary);
    if (! in)
    {
        std::fprintf (stderr, "cannot read %s\n", path);
        return records;
    }
    for (;;)
    {
        std::uint32_t nameLength = 0;
        if (! in.read ((char*) &nameLength, sizeof nameLength))
            break;
        std::string name (nameLength, '\0');
        in.read (name.data(), nameLength);
        std::uint64_t count = 0;
        in.read ((char*) &count, sizeof count);
        std::vector<float> values ((size_t) count);
        in.read ((char*) values.data(), (std::streamsize) (count * sizeof (float)));
        records.emplace_back (std::move (name), std::move (values));
    }
    return records;
}

const char* curveNames[] = { "input", "output", "threshold", "bias", "static", "dynamic", "spread" };

int recordAudio (const char* path)
{
    std::ofstream out (path, std::ios::binary);
    const auto cases = allCases();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        std::vector<std::vector<float>> curves;
        writeRecord (out, cases[i].name, runCase (cases[i], (int) i, &curves));
        for (size_t k = 0; k < curves.size(); ++k)
            writeRecord (out, cases[i].name + " curve " + curveNames[k], curves[k]);
    }
    std::printf ("%zu cases written to %s\n", cases.size(), path);
    return 0;
}

// Curves for the graph at the editor's bin counts, from cases that give
// every curve something to show (tilted, gated with gaps, spread).
int recordCurves (const char* path)
{
    std::ofstream out (path, std::ios::binary);
    const struct
    {
        int resolution, row;
    } sources[] = { { 8, 0 }, { 8, 2 }, { 8, 4 }, { 11, 0 }, { 11, 3 }, { 11, 9 }, { 5, 2 }, { 4, 4 }, { 2, 0 } };

    for (const auto& s : sources)
    {
        const Case c { "", 2, s.resolution, s.row, s.row };
        std::vector<std::vector<float>> curves;
        runCase (c, s.row, &curves);
        const auto name = "res " + std::to_string (s.resolution) + " row " + std::to_string (s.row);
        for (size_t k = 0; k < curves.size(); ++k)
            writeRecord (out, name + " curve " + curveNames[k], curves[k]);
    }
    std::printf ("curves written to %s\n", path);
    return 0;
}

// The graph draws a snapshot of the hand-over; publish the recorded curves
// into one and draw it with every highlight.
int drawGraphs (const char* curvesPath, const char* dirPath)
{
    const auto records = readRecords (curvesPath);
    std::map<std::string, std::vector<const std::vector<float>*>> sets;
    for (const auto& [name, values] : records)
        sets[name.substr (0, name.find (" curve "))].push_back (&values);

    const juce::File dir (dirPath);
    dir.createDirectory();
    const struct
    {
        const char* name;
        int record; // -1: nothing hovered
    } highlights[] = { { "none", -1 },
                       { "bias", ParamIndex::bias },
                       { "dynamic", ParamIndex::dynamicthresh },
                       { "static", ParamIndex::curve },
                       { "spread", ParamIndex::spreadwidth } };

    int written = 0;
    for (const auto& [name, curves] : sets)
    {
        if (curves.size() != 7)
            continue;
        DisplayVectors v;
        v.inputLevels = *curves[0];
        v.outputLevels = *curves[1];
        v.thresholdLevels = *curves[2];
        v.biasLevels = *curves[3];
        v.staticLevels = *curves[4];
        v.dynamicLevels = *curves[5];
        v.spreadLevels = *curves[6];

        for (const auto& h : highlights)
        {
            VeskAudioProcessor processor; // only for its records
            if (h.record >= 0)
                processor.info[h.record].hovered = true;

            auto handOver = std::make_shared<DisplayHandOver>();
            handOver->publish (v);

            FrequencyGraph graph;
            graph.setSize (310, 240);
            graph.displayData = handOver;
            graph.controls = processor.info;
            graph.update();
            // A second tick on the same snapshot, as the timer would run it.
            graph.update();

            juce::Image image (juce::Image::ARGB, 310, 240, true, juce::SoftwareImageType());
            {
                juce::Graphics g (image);
                graph.paintEntireComponent (g, false);
            }

            auto file = dir.getChildFile (juce::String (name).replaceCharacter (' ', '_') + "_" + h.name + ".png");
            file.deleteFile();
            juce::FileOutputStream stream (file);
            if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
            {
                std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
                return 1;
            }
            ++written;
        }
    }
    std::printf ("%d images written to %s\n", written, dirPath);
    return 0;
}

int diffAudio (const char* a, const char* b)
{
    const auto before = readRecords (a);
    const auto after = readRecords (b);
    if (before.size() != after.size() || before.empty())
    {
        std::printf ("different record counts: %zu and %zu\n", before.size(), after.size());
        return 1;
    }

    double worstAudio = 0.0, worstCurveDb = 0.0;
    std::string worstAudioName, worstCurveName;
    int identical = 0, audioCases = 0;
    for (size_t i = 0; i < before.size(); ++i)
    {
        const auto& [name, x] = before[i];
        const auto& y = after[i].second;
        if (name != after[i].first || x.size() != y.size())
        {
            std::printf ("record %zu differs in name or size: %s / %s\n", i, name.c_str(), after[i].first.c_str());
            return 1;
        }

        if (name.find (" curve ") != std::string::npos)
        {
            // Curves are in dB: the largest difference, where both are finite.
            for (size_t k = 0; k < x.size(); ++k)
            {
                if (std::memcmp (&x[k], &y[k], sizeof (float)) == 0)
                    continue;
                double d = std::abs ((double) x[k] - (double) y[k]);
                if (! std::isfinite (d))
                    d = HUGE_VAL;
                if (d > worstCurveDb)
                {
                    worstCurveDb = d;
                    worstCurveName = name + " bin " + std::to_string (k);
                }
            }
            continue;
        }

        ++audioCases;
        if (std::memcmp (x.data(), y.data(), x.size() * sizeof (float)) == 0)
        {
            ++identical;
            continue;
        }
        double signal = 0.0, error = 0.0;
        for (size_t k = 0; k < x.size(); ++k)
        {
            signal += (double) x[k] * x[k];
            error += ((double) y[k] - x[k]) * ((double) y[k] - x[k]);
        }
        double relative = signal > 0.0 ? std::sqrt (error / signal) : (error > 0.0 ? 1.0e300 : 0.0);
        if (! std::isfinite (relative))
            relative = HUGE_VAL; // a value that is not finite on either side
        if (relative > worstAudio)
        {
            worstAudio = relative;
            worstAudioName = name;
        }
    }

    std::printf ("%d audio cases, %d bit-identical\n", audioCases, identical);
    std::printf ("largest relative RMS difference: %.3g%s%s\n", worstAudio, worstAudioName.empty() ? "" : " in ",
                 worstAudioName.c_str());
    std::printf ("largest display curve difference: %.3g dB%s%s\n", worstCurveDb, worstCurveName.empty() ? "" : " at ",
                 worstCurveName.c_str());
    const bool ok = worstAudio <= 1.0e-5;
    std::printf ("%s (limit 1e-5)\n", ok ? "within the limit" : "LIMIT EXCEEDED");
    return ok ? 0 : 2;
}

// With a third directory, writes for every image that differs a picture of
// where: the first image faded, differing pixels in red by how much.
int diffImages (const char* a, const char* b, const char* marked = nullptr)
{
    const juce::File dirA (a), dirB (b);
    int images = 0, differingImages = 0;
    long pixels = 0, differing = 0;
    int worstChannel = 0;
    for (const auto& fileA : dirA.findChildFiles (juce::File::findFiles, false, "*.png"))
    {
        const auto fileB = dirB.getChildFile (fileA.getFileName());
        const auto x = juce::ImageFileFormat::loadFrom (fileA);
        const auto y = juce::ImageFileFormat::loadFrom (fileB);
        if (! x.isValid() || ! y.isValid() || x.getBounds() != y.getBounds())
        {
            std::printf ("%s: missing or of another size\n", fileA.getFileName().toRawUTF8());
            return 1;
        }

        ++images;
        int here = 0, worstHere = 0;
        for (int py = 0; py < x.getHeight(); ++py)
            for (int px = 0; px < x.getWidth(); ++px)
            {
                const auto p = x.getPixelAt (px, py), q = y.getPixelAt (px, py);
                ++pixels;
                if (p == q)
                    continue;
                ++here;
                const int d = std::max ({ std::abs ((int) p.getRed() - (int) q.getRed()),
                                          std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                          std::abs ((int) p.getBlue() - (int) q.getBlue()) });
                worstHere = std::max (worstHere, d);
            }
        if (here > 0 && marked != nullptr)
        {
            juce::Image view (juce::Image::RGB, x.getWidth(), x.getHeight(), true);
            for (int py = 0; py < x.getHeight(); ++py)
                for (int px = 0; px < x.getWidth(); ++px)
                {
                    const auto p = x.getPixelAt (px, py), q = y.getPixelAt (px, py);
                    const int d = std::max ({ std::abs ((int) p.getRed() - (int) q.getRed()),
                                              std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                              std::abs ((int) p.getBlue() - (int) q.getBlue()) });
                    view.setPixelAt (px, py, d == 0 ? p.interpolatedWith (juce::Colours::white, 0.7f)
                                                    : juce::Colour ((juce::uint8) std::min (255, 64 + d * 2), 0, 0));
                }
            const juce::File dir (marked);
            dir.createDirectory();
            auto file = dir.getChildFile (fileA.getFileName());
            file.deleteFile();
            juce::FileOutputStream stream (file);
            juce::PNGImageFormat().writeImageToStream (view, stream);
        }
        if (here > 0)
        {
            ++differingImages;
            std::printf ("%-32s %6d pixels differ, by at most %d of 255 in a channel\n",
                         fileA.getFileName().toRawUTF8(), here, worstHere);
        }
        differing += here;
        worstChannel = std::max (worstChannel, worstHere);
    }
    std::printf ("%d images, %d with differences; %ld of %ld pixels differ (%.3f %%), by at most %d of 255\n",
                 images, differingImages, differing, pixels, pixels > 0 ? 100.0 * (double) differing / (double) pixels : 0.0,
                 worstChannel);
    return images > 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    juce::ScopedJuceInitialiser_GUI framework;
    int result = 1;

    if (mode == "audio" && argc == 3)
        result = recordAudio (argv[2]);
    else if (mode == "curves" && argc == 3)
        result = recordCurves (argv[2]);
    else if (mode == "graph" && argc == 4)
        result = drawGraphs (argv[2], argv[3]);
    else if (mode == "diff-audio" && argc == 4)
        result = diffAudio (argv[2], argv[3]);
    else if (mode == "diff-images" && (argc == 4 || argc == 5))
        result = diffImages (argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    else
        std::fprintf (stderr, "usage: %s audio FILE | curves FILE | graph CURVES DIR | diff-audio A B | "
                              "diff-images A B [MARKED]\n", argv[0]);

    juce::DeletedAtShutdown::deleteAll();
    return result;
}
