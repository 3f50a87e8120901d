#pragma once

#include "GatedLoudness.h"
#include "KWeighting.h"
#include "TruePeak.h"

#include <optional>
#include <vector>

namespace meter
{
// Integrated loudness, loudness range, sample and true peak of a signal fed in runs of planar
// frames, by the definitions of libebur128 1.2.6 and its default channel weights (the first three
// channels 1, the fourth none, the fifth and sixth 1.41 as surrounds; four and five channels are
// taken as L R Ls Rs and L R C Ls Rs).
class LoudnessEngine
{
public:
    // `maxFrames` sizes the engine's copy of a run; longer runs are taken in parts.
    LoudnessEngine(int channels, unsigned long sampleRate, int maxFrames);

    // `frames` frames of each channel, `channels[c][0..frames)`.
    void add(const float* const* channels, int frames);

    std::optional<double> integrated() const { return gated.integrated(); } // LUFS
    double range() const { return gated.range(); }                          // LU
    float samplePeak() const;                                               // largest magnitude
    // The largest magnitude of the oversampled signal or of its samples, whichever is larger.
    float truePeak() const;

private:
    // Two channels through the K-weighting together; a lone last channel goes twice, weighed once.
    struct Pair
    {
        KWeighting filter;
        int first, second;
        double weights[2];
    };

    void take(int frames);
    void measure(int from, int to, int end);
    float largestIn(const float* x, int count) const;
    const float* frames(int channel) const { return copies[static_cast<size_t>(channel)].data() + history; }

    const unsigned long framesPer100ms;
    const TruePeak oversampled;
    const int history; // frames kept before each run for the oversampling's filter
    // Frames of a run taken at once: enough to share what each run costs, few enough to stay in
    // cache.
    const int capacity;
    std::vector<std::vector<float>> copies; // per channel: history, the run, zeros after it
    std::vector<float> peaks;               // per channel, of the samples
    std::vector<float> chunkPeaks;          // per channel, of the samples being measured
    float largestOversampled = 0.0f;
    std::vector<Pair> pairs;
    std::vector<double> energies; // per pair and lane, of the 100 ms so far
    unsigned long untilNext100ms;
    GatedLoudness gated;
};
} // namespace meter
