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

    // The lamp's pictures, lit and unlit, placed again for the scene's size.
    void setLampPictures(const ScenePicture& lit, const ScenePicture& unlit);
    const ScenePicture& lampOn() const { return ledOn; }
    const ScenePicture& lampOff() const { return ledOff; }

    std::array<ScenePicture, reelCount> reels;
    std::array<juce::Rectangle<int>, reelCount> reelAreas;
    std::array<juce::Rectangle<int>, lampCount> lampAreas;

    float reelSpeed = 0.0f; // radians per second
    float reelAngle = 0.0f;

private:
    // A lamp's picture as it lands on the scene's pixels, drawn once for the size: a tick lays it
    // on whole pixels at its strength instead of shrinking the 192-pixel picture again.
    struct PlacedLamp
    {
        ScenePicture picture;
        juce::Point<int> at;
    };
    struct LampPair
    {
        PlacedLamp off, on;
    };
    ScenePicture ledOn, ledOff;
    std::array<LampPair, lampCount> placedLamps;
    Placement lampPlacement;

    void placeLamps();
    void prepare(const Placement& at) override;
    void move(float dt, const SceneReading& reading) override;
    void describe(Look& look, const SceneReading& reading) const override;
    void draw(const raster::Canvas& canvas, const Placement& at, const SceneReading& reading) override;
};
