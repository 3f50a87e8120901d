#pragma once

#include "AnalysisFeed.h"
#include "Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Analyses each chunk of the host's input, as it arrives, into the AnalysisFeed the editor draws
// from: a decimated scope, a level, three band levels, the transport and an input-clip flag.
class DisplayAnalysis
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int scopeRatePerSecond = 10000;

    // Restarts the decimation grid and the band filters for a new rate; the scope ring, its count
    // and the published values carry on.
    void prepare(double sampleRate) noexcept;

    // `inputGainDb` is the raw input gain for the clip check, or null where the product has none.
    void analyse(const float* const* channels, int numChannels, int numSamples, const float* inputGainDb,
                 juce::AudioPlayHead* playHead, AnalysisFeed& feed) noexcept;

    float getHighBandCorner() const noexcept { return highBandCorner; }

    // Running count of scope samples (wraps around), offset of the next one in the next chunk,
    // and the decimation step at the host rate.
    int scopeWriteCount = 0;
    int scopePhase = 0;
    int scopeStride = 1;

private:
    struct BandFilters
    {
        Biquad high1, high2, low1, low2, mid;
    };

    void analyseScope(const float* a, const float* b, int numSamples, AnalysisFeed& feed) noexcept;
    void analyseBands(const float* const* channels, int numChannels, int numSamples,
                      AnalysisFeed& feed) noexcept;
    static void analyseTransport(juce::AudioPlayHead* playHead, AnalysisFeed& feed) noexcept;

    float highBandCorner = 4000.0f;
    std::array<BandFilters, maxChannels> analysisFilters;
};
