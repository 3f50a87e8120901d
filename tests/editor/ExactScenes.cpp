/*
 * Renders a scene from a SceneReading with juce::Graphics, either into a caller's context or into
 * a copy of the pixels beneath the scene. exactScenePixels lays the shade and the device
 * transform, then hands over to drawExactScene, which clips to the scene and picks the drawing by
 * section. Throughout, `a` is the section's activity and `e` its enabled level, which fades the
 * drawing out as it nears 0. Angles, spin and film position are read from the scene and not moved
 * on here, so it must already stand at the moment to be drawn.
 */
#include "ExactScenes.h"

#include "editor/DevicePixels.h"
#include "editor/scenes/AttackScene.h"
#include "editor/scenes/BodyScene.h"
#include "editor/scenes/DensityScene.h"
#include "editor/scenes/SceneColours.h"
#include "editor/scenes/SheenScene.h"
#include "editor/scenes/TapeScene.h"

#include <cmath>

namespace
{
using juce::Colour;

// The gradient is circular even where the ellipse is not: its radius runs from `centre` to the
// right edge of `area`. With x from 0 to 100 and the centre at 40 it is 60, and anything farther
// out takes the outer colour.
void fillRadialEllipse(juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> centre, Colour inner,
                       Colour outer)
{
    g.setGradientFill(juce::ColourGradient(inner, centre, outer, {area.getRight(), centre.y}, true));
    g.fillEllipse(area);
}

void drawBody(juce::Graphics& g, BodyScene& scene, const SceneReading& r, float a, float e)
{
    const auto body = scenes::bodyFigure(scene.getBounds().toFloat(), a, r.bodyPulse, e);
    if (a > 0.0f)
        fillRadialEllipse(g, body.glow, body.centre, withSceneAlpha(colours::bodyGlow, body.glowAlpha),
                          colours::bodyGlow.withAlpha(0.0f));
    // Images are drawn at the opacity of the current fill, so it has to be set again after the
    // glow's gradient has replaced that fill.
    g.setOpacity(body.spriteOpacity);
    drawInto(g, scene.sprite.image, body.sprite);
}

void drawTape(juce::Graphics& g, TapeScene& scene, const SceneReading& r, float a, float e, const ExactFaults& faults)
{
    for (size_t j = 0; j < scene.reels.size(); ++j)
    {
        const auto reel = scene.reelAreas[j].toFloat();
        // Saved afresh for each reel, so one reel's rotation neither adds to the next nor turns
        // the lamps drawn afterwards.
        juce::Graphics::ScopedSaveState turned(g);
        g.addTransform(juce::AffineTransform::rotation(scene.reelAngle + faults.reelAngleError, reel.getCentreX(),
                                                       reel.getCentreY()));
        g.setOpacity(1.0f);
        drawInto(g, scene.reels[j].image, reel);
    }
    const float lamp = scenes::tapeLampLevel(r.pulsedLevel, r.levelDisplay, a, e);
    for (const auto& lampArea : scene.lampAreas)
    {
        const auto L = lampArea.toFloat();
        g.setColour(withSceneAlpha(colours::lampSocket, e));
        g.fillEllipse(scenes::lampSocket(L));
        // The unlit lamp is laid at the full enabled level and the lit one over it at the lamp
        // level, so brightening is a cross-fade over a picture that stays put.
        g.setOpacity(e);
        drawInto(g, scene.lampOff().image, L);
        g.setOpacity(lamp);
        drawInto(g, scene.lampOn().image, L);
    }
}

void drawSheen(juce::Graphics& g, SheenScene& scene, const SceneReading& r, float a, float e, const ExactFaults& faults)
{
    if (a <= 0.0f)
        return;
    const auto sun = scenes::sheenSizes(scene.getBounds().toFloat(), a, e, r.sheenDrive);
    const auto tint = colours::sheenPale.interpolatedWith(colours::sheenHot, sun.mix);
    fillRadialEllipse(g, sun.glow, sun.centre, withSceneAlpha(tint, sun.glowAlpha), tint.withAlpha(0.0f));
    {
        // This scope ends before the sunspots, which follow their own angle and must not take on
        // the film's spin as well.
        juce::Graphics::ScopedSaveState spun(g);
        const float spin = faults.filmTurnsBackwards ? -scene.spin : scene.spin;
        g.addTransform(juce::AffineTransform::rotation(spin, sun.centre.x, sun.centre.y));
        const auto frames = scenes::solarFrames(scene.filmPosition, sun.strength);
        for (int k = 0; k < frames.count; ++k)
        {
            const auto& draw = frames.draws[(size_t)k];
            // The pale frame goes down at its full alpha and the footage over it by the mix: with
            // mix 0.25 and alpha 0.8 they are drawn at 0.8 and 0.2. From a mix of 0.999 the
            // footage covers the pale frame almost wholly, so that one is left out.
            if (sun.mix < 0.999f)
            {
                g.setOpacity(draw.alpha);
                drawInto(g, scene.pale[(size_t)draw.index].image, sun.frame);
            }
            if (sun.mix > 0.0f)
            {
                g.setOpacity(sun.mix * draw.alpha);
                drawInto(g, scene.footage[(size_t)draw.index].image, sun.frame);
            }
        }
    }
    const float r2 = sun.sunspotRadius;
    // The clip lasts to the end of the function and cuts off whatever part of a spot reaches past
    // the disc.
    juce::Graphics::ScopedSaveState clipped(g);
    juce::Path disc;
    disc.addEllipse(sun.centre.x - r2, sun.centre.y - r2, 2.0f * r2, 2.0f * r2);
    g.reduceClipRegion(disc);
    g.setOpacity(sun.strength * 0.9f);
    for (const auto& spot : scenes::sunspotAreas(sun.centre, r2, scene.sunspotAngle))
        if (spot.visible)
            drawInto(g, scene.sunspots.image, spot.area);
}

void drawAttack(juce::Graphics& g, Scene& scene, const SceneReading& r, float a, float e, const ExactFaults& faults)
{
    const auto scope = scenes::attackScopeArea(scene.getBounds().toFloat());
    g.setOpacity(1.0f);
    g.setColour(withSceneAlpha(colours::scopeLine, e * 0.14f));
    g.drawHorizontalLine(juce::roundToInt(scope.midY), scope.x0, scope.x0 + scope.width);
    // Tested after the midline is drawn, so a silent scope still shows its resting line.
    if (r.levelDisplay < 0.003f)
        return;
    const auto points = scenes::attackTrace(scope, r.scope, scenes::attackGain(r.scope, a));
    juce::Path trace;
    // y grows downwards, so raising the trace means subtracting; each later point needs the same
    // shift to keep the shape.
    trace.startNewSubPath(points[0].translated(0.0f, -faults.traceRaise));
    for (size_t n = 1; n < points.size(); ++n)
        trace.lineTo(points[n].translated(0.0f, -faults.traceRaise));
    const float L = scenes::attackStrokeLevel(r.levelDisplay, e);
    // The broad, faint stroke goes first so that the thin trace stays crisp on top. With a level
    // rise of 0.5 and L at 1 its alpha is 0.08 + 0.12 = 0.2.
    g.setColour(withSceneAlpha(colours::scopeGlow, (r.levelRise * 0.16f + 0.12f) * L));
    g.strokePath(trace, juce::PathStrokeType(4.3f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    g.setColour(withSceneAlpha(colours::scopeTrace, L));
    g.strokePath(trace, juce::PathStrokeType(1.15f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void drawDensity(juce::Graphics& g, DensityScene& scene, const SceneReading& r, float a, float e,
                 const ExactFaults& faults)
{
    if (a <= 0.0f)
        return;
    const auto area = scene.getBounds().toFloat();
    auto cloud = scenes::densityCloud(area, a, e, r.densityDrive, scene.spin);
    if (faults.flatCloud)
    {
        // Every dot at its size and place without the nearer ones looming larger.
        const float baseSize = (a * 0.011f + 0.017f + cloud.drive * 0.008f) * area.getHeight();
        for (auto& dot : cloud.dots)
        {
            // The perspective is recovered from how far the dot's size departs from the base size,
            // so that formula must stay in step with the one in densityCloud. With a base of 4, a
            // dot of size 6 gives 1.5, and a place 30 pixels from the middle moves in to 20.
            const float perspective = dot.size / baseSize;
            dot.centre = area.getCentre() + (dot.centre - area.getCentre()) / perspective;
            dot.size = baseSize;
        }
    }
    g.setOpacity(1.0f);
    // Halo and core are painted dot by dot, so a later dot's halo lies over an earlier dot's core;
    // painting all the halos first would change the pixels where dots overlap.
    for (const auto& dot : cloud.dots)
    {
        g.setColour(withSceneAlpha(colours::densityHalo, cloud.haloAlpha * dot.brightness));
        g.fillEllipse(scenes::densityHalo(dot));
        g.setColour(withSceneAlpha(colours::densityWarm.interpolatedWith(colours::densityWhite, dot.whiteness),
                                   dot.brightness));
        g.fillEllipse(dot.centre.x - dot.size * 0.5f, dot.centre.y - dot.size * 0.5f, dot.size, dot.size);
    }
}
} // namespace

// The saved state gives the caller back its clip, opacity and resampling quality. At an enabled
// level of 0.001 or less nothing is drawn at all.
void drawExactScene(juce::Graphics& g, Scene& scene, const SceneReading& r, const ExactFaults& faults)
{
    const float a = r.activity[(size_t)scene.section], e = r.enabled[(size_t)scene.section];
    if (e <= 0.001f)
        return;
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(scene.getBounds());
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.setOpacity(e);
    // The section value alone decides the cast, so a scene must carry the section that belongs to
    // its class. Attack needs no cast, as it uses only what Scene itself offers.
    switch (scene.section)
    {
    case bodySection: drawBody(g, static_cast<BodyScene&>(scene), r, a, e); break;
    case tapeSection: drawTape(g, static_cast<TapeScene&>(scene), r, a, e, faults); break;
    case sheenSection: drawSheen(g, static_cast<SheenScene&>(scene), r, a, e, faults); break;
    case attackSection: drawAttack(g, scene, r, a, e, faults); break;
    case densitySection: drawDensity(g, static_cast<DensityScene&>(scene), r, a, e, faults); break;
    default: break;
    }
}

juce::Image exactScenePixels(Scene& scene, const SceneReading& r, float shadeStrength, const ExactFaults& faults)
{
    // A juce::Image shares its pixels when copied by value; without createCopy the drawing would
    // land in the scene's own picture of what lies beneath. An invalid picture is returned as it
    // is, for the caller to check.
    auto image = scene.beneath().createCopy();
    if (!image.isValid())
        return image;
    juce::Graphics g(image);
    const float e = r.enabled[(size_t)scene.section];
    if (e < 1.0f)
    {
        // Filled before the transform is set, so it covers the whole image. At an enabled level of
        // 0.25 and a strength of 0.6 the alpha is 0.45.
        g.setColour(colours::plateShade.withAlpha((1.0f - e) * shadeStrength));
        g.fillAll();
    }
    const auto origin = scene.deviceOrigin();
    // Scale first, then shift, because the origin is in device pixels. At scale 2 with origin
    // (100, 40), editor point (60, 30) becomes (120, 60) and lands on image pixel (20, 20).
    g.addTransform(juce::AffineTransform::scale(scene.getScale()).translated((float)-origin.x, (float)-origin.y));
    drawExactScene(g, scene, r, faults);
    return image;
}
