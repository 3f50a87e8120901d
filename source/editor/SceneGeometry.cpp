/*
 * Turns a scene rectangle and a few display levels into positions, sizes and alphas for drawing.
 * The functions keep no state and draw nothing, so equal inputs give equal results and they can be
 * called in any order, apart from results passed on: attackScopeArea and attackGain supply
 * arguments for attackTrace, and densityHalo takes a dot from densityCloud. Sizes are fractions of
 * the area, so the figures scale with the window. Where enableLevel is a parameter, it scales the
 * opacity or strength and leaves the geometry alone.
 */
#include "SceneGeometry.h"

#include <algorithm>
#include <cmath>

namespace scenes
{
namespace
{
float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

juce::Rectangle<float> grown(juce::Rectangle<float> r, float pad)
{
    // A negative pad shrinks the rectangle. Width and height stop at 0, so a pad larger than half
    // the size gives an empty rectangle, not an inverted one.
    return {r.getX() - pad, r.getY() - pad, std::max(0.0f, r.getWidth() + 2.0f * pad),
            std::max(0.0f, r.getHeight() + 2.0f * pad)};
}
} // namespace

BodyFigure bodyFigure(juce::Rectangle<float> area, float activity, float bodyPulse, float enableLevel)
{
    const float a = activity, o = a * bodyPulse;
    BodyFigure f;
    // Without activity the sprite takes 64 % of the width and 84 % of the height. With activity
    // and pulse both at 1 it reaches 106.5 % and 104.5 %, slightly past the area. The pulse is
    // multiplied by activity, so it moves nothing at activity 0.
    const float sw = (a * 0.36f + 0.64f + o * 0.065f) * area.getWidth();
    const float sh = (a * 0.16f + 0.84f + o * 0.045f) * area.getHeight();
    f.centre = {area.getX() + area.getWidth() * 0.5f, area.getY() + area.getHeight() * 0.5f};
    f.sprite = {f.centre.x - sw * 0.5f, f.centre.y - sh * 0.5f, sw, sh};
    if (a > 0.0f)
    {
        f.glow = grown(f.sprite, area.getWidth() * 0.13f * a);
        f.glowAlpha = (o * 0.11f + 0.095f) * a * a * enableLevel;
    }
    f.spriteOpacity = (a * 0.78f + 0.22f) * enableLevel;
    return f;
}

float tapeLampLevel(float pulsedLevel, float levelDisplay, float activity, float enableLevel)
{
    // At full activity the lamp saturates once the weighted level reaches about 0.56; a level of
    // 0.5 gives 0.9. enableLevel is applied after the clamp, so even a saturated lamp fades in
    // step with it.
    return clamp01((pulsedLevel * 0.42f + levelDisplay * 0.58f) * activity * 1.8f) * enableLevel;
}

juce::Rectangle<float> lampSocket(juce::Rectangle<float> lamp)
{
    return grown(lamp, -lamp.getWidth() * 0.19f);
}

SheenSizes sheenSizes(juce::Rectangle<float> area, float activity, float enableLevel, float sheenDrive)
{
    const float a = activity;
    SheenSizes s;
    s.centre = {area.getX() + area.getWidth() * 0.5f, area.getY() + area.getHeight() * 0.5f};
    // At activity 0.5 the mix is 2 * 0.25 = 0.5 and the frame's side 0.55 of the height; the side
    // runs from 0.22 to 0.88 over activity 0..1.
    s.mix = (3.0f - 2.0f * a) * a * a;
    s.size = (s.mix * 0.66f + 0.22f) * area.getHeight();
    s.drive = (sheenDrive * 0.55f + 0.45f) * a;
    // Activity must not be negative: pow with a negative base and this exponent gives NaN.
    s.strength = std::pow(a, 0.82f) * enableLevel;
    s.frame = {s.centre.x - s.size * 0.5f, s.centre.y - s.size * 0.5f, s.size, s.size};
    s.glow = grown(s.frame, (s.drive * 0.14f + 0.08f) * s.size);
    s.glowAlpha = (s.drive * 0.45f + 0.32f) * s.strength;
    s.sunspotRadius = s.size * 0.425f;
    return s;
}

FrameChoice solarFrames(float position, float strength)
{
    // fmod keeps the sign of its input, so -3 stays -3 and becomes 29 below. NaN and infinity
    // start the film at 0.
    float p = std::isfinite(position) ? std::fmod(position, filmPeriod) : 0.0f;
    if (p < 0.0f)
        p += filmPeriod;
    constexpr int last = (int)filmPeriod - 1;
    // A tiny negative remainder plus 32 can round to exactly 32, so the clamp is needed to keep n
    // at 31.
    const int n = std::clamp((int)p, 0, last);

    FrameChoice choice;
    choice.draws[(size_t)choice.count++] = {n + 4, strength};
    if (n < last)
        choice.draws[(size_t)choice.count++] = {n + 5, (p - (float)n) * strength};
    // The last four positions fade in frames 0..3, which lead into frame 4, where position 0 starts.
    constexpr float wrapStart = filmPeriod - 4.0f;
    // Position 30.5 draws frame 34 in full, frame 35 at 0.5 and frame 2 at 2.5 * 0.25 = 0.625,
    // each times the strength. Frame 35 is the last, so n = 31 has no next frame to blend and at
    // most two draws.
    if (p > wrapStart)
        choice.draws[(size_t)choice.count++] = {n - (int)wrapStart, (p - wrapStart) * 0.25f * strength};
    return choice;
}

std::array<Sunspot, 3> sunspotAreas(juce::Point<float> centre, float radius, float sunspotAngle)
{
    std::array<Sunspot, 3> spots{};
    for (int k = 0; k < 3; ++k)
    {
        // The spots sit about a quarter turn apart. The cosine is both the visibility test and the
        // foreshortening: a spot narrows towards the edge of the disc and is skipped behind it,
        // while its slot in the array stays in place.
        const float angle = (float)k * 1.57f + sunspotAngle;
        const float c = std::cos(angle);
        if (c <= 0.0f)
            continue;
        const float scale = k == 0 ? 1.0f : (float)k * 0.06f + 0.46f;
        const float w = radius * 0.45f * c * scale;
        const float h = radius * 0.3f * scale;
        const float x = std::sin(angle) * radius * 0.86f + centre.x - w * 0.5f;
        const float y = (0.23f - (float)k * 0.34f) * radius + centre.y - h * 0.5f;
        spots[(size_t)k] = {true, {x, y, w, h}};
    }
    return spots;
}

ScopeArea attackScopeArea(juce::Rectangle<float> area)
{
    ScopeArea s;
    s.x0 = area.getX() + area.getWidth() * 0.035f;
    s.y0 = area.getY() + area.getHeight() * 0.17f;
    s.width = std::max(0.0f, area.getWidth() - area.getWidth() * 0.07f);
    s.height = std::max(0.0f, area.getHeight() - area.getHeight() * 0.34f);
    s.midY = s.y0 + s.height * 0.5f;
    return s;
}

float attackGain(const std::array<float, scopePoints>& scope, float activity)
{
    float peak = 0.0f;
    for (float v : scope)
        peak = std::max(peak, std::abs(v));
    // With full activity a peak of 0.8 gives a gain of 0.92 / 0.8 = 1.15, so the trace reaches
    // 0.92. A peak of 0.05 without activity gives 0.5 / 0.1 = 5 and only 0.25.
    return (activity * 0.42f + 0.5f) / std::max(peak, 0.1f);
}

std::array<juce::Point<float>, scopePoints> attackTrace(const ScopeArea& area,
                                                        const std::array<float, scopePoints>& scope, float gain)
{
    std::array<juce::Point<float>, scopePoints> points;
    for (int n = 0; n < scopePoints; ++n)
    {
        const float t = (float)n / (float)(scopePoints - 1);
        const float taper = std::min(1.0f, std::min(t, 1.0f - t) * 12.0f);
        // The clamp keeps the trace within 0.48 of the height from the centre line, whatever gain
        // is passed in. Positive samples are subtracted because y grows downwards.
        const float v = std::clamp(gain * scope[(size_t)n], -1.0f, 1.0f);
        points[(size_t)n] = {area.x0 + area.width * t, area.midY - taper * v * area.height * 0.48f};
    }
    return points;
}

float attackStrokeLevel(float levelDisplay, float enableLevel)
{
    return clamp01(levelDisplay * 1.65f) * enableLevel;
}

DensityCloud densityCloud(juce::Rectangle<float> area, float activity, float enableLevel, float densityDrive,
                          float densitySpin)
{
    const float a = activity;
    DensityCloud cloud;
    const float d = (a * 0.65f + 0.35f) * densityDrive;
    const float cx = area.getCentreX(), cy = area.getCentreY(), h = area.getHeight();
    cloud.drive = d;
    cloud.radius = (0.42f - a * 0.13f + d * 0.14f) * h;
    cloud.haloAlpha = d * 0.23f + 0.12f;
    const float s = std::sin(densitySpin), c = std::cos(densitySpin);
    const float strength = (a * 0.75f + 0.25f) * enableLevel;
    const float baseSize = (a * 0.011f + 0.017f + d * 0.008f) * h;

    for (int n = 0; n < densityDotCount; ++n)
    {
        // A Fibonacci sphere: the golden angle spreads the points evenly.
        const float yN = 1.0f - ((float)n + 0.5f) * 2.0f / (float)densityDotCount;
        const float r = std::sqrt(1.0f - yN * yN);
        const float phi = (float)n * 2.399963f;
        const float x0 = r * std::cos(phi), z0 = r * std::sin(phi);
        const float z = z0 * c + x0 * s;
        const float xr = x0 * c - z0 * s;
        // z lies within -1..1, so the divisor stays between 0.75 and 1.25 and near dots are drawn
        // up to a third larger.
        const float perspective = 1.0f / (1.0f - z * 0.25f);
        // This factor of 0.86..1 scales a dot's distance from the centre, not its brightness; the
        // term in n puts the dots out of step.
        const float twinkle = std::sin(2.0f * densitySpin + (float)n * 1.7f) * 0.07f + 0.93f;

        auto& dot = cloud.dots[(size_t)n];
        dot.centre = {xr * cloud.radius * 1.2f * perspective * twinkle + cx,
                      yN * cloud.radius * perspective * twinkle + cy};
        dot.size = baseSize * perspective;
        dot.brightness = (z * 0.31f + 0.58f + d * 0.11f) * strength;
        dot.whiteness = clamp01((z + d) * 0.6f);
    }
    return cloud;
}

juce::Rectangle<float> densityHalo(const DensityDot& dot)
{
    const float D = dot.size;
    // A core of 10 gives a side of 22.8. The corner lies 0.5 + 0.64 = 1.14 cores from the centre,
    // half the side, so the halo is concentric.
    const float side = std::max(0.0f, D + 1.28f * D);
    return {dot.centre.x - D * 0.5f - 0.64f * D, dot.centre.y - D * 0.5f - 0.64f * D, side, side};
}
} // namespace scenes
