/*
 * Turns clock readings and audio levels into the eased values, timers and repaint decisions of an
 * animated display. The functions keep no state of their own: callers hold it and pass it in.
 * Elapsed seconds from tickSeconds can go through coefficient to become the k that approach
 * applies, and approach and meterStep return whether the value moved.
 */
#include "Animation.h"

#include <algorithm>
#include <cmath>

namespace animation
{
namespace
{
// +36 dBFS: nothing the display draws changes beyond it.
constexpr float levelCeiling = 64.0f;
constexpr float scopeCeiling = 16.0f;
} // namespace

bool approach(float& x, float target, float k) noexcept
{
    if (x == target)
        return false;
    x = x + (target - x) * k;
    // Easing alone closes in ever more slowly; the snap lets the equality test above succeed on
    // the next call, so the motion ends.
    if (std::abs(target - x) < snapDistance)
        x = target;
    return true;
}

float coefficient(float dt, float tau) noexcept
{
    return 1.0f - std::exp(-dt / tau);
}

float tickSeconds(double nowMs, double lastTickMs) noexcept
{
    const double dt = (nowMs - lastTickMs) * 0.001;
    if (!(dt > 0.0)) // also catches a clock that went backwards or NaN
        return 0.0f;
    return (float)std::min(dt, tickCeilingSeconds);
}

float levelTarget(float level) noexcept
{
    return std::min(1.0f, 1.75f * std::sqrt(std::max(0.0f, level - 0.0006f)));
}

float tempoRate(float tempoBpm) noexcept
{
    if (tempoBpm > 0.0f)
        return std::clamp(tempoBpm / 60.0f, 0.25f, 5.0f);
    return 0.9f;
}

float badgeTarget(float lowRms, float midRms, float highRms, float midAverage) noexcept
{
    const float rise = (midRms - 1.55f * midAverage) * 10.0f;
    if (midRms > 0.025f && midRms > 0.85f * lowRms && midRms > 1.15f * highRms && rise >= 0.0f)
        return std::min(1.0f, rise);
    return 0.0f;
}

void scheduleBlink(double nowMs, double& nextBlinkMs, double& blinkUntilMs, juce::Random& random) noexcept
{
    if (nextBlinkMs <= 0.0)
        nextBlinkMs = nowMs + 3300.0 + 2300.0 * random.nextDouble();
    if (nowMs >= nextBlinkMs)
    {
        blinkUntilMs = nowMs + blinkMs;
        // Counted from now, not from the missed time, so a long gap between calls brings one blink
        // rather than a burst.
        nextBlinkMs = nowMs + 6500.0 + 9000.0 * random.nextDouble();
    }
}

float cardClockAt(double nowMs, double cycleStartMs) noexcept
{
    return (float)std::fmod((nowMs - cycleStartMs) * 0.001, (double)cardCycleSeconds);
}

bool cardInFlip(float t) noexcept
{
    const float sinceFlip = t - 20.0f;
    return (sinceFlip >= 0.0f && sinceFlip < 0.64f) || sinceFlip >= 4.14f;
}

bool cardNeedsRepaint(float before, float after) noexcept
{
    // The last test catches a tick that jumps the whole flip: from 19.9 to 20.7 neither end is
    // inside, yet 20.64 was crossed.
    return cardInFlip(before) || cardInFlip(after) || ((before >= 20.64f) != (after >= 20.64f));
}

bool meterStep(float& meterLevel, float target, float dt) noexcept
{
    const float tau = target > meterLevel ? 0.019f : 0.105f;
    const float candidate = meterLevel + coefficient(dt, tau) * (target - meterLevel);
    // A step within the dead band is dropped, not saved up, so the level can rest just short of
    // its target. A NaN step is rejected too.
    if (!(std::abs(candidate - meterLevel) > meterDeadBand))
        return false;
    meterLevel = candidate;
    return true;
}

void copyScope(const AnalysisFeed& feed, std::array<float, AnalysisFeed::scopeSize>& out) noexcept
{
    constexpr unsigned size = AnalysisFeed::scopeSize;
    const auto count = (unsigned)feed.scopeCount.load(std::memory_order_relaxed);
    const unsigned n = std::min(count, size);
    for (unsigned i = 0; i < size; ++i)
    {
        if (i < size - n)
        {
            out[i] = 0.0f;
            continue;
        }
        // Once the ring has filled, count % size is the oldest slot. With count 3, the last three
        // outputs read slots 0, 1 and 2.
        const float v = feed.scope[(count + i) % size].load(std::memory_order_relaxed);
        out[i] = std::isfinite(v) ? std::clamp(v, -scopeCeiling, scopeCeiling) : 0.0f;
    }
}

float safeLevel(float value) noexcept
{
    if (!(value > 0.0f)) // negative, zero or NaN
        return 0.0f;
    return std::min(value, levelCeiling);
}
} // namespace animation
