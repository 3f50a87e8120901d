#pragma once

#include "LoudnessMeter.h"
#include "StreamingRender.h"

#include <optional>

class OutputFile;

// The one gain a second pass applies to a render: to its input's loudness (matching) or to a
// loudness target.
struct LoudnessGain
{
    std::optional<double> decibels;
    juce::String whyNot;      // when there is no gain: which side could not be measured
    bool ceilingHeld = false; // the target would have put the true peak above the ceiling
};

LoudnessGain matchGain(const Loudness& input, const Loudness& output);

// The gain that brings `output` to `target` LUFS, or the largest that keeps its true peak at or
// under `ceiling` dBTP. For an integer output of `integerBits`, the ceiling also leaves room for the
// dither, so that nothing clips.
LoudnessGain targetGain(const Loudness& output, double target, double ceiling,
                        std::optional<int> integerBits);

constexpr int copyBlockFrames = 8192;

// The second pass: all of `from` into `to` times `gain`, a block at a time, so a file of any length
// takes the same memory. `meter`, if given (prepared for copyBlockFrames), measures what is written;
// `copied` follows the samples written, for a progress report on another thread.
StreamResult copyWithGain(juce::AudioFormatReader& from, OutputFile& to, float gain, LoudnessMeter* meter,
                          std::atomic<juce::int64>& copied);
