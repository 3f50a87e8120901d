#pragma once

#include "editor/scenes/Scene.h"

#include <juce_graphics/juce_graphics.h>

// The scenes drawn exactly to their formulas through the framework's own renderer, from the same
// state and pictures as their own raster path: the reference that path is held to. The faults
// put in on purpose show that the comparison notices a scene that moves or turns wrongly.
struct ExactFaults
{
    float traceRaise = 0.0f;       // the Attack trace drawn this many editor pixels higher
    bool filmTurnsBackwards = false;
    bool flatCloud = false;        // the Density dots without their perspective
    float reelAngleError = 0.0f;   // radians added to the reels' angle
};

// Draws `scene` into `g` (editor pixels) as the window paints it inside the scene's area: the
// scene itself, without the panel, the plate's shade or the caption.
void drawExactScene(juce::Graphics& g, Scene& scene, const SceneReading& reading, const ExactFaults& faults = {});

// The scene's pixels as the exact drawing makes them: the panel beneath (as the scene has it), the
// shade of a switched-off plate, then the exact scene, at the scene's device scale and origin.
juce::Image exactScenePixels(Scene& scene, const SceneReading& reading, float shadeStrength,
                             const ExactFaults& faults = {});
