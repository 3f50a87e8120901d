/*
 * Computes where the cards and their shadows lie at a moment of the cycle, from its arguments
 * alone and without stored state. sceneAt turns the clock into one or two posed cards. The caller
 * passes each pose through cardRect and shadowLayers and, for a lifted card, uses bandEdge to bend
 * it.
 */
#include "CardPoses.h"

#include <algorithm>

namespace card
{
// The clamp lets callers write a delayed phase as (p - start) / length, which is 0 before it and 1
// after it.
float smootherstep(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
}

Scene sceneAt(float clock)
{
    const float T = clock - 20.0f;
    // The change to the back starts at 20 s, the change back 4.14 s later; each takes 0.64 s.
    const bool toBack = T < 4.14f;
    // At clock 20.32, T is 0.32 and p is 0.5. From T = 0.64 on p is at least 1, so the back rests
    // for 3.5 s until p starts again from 0.
    const float p = toBack ? T / 0.64f : (T - 0.64f - 3.5f) / 0.64f;
    const Face outgoing = toBack ? Face::front : Face::back;
    const Face incoming = toBack ? Face::back : Face::front;

    Scene scene;
    if (p <= 0.0f)
    {
        scene.cards[0] = {outgoing, {}};
        scene.count = 1;
        return scene;
    }
    if (p >= 1.0f)
    {
        scene.cards[0] = {incoming, {}};
        scene.count = 1;
        return scene;
    }

    scene.changing = true;
    const float E = smootherstep(p / 0.45f);
    if (E < 1.0f)
    {
        // F ends together with E at p = 0.45, so the outgoing card has fully faded when it is
        // dropped.
        const float F = smootherstep((p - 0.19f) / 0.26f);
        scene.cards[(size_t)scene.count++] = {outgoing, {-0.2f * E, -0.15f * E, 0.84f * E, -0.095f * E, 1.0f - F, 0.0f}};
    }
    if (p > 0.2f)
    {
        const float q = p - 0.2f;
        const float G = smootherstep(q / 0.52f);
        const float L = smootherstep((p - 0.3f) / 0.52f);
        const float O = smootherstep((p - 0.74f) / 0.075f);
        const float S = smootherstep((p - 0.82f) / 0.18f);
        const float U = smootherstep(q / 0.2f);
        scene.cards[(size_t)scene.count++] = {
            incoming, {0.19f * (1.0f - G), -0.11f * (1.0f - G), 1.0f - L, 0.085f * (1.0f - G), U, O * (1.0f - S)}};
    }
    return scene;
}

juce::Rectangle<float> cardRect(juce::Rectangle<float> rest, const Pose& pose)
{
    const float w0 = rest.getWidth(), h0 = rest.getHeight();
    const float cx = rest.getX() + w0 / 2.0f + w0 * pose.dx;
    const float cy = rest.getY() + h0 / 2.0f + h0 * pose.dy;
    const float cw = (1.0f - pose.squash * 0.008f) * w0;
    const float ch = (1.0f - pose.squash * 0.01f) * h0;
    return {cx - cw / 2.0f, cy - ch / 2.0f, cw, ch};
}

std::array<ShadowLayer, 4> shadowLayers(juce::Rectangle<float> rest, juce::Rectangle<float> card, const Pose& pose)
{
    const float w0 = rest.getWidth(), h0 = rest.getHeight();
    const float m = w0 * 0.026f;
    const float sx = card.getX() + m + w0 * 0.07f * pose.lift;
    const float sy = card.getY() + m + h0 * 0.065f * pose.lift + 0.8f;
    const float sw = std::max(0.0f, card.getWidth() - 2.0f * m);
    const float sh = std::max(0.0f, card.getHeight() - 2.0f * m);

    std::array<ShadowLayer, 4> layers{};
    // Widest and faintest first: at full card alpha, n = 3 goes to index 0 with 0.055 and n = 0 to
    // index 3 with 0.085.
    for (int n = 3; n >= 0; --n)
    {
        const float u = (pose.lift * 0.66f + 0.28f) * (float)n;
        layers[(size_t)(3 - n)] = {{sx - u, sy - u, std::max(0.0f, sw + 2.0f * u), std::max(0.0f, sh + 2.0f * u)},
                                   (0.085f - (float)n * 0.01f) * pose.alpha,
                                   u + 4.0f};
    }
    return layers;
}

BandEdge bandEdge(juce::Rectangle<float> card, float lift, float t)
{
    // The bend is strongest at the top edge and gone at the bottom one.
    const float w = card.getWidth(), h = card.getHeight();
    // For lift 1 and w 100, the top edge runs from mid - 48.1 to mid + 40.9, while the bottom edge
    // keeps the card's own corners.
    const float k = (1.0f - t) * lift;
    const float half = (1.0f - 0.11f * k) * w / 2.0f;
    const float shift = w * k * 0.036f;
    const float mid = card.getX() + w / 2.0f;
    return {mid - half - shift, mid + half - shift, (0.11f * k * k + t) * h + card.getY()};
}
} // namespace card
