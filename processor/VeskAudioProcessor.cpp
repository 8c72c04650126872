#include "processor/VeskAudioProcessor.h"

#include "editor/VeskAudioProcessorEditor.h"

#if JUCE_DSP_USE_STATIC_FFTW
#include <fftw3.h>
#endif

// Where the framework's FFT runs on the static FFTW linked into this module,
// FFTW keeps its planner's tables for the life of the process. They are
// released when the module is unloaded (or the program exits), when no
// instance and no plan is left; a host that loads and unloads the module again
// and again would otherwise lose that memory each time. Kept in this file so
// that every build of the processor links it.
#if JUCE_DSP_USE_STATIC_FFTW
namespace
{
struct FftwCleanup
{
    ~FftwCleanup() { fftwf_cleanup(); }
} fftwCleanup;
} // namespace
#endif

VeskAudioProcessor::VeskAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // Seeded here, on the constructing thread, whichever thread processes.
    engine.stickDraw.seed (vesk::StickDraw::clockSeed());
    buildParameters();

    // Room for the widest spreading kernel, so that no change of the
    // smoothness allocates on the audio thread.
    engine.kernel.reserve ((size_t) (2 * (int) info[ParamIndex::spreadwidth].max + 1));
}

VeskAudioProcessor::~VeskAudioProcessor()
{
    // The controls are components with timers of their own that run on the
    // message thread. A host may release the processor on another thread:
    // then delete them, last record first, while that thread is held, so no
    // callback of theirs runs during their deletion. The stick toggle's poll
    // reads the display hand-over, which it co-owns, never the engine itself.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && ! messageManager->isThisTheMessageThread())
    {
        const juce::MessageManagerLock lock;
        for (int i = ParamIndex::numParameters; --i >= 0;)
            info[i].component.reset();
    }
}

bool VeskAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return out == layouts.getMainInputChannelSet();
}

juce::AudioProcessorEditor* VeskAudioProcessor::createEditor()
{
    // The records hold one set of controls: a second editor would delete the
    // controls that the open one still shows. The framework never asks while
    // one is open; any other caller is refused.
    if (getActiveEditor() != nullptr)
        return nullptr;

    return new VeskAudioProcessorEditor (*this, &info[0]);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeskAudioProcessor();
}
