/*
 * Turns a control's bounds and animated state into the rectangles, points, angles and opacities it
 * is drawn with. Nothing is kept between calls, so equal arguments give equal results. The knob's
 * shadow and picture are measured from the rectangle passed in, so they follow a press when given
 * the result of pressedKnob.
 */
#include "ControlGeometry.h"

#include <algorithm>
#include <cmath>

namespace controls
{
namespace
{
// A negative size becomes zero while x and y stay as given, so a tiny control yields an empty
// rectangle, not an inverted one.
juce::Rectangle<float> sized(float x, float y, float w, float h)
{
    return {x, y, std::max(0.0f, w), std::max(0.0f, h)};
}
} // namespace

juce::Rectangle<float> pressedKnob(juce::Rectangle<float> k, float press)
{
    // Both shrinks use the width, so a pressed knob stays round.
    const float d = k.getWidth() * 0.033f * press;
    // At full press a 100 x 100 knob becomes 93.4 x 93.4, offset by (3.3, 7.1).
    return sized(k.getX() + d, k.getY() + d + k.getHeight() * 0.038f * press, k.getWidth() - 2.0f * d,
                 k.getHeight() - 2.0f * d);
}

juce::Rectangle<float> knobShadow(juce::Rectangle<float> knob, float press)
{
    const float w = knob.getWidth(), s = w * 0.075f;
    // At rest the growth and the downward shift cancel at the top edge, so the shadow shows 15 %
    // of the width below the knob and none above.
    return sized(knob.getX() - s, knob.getY() - s + (0.075f - press * 0.035f) * w, w + 2.0f * s,
                 knob.getHeight() + 2.0f * s);
}

float knobShadowAlpha(float press)
{
    return 0.66f - press * 0.22f;
}

juce::Rectangle<float> knobPicture(juce::Rectangle<float> knob)
{
    const float m = knob.getWidth() * 0.049f;
    return sized(knob.getX() - m, knob.getY() - m, knob.getWidth() + 2.0f * m, knob.getHeight() + 2.0f * m);
}

float pointerAngle(float startAngle, float endAngle, float proportion)
{
    // Not clamped: a proportion outside 0..1 runs past the end angles.
    return startAngle + (endAngle - startAngle) * proportion;
}

juce::Point<float> onKnob(juce::Rectangle<float> knob, float angle, float radius)
{
    const float r = radius * knob.getWidth();
    // y grows downwards, so the cosine is subtracted: angle 0 points up, pi / 2 right.
    return {knob.getCentreX() + std::sin(angle) * r, knob.getCentreY() - std::cos(angle) * r};
}

// Stays between about 0.11 and 0.44, so no line vanishes.
float knurlAlpha(float t)
{
    // Brightest where t = 5.64 radians.
    return (std::cos(t - 5.64f) * 0.31f + 0.52f) * 0.53f;
}

FaderGeometry faderGeometry(juce::Rectangle<int> bounds, float position)
{
    const float W = (float)bounds.getWidth();
    FaderGeometry f;
    f.centreX = (float)bounds.getX() + W * 0.46f;
    f.slotX = f.centreX - W * 0.1f;
    f.top = (float)bounds.getY() + 3.0f;
    f.slotWidth = W * 0.2f;
    f.length = (float)bounds.getHeight() - 6.0f;
    f.slot = sized(f.slotX - 0.5f, f.top - 0.5f, f.slotWidth + 1.0f, f.length + 1.0f);
    // The position is a y in the same coordinates as the bounds; below the slot's end the height
    // clamps to zero.
    f.glow = sized(f.centreX - 0.8f, position, 1.6f, f.top + f.length - position);
    // Ten ticks span nine gaps, so the last lands on the slot's bottom.
    for (int i = 0; i < 10; ++i)
        f.tickY[(size_t)i] = juce::roundToInt(f.top + (float)i * f.length / 9.0f);
    f.tickLeft = f.centreX + W * 0.19f;
    f.tickRight = f.centreX + W * 0.31f;

    // Both cap sizes follow the width, so a tall fader keeps a square-ish cap.
    const float cw = W * 0.5f, ch = W * 0.39f;
    f.cap = {f.centreX - cw / 2.0f, position - ch / 2.0f, cw, ch};
    const float pad = W * 0.04f;
    f.capShadow = sized(f.cap.getX() - pad, f.cap.getY() - pad + W * 0.06f, cw + 2.0f * pad, ch + 2.0f * pad);
    return f;
}

SwitchGeometry switchGeometry(float W, float H, bool down, float pressLevel)
{
    SwitchGeometry s;
    s.well = sized(0.7f, 0.7f, W - 1.4f, H - 1.4f);
    s.corner = s.well.getHeight() * 0.21f;
    // While down, the face rests at 0.45 even after the press level has faded; a stronger press
    // still shows.
    s.press = std::max(down ? 0.45f : 0.0f, pressLevel);
    const float inset = s.press * 0.5f + 1.5f;
    s.face = sized(s.well.getX() + inset, s.well.getY() + inset + s.press * 1.2f, s.well.getWidth() - 2.0f * inset,
                   s.well.getHeight() - 2.0f * inset);
    s.rim = sized(s.face.getX() + 0.35f, s.face.getY() + 0.35f, s.face.getWidth() - 0.7f, s.face.getHeight() - 0.7f);
    s.lamp = {s.face.getX() + s.face.getWidth() * 0.17f, s.face.getY() + s.face.getHeight() * 0.5f};
    s.text = sized(s.face.getX() + s.face.getWidth() * 0.18f, s.face.getY(), s.face.getWidth() * 0.82f,
                   s.face.getHeight());
    return s;
}
} // namespace controls
