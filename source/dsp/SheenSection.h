#pragma once

#include "Biquad.h"
#include "Tanh.h"

#include <algorithm>
#include <array>
#include <cmath>

// Sheen adds a softly saturated copy of the band above 5.2 kHz and a presence band around 3.3 kHz,
// and lowers the direct signal slightly, all following the amount "air".
struct SheenSection
{
    // Terms shared by every channel of one oversampled frame.
    struct Frame
    {
        float highGain;
        float directGain;
        float bandGain;
    };

    static Frame frame(float A) noexcept
    {
        const float N = std::max(A - 0.3f, 0.0f);
        return {A * (0.96f + 0.33f * A - 0.48f * N), 1.0f - 0.08f * std::min(8.0f * A, 1.0f),
                0.43f * A - 0.31f * N};
    }

    std::array<Biquad, 2> sheenHighPass;
    std::array<Biquad, 2> sheenBandPass;

    // fs4 is the oversampled rate the section runs at.
    void prepare(double fs4) noexcept
    {
        for (auto& filter : sheenHighPass)
        {
            filter.coefficients = biquad_design::highPass(fs4, 5200.0f);
            filter.reset();
        }
        for (auto& filter : sheenBandPass)
        {
            filter.coefficients = biquad_design::bandPass(fs4, 3300.0f, 0.85f);
            filter.reset();
        }
    }

    float process(const Frame& f, int channel, float y) noexcept
    {
        const auto k = static_cast<size_t>(channel);
        const float high = sheenHighPass[k].processSample(y);
        // The presence band is cut from the input, not from the high band.
        const float band = sheenBandPass[k].processSample(y);
        return f.highGain * tanhFloat(1.4f * high) + f.directGain * y + f.bandGain * band;
    }

    // The same steps over a run of frames (those with runs[i] set): both filters first, then the
    // saturation of the whole run.
    static constexpr int maxRun = 64;

    void processRun(const Frame* frames, const bool* runs, int channel, float* y, int count) noexcept
    {
        float* channels[] = {y};
        processRuns<1>(frames, runs, channel, channels, count);
    }

    // K channels (from firstChannel on) side by side, each with the arithmetic of one alone.
    template <int K>
    void processRuns(const Frame* frames, const bool* runs, int firstChannel, float* const* y, int count) noexcept
    {
        // Local copies keep the filter states in registers: y may point anywhere.
        std::array<Biquad, K> highPass, bandPass;
        for (size_t k = 0; k < K; ++k)
        {
            highPass[k] = sheenHighPass[static_cast<size_t>(firstChannel) + k];
            bandPass[k] = sheenBandPass[static_cast<size_t>(firstChannel) + k];
        }
        float driven[K][maxRun]{}, band[K][maxRun]{};
        for (int i = 0; i < count; ++i)
        {
            if (!runs[i])
                continue;
            for (int k = 0; k < K; ++k)
            {
                driven[k][i] = 1.4f * highPass[static_cast<size_t>(k)].processSample(y[k][i]);
                band[k][i] = bandPass[static_cast<size_t>(k)].processSample(y[k][i]);
            }
        }
        for (int k = 0; k < K; ++k)
        {
            sheenHighPass[static_cast<size_t>(firstChannel + k)] = highPass[static_cast<size_t>(k)];
            sheenBandPass[static_cast<size_t>(firstChannel + k)] = bandPass[static_cast<size_t>(k)];
            tanhBlock(driven[k], driven[k], count);
            for (int i = 0; i < count; ++i)
                if (runs[i])
                    y[k][i] = frames[i].highGain * driven[k][i] + frames[i].directGain * y[k][i] +
                              frames[i].bandGain * band[k][i];
        }
    }
};
