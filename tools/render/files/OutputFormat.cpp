#include "OutputFormat.h"

#include "AudioCodecs.h"
#include "TpdfDither.h"

#include <cmath>

const OutputFormat* findOutputFormat(const juce::String& name)
{
    for (const auto& format : outputFormats)
        if (name == format.name)
            return &format;
    return nullptr;
}

juce::String outputFormatNames()
{
    juce::StringArray names;
    for (const auto& format : outputFormats)
        names.add(format.name);
    return names.joinIntoString(", ");
}

namespace
{
constexpr int flacDefaultCompression = 5; // libFLAC's own default: its quality options count from 0

std::unique_ptr<juce::AudioFormatWriter> writerFor(const juce::File& file, const OutputFormat& format,
                                                   double sampleRate, int channels)
{
    file.getParentDirectory().createDirectory();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return nullptr;
    std::unique_ptr<juce::AudioFormat> container;
    if (format.flac)
        container = audio_codecs::flac();
    else
        container = std::make_unique<juce::WavAudioFormat>();
    std::unique_ptr<juce::AudioFormatWriter> writer(
        container->createWriterFor(stream.get(), sampleRate, static_cast<unsigned>(channels), format.bits, {},
                                   format.flac ? flacDefaultCompression : 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
}
} // namespace

OutputFile::OutputFile(std::unique_ptr<juce::AudioFormatWriter> w, const OutputFormat& f, int channels,
                       std::optional<std::uint64_t> ditherSeed)
    : writer(std::move(w)), format(f), integers(static_cast<size_t>(channels))
{
    if (format.isInteger() && ditherSeed)
        for (int c = 0; c < channels; ++c)
            dither.emplace_back(*ditherSeed, c);
}

OutputFile::~OutputFile() = default;

std::unique_ptr<OutputFile> OutputFile::open(const juce::File& file, const OutputFormat& format, double sampleRate,
                                             int channels, std::optional<std::uint64_t> ditherSeed)
{
    auto writer = writerFor(file, format, sampleRate, channels);
    if (writer == nullptr)
        return nullptr;
    return std::unique_ptr<OutputFile>(new OutputFile(std::move(writer), format, channels, ditherSeed));
}

bool OutputFile::write(juce::AudioBuffer<float>& audio, int start, int length)
{
    if (writer == nullptr)
        return false;
    if (!format.isInteger())
        return writer->writeFromAudioSampleBuffer(audio, start, length);

    // The writers take integers left-aligned in 32 bits and keep the top `bits` of them.
    const double scale = std::ldexp(1.0, format.bits - 1);
    const int shift = 1 << (32 - format.bits);
    const double lowest = -scale, highest = scale - 1.0;
    std::vector<const int*> channels;
    for (size_t c = 0; c < integers.size(); ++c)
    {
        auto& out = integers[c];
        if (out.size() < static_cast<size_t>(length))
            out.resize(static_cast<size_t>(length));
        float* samples = audio.getWritePointer(static_cast<int>(c), start);
        for (int i = 0; i < length; ++i)
        {
            double value = samples[i] * scale;
            if (!dither.empty())
                value += dither[c]();
            double level = std::floor(value + 0.5);
            if (level < lowest || level > highest)
            {
                level = juce::jlimit(lowest, highest, level);
                ++clippedSamples;
            }
            out[static_cast<size_t>(i)] = static_cast<int>(level) * shift;
            samples[i] = static_cast<float>(level / scale);
        }
        channels.push_back(out.data());
    }
    channels.push_back(nullptr);
    return writer->write(channels.data(), length);
}

bool OutputFile::close()
{
    const bool wasOpen = writer != nullptr;
    writer.reset(); // writes the header, or for FLAC the stream's summary
    return wasOpen;
}

std::uint64_t OutputFile::seedFor(const juce::File& file)
{
    return static_cast<std::uint64_t>(file.getFileName().hashCode64());
}

juce::Result writeWholeFile(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    file.deleteFile();
    auto output = OutputFile::open(file, outputFormats[0], sampleRate, audio.getNumChannels(), std::nullopt);
    auto copy = audio;
    if (output == nullptr || !output->write(copy, 0, copy.getNumSamples()) || !output->close())
        return juce::Result::fail("cannot write " + file.getFullPathName());
    return juce::Result::ok();
}
