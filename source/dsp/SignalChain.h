#pragma once

#include "AttackSection.h"
#include "BodySection.h"
#include "ChainSlots.h"
#include "ChannelState.h"
#include "DensitySection.h"
#include "Oversampler.h"
#include "SheenSection.h"
#include "TapeSection.h"
#include "limiter/LimiterEngine.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

// What the audio thread reads from the parameters once per chunk.
struct ChainControls
{
    // Smoother targets by chain slot: decibels for the gains, amounts for the sections (0 when a
    // section is switched off or absent from the product).
    std::array<float, numChainSlots> slotTargets{};
    bool limiterOn = false;
    float limiterThreshold = -2.0f; // dB
    float limiterRelease = 100.0f;  // the limiter's own release scale
};

// The audio path of one plug-in instance: input gain, the five sections and output gain at four
// times the host rate, then, for the full chain, the limiter at the host rate.
class SignalChain
{
public:
    static constexpr int maxChannels = 2;
    static constexpr double smoothingSeconds = 0.025;

    // Rebuilds everything for a new rate and block size and snaps the smoothers to `controls`.
    void prepare(double sampleRate, int maximumExpectedSamplesPerBlock, int numChannels, bool withLimiter,
                 const ChainControls& controls);
    void release() noexcept { prepared = false; }
    bool isPrepared() const noexcept { return prepared; }

    int getLatencySamples() const noexcept { return latencySamples; }
    // The latency every prepare reports: the oversampler's, which depends on neither the rate nor
    // the block size, so it can be known before the first prepare.
    static int oversamplingLatency();
    int getMaxBlock() const noexcept { return maxBlock; }
    bool isLimiterAvailable() const noexcept { return limiterReady; }

    // Processes one chunk of at most getMaxBlock() frames in place and returns the limiter's gain
    // reduction for it (0 when the limiter did not run).
    float processChunk(float* const* channels, int numChannels, int numSamples,
                       const ChainControls& controls);

    std::array<juce::SmoothedValue<float>, numChainSlots> slotSmoothers;
    std::array<ChannelState, maxChannels> channelStates{};
    BodySection body;
    DensitySection density;
    SheenSection sheen;
    AttackSection attack;

    LimiterEngine limiter;
    std::vector<float> limiterBuffer;
    int limiterChannels = 0;
    bool limiterWasActive = false;

private:
    // The oversampled block is worked through in passes: first the per-frame terms of a pass,
    // shared by the channels, then each channel through each section in turn.
    static constexpr int framesPerPass = 64;
    static_assert(framesPerPass <= BodySection::maxRun && framesPerPass <= TapeSection::maxRun &&
                  framesPerPass <= SheenSection::maxRun && framesPerPass <= AttackSection::maxRun);

    template <typename Frame> struct SectionTerms
    {
        std::array<Frame, framesPerPass> frames;
        std::array<bool, framesPerPass> runs;
        bool anyRuns;
        // The terms of the last amount seen, reused while the amount holds still.
        float lastAmount;
        Frame last;
    };

    void updateLimiterSettings(const ChainControls& controls);
    void runSections(int numChannels, int numFrames) noexcept;
    void computeTerms(int frames) noexcept;
    template <int K> void runChannels(float* const* samples, int frames) noexcept;
    void runLimiter(float* const* channels, int numChannels, int numSamples);

    Oversampler oversampler;
    bool prepared = false;
    int oversamplerChannels = 0;
    int maxBlock = 1;
    int latencySamples = 0;
    bool limiterReady = false;
    bool limiterActive = false;

    // Gains are converted from decibels only when the smoothed decibel value moves.
    float lastInputDb = 0.0f, lastInputGain = 1.0f;
    float lastOutputDb = 0.0f, lastOutputGain = 1.0f;
    std::array<float, framesPerPass> inputGains{}, outputGains{};
    bool termsSettled = false;
    SectionTerms<BodySection::Frame> bodyTerms{};
    SectionTerms<DensitySection::Frame> densityTerms{};
    SectionTerms<TapeSection::Frame> tapeTerms{};
    SectionTerms<SheenSection::Frame> sheenTerms{};
    SectionTerms<AttackSection::Frame> attackTerms{};
};
