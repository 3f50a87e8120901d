#pragma once

#include "editor/ImagePreparation.h"
#include "editor/scenes/Scene.h"
#include "editor/scenes/ScenePicture.h"

#include <array>

// A sun filmed in 36 frames, pale at low amounts and glowing footage at high ones, running and
// slowly turning while the section works, with sunspots drifting across its disc.
class SheenScene final : public Scene
{
public:
    SheenScene(const std::array<juce::Image, artwork::filmFrameCount>& footageFrames,
               const std::array<juce::Image, artwork::filmFrameCount>& paleFrames, const juce::Image& sunspotMask);

    std::array<ScenePicture, artwork::filmFrameCount> footage, pale;
    ScenePicture sunspots;

    float filmPosition = 0.0f; // 0 .. scenes::filmPeriod
    float spin = 0.0f;         // radians
    float sunspotAngle = -0.45f;

private:
    void move(float dt, const SceneReading& reading) override;
    void describe(Look& look, const SceneReading& reading) const override;
    bool showsAnything(const SceneReading& reading) const override { return activity(reading) > 0.0f; }
    void draw(const raster::Canvas& canvas, const Placement& at, const SceneReading& reading) override;
};
