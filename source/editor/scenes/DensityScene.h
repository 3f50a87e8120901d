#pragma once

#include "editor/scenes/Scene.h"

// A sphere of glowing dots turning about its vertical axis, swelling on the beat.
class DensityScene final : public Scene
{
public:
    DensityScene() : Scene(densitySection) {}

    float spin = 0.0f; // radians

private:
    void move(float dt, const SceneReading& reading) override;
    void describe(Look& look, const SceneReading& reading) const override;
    bool showsAnything(const SceneReading& reading) const override { return activity(reading) > 0.0f; }
    void draw(const raster::Canvas& canvas, const Placement& at, const SceneReading& reading) override;
};
