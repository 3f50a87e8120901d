/*
 * Draws a horizontal centre line and, once the level passes a threshold, a glowing trace over it.
 * describe lists the values the trace is drawn from, using the same threshold and glow colour as
 * draw so that the two agree. prepare must size the distance buffer before draw uses it.
 */
#include "editor/scenes/AttackScene.h"

#include "editor/Animation.h"
#include "editor/raster/Kernels.h"
#include "editor/scenes/SceneColours.h"

namespace
{
bool traceShown(const SceneReading& r)
{
    return r.levelDisplay >= animation::attackLevelThreshold;
}

// The trace's glow and line colours: their alphas are what the level changes.
juce::Colour glowColour(const SceneReading& r, float level)
{
    // The glow strengthens with the rise: levelRise 0.5 gives 0.08 + 0.12 = 0.2, times the level.
    return withSceneAlpha(colours::scopeGlow, (r.levelRise * 0.16f + 0.12f) * level);
}
} // namespace

void AttackScene::describe(Look& look, const SceneReading& r) const
{
    if (!traceShown(r))
        return;
    const float level = scenes::attackStrokeLevel(r.levelDisplay, enabled(r));
    // Alphas go in as whole numbers, so a level change too small to move either one leaves these
    // entries the same.
    look << (int)glowColour(r, level).getAlpha() << (int)withSceneAlpha(colours::scopeTrace, level).getAlpha()
         << scenes::attackGain(r.scope, activity(r));
    for (float v : r.scope)
        look << v;
}

void AttackScene::prepare(const Placement&)
{
    // strokePolyline draws nothing if this holds fewer entries than the canvas has pixels. The 2
    // leaves room for rounding: 200 x 100 at scale 1.5 gives 302 x 152.
    strokeDistances.assign((size_t)(getBounds().getWidth() * getScale() + 2.0f) *
                              (size_t)(getBounds().getHeight() * getScale() + 2.0f),
                           0.0f);
}

void AttackScene::draw(const raster::Canvas& canvas, const Placement& at, const SceneReading& r)
{
    const float e = enabled(r);
    const auto scope = scenes::attackScopeArea(getBounds().toFloat());
    // The framework's horizontal line: one editor pixel high at the row of the centre line.
    const float row = (float)juce::roundToInt(scope.midY);
    const auto line = at.rect({scope.x0, row, scope.width, 1.0f});
    raster::fillRect(canvas, line.getX(), line.getY(), line.getRight(), line.getBottom(),
                     sceneColour(colours::scopeLine, e * 0.14f));
    if (!traceShown(r))
        return;

    const auto trace = scenes::attackTrace(scope, r.scope, scenes::attackGain(r.scope, activity(r)));
    std::array<raster::Point, scenes::scopePoints> points;
    for (size_t n = 0; n < trace.size(); ++n)
        points[n] = at.point(trace[n]);

    const float level = scenes::attackStrokeLevel(r.levelDisplay, e);
    // A wide glow under a fine line.
    const raster::Stroke strokes[] = {{4.3f * at.scale, glowColour(r, level).getPixelARGB().getNativeARGB()},
                                      {1.15f * at.scale, sceneColour(colours::scopeTrace, level)}};
    raster::strokePolyline(canvas, points.data(), (int)points.size(), strokes, 2, strokeDistances);
}
