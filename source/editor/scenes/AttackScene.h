#pragma once

#include "editor/scenes/Scene.h"

#include <vector>

// An oscilloscope: the latest stretch of the signal, normalised to its own peak, over a faint
// centre line.
class AttackScene final : public Scene
{
public:
    AttackScene() : Scene(attackSection) {}

private:
    void move(float, const SceneReading&) override {}
    void describe(Look& look, const SceneReading& reading) const override;
    void prepare(const Placement& at) override;
    void draw(const raster::Canvas& canvas, const Placement& at, const SceneReading& reading) override;

    std::vector<float> strokeDistances;
};
