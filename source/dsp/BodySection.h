#pragma once

#include "Biquad.h"
#include "ChannelState.h"
#include "OnePole.h"
#include "Tanh.h"

#include <array>
#include <cmath>

// Body thickens the low end: it adds a softly saturated low-passed copy of the signal and takes
// away part of the band around 410 Hz, both in proportion to the amount "weight".
struct BodySection
{
    // Terms shared by every channel of one oversampled frame.
    struct Frame
    {
        float m;
        float kSat;
        float kCut;
    };

    static Frame frame(float m) noexcept { return {m, 0.37f + 0.11f * m, 0.6f - 0.1f * m}; }

    float bodyEnvelopeCoeff = 0.0f;
    std::array<Biquad, 2> bodyBandPass;

    // fs4 is the oversampled rate the section runs at.
    void prepare(double fs4) noexcept
    {
        bodyEnvelopeCoeff = onePoleCornerCoefficient(135.0, fs4);
        for (auto& filter : bodyBandPass)
        {
            filter.coefficients = biquad_design::bandPass(fs4, 410.0f, 1.35f);
            filter.reset();
        }
    }

    float process(const Frame& f, ChannelState& state, int channel, float y) noexcept
    {
        // The envelope follows the signed signal: a low-passed copy, not a level.
        state.bodyEnvelope += (y - state.bodyEnvelope) * bodyEnvelopeCoeff;
        const float band = bodyBandPass[static_cast<size_t>(channel)].processSample(y);
        return y + f.m * (f.kSat * tanhFloat(3.0f * state.bodyEnvelope) - f.kCut * band);
    }

    // The same steps over a run of frames (those with runs[i] set), with the recursive filters first
    // and the saturation of the whole run after, so its tanh values are worked out together.
    static constexpr int maxRun = 64;

    void processRun(const Frame* frames, const bool* runs, ChannelState& state, int channel, float* y,
                    int count) noexcept
    {
        ChannelState* states[] = {&state};
        float* channels[] = {y};
        processRuns<1>(frames, runs, states, channel, channels, count);
    }

    // K channels (from firstChannel on) side by side: their recursions are independent, so the
    // processor overlaps them, and each channel's arithmetic stays that of one channel alone.
    template <int K>
    void processRuns(const Frame* frames, const bool* runs, ChannelState* const* states, int firstChannel,
                     float* const* y, int count) noexcept
    {
        // Local copies keep the filter states in registers: y may point anywhere.
        std::array<Biquad, K> bandPass;
        float envelope[K];
        for (int k = 0; k < K; ++k)
        {
            bandPass[static_cast<size_t>(k)] = bodyBandPass[static_cast<size_t>(firstChannel + k)];
            envelope[k] = states[k]->bodyEnvelope;
        }
        float driven[K][maxRun]{}, band[K][maxRun]{};
        for (int i = 0; i < count; ++i)
        {
            if (!runs[i])
                continue;
            for (int k = 0; k < K; ++k)
            {
                envelope[k] += (y[k][i] - envelope[k]) * bodyEnvelopeCoeff;
                driven[k][i] = 3.0f * envelope[k];
                band[k][i] = bandPass[static_cast<size_t>(k)].processSample(y[k][i]);
            }
        }
        for (int k = 0; k < K; ++k)
        {
            states[k]->bodyEnvelope = envelope[k];
            bodyBandPass[static_cast<size_t>(firstChannel + k)] = bandPass[static_cast<size_t>(k)];
            tanhBlock(driven[k], driven[k], count);
            for (int i = 0; i < count; ++i)
                if (runs[i])
                    y[k][i] = y[k][i] + frames[i].m * (frames[i].kSat * driven[k][i] - frames[i].kCut * band[k][i]);
        }
    }
};
