#pragma once

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <memory>
#include <vector>

namespace vesk
{
// Windowed MDCT of frame length N through one N/4-point complex FFT. Not
// reentrant: both directions share the scratch and FFT buffers.
class Mdct
{
public:
    explicit Mdct(int numSamples);

    // Reads N samples of ring from start (mod N), writes N/2 coefficients.
    void forward(const float* ring, int start, float* coefficients);
    // Adds the N windowed output samples of N/2 coefficients into ring at start (mod N).
    void inverseAdd(const float* coefficients, float* ring, int start);

    std::vector<float> window;
    int frameLength = 0;
    std::vector<std::complex<float>> twiddles;
    std::vector<float> scratch;
    std::vector<std::complex<float>> fftBufferA;
    std::vector<std::complex<float>> fftBufferB;
    std::unique_ptr<juce::dsp::FFT> fft;

    // The post-twiddles with the scale of each direction folded in, as each
    // transform would form them on every call.
    std::vector<std::complex<float>> forwardPostTwiddles;
    std::vector<std::complex<float>> inversePostTwiddles;
};
} // namespace vesk
