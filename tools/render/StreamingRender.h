#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class InputFile;
class LoudnessMeter;
class OutputFile;

enum class StreamResult
{
    done,
    readFailed,
    writeFailed,
    interrupted
};

// Runs all that `input` holds through `processor` (prepared for blocks of `blockSize`) into
// `output`, one block at a time, so a file of any length takes the same memory. The processor's
// `latency` is taken out as plugin_host::render does: its first `latency` samples out are dropped
// and as many of silence go in after the input, so the output is as long as the input and lines up
// with it. `written` follows the output samples written, for a progress report on another thread.
// Meters given (prepared for `blockSize`) take the input as it is read and the output as written.
// Stops between blocks once the user interrupts.
StreamResult streamThrough(juce::AudioProcessor& processor, InputFile& input, OutputFile& output,
                           int blockSize, int latency, std::atomic<juce::int64>& written,
                           LoudnessMeter* inputMeter = nullptr, LoudnessMeter* outputMeter = nullptr);
