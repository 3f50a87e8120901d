#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class TpdfDither;

// The files the renderer writes.
struct OutputFormat
{
    const char* name; // as --format takes it
    const char* extension;
    int bits;
    bool flac;

    bool isInteger() const { return bits < 32; }
};

inline constexpr std::array<OutputFormat, 5> outputFormats{{
    {"wav32f", ".wav", 32, false},
    {"wav24", ".wav", 24, false},
    {"wav16", ".wav", 16, false},
    {"flac24", ".flac", 24, true},
    {"flac16", ".flac", 16, true},
}};

const OutputFormat* findOutputFormat(const juce::String& name);
juce::String outputFormatNames(); // for messages: "wav32f, wav24, ..."

// An output file being written: float samples in, and for integer formats rounded to the depth
// with TPDF dither (unless dither is off). Samples beyond full scale are clipped and counted.
class OutputFile
{
public:
    // A new `file` (its folder made if missing), or null when it cannot be written. `ditherSeed`:
    // none for no dither.
    static std::unique_ptr<OutputFile> open(const juce::File& file, const OutputFormat& format,
                                            double sampleRate, int channels,
                                            std::optional<std::uint64_t> ditherSeed);
    ~OutputFile();

    // Frames [start, start + length) of `audio`; for an integer format they are left in `audio`
    // as written, so a meter after this measures the file's own samples.
    bool write(juce::AudioBuffer<float>& audio, int start, int length);
    // Completes the file's header; false if that failed.
    bool close();

    juce::int64 clipped() const { return clippedSamples; }
    bool failed() const { return firstProblem->isNotEmpty(); }
    // Why a write or close failed, in the system's words.
    juce::String problem() const { return firstProblem->isNotEmpty() ? *firstProblem : "the write failed"; }

    // The seed that makes a file's dither: from its name, so the same render repeats exactly.
    static std::uint64_t seedFor(const juce::File& file);

private:
    class CheckedStream;
    OutputFile(const OutputFormat&, int channels, std::optional<std::uint64_t> ditherSeed);

    std::unique_ptr<juce::AudioFormatWriter> writer;
    const OutputFormat format;
    std::vector<TpdfDither> dither; // one per channel; none without dither
    std::vector<std::vector<int>> integers;
    juce::int64 clippedSamples = 0;
    std::shared_ptr<juce::String> firstProblem; // shared with the stream, which the writer deletes
};

// Writes `audio` to `file` whole as 32-bit float WAV, or says that it cannot.
juce::Result writeWholeFile(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
