#pragma once

#include "editor/scenes/Scene.h"
#include "editor/scenes/ScenePicture.h"

// The section sprite breathing with the amount and the low end's pulse, over an orange glow.
class BodyScene final : public Scene
{
public:
    explicit BodyScene(const juce::Image& spritePicture);

    ScenePicture sprite;

private:
    void move(float, const SceneReading&) override {}
    void describe(Look& look, const SceneReading& reading) const override;
    void draw(const raster::Canvas& canvas, const Placement& at, const SceneReading& reading) override;
};
