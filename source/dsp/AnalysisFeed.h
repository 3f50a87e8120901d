#pragma once

#include <array>
#include <atomic>

// Display values the audio thread publishes for the editor while the editor's `active` flag is
// set. Every field is an atomic: relaxed loads and stores, except `updateCount`, which is bumped
// last with sequential consistency so a reader that sees a new count sees that chunk's values.
struct AnalysisFeed
{
    static constexpr int scopeSize = 256;

    std::atomic<bool> active{false};
    std::atomic<float> level{0.0f};
    std::atomic<float> highRms{0.0f};
    std::atomic<float> tempoBpm{0.0f};
    std::atomic<float> beatPhase{-1.0f};
    std::atomic<float> lowRms{0.0f};
    std::atomic<float> midRms{0.0f};
    std::atomic<bool> inputClip{false};
    std::atomic<int> updateCount{0};
    std::atomic<int> scopeCount{0};
    std::array<std::atomic<float>, scopeSize> scope{};
};
