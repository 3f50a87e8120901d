#pragma once

#include "Lanes.h"

#include <vector>

namespace meter
{
// The oversampling of BS.1770's true peak as libebur128 designs it: 49 taps of a Hann-windowed
// sinc, 4x below 96 kHz, 2x below 192 kHz, none above, one phase per output of a frame.
struct OversamplingFilter
{
    int factor = 1;
    int taps = 1;                            // frames in the delay line
    std::vector<std::vector<double>> phases; // [phase][t]: the weight of the frame t back

    static OversamplingFilter forRate(unsigned long sampleRate);
};

// The largest magnitude of the oversampled signal, four frames at a time. The first phase is the
// frame itself, which the sample peak meets. The filter is symmetric, so the others weigh the
// sum of frames n - i and n - span + 1 + i once; at 4x the outer two phases are taken as their
// sum and difference, whose magnitudes add up to the larger of the two.
class TruePeak
{
public:
    explicit TruePeak(const OversamplingFilter& filter);

    int factor() const { return oversampling; }
    // How many frames before its own each output reads.
    int history() const { return span - 1; }

    // A bound on the outputs by the inputs that make them: no output exceeds `gain()` times the
    // largest input magnitude among its frame and its history, with room for rounding.
    float gain() const { return boundGain; }

    // The largest output magnitude per lane of frames x[0..3], reading back to x[-history()].
    template <int Factor> Floats peakOfFour(const float* x) const;

private:
    static constexpr int pairs4x = 6, pairs2x = 12;

    int oversampling;
    int span;                 // frames that make an output between frames
    Floats middle[pairs2x];   // the middle phase's weight of each pair of frames
    Floats outerSum[pairs4x]; // at 4x: half the sum of phases 1 and 3
    Floats outerDifference[pairs4x];
    float boundGain = 1.0f;
};

template <> inline Floats TruePeak::peakOfFour<4>(const float* x) const
{
    const float* oldest = x - (span - 1);
    Floats newer = Floats::load(x), older = Floats::load(oldest);
    Floats s = newer + older;
    Floats mid = middle[0] * s, sum = outerSum[0] * s, difference = outerDifference[0] * (newer - older);
    for (int i = 1; i < pairs4x; ++i)
    {
        newer = Floats::load(x - i);
        older = Floats::load(oldest + i);
        s = newer + older;
        mid = mid + middle[i] * s;
        sum = sum + outerSum[i] * s;
        difference = difference + outerDifference[i] * (newer - older);
    }
    return max(abs(mid), abs(sum) + abs(difference));
}

template <> inline Floats TruePeak::peakOfFour<2>(const float* x) const
{
    const float* oldest = x - (span - 1);
    Floats mid = middle[0] * (Floats::load(x) + Floats::load(oldest));
    for (int i = 1; i < pairs2x; ++i)
        mid = mid + middle[i] * (Floats::load(x - i) + Floats::load(oldest + i));
    return abs(mid);
}
} // namespace meter
