#pragma once

#include "common/Expected.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// An audio file opened for the renderer, with the length it really holds. A header can declare
// more than the file holds (a cut download, a damaged copy), and the framework's readers then give
// silence for the missing part; the renderer takes only what is there and says so.
class InputFile
{
public:
    // WAV, AIFF, FLAC, Ogg Vorbis or MP3, mono or stereo; or why it cannot be rendered.
    static Expected<std::unique_ptr<InputFile>> open(const juce::File& file);
    ~InputFile();

    juce::AudioFormatReader& reader() { return *formatReader; }
    double sampleRate() const { return formatReader->sampleRate; }
    int channels() const { return static_cast<int>(formatReader->numChannels); }
    juce::int64 length() const { return held; } // frames the file holds
    juce::int64 declared() const { return formatReader->lengthInSamples; }
    bool isShort() const { return held < declared(); } // shorter than its header claims
    double seconds() const { return static_cast<double>(held) / sampleRate(); }

    // The warning a short file gets, naming it.
    juce::String shortfall() const;

private:
    class StreamGuard;
    InputFile(const juce::File&, std::unique_ptr<juce::AudioFormatReader>, StreamGuard*);
    juce::int64 measureLength();

    juce::File file;
    std::unique_ptr<juce::AudioFormatReader> formatReader;
    StreamGuard* stream; // owned by the reader
    juce::int64 held = 0;
};
