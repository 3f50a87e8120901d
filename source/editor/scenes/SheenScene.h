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
    // The film's frames at their own size and at half of it (drawn where the sun is drawn at half
    // the film's size or less; none: the whole frames always).
    SheenScene(const std::array<juce::Image, artwork::filmFrameCount>& footageFrames,
               const std::array<juce::Image, artwork::filmFrameCount>& paleFrames,
               const std::array<juce::Image, artwork::filmFrameCount>& halfFootageFrames,
               const std::array<juce::Image, artwork::filmFrameCount>& halfPaleFrames, const juce::Image& sunspotMask);

    std::array<ScenePicture, artwork::filmFrameCount> footage, pale;
    ScenePicture sunspots;

    float filmPosition = 0.0f; // 0 .. scenes::filmPeriod
    float spin = 0.0f;         // radians
    float sunspotAngle = -0.45f;

private:
    // A film frame with its pale version drawn at the sun's strength and its footage over it at
    // the mix times that: the frame that shows in full, made once for each strength and mix (both
    // follow the dials, so they hold still while music plays).
    struct MixedFrame
    {
        juce::Image image;
        raster::Texture texture;
        float strength = -1.0f, mix = -1.0f;
    };
    using Frames = std::array<ScenePicture, artwork::filmFrameCount>;
    using MixedFrames = std::array<MixedFrame, artwork::filmFrameCount>;
    // The film at one size: its two versions and their mixes.
    struct Film
    {
        const Frames& footage;
        const Frames& pale;
        MixedFrames& mixed;
    };
    const raster::Texture& mixedFrame(Film film, int index, float strength, float mix);
    MixedFrames mixed;
    // The film at half its size, for a frame drawn at half the film's size or less (at scale 1).
    Frames halfFootage, halfPale;
    MixedFrames halfMixed;
    // The frames that show at one moment, laid over each other at the film's own size (and at half
    // of it), so that only one picture is turned and resampled onto the scene.
    MixedFrame moment, halfMoment;

    void prepare(const Placement&) override;
    void move(float dt, const SceneReading& reading) override;
    void describe(Look& look, const SceneReading& reading) const override;
    bool showsAnything(const SceneReading& reading) const override { return activity(reading) > 0.0f; }
    void draw(const raster::Canvas& canvas, const Placement& at, const SceneReading& reading) override;
    bool hasSteadyLayer() const override { return true; }
    void describeSteady(Look& look, const SceneReading& reading) const override;
    void drawSteady(const raster::Canvas& canvas, const Placement& at, const SceneReading& reading) override;
};
