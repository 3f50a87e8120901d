#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// The renderer's output files: 32-bit float WAV.
namespace wav_output
{
// A writer on a new `file` (its folder made if missing), or null when it cannot be opened.
std::unique_ptr<juce::AudioFormatWriter> open(const juce::File& file, double sampleRate, int numChannels);

// Writes `audio` to `file` whole, or says that it cannot.
juce::Result write(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
} // namespace wav_output
