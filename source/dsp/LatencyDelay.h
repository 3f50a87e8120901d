#pragma once

#include <algorithm>
#include <array>
#include <vector>

// The dry signal delayed by the chain's latency, for the host's bypass: a host that compensates
// the reported latency keeps a bypassed track in time, and switching bypass does not jump. It hears
// the input while the chain runs too, so a switch to bypass continues from the latest samples.
class LatencyDelay
{
public:
    static constexpr int maxChannels = 2;

    void prepare(int delaySamples)
    {
        length = std::max(0, delaySamples);
        for (auto& line : lines)
            line.assign(static_cast<size_t>(length), 0.0f);
        position = 0;
    }

    // Delays the first channels of `channels` in place.
    void process(float* const* channels, int numChannels, int numSamples) noexcept
    {
        run(channels, numChannels, numSamples, true);
    }

    // Takes the block in as process() would, leaving it as it is.
    void listen(float* const* channels, int numChannels, int numSamples) noexcept
    {
        run(channels, numChannels, numSamples, false);
    }

private:
    void run(float* const* channels, int numChannels, int numSamples, bool replace) noexcept
    {
        if (length == 0 || numSamples <= 0)
            return;
        for (int k = 0; k < std::min(numChannels, maxChannels); ++k)
        {
            auto& line = lines[static_cast<size_t>(k)];
            int p = position;
            for (int i = 0; i < numSamples; ++i)
            {
                const float delayed = line[static_cast<size_t>(p)];
                line[static_cast<size_t>(p)] = channels[k][i];
                if (replace)
                    channels[k][i] = delayed;
                p = p + 1 == length ? 0 : p + 1;
            }
        }
        position = static_cast<int>((position + static_cast<long long>(numSamples)) % length);
    }

    std::array<std::vector<float>, maxChannels> lines;
    int length = 0;
    int position = 0;
};
