#include "editor/scenes/SheenScene.h"

#include "editor/Animation.h"
#include "editor/raster/Kernels.h"
#include "editor/raster/PixelOps.h"
#include "editor/scenes/SceneColours.h"

#include <algorithm>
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
        pictures[k] = ScenePicture(images[k], ScenePicture::Rows::skipped); // drawn turned
    return pictures;
}
} // namespace

SheenScene::SheenScene(const std::array<juce::Image, artwork::filmFrameCount>& footageFrames,
                       const std::array<juce::Image, artwork::filmFrameCount>& paleFrames,
                       const std::array<juce::Image, artwork::filmFrameCount>& halfFootageFrames,
                       const std::array<juce::Image, artwork::filmFrameCount>& halfPaleFrames,
                       const juce::Image& sunspotMask)
    : Scene(sheenSection), footage(picturesOf(footageFrames)), pale(picturesOf(paleFrames)), sunspots(sunspotMask),
      halfFootage(picturesOf(halfFootageFrames)), halfPale(picturesOf(halfPaleFrames))
{
}

namespace
{
// Pixels of the film's size; `cleared` where only part of them is written each time.
raster::Texture filmPixels(juce::Image& image, int width, int height, bool cleared)
{
    image = juce::Image(juce::Image::ARGB, width, height, cleared, juce::SoftwareImageType());
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    return {reinterpret_cast<const raster::Pixel*>(data.data), width, height, data.lineStride / 4};
}

float fartherReach(float a, float b)
{
    return a < 0.0f || b < 0.0f ? -1.0f : std::max(a, b);
}
} // namespace

void SheenScene::prepare(const Placement&)
{
    // Made with the first layout, at the film's own size and half of it, and kept: the film does
    // not change size.
    float reachOfAll = 0.0f, halfReachOfAll = 0.0f;
    for (auto film : {Film{footage, pale, mixed}, Film{halfFootage, halfPale, halfMixed}})
        for (size_t k = 0; k < film.mixed.size(); ++k)
        {
            const auto& source = film.pale[k].texture;
            auto& frame = film.mixed[k];
            if (frame.image.isValid() || !source.isValid())
                continue;
            // Written whole before it is first drawn.
            frame.texture = filmPixels(frame.image, source.width, source.height, false);
            // A mix of the two reaches no farther than the farther of them.
            const auto& other = film.footage[k].texture;
            frame.texture.reach = fartherReach(source.reach, other.isValid() ? other.reach : 0.0f);
            auto& reach = &film.mixed == &mixed ? reachOfAll : halfReachOfAll;
            reach = fartherReach(reach, frame.texture.reach);
        }
    const auto& first = pale[0].texture;
    if (!moment.image.isValid() && first.isValid())
    {
        // Beyond the reach it is never written, so it stays transparent there.
        moment.texture = filmPixels(moment.image, first.width, first.height, true);
        moment.texture.reach = reachOfAll;
    }
    const auto& firstHalf = halfPale[0].texture;
    if (!halfMoment.image.isValid() && firstHalf.isValid())
    {
        halfMoment.texture = filmPixels(halfMoment.image, firstHalf.width, firstHalf.height, true);
        halfMoment.texture.reach = halfReachOfAll;
    }
}

const raster::Texture& SheenScene::mixedFrame(Film film, int index, float strength, float mix)
{
    auto& frame = film.mixed[(size_t)index];
    const auto& paleFrame = film.pale[(size_t)index].texture;
    const auto& footageFrame = film.footage[(size_t)index].texture;
    static const raster::Texture none;
    if (!frame.texture.isValid() || !paleFrame.isValid() || paleFrame.width != frame.texture.width ||
        paleFrame.height != frame.texture.height)
        return none;
    if (frame.strength == strength && frame.mix == mix)
        return frame.texture;
    frame.strength = strength;
    frame.mix = mix;
    const bool sameSize = footageFrame.isValid() && footageFrame.width == paleFrame.width &&
                          footageFrame.height == paleFrame.height;
    // The pale frame fades out as the footage takes over.
    const auto paleWeight = raster::pixel::opacity256(mix < 0.999f ? strength : 0.0f);
    const auto footageWeight = raster::pixel::opacity256(mix > 0.0f && sameSize ? mix * strength : 0.0f);
    for (int y = 0; y < frame.texture.height; ++y)
    {
        auto* out = const_cast<raster::Pixel*>(frame.texture.pixels) + (std::ptrdiff_t)y * frame.texture.stride;
        const auto* p = paleFrame.pixels + (std::ptrdiff_t)y * paleFrame.stride;
        const auto* f = sameSize ? footageFrame.pixels + (std::ptrdiff_t)y * footageFrame.stride : nullptr;
        for (int x = 0; x < frame.texture.width; ++x)
        {
            const auto below = raster::pixel::scaled(p[x], paleWeight);
            out[x] = f != nullptr ? raster::pixel::over(below, raster::pixel::scaled(f[x], footageWeight)) : below;
        }
    }
    return frame.texture;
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

void SheenScene::describeSteady(Look& look, const SceneReading& r) const
{
    const float a = activity(r);
    look << a;
    if (a > 0.0f)
        look << r.sheenDrive;
}

void SheenScene::drawSteady(const raster::Canvas& canvas, const Placement& at, const SceneReading& r)
{
    const float a = activity(r);
    if (a <= 0.0f)
        return;
    // The glow follows the dials and the highs' drive; the film and the sunspots run over it.
    const auto sun = scenes::sheenSizes(getBounds().toFloat(), a, enabled(r), r.sheenDrive);
    const auto tint = colours::sheenPale.interpolatedWith(colours::sheenHot, sun.mix);
    const auto glow = at.rect(sun.glow);
    const auto centre = at.point(sun.centre);
    raster::fillRadialEllipse(canvas, glow.getX(), glow.getY(), glow.getWidth(), glow.getHeight(), centre,
                              glow.getRight() - centre.x, sceneColour(tint, sun.glowAlpha));
}

void SheenScene::draw(const raster::Canvas& canvas, const Placement& at, const SceneReading& r)
{
    const float a = activity(r);
    if (a <= 0.0f)
        return;
    const auto sun = scenes::sheenSizes(getBounds().toFloat(), a, enabled(r), r.sheenDrive);
    const auto centre = at.point(sun.centre);

    // Every film frame drawn has the same size and place, so all of them are sampled in one pass.
    // The frame in full is drawn at the sun's strength: its pale and footage versions are mixed
    // once for that. The frames blending in, at other alphas, draw both versions as they are.
    const auto frames = scenes::solarFrames(filmPosition, sun.strength);
    const auto frame = at.rect(sun.frame);
    // A frame drawn at half the film's size or less samples the film at half its size: the same
    // picture from a quarter of the memory.
    const bool half = pale[0].texture.isValid() && halfPale[0].texture.isValid() &&
                      std::max(frame.getWidth(), frame.getHeight()) <= (float)halfPale[0].texture.width;
    const Film film = half ? Film{halfFootage, halfPale, halfMixed} : Film{footage, pale, mixed};
    std::array<raster::Layer, 1 + 2 * 2> layers{};
    const raster::Texture* first = nullptr;
    int count = 0;
    const auto add = [&](const raster::Texture& texture, float opacity) {
        if (!texture.isValid())
            return;
        first = &texture;
        layers[(size_t)count++] = {&texture, opacity};
    };
    for (int k = 0; k < frames.count && sun.strength > 0.0f; ++k)
    {
        const auto& draw = frames.draws[(size_t)k];
        if (k == 0)
        {
            add(mixedFrame(film, draw.index, sun.strength, sun.mix), 1.0f);
            continue;
        }
        if (sun.mix < 0.999f)
            add(film.pale[(size_t)draw.index].texture, draw.alpha);
        if (sun.mix > 0.0f)
            add(film.footage[(size_t)draw.index].texture, sun.mix * draw.alpha);
    }
    if (first != nullptr)
    {
        const auto toCanvas = raster::Affine::placing((float)first->width, (float)first->height, frame.getX(),
                                                      frame.getY(), frame.getWidth(), frame.getHeight())
                                  .rotatedAbout(spin, centre.x, centre.y);
        // Mixing costs a pass over the film's pixels, read in order, and saves resampling every
        // layer but one at each pixel drawn. In-process it paid only at scale 2; in a host, where
        // each tick finds the frames out of the cache, at scale 1 too (the window 5 % cheaper).
        const auto& m = half ? halfMoment.texture : moment.texture;
        if (count > 1 && m.isValid() && m.width == first->width && m.height == first->height)
        {
            raster::stackLayers({const_cast<raster::Pixel*>(m.pixels), m.width, m.height, m.stride}, layers.data(),
                                count, m.reach);
            raster::drawImage(canvas, m, toCanvas, 1.0f);
        }
        else
            raster::drawImageLayers(canvas, layers.data(), count, toCanvas);
    }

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
