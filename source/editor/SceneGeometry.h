#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The numbers behind the five section scenes, as plain functions of the scene rectangle and the
// display values, so what a scene shows can be checked without pixels. All in editor pixels.
namespace scenes
{
// Body: the section sprite breathing with its activity and the low-end pulse, over an orange glow.
struct BodyFigure
{
    juce::Point<float> centre;
    juce::Rectangle<float> sprite;
    juce::Rectangle<float> glow;  // empty without activity
    float glowAlpha = 0.0f;       // at the centre of the glow, fading to nothing at its edge
    float spriteOpacity = 0.0f;
};
BodyFigure bodyFigure(juce::Rectangle<float> area, float activity, float bodyPulse, float enableLevel);

// Tape: brightness 0..1 of the lit lamps, from the level with and without the beat pulse.
float tapeLampLevel(float pulsedLevel, float levelDisplay, float activity, float enableLevel);

// The dark socket under a lamp picture: the lamp shrunk by 19 % of its width on every side.
juce::Rectangle<float> lampSocket(juce::Rectangle<float> lamp);

// Sheen: the size of the sun and the strength of its glow.
struct SheenSizes
{
    float mix = 0.0f;    // smoothstep of the activity: 0 pale frames, 1 footage frames
    float size = 0.0f;   // side of the square frame
    float drive = 0.0f;
    float strength = 0.0f; // activity^0.82 times the enable level: the alpha of everything drawn
    juce::Point<float> centre;
    juce::Rectangle<float> frame;
    juce::Rectangle<float> glow;
    float glowAlpha = 0.0f;
    float sunspotRadius = 0.0f; // the sunspots are clipped to a disc of this radius
};
SheenSizes sheenSizes(juce::Rectangle<float> area, float activity, float enableLevel, float sheenDrive);

// The film runs through positions 0 .. filmPeriod; its 36 frames overlap the wrap (see solarFrames).
inline constexpr float filmPeriod = 32.0f;

// One film frame to draw, with its alpha before the pale/footage cross-fade.
struct FrameDraw
{
    int index;
    float alpha;
};
struct FrameChoice
{
    std::array<FrameDraw, 3> draws{};
    int count = 0;
};

// Frames for film position p (0 <= p < filmPeriod): frame n + 4 in full, frame n + 5 blended in
// with the fraction, and near the end frames 0..3 blended in so the wrap back to 0 joins up. A
// position outside the period is wrapped into it first, so an index never leaves 0..35.
FrameChoice solarFrames(float position, float strength);

// Up to three sunspots drifting across the disc; a spot on the far side is not drawn.
struct Sunspot
{
    bool visible = false;
    juce::Rectangle<float> area;
};
std::array<Sunspot, 3> sunspotAreas(juce::Point<float> centre, float radius, float sunspotAngle);

// Attack: the oscilloscope's inner area and its centre line.
struct ScopeArea
{
    float x0 = 0.0f, y0 = 0.0f, width = 0.0f, height = 0.0f, midY = 0.0f;
};
ScopeArea attackScopeArea(juce::Rectangle<float> area);

inline constexpr int scopePoints = 256;

// The trace is normalised to the buffer's own peak, but a peak below 0.1 counts as 0.1 so that
// noise is not blown up to full height.
float attackGain(const std::array<float, scopePoints>& scope, float activity);

// The trace's points, left to right; the first and last twelfth taper into the centre line.
std::array<juce::Point<float>, scopePoints> attackTrace(const ScopeArea& area,
                                                        const std::array<float, scopePoints>& scope, float gain);

// Strength 0..1 of the trace strokes, from the level.
float attackStrokeLevel(float levelDisplay, float enableLevel);

// Density: a sphere of 72 glowing dots turning about its vertical axis.
inline constexpr int densityDotCount = 72;

struct DensityDot
{
    juce::Point<float> centre;
    float size = 0.0f;       // diameter of the core; the halo is 2.28 times as wide
    float brightness = 0.0f; // alpha of the core
    float whiteness = 0.0f;  // 0 warm yellow .. 1 near white
};
struct DensityCloud
{
    float drive = 0.0f;
    float radius = 0.0f;
    float haloAlpha = 0.0f; // times a dot's brightness
    std::array<DensityDot, densityDotCount> dots{};
};
DensityCloud densityCloud(juce::Rectangle<float> area, float activity, float enableLevel, float densityDrive,
                          float densitySpin);

// The halo around a dot of the given centre and core size.
juce::Rectangle<float> densityHalo(const DensityDot& dot);
} // namespace scenes
