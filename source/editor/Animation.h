#pragma once

#include "dsp/AnalysisFeed.h"

#include <juce_core/juce_core.h>

#include <array>

// The per-tick arithmetic of the window's animation, as plain functions of numbers, so every
// rule can be checked without a window or a clock.
namespace animation
{
constexpr double tickCeilingSeconds = 0.05;
// The timer ticks at tickHz while anything moves; after ticksBeforeResting ticks in which nothing
// did (or while the window is hidden) it rests at restingTickHz, and a change or a touch of the
// mouse brings it back.
constexpr int tickHz = 60, restingTickHz = 10;
constexpr int ticksBeforeResting = 30;
// A window that shows is asked whether it has been minimised every this many ticks (0.5 s at
// 60 Hz); whether it is hidden, every tick.
constexpr int ticksBetweenShowingChecks = 30;
constexpr float snapDistance = 0.002f;
constexpr double freshnessMs = 125.0;
constexpr float sectionActiveThreshold = 0.001f;
constexpr float attackLevelThreshold = 0.003f;
constexpr double clipLampMs = 180.0;
constexpr double blinkMs = 110.0;
constexpr float cardCycleSeconds = 24.78f;
constexpr float meterDeadBand = 0.003f;
// The time constants, in seconds, with which the displays follow their targets: quick, middling
// (the level's rise) and slow (falls, and the reels' speed).
constexpr float smoothing35 = 0.035f, smoothing45 = 0.045f, smoothing75 = 0.075f;

// Moves x towards target by the fraction k and snaps it there once within 0.002. Returns whether
// x changed, so a settled value stops asking for repaints.
bool approach(float& x, float target, float k) noexcept;

// The smoothing fraction for one step of dt seconds with time constant tau seconds.
float coefficient(float dt, float tau) noexcept;

// Seconds since the previous tick, clamped to 0 .. 50 ms so a stall moves animations one step.
float tickSeconds(double nowMs, double lastTickMs) noexcept;

// The displayed level the smoothed level heads for: a square-root law, 0 below the noise floor.
float levelTarget(float level) noexcept;

// Beats per second for a host tempo; 0.9 without one.
float tempoRate(float tempoBpm) noexcept;

// The badge's glow target for a mid-band transient, from the band levels and the slow mid average.
float badgeTarget(float lowRms, float midRms, float highRms, float midAverage) noexcept;

// Plans the badge blinks: the first 3.3 to 5.6 s after the window shows, then every 6.5 to
// 15.5 s, each 110 ms long.
void scheduleBlink(double nowMs, double& nextBlinkMs, double& blinkUntilMs, juce::Random& random) noexcept;

// Position in the card cycle, and whether a tick that moves it from `before` to `after` changes
// the card's picture (inside a flip, or crossing from face to back).
float cardClockAt(double nowMs, double cycleStartMs) noexcept;
bool cardInFlip(float t) noexcept;
bool cardNeedsRepaint(float before, float after) noexcept;

// One meter step towards the limiter's reduction: 19 ms rise, 105 ms fall. Steps of 0.003 or
// less are dropped; returns whether the meter moved.
bool meterStep(float& meterLevel, float target, float dt) noexcept;

// The feed's scope ring in time order, oldest first, with zeros in front while the ring has not
// yet filled. The count is compared as unsigned, so a wrapped count reads as a full ring.
void copyScope(const AnalysisFeed& feed, std::array<float, AnalysisFeed::scopeSize>& out) noexcept;

// A level as the display takes it: non-finite or negative values count as silence, and levels
// far beyond full scale as that bound.
float safeLevel(float value) noexcept;
} // namespace animation
