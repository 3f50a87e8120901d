#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class LoudnessMeter;

enum class StreamResult
{
    done,
    readFailed,
    writeFailed
};

// Runs all of `reader` through `processor` (prepared for blocks of `blockSize`) into `writer`, one
// block at a time, so a file of any length takes the same memory. The processor's `latency` is
// taken out as plugin_host::render does: its first `latency` samples out are dropped and as many
// of silence go in after the input, so the output is as long as the input and lines up with it.
// `written` follows the output samples written, for a progress report on another thread. Meters
// given (prepared for `blockSize`) take the input as it is read and the output as it is written.
StreamResult streamThrough(juce::AudioProcessor& processor, juce::AudioFormatReader& reader,
                           juce::AudioFormatWriter& writer, int blockSize, int latency,
                           std::atomic<juce::int64>& written, LoudnessMeter* inputMeter = nullptr,
                           LoudnessMeter* outputMeter = nullptr);
