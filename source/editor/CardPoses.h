#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where the playing card is at any moment of its 24.78 s cycle, as plain numbers, so the flip
// can be checked without pixels. Offsets are fractions of the resting card's size.
namespace card
{
inline constexpr int bandCount = 7;

// t^3 (t (6t - 15) + 10) of t clamped to 0..1.
float smootherstep(float t);

struct Pose
{
    float dx = 0.0f, dy = 0.0f, lift = 0.0f, rot = 0.0f, alpha = 1.0f, squash = 0.0f;
};

enum class Face
{
    front,
    back
};

struct Placed
{
    Face face = Face::front;
    Pose pose;
};

// The cards to draw at `clock`, in drawing order (the outgoing one first, the incoming on top).
struct Scene
{
    std::array<Placed, 2> cards{};
    int count = 0;
    bool changing = false; // a change is under way: the frame moves from tick to tick
};
Scene sceneAt(float clock);

// The card's rectangle for a pose, around the resting rectangle's centre.
juce::Rectangle<float> cardRect(juce::Rectangle<float> rest, const Pose& pose);

// The four stacked shadow layers under a card, widest first, with their alphas and corner sizes.
struct ShadowLayer
{
    juce::Rectangle<float> area;
    float alpha = 0.0f;
    float corner = 0.0f;
};
std::array<ShadowLayer, 4> shadowLayers(juce::Rectangle<float> rest, juce::Rectangle<float> card, const Pose& pose);

// A bent card below this lift is drawn flat, in one piece.
inline constexpr float flatLift = 0.001f;

// One horizontal edge of a bent card, at fraction t of its height (0 top .. 1 bottom).
struct BandEdge
{
    float left = 0.0f, right = 0.0f, y = 0.0f;
};
BandEdge bandEdge(juce::Rectangle<float> card, float lift, float t);
} // namespace card
