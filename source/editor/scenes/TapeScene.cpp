/*
 * Turns two reels and lights two lamps from a SceneReading. move carries reelSpeed and reelAngle
 * from frame to frame, and draw paints with that angle, taking the lamp level afresh from the
 * reading. describe puts the same angle and lamp level into a Look. The rectangles given to
 * setParts are used only by draw, which scales them through the Placement.
 */
#include "editor/scenes/TapeScene.h"

#include "editor/Animation.h"
#include "editor/raster/Kernels.h"
#include "editor/scenes/SceneColours.h"

#include <cmath>

TapeScene::TapeScene(const std::array<juce::Image, reelCount>& reelPictures, const juce::Image& lampOn,
                     const juce::Image& lampOff)
    : Scene(tapeSection), reels{ScenePicture(reelPictures[0], ScenePicture::Rows::skipped),
                                ScenePicture(reelPictures[1], ScenePicture::Rows::skipped)}, // drawn turned
      ledOn(lampOn),
      ledOff(lampOff)
{
}

void TapeScene::setParts(std::array<juce::Rectangle<int>, reelCount> reelPlaces,
                         std::array<juce::Rectangle<int>, lampCount> lampPlaces)
{
    reelAreas = reelPlaces;
    lampAreas = lampPlaces;
}

void TapeScene::move(float dt, const SceneReading& r)
{
    const float e = enabled(r), a = activity(r);
    // The target speed is a product, so a zero in the enabled value, the activity or the level
    // makes it zero. With e = 1, a = 0.5, a level of 0.8 and a beat rate of 2 it is 0.4 * (6 +
    // 3.5) = 3.8 radians per second. The angle below is wrapped at a full turn, which looks the
    // same and keeps the float from growing until small steps are lost.
    animation::approach(reelSpeed, e * a * r.levelDisplay * (3.0f * r.beatRate + 3.5f),
                        animation::coefficient(dt, animation::smoothing75));
    // The reels stand still while the section is off.
    if (e > animation::sectionActiveThreshold && reelSpeed > animation::sectionActiveThreshold)
        reelAngle = std::fmod(reelAngle + reelSpeed * dt, juce::MathConstants<float>::twoPi);
}

void TapeScene::describe(Look& look, const SceneReading& r) const
{
    // The lamp level must be computed exactly as in draw, or the description would no longer match
    // the picture.
    look << reelAngle << scenes::tapeLampLevel(r.pulsedLevel, r.levelDisplay, activity(r), enabled(r));
}

void TapeScene::draw(const raster::Canvas& canvas, const Placement& at, const SceneReading& r)
{
    const float e = enabled(r);
    for (size_t j = 0; j < reels.size(); ++j)
    {
        const auto& texture = reels[j].texture;
        if (!texture.isValid())
            continue;
        // Placing maps the texture's own pixel size onto the reel's rectangle; the turn is then
        // about that rectangle's centre, so the reel spins in place.
        const auto reel = at.rect(reelAreas[j].toFloat());
        raster::drawImage(canvas, texture,
                          raster::Affine::placing((float)texture.width, (float)texture.height, reel.getX(),
                                                  reel.getY(), reel.getWidth(), reel.getHeight())
                              .rotatedAbout(reelAngle, reel.getCentreX(), reel.getCentreY()),
                          1.0f);
    }

    const float lamp = scenes::tapeLampLevel(r.pulsedLevel, r.levelDisplay, activity(r), e);
    for (const auto& lampArea : lampAreas)
    {
        // The socket goes down before the pictures, so that the lamp lies on top of it.
        const auto socket = at.rect(scenes::lampSocket(lampArea.toFloat()));
        raster::fillEllipse(canvas, socket.getX(), socket.getY(), socket.getWidth(), socket.getHeight(),
                            sceneColour(colours::lampSocket, e));
        const auto L = at.rect(lampArea.toFloat());
        // The order matters: the unlit picture is painted first at the enabled value, then the lit
        // one over it at the lamp level, so a rising level fades the light in.
        for (const auto& [picture, opacity] : {std::pair{&ledOff, e}, std::pair{&ledOn, lamp}})
            if (picture->texture.isValid())
                raster::drawImage(canvas, picture->texture,
                                  raster::Affine::placing((float)picture->texture.width,
                                                          (float)picture->texture.height, L.getX(), L.getY(),
                                                          L.getWidth(), L.getHeight()),
                                  opacity);
    }
}
