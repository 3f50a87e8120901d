#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where the parts of a knob, a fader and the limiter switch go, as plain functions of the
// control's size and animated state, so they can be checked without pixels.
namespace controls
{
// A knob pressed by `press` (0..1): it shrinks by 3.3 % of its width on each side and sinks.
juce::Rectangle<float> pressedKnob(juce::Rectangle<float> knobArea, float press);

// The knob's drop shadow: the knob grown by 7.5 % of its width, moved down less as it is pressed.
juce::Rectangle<float> knobShadow(juce::Rectangle<float> knob, float press);
float knobShadowAlpha(float press);

// The knob picture overhangs the knob rectangle by 4.9 % of its width.
juce::Rectangle<float> knobPicture(juce::Rectangle<float> knob);

// The pointer's angle for a proportion of the travel between the two rotary angles.
float pointerAngle(float startAngle, float endAngle, float proportion);

// A point at `radius` (a fraction of the knob's width) from its centre, in direction `angle`
// (clockwise from 12 o'clock).
juce::Point<float> onKnob(juce::Rectangle<float> knob, float angle, float radius);

inline constexpr int knurlLines = 28;
// The knurl's light comes from a fixed direction: the shade of a line at absolute angle t.
float knurlAlpha(float t);

// The fader's slot, scale and cap for a fader of the given bounds with its cap at `position`.
struct FaderGeometry
{
    float centreX = 0.0f, slotX = 0.0f, slotWidth = 0.0f, top = 0.0f, length = 0.0f;
    juce::Rectangle<float> slot; // the rounded slot, half a pixel wider on every side
    juce::Rectangle<float> glow; // the value line from the cap down to the slot's bottom
    juce::Rectangle<float> cap;
    juce::Rectangle<float> capShadow;
    std::array<int, 10> tickY{};
    float tickLeft = 0.0f, tickRight = 0.0f;
};
FaderGeometry faderGeometry(juce::Rectangle<int> bounds, float position);

// The limiter switch: its dark well, the raised face (which sinks when pressed), lamp and word.
struct SwitchGeometry
{
    float press = 0.0f;
    juce::Rectangle<float> well, face, rim, text;
    float corner = 0.0f;
    juce::Point<float> lamp;
};
SwitchGeometry switchGeometry(float width, float height, bool down, float pressLevel);
} // namespace controls
