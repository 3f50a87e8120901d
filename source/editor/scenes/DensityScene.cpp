/*
 * Turns a cloud of dots and paints each as a bright core within a halo. Scene::advance runs move
 * first and then hashes what describe feeds, so a changed spin leads to a repaint. Draw rebuilds
 * the cloud from the reading and spin, keeping no dots between frames.
 */
#include "editor/scenes/DensityScene.h"

#include "editor/Animation.h"
#include "editor/raster/Kernels.h"
#include "editor/scenes/SceneColours.h"

#include <cmath>

void DensityScene::move(float dt, const SceneReading& r)
{
    // While this returns early spin holds still, so it causes no repaints. Otherwise, with level
    // and drive both 0, it gains 0.24 radians a second, a turn in about 26 seconds.
    if (enabled(r) <= animation::sectionActiveThreshold || activity(r) <= animation::sectionActiveThreshold)
        return;
    // Wrapped like the other angles: far from 0 a quiet tick's step would round away.
    spin = std::fmod(spin + (1.15f * r.levelDisplay + 0.24f + 0.55f * r.densityDrive) * dt,
                     juce::MathConstants<float>::twoPi);
}

// Draw also depends on enabled, which Scene::lookOf has already fed in.
void DensityScene::describe(Look& look, const SceneReading& r) const
{
    const float a = activity(r);
    look << a;
    // At zero activity draw paints nothing, so drive and spin must not alter the look.
    if (a > 0.0f)
        look << r.densityDrive << spin;
}

void DensityScene::draw(const raster::Canvas& canvas, const Placement& at, const SceneReading& r)
{
    const float a = activity(r);
    if (a <= 0.0f)
        return;
    const auto cloud = scenes::densityCloud(getBounds().toFloat(), a, enabled(r), r.densityDrive, spin);
    for (const auto& dot : cloud.dots)
    {
        const auto halo = at.rect(scenes::densityHalo(dot));
        // From centre to top left corner: centre x 10 and size 4 give a left edge of 8.
        const auto core = at.rect({dot.centre.x - dot.size * 0.5f, dot.centre.y - dot.size * 0.5f, dot.size, dot.size});
        raster::fillNestedCircles(
            canvas, {halo.getX(), halo.getY(), halo.getWidth(), sceneColour(colours::densityHalo, cloud.haloAlpha * dot.brightness)},
            {core.getX(), core.getY(), core.getWidth(),
             sceneColour(colours::densityWarm.interpolatedWith(colours::densityWhite, dot.whiteness), dot.brightness)});
    }
}
