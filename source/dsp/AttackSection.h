#pragma once

#include "ChannelState.h"
#include "Lanes.h"
#include "OnePole.h"

#include <algorithm>
#include <cmath>

// Attack is a transient shaper: a fast and a slow envelope of the signal's magnitude tell how
// sharply the level is rising, and rising edges get a gain above 1, shaped further by the level at
// the chain input. At high settings a soft limit keeps the boost from running away.
struct AttackSection
{
    // Terms shared by every channel of one oversampled frame.
    struct Frame
    {
        float C;
        float E;
        float S;
        float Z;
        float Zs;
        float c5;
        float c22;
        float soften;
        float loudTerm; // 0.7 C S (1 - E), the extra gain for loud material
    };

    // Blends in the behaviour of high settings, from punch 0.4 to 0.75; also sets how much of the
    // output correction is given back.
    static float highSettingBlend(float C) noexcept { return std::clamp((C - 0.4f) / 0.35f, 0.0f, 1.0f); }

    static Frame frame(float C) noexcept
    {
        const float E = highSettingBlend(C);
        const float S = std::clamp((C - 0.25f) / 0.35f, 0.0f, 1.0f);
        const float Z = 1.0f - 0.42f * std::clamp((C - 0.22f) / 0.53f, 0.0f, 1.0f);
        const float cube = C * C * C;
        return {C,
                E,
                S,
                Z,
                0.45f * (1.0f - Z),
                5.0f * cube,
                2.2f * cube,
                0.82f * E * (0.25f + 0.75f * (E * E * E)),
                0.7f * C * S * (1.0f - E)};
    }

    // The chain's output gain in dB with the correction for the level Attack adds: -2.7 dB per
    // unit of punch, plus up to 1.55 dB as punch goes from 0.4 to 0.75. Evaluated in this order;
    // adding a separately rounded correction to `outDb` could differ in the last bit.
    static float outputGainDb(float outDb, float punch) noexcept
    {
        return outDb - 2.7f * punch + 1.55f * highSettingBlend(punch);
    }

    float attackFastCoeff = 0.0f;
    float attackSlowCoeff = 0.0f;
    float attackLevelCoeff = 0.0f;

    // fs4 is the oversampled rate the section runs at.
    void prepare(double fs4) noexcept
    {
        attackFastCoeff = onePoleTimeCoefficient(0.0012, fs4);
        attackSlowCoeff = onePoleTimeCoefficient(0.035, fs4);
        attackLevelCoeff = onePoleTimeCoefficient(0.015, fs4);
    }

    // y is the signal reaching the section, x the chain input after the input gain.
    float process(const Frame& f, ChannelState& state, float y, float x) noexcept
    {
        const float U = state.attackLevel;
        advanceEnvelopes(state, y, x);
        return y * gain(f, state.attackFast, state.attackSlow, U, std::abs(x));
    }

    // The same steps over a run of frames (those with runs[i] set): the envelopes first, then the
    // gains, which depend on nothing but the envelopes and the input, so the compiler can work
    // them out several frames at a time.
    static constexpr int maxRun = 64;

    void processRun(const Frame* frames, const bool* runs, ChannelState& state, float* y, const float* x,
                    int count) noexcept
    {
        ChannelState* states[] = {&state};
        float* ys[] = {y};
        const float* xs[] = {x};
        processRuns<1>(frames, runs, states, ys, xs, count);
    }

    // K channels side by side: their envelopes run together, each with the arithmetic of one alone.
    template <int K>
    void processRuns(const Frame* frames, const bool* runs, ChannelState* const* states, float* const* y,
                     const float* const* x, int count) noexcept
    {
        float fast[K][maxRun], slow[K][maxRun], level[K][maxRun];
        ChannelState local[K];
        for (int k = 0; k < K; ++k)
            local[k] = *states[k];
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < K; ++k)
            {
                level[k][i] = local[k].attackLevel;
                if (runs[i])
                    advanceEnvelopes(local[k], y[k][i], x[k][i]);
                fast[k][i] = local[k].attackFast;
                slow[k][i] = local[k].attackSlow;
            }
        for (int k = 0; k < K; ++k)
        {
            states[k]->attackFast = local[k].attackFast;
            states[k]->attackSlow = local[k].attackSlow;
            states[k]->attackLevel = local[k].attackLevel;
            applyGains(frames, runs, fast[k], slow[k], level[k], y[k], x[k], count);
        }
    }

private:
    // Four frames at a time in vector lanes, the same arithmetic as one at a time.
    static void applyGains(const Frame* frames, const bool* runs, const float* fast, const float* slow,
                           const float* level, float* y, const float* x, int count) noexcept
    {
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            const auto f = FrameLanes::gather(frames + i);
            const lanes::F4 g = gain(f, lanes::load(fast + i), lanes::load(slow + i), lanes::load(level + i),
                                     lanes::abs(lanes::load(x + i)));
            const lanes::F4 v = lanes::load(y + i);
            const lanes::F4 running = lanes::lessThan(
                lanes::make(runs[i] ? 0.0f : 1.0f, runs[i + 1] ? 0.0f : 1.0f, runs[i + 2] ? 0.0f : 1.0f,
                            runs[i + 3] ? 0.0f : 1.0f),
                lanes::splat(0.5f));
            lanes::store(y + i, lanes::select(running, v * g, v));
        }
        for (; i < count; ++i)
        {
            const float g = gain(frames[i], fast[i], slow[i], level[i], std::abs(x[i]));
            y[i] = runs[i] ? y[i] * g : y[i];
        }
    }

    void advanceEnvelopes(ChannelState& state, float y, float x) const noexcept
    {
        const float a = std::abs(y);
        state.attackFast += (a - state.attackFast) * attackFastCoeff;
        state.attackSlow += (a - state.attackSlow) * attackSlowCoeff;
        state.attackLevel += (std::abs(x) - state.attackLevel) * attackLevelCoeff;
    }

    // Four frames' terms, one frame per lane.
    struct FrameLanes
    {
        lanes::F4 C, E, S, Z, Zs, c5, c22, soften, loudTerm;

        static FrameLanes gather(const Frame* f) noexcept
        {
            const auto of = [f](float Frame::*field) {
                return lanes::make(f[0].*field, f[1].*field, f[2].*field, f[3].*field);
            };
            return {of(&Frame::C),  of(&Frame::E),   of(&Frame::S),      of(&Frame::Z),       of(&Frame::Zs),
                    of(&Frame::c5), of(&Frame::c22), of(&Frame::soften), of(&Frame::loudTerm)};
        }
    };

    // fast and slow are the envelopes after this sample's update; U is the level envelope before it.
    // Written once for one frame (V = float) and for four (V = lanes::F4): the order of the
    // operations is the one the sound was tuned with, and both must keep it.
    template <typename F, typename V> static V gain(const F& f, V fast, V slow, V U, V P) noexcept
    {
        using lanes::clamp;
        using lanes::max;
        using lanes::min;
        // Allowed past 1 so that the sharpest onsets reach the Tx term.
        const V T = clamp((fast - slow) / (slow + 0.04f), 0.0f, 1.2f);
        const V Tx = max(T - 0.65f, 0.0f);

        const V W = clamp((0.068f - U) / 0.019f, 0.0f, 1.0f);
        const V Yq = clamp((0.033f - U) / 0.02f, 0.0f, 1.0f);
        const V X = clamp((U - 0.16f) / 0.055f, 0.0f, 1.0f);

        const V R = clamp((P - 0.42f) / 0.1f, 0.0f, 1.0f);
        const V Q = clamp((P - 0.435f) / 0.055f, 0.0f, 1.0f);
        const V G1 = clamp((0.48f - P) / 0.045f, 0.0f, 1.0f) * clamp((P - 0.3f) / 0.1f, 0.0f, 1.0f);
        const V G2 = clamp((P - 0.32f) / 0.12f, 0.0f, 1.0f);

        const V boost = f.C * (0.016f + 1.65f * T * (1.0f - f.Zs)) + f.Z * f.c5 * (Tx * Tx) +
                        (1.0f - 0.78f * f.S * Q * W) * f.c22 * R * min(2.0f * T, 1.0f) * ((1.0f - W) * f.Zs + f.Z) +
                        0.65f * f.C * f.S * Yq * G1;
        const V over = max(boost - 0.55f, 0.0f);
        return 1.0f + boost - f.soften * (over * over) / (over + 0.24f) + f.loudTerm * X * G2;
    }
};
