#include "editor/scenes/SheenScene.h"

#include "editor/Animation.h"
#include "editor/raster/Kernels.h"
#include "editor/scenes/SceneColours.h"

#include <cmath>

// Position p shows frames up to p + 5: the film holds four frames more than its period.
static_assert(artwork::filmFrameCount == (int)scenes::filmPeriod + 4);

namespace
{
template <size_t n>
std::array<ScenePicture, n> picturesOf(const std::array<juce::Image, n>& images)
{
    std::array<ScenePicture, n> pictures;
    for (size_t k = 0; k < n; ++k)
        pictures[k] = ScenePicture(images[k]);
    return pictures;
}
} // namespace

SheenScene::SheenScene(const std::array<juce::Image, artwork::filmFrameCount>& footageFrames,
                       const std::array<juce::Image, artwork::filmFrameCount>& paleFrames,
                       const juce::Image& sunspotMask)
    : Scene(sheenSection), footage(picturesOf(footageFrames)), pale(picturesOf(paleFrames)), sunspots(sunspotMask)
{
}

void SheenScene::move(float dt, const SceneReading& r)
{
    const float a = activity(r);
    if (enabled(r) <= animation::sectionActiveThreshold || a <= animation::sectionActiveThreshold)
        return;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    filmPosition = std::fmod(filmPosition + (2.0f * a + 2.5f + 2.0f * r.sheenDrive) * dt, scenes::filmPeriod);
    spin = std::fmod(spin + (0.017f * a + 0.005f) * dt, twoPi);
    sunspotAngle = std::fmod(sunspotAngle + 0.22f * dt, twoPi);
}

void SheenScene::describe(Look& look, const SceneReading& r) const
{
    const float a = activity(r);
    look << a;
    if (a > 0.0f)
        look << r.sheenDrive << filmPosition << spin << sunspotAngle;
}

void SheenScene::draw(const raster::Canvas& canvas, const Placement& at, const SceneReading& r)
{
    const float a = activity(r);
    if (a <= 0.0f)
        return;
    const auto sun = scenes::sheenSizes(getBounds().toFloat(), a, enabled(r), r.sheenDrive);
    const auto tint = colours::sheenPale.interpolatedWith(colours::sheenHot, sun.mix);
    const auto glow = at.rect(sun.glow);
    const auto centre = at.point(sun.centre);
    raster::fillRadialEllipse(canvas, glow.getX(), glow.getY(), glow.getWidth(), glow.getHeight(), centre,
                              glow.getRight() - centre.x, sceneColour(tint, sun.glowAlpha));

    // Every film frame drawn has the same size and place, so all of them are sampled in one pass:
    // for each frame its pale version, then its footage cross-faded in.
    const auto frames = scenes::solarFrames(filmPosition, sun.strength);
    std::array<raster::Layer, 6> layers{};
    int count = 0;
    for (int k = 0; k < frames.count; ++k)
    {
        const auto& draw = frames.draws[(size_t)k];
        if (sun.mix < 0.999f)
            layers[(size_t)count++] = {&pale[(size_t)draw.index].texture, draw.alpha};
        if (sun.mix > 0.0f)
            layers[(size_t)count++] = {&footage[(size_t)draw.index].texture, sun.mix * draw.alpha};
    }
    const auto& first = pale[0].texture;
    const auto frame = at.rect(sun.frame);
    raster::drawImageLayers(canvas, layers.data(), count,
                            raster::Affine::placing((float)first.width, (float)first.height, frame.getX(),
                                                    frame.getY(), frame.getWidth(), frame.getHeight())
                                .rotatedAbout(spin, centre.x, centre.y));

    if (!sunspots.texture.isValid())
        return;
    const float radius = sun.sunspotRadius * at.scale;
    for (const auto& spot : scenes::sunspotAreas(sun.centre, sun.sunspotRadius, sunspotAngle))
        if (spot.visible)
        {
            const auto s = at.rect(spot.area);
            raster::drawImage(canvas, sunspots.texture,
                              raster::Affine::placing((float)sunspots.texture.width, (float)sunspots.texture.height,
                                                      s.getX(), s.getY(), s.getWidth(), s.getHeight()),
                              sun.strength * 0.9f, {centre.x, centre.y, radius});
        }
}
