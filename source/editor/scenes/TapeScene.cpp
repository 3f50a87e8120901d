/*
 * Turns the two reels and lights the two lamps, splitting the work between layout and tick. A new
 * layout or new lamp pictures resample both lamp pictures into small images of their final pixel
 * size. Each move eases the reel speed towards a target and adds it to one angle that both reels
 * share. Drawing then turns the reel pictures about their centres and lays the stored lamp images
 * over their sockets. Lamp places must be set before the lamps are placed, as setting them places
 * nothing.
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

// Places the lamps again with the placement kept from the last prepare, so new pictures show
// without a new layout.
void TapeScene::setLampPictures(const ScenePicture& lit, const ScenePicture& unlit)
{
    ledOn = lit;
    ledOff = unlit;
    placeLamps();
    redraw();
}

void TapeScene::prepare(const Placement& at)
{
    lampPlacement = at;
    placeLamps();
}

void TapeScene::placeLamps()
{
    const auto placed = [](const ScenePicture& lamp, juce::Rectangle<float> L) {
        PlacedLamp p;
        const auto& texture = lamp.texture;
        // Rounds outwards, so that no edge of the lamp is cut: x from 10.25 to 30.75 gives an
        // image from 10 to 31, with the lamp drawn 0.25 into it.
        const auto whole = L.getSmallestIntegerContainer();
        if (!texture.isValid() || whole.isEmpty())
            return p;
        // Cleared first, because the lamp may cover its border pixels only partly or not at all.
        juce::Image drawn(juce::Image::ARGB, whole.getWidth(), whole.getHeight(), true, juce::SoftwareImageType());
        raster::drawImage(canvasOf(drawn), texture,
                          raster::Affine::placing((float)texture.width, (float)texture.height,
                                                  L.getX() - (float)whole.getX(), L.getY() - (float)whole.getY(),
                                                  L.getWidth(), L.getHeight()),
                          1.0f);
        p.picture = ScenePicture(drawn);
        p.at = whole.getPosition();
        return p;
    };
    for (size_t k = 0; k < lampAreas.size(); ++k)
    {
        const auto L = lampPlacement.rect(lampAreas[k].toFloat());
        placedLamps[k] = {placed(ledOff, L), placed(ledOn, L)};
    }
}

void TapeScene::move(float dt, const SceneReading& r)
{
    // With the section fully on, amount 0.5, level 0.8 and 2 beats per second, the target is 0.5 *
    // 0.8 * 9.5 = 3.8 radians per second.
    const float e = enabled(r), a = activity(r);
    animation::approach(reelSpeed, e * a * r.levelDisplay * (3.0f * r.beatRate + 3.5f),
                        animation::coefficient(dt, animation::smoothing75));
    // The reels stand still while the section is off.
    if (e > animation::sectionActiveThreshold && reelSpeed > animation::sectionActiveThreshold)
        reelAngle = std::fmod(reelAngle + reelSpeed * dt, juce::MathConstants<float>::twoPi);
}

void TapeScene::describe(Look& look, const SceneReading& r) const
{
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
        const auto reel = at.rect(reelAreas[j].toFloat());
        raster::drawImage(canvas, texture,
                          raster::Affine::placing((float)texture.width, (float)texture.height, reel.getX(),
                                                  reel.getY(), reel.getWidth(), reel.getHeight())
                              .rotatedAbout(reelAngle, reel.getCentreX(), reel.getCentreY()),
                          1.0f);
    }

    const float lamp = scenes::tapeLampLevel(r.pulsedLevel, r.levelDisplay, activity(r), e);
    for (size_t k = 0; k < lampAreas.size(); ++k)
    {
        // The socket goes down first, as the lamp pictures are blended over it.
        const auto socket = at.rect(scenes::lampSocket(lampAreas[k].toFloat()));
        raster::fillEllipse(canvas, socket.getX(), socket.getY(), socket.getWidth(), socket.getHeight(),
                            sceneColour(colours::lampSocket, e));
        // The unlit lamp follows the section's on/off fade and the lit one covers it by the lamp
        // level. Width and height are the image's own, so nothing is scaled here.
        for (const auto& [placed, opacity] : {std::pair{&placedLamps[k].off, e}, std::pair{&placedLamps[k].on, lamp}})
            if (const auto& t = placed->picture.texture; t.isValid())
                raster::drawImage(canvas, t,
                                  raster::Affine::placing((float)t.width, (float)t.height, (float)placed->at.x,
                                                          (float)placed->at.y, (float)t.width, (float)t.height),
                                  opacity);
    }
}
