#pragma once

#include "dsp/LatencyDelay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// The host's bypass: the input delayed by the chain's latency, reached through a short crossfade
// each way. The chain keeps running while bypassed, so when the host switches back its filters and
// envelopes hold the current signal rather than the moment bypass began. Fully bypassed, the
// output is the delayed input exactly; fully active, the chain's output is left untouched.
class HostBypass
{
public:
    static constexpr int maxChannels = LatencyDelay::maxChannels;
    static constexpr double fadeSeconds = 0.01;

    void prepare(int latencySamples, int maxBlock, double sampleRate)
    {
        delay.prepare(latencySamples);
        for (auto& channel : dry)
            channel.assign(static_cast<size_t>(std::max(0, maxBlock)), 0.0f);
        step = 1.0f / static_cast<float>(std::max(1L, std::lround(fadeSeconds * sampleRate)));
        dryLevel = 0.0f;
        bypassed = false;
        started = false;
    }

    // Takes a chunk's input (at most maxBlock frames) before the chain processes it in place.
    void takeInput(float* const* input, int numChannels, int numSamples, bool isBypassed) noexcept
    {
        bypassed = isBypassed;
        // The first chunk after a prepare starts where the host is, with nothing to fade from.
        if (!started)
            dryLevel = bypassed ? 1.0f : 0.0f;
        started = true;
        numChannels = std::min(numChannels, maxChannels);
        if (!usesDry())
        {
            delay.listen(input, numChannels, numSamples);
            return;
        }
        std::array<float*, maxChannels> delayed{};
        for (int k = 0; k < numChannels; ++k)
        {
            delayed[static_cast<size_t>(k)] = dry[static_cast<size_t>(k)].data();
            std::copy(input[k], input[k] + numSamples, delayed[static_cast<size_t>(k)]);
        }
        delay.process(delayed.data(), numChannels, numSamples);
    }

    // Turns the chain's output for the chunk given to takeInput into what the host hears.
    void mixOutput(float* const* output, int numChannels, int numSamples) noexcept
    {
        if (!usesDry())
            return;
        numChannels = std::min(numChannels, maxChannels);
        float level = dryLevel;
        for (int k = 0; k < numChannels; ++k)
        {
            const float* d = dry[static_cast<size_t>(k)].data();
            level = dryLevel;
            for (int i = 0; i < numSamples; ++i)
            {
                level = bypassed ? std::min(1.0f, level + step) : std::max(0.0f, level - step);
                if (level == 1.0f)
                    output[k][i] = d[i];
                else if (level > 0.0f)
                    output[k][i] += (d[i] - output[k][i]) * level;
            }
        }
        if (numChannels > 0)
            dryLevel = level;
    }

    // True once the output is the delayed input alone.
    bool isFullyBypassed() const noexcept { return bypassed && dryLevel == 1.0f; }

private:
    bool usesDry() const noexcept { return bypassed || dryLevel > 0.0f; }

    LatencyDelay delay;
    std::array<std::vector<float>, maxChannels> dry;
    float step = 1.0f;
    float dryLevel = 0.0f; // 0: the chain's output, 1: the delayed input
    bool bypassed = false;
    bool started = false;
};
