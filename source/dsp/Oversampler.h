#pragma once

#include "Lanes.h"

#include <array>
#include <vector>

// Four times oversampling in two 2x stages of half-band polyphase allpass IIR filters, with a
// Thiran allpass delay that rounds the latency up to whole samples. It computes exactly what
// juce::dsp::Oversampling<float> (two stages, filterHalfBandPolyphaseIIR, maximum quality, integer
// latency) computes, bit for bit: the same coefficients, the same per-sample operations in the same
// order, the same channels touched and the same snapping of tiny states at the end of every call.
// What differs is how: the two polyphase branches of both channels run side by side in the four
// lanes of one vector.
class Oversampler
{
public:
    static constexpr int factor = 4;
    static constexpr int maxChannels = 2;

    // Designs the filters and sizes the buffers for host blocks of up to maxBlock samples; clears
    // every state. Allocates: not for the audio thread.
    void prepare(int numChannels, int maxBlock);
    void reset() noexcept;

    // The latency in host samples, a whole number.
    int getLatencySamples() const noexcept { return latency; }

    // Upsamples `numSamples` host samples of the first `numChannels` channels; the 4x signal is then
    // in oversampled(channel)[0 .. 4 * numSamples), to be processed in place.
    void processUp(const float* const* input, int numChannels, int numSamples) noexcept;
    float* oversampled(int channel) noexcept { return stages[1].buffer[static_cast<size_t>(channel)].data(); }

    // Filters the 4x signal back down into `output` and delays it to the whole-sample latency.
    void processDown(float* const* output, int numChannels, int numSamples) noexcept;

    static constexpr int maxBranchStages = 8; // allpass sections per polyphase branch

    // One direction of one 2x stage: a direct and a delayed branch of first-order allpass
    // sections, their coefficients laid out in the lanes the filters run in (channel 0 direct,
    // channel 0 delayed, channel 1 direct, channel 1 delayed). The direct branch may have one more.
    struct Branches
    {
        std::array<lanes::F4, maxBranchStages> alpha{};
        int directCount = 0, delayedCount = 0;
    };

private:
    struct Stage
    {
        Branches up, down;
        std::array<lanes::F4, maxBranchStages> upState{}, downState{};
        lanes::F4 downDelay{};
        // This stage's output going up (its input coming down), at twice its input rate.
        std::array<std::vector<float>, maxChannels> buffer;
    };

    struct ThiranDelay
    {
        static constexpr int size = 9; // the framework's line for a delay of up to 8 samples
        int whole = 0;
        float fraction = 0.0f, alpha = 0.0f;
        bool active = false;
        std::array<std::array<float, size>, maxChannels> history{};
        std::array<float, maxChannels> last{};
        std::array<int, maxChannels> position{};

        void set(float delayInSamples) noexcept;
        void process(float* const* samples, int numChannels, int numSamples) noexcept;
    };

    void up(Stage& stage, const float* const* input, int numChannels, int numSamples) noexcept;
    void down(Stage& stage, float* const* output, int numChannels, int numSamples) noexcept;
    void snap(std::array<lanes::F4, maxBranchStages>& state) const noexcept;

    std::array<Stage, 2> stages;
    ThiranDelay delay;
    std::array<float, 2> scratchPairs{}; // where a channel not processed writes
    int channels = 1;
    int latency = 0;
    bool snapsToZero = true;
};
