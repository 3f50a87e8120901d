#pragma once

#include "editor/SceneGeometry.h"
#include "processor/SectionTable.h"

#include <array>

// What the window's timer hands every scene each tick: the smoothed levels and pulses it derives
// from the audio, the sections' dials as shown, and the latest scope trace. Plain values, so a test
// can pose any moment by filling one in.
struct SceneReading
{
    std::array<float, numSections> activity{}; // each section's amount as its dial shows it, 0..1
    std::array<float, numSections> enabled{};  // each section's on/off state as shown, 0 off .. 1 on

    float levelDisplay = 0.0f; // the smoothed level every scene reacts to
    float levelRise = 0.0f;    // how fast it has just risen, fading over about 110 ms
    float pulsedLevel = 0.0f;  // the level shaped by the beat
    float bodyPulse = 0.0f;    // the low band shaped by the beat
    float sheenDrive = 0.0f;   // the high band
    float densityDrive = 0.0f; // the level on the beat, decaying after it
    float beatRate = 0.0f;     // beats per second

    std::array<float, scenes::scopePoints> scope{}; // the latest scope trace, oldest first
};
