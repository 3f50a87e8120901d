#pragma once

#include "editor/scenes/Scene.h"
#include "editor/scenes/ScenePicture.h"

#include <array>

// Two reels turning as fast as the amount and the level drive them, and two lamps lit by the level
// and the beat.
class TapeScene final : public Scene
{
public:
    static constexpr int reelCount = 2, lampCount = 2;

    TapeScene(const std::array<juce::Image, reelCount>& reelPictures, const juce::Image& lampOn, const juce::Image& lampOff);

    // Where the reels and lamps sit, in editor pixels; set before setBounds.
    void setParts(std::array<juce::Rectangle<int>, reelCount> reelAreas,
                  std::array<juce::Rectangle<int>, lampCount> lampAreas);

    std::array<ScenePicture, reelCount> reels;
    ScenePicture ledOn, ledOff;
    std::array<juce::Rectangle<int>, reelCount> reelAreas;
    std::array<juce::Rectangle<int>, lampCount> lampAreas;

    float reelSpeed = 0.0f; // radians per second
    float reelAngle = 0.0f;

private:
    void move(float dt, const SceneReading& reading) override;
    void describe(Look& look, const SceneReading& reading) const override;
    void draw(const raster::Canvas& canvas, const Placement& at, const SceneReading& reading) override;
};
