#include "Oversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
using lanes::F4;

// The framework's maximum-quality settings for two stages: transition width (normalised) and
// stop-band level (dB), going up and coming down.
struct StageDesign
{
    float widthUp, levelUp, widthDown, levelDown;
};
constexpr StageDesign stageDesigns[] = {{0.10f * 0.5f, -90.0f, 0.12f * 0.5f, -75.0f},
                                        {0.10f, -90.0f + 10.0f, 0.12f, -75.0f + 10.0f}};

// The allpass coefficients of one direction, split between the branches as the framework splits
// them: all of the designed direct path, then the delayed path without its leading delay; the
// first half (rounded up) runs as the direct branch.
Oversampler::Branches design(float width, float level)
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod(width, level);
    std::vector<float> all;
    for (int i = 0; i < structure.directPath.size(); ++i)
        all.push_back(structure.directPath.getObjectPointer(i)->coefficients[0]);
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        all.push_back(structure.delayedPath.getObjectPointer(i)->coefficients[0]);

    Oversampler::Branches branches;
    const int count = static_cast<int>(all.size());
    branches.delayedCount = count / 2;
    branches.directCount = count - branches.delayedCount;
    jassert(branches.directCount <= Oversampler::maxBranchStages);
    for (int n = 0; n < branches.directCount; ++n)
    {
        const float direct = all[static_cast<size_t>(n)];
        // A section the delayed branch lacks gets 0 there; its lanes pass it (see allpasses).
        const float delayed = n < branches.delayedCount ? all[static_cast<size_t>(branches.directCount + n)] : 0.0f;
        branches.alpha[static_cast<size_t>(n)] = lanes::make(direct, delayed, direct, delayed);
    }
    return branches;
}

const F4 directLanes = lanes::lessThan(lanes::make(0.0f, 1.0f, 0.0f, 1.0f), lanes::splat(0.5f));
const F4 firstChannelLanes = lanes::lessThan(lanes::make(0.0f, 0.0f, 1.0f, 1.0f), lanes::splat(0.5f));

// How many allpass sections each branch has: known when compiling for the designs the chain uses,
// so the sections unroll and their states stay in registers; any other design runs the same loop
// with counts known only at run time.
template <int Delayed, int Direct> struct FixedCounts
{
    static constexpr int delayed = Delayed, direct = Direct;
};
struct RuntimeCounts
{
    int delayed, direct;
};

template <typename Body> void withCounts(const Oversampler::Branches& b, Body body)
{
    const auto is = [&b](int delayed, int direct) { return b.delayedCount == delayed && b.directCount == direct; };
    if (is(3, 4))
        body(FixedCounts<3, 4>{});
    else if (is(3, 3))
        body(FixedCounts<3, 3>{});
    else if (is(2, 3))
        body(FixedCounts<2, 3>{});
    else if (is(2, 2))
        body(FixedCounts<2, 2>{});
    else
        body(RuntimeCounts{b.delayedCount, b.directCount});
}

// One sample of both branches of both channels through the allpass sections
//     out = alpha * in + state;  state = in - alpha * out
// in the framework's order. The direct branch may have one section more: the delayed lanes pass it.
template <typename Counts> inline F4 allpasses(const Counts& counts, const F4* alpha, F4* state, F4 x) noexcept
{
    int n = 0;
    for (; n < counts.delayed; ++n)
    {
        const F4 out = alpha[n] * x + state[n];
        state[n] = x - alpha[n] * out;
        x = out;
    }
    for (; n < counts.direct; ++n)
    {
        const F4 out = alpha[n] * x + state[n];
        state[n] = x - alpha[n] * out;
        x = lanes::select(directLanes, out, x);
    }
    return x;
}

// The framework zeroes tiny filter states at the end of every call (on processors where its
// build does so); probing its own function tells whether this build does.
bool frameworkSnapsToZero()
{
    float probe = 1.0e-9f;
    juce::dsp::util::snapToZero(probe);
    return probe == 0.0f;
}
} // namespace

void Oversampler::prepare(int numChannels, int maxBlock)
{
    channels = std::clamp(numChannels, 1, maxChannels);
    snapsToZero = frameworkSnapsToZero();
    for (size_t s = 0; s < stages.size(); ++s)
    {
        auto& stage = stages[s];
        stage.up = design(stageDesigns[s].widthUp, stageDesigns[s].levelUp);
        stage.down = design(stageDesigns[s].widthDown, stageDesigns[s].levelDown);
        for (auto& buffer : stage.buffer)
            buffer.assign(static_cast<size_t>(std::max(1, maxBlock)) * (s == 0 ? 2u : 4u), 0.0f);
    }

    // The whole-sample latency: the framework's own figure without compensation, completed by the
    // fractional delay its integer-latency option adds (same arithmetic, same rounding).
    juce::dsp::Oversampling<float> reference(1, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    const float uncompensated = reference.getLatencyInSamples();
    float fractional = 1.0f - (uncompensated - std::floor(uncompensated));
    if (fractional == 1.0f)
        fractional = 0.0f;
    else if (fractional < 0.618f)
        fractional += 1.0f;
    delay.set(fractional);
    latency = juce::roundToInt(uncompensated + fractional);
    reset();
}

void Oversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        stage.upState.fill(lanes::splat(0.0f));
        stage.downState.fill(lanes::splat(0.0f));
        stage.downDelay = lanes::splat(0.0f);
        for (auto& buffer : stage.buffer)
            std::fill(buffer.begin(), buffer.end(), 0.0f);
    }
    for (auto& h : delay.history)
        h.fill(0.0f);
    delay.last.fill(0.0f);
    delay.position.fill(0);
}

void Oversampler::snap(std::array<F4, maxBranchStages>& state) const noexcept
{
    if (snapsToZero)
        for (auto& s : state)
            s = lanes::zeroUnless(lanes::awayFromZero(s), s);
}

void Oversampler::up(Stage& stage, const float* const* input, int numChannels, int numSamples) noexcept
{
    // Channel 1's lanes run along with channel 0's; when it is not among the channels processed,
    // its states are put back afterwards, as if it had not run.
    const bool second = numChannels > 1;
    const float* in0 = input[0];
    const float* in1 = second ? input[1] : input[0];
    float* out0 = stage.buffer[0].data();
    float* out1 = second ? stage.buffer[1].data() : nullptr;
    auto state = stage.upState;
    withCounts(stage.up, [&](auto counts) {
        std::array<F4, maxBranchStages> s = state; // a local copy the compiler can keep in registers
        for (int i = 0; i < numSamples; ++i)
        {
            const F4 x = allpasses(counts, stage.up.alpha.data(), s.data(), lanes::make(in0[i], in0[i], in1[i], in1[i]));
            lanes::storePairs(out0 + 2 * i, second ? out1 + 2 * i : scratchPairs.data(), x);
        }
        state = s;
    });
    if (!second)
        for (size_t n = 0; n < state.size(); ++n)
            state[n] = lanes::select(firstChannelLanes, state[n], stage.upState[n]);
    snap(state);
    stage.upState = state;
}

void Oversampler::down(Stage& stage, float* const* output, int numChannels, int numSamples) noexcept
{
    const bool second = numChannels > 1;
    const float* in0 = stage.buffer[0].data();
    const float* in1 = second ? stage.buffer[1].data() : in0;
    auto state = stage.downState;
    F4 previous = stage.downDelay; // each channel's last delayed-branch output, in its direct lane
    withCounts(stage.down, [&](auto counts) {
        std::array<F4, maxBranchStages> s = state;
        F4 last = previous;
        for (int i = 0; i < numSamples; ++i)
        {
            const F4 x = allpasses(counts, stage.down.alpha.data(), s.data(), lanes::loadPairs(in0 + 2 * i, in1 + 2 * i));
            const F4 out = (last + x) * lanes::splat(0.5f);
            output[0][i] = lanes::lane<0>(out);
            if (second)
                output[1][i] = lanes::lane<2>(out);
            last = lanes::oddLanesTwice(x);
        }
        state = s;
        previous = last;
    });
    if (!second)
    {
        for (size_t n = 0; n < state.size(); ++n)
            state[n] = lanes::select(firstChannelLanes, state[n], stage.downState[n]);
        previous = lanes::select(firstChannelLanes, previous, stage.downDelay);
    }
    snap(state);
    stage.downState = state;
    stage.downDelay = previous;
}

void Oversampler::processUp(const float* const* input, int numChannels, int numSamples) noexcept
{
    // The first stage takes the channels given; the second runs every prepared channel of the first
    // stage's output, as the framework's does.
    up(stages[0], input, std::min(numChannels, channels), numSamples);
    const float* halfway[maxChannels] = {stages[0].buffer[0].data(), stages[0].buffer[1].data()};
    up(stages[1], halfway, channels, 2 * numSamples);
}

void Oversampler::processDown(float* const* output, int numChannels, int numSamples) noexcept
{
    float* halfway[maxChannels] = {stages[0].buffer[0].data(), stages[0].buffer[1].data()};
    down(stages[1], halfway, channels, 2 * numSamples);
    const int processed = std::min(numChannels, channels);
    down(stages[0], output, processed, numSamples);
    if (delay.active)
        delay.process(output, processed, numSamples);
}

void Oversampler::ThiranDelay::set(float delayInSamples) noexcept
{
    // The framework's Thiran delay line of up to 8 samples: whole and fractional parts, the
    // fraction kept within [0.618, 1.618) where it can be.
    const float limited = std::clamp(delayInSamples, 0.0f, static_cast<float>(size - 1));
    whole = static_cast<int>(std::floor(limited));
    fraction = limited - static_cast<float>(whole);
    if (fraction < 0.618f && whole >= 1)
    {
        fraction++;
        whole--;
    }
    alpha = (1.0f - fraction) / (1.0f + fraction);
    active = delayInSamples > 0.0f;
}

void Oversampler::ThiranDelay::process(float* const* samples, int numChannels, int numSamples) noexcept
{
    for (int k = 0; k < numChannels; ++k)
    {
        auto& line = history[static_cast<size_t>(k)];
        auto& v = last[static_cast<size_t>(k)];
        int p = position[static_cast<size_t>(k)];
        float* x = samples[k];
        for (int i = 0; i < numSamples; ++i)
        {
            line[static_cast<size_t>(p)] = x[i];
            int index1 = p + whole;
            int index2 = index1 + 1;
            if (index2 >= size)
            {
                index1 %= size;
                index2 %= size;
            }
            const float value1 = line[static_cast<size_t>(index1)];
            const float value2 = line[static_cast<size_t>(index2)];
            v = fraction == 0.0f ? value1 : value2 + alpha * (value1 - v);
            x[i] = v;
            p = (p + size - 1) % size;
        }
        position[static_cast<size_t>(k)] = p;
    }
}
