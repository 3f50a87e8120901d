#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace meter
{
class LoudnessEngine;
}

// What the meter found in one signal.
struct Loudness
{
    // LUFS; none when no 400 ms block rose above the absolute gate (-70 LUFS): silence, or a file
    // too short to hold one block.
    std::optional<double> integrated;
    double range = 0.0;               // LU
    std::optional<double> samplePeak; // dBFS; none when every sample is zero
    std::optional<double> truePeak;   // dBTP; none when every sample is zero
    bool shorterThanABlock = false;   // under 400 ms: nothing to integrate, whatever the level
};

// Integrated loudness, loudness range, sample and true peak of a mono or stereo signal (ITU-R
// BS.1770, EBU R128), as libebur128 measures them, fed block by block. A mono signal is one
// channel of weight 1, libebur128's default for a first channel: a 0 dBFS sine reads -3.01 LUFS,
// not the 0 LUFS a dual-mono stereo file of it would.
class LoudnessMeter
{
public:
    // `maxFrames`: the most frames one add() is expected to take without splitting its work.
    LoudnessMeter(int channels, double sampleRate, int maxFrames);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // Frames [start, start + length) of every channel of `audio`; runs longer than `maxFrames` are
    // taken in parts.
    void add(const juce::AudioBuffer<float>& audio, int start, int length);

    Loudness result() const;

private:
    std::unique_ptr<meter::LoudnessEngine> engine;
    const double sampleRate;
    std::vector<const float*> channels; // where add()'s frames start, per channel
    juce::int64 frames = 0;
};
