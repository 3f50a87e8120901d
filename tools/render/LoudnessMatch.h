#pragma once

#include "LoudnessMeter.h"
#include "StreamingRender.h"

#include <optional>

// The one gain that brings a render to its input's integrated loudness, for a fair comparison.
struct MatchGain
{
    std::optional<double> decibels;
    juce::String whyNot; // when there is no gain: which side could not be measured
};

MatchGain matchGain(const Loudness& input, const Loudness& output);

constexpr int copyBlockFrames = 8192;

// The second pass of matching: all of `from` into `to` times `gain`, a block at a time, so a file
// of any length takes the same memory. `meter`, if given (prepared for copyBlockFrames), measures
// what is written; `copied` follows the samples written, for a progress report on another thread.
StreamResult copyWithGain(juce::AudioFormatReader& from, juce::AudioFormatWriter& to, float gain,
                          LoudnessMeter* meter, std::atomic<juce::int64>& copied);
