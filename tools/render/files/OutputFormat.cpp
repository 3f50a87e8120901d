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

// Between a writer and its file: remembers the first write that failed and why (a full disk, a
// file-size limit), including the last ones, which the file's stream makes only as the writer is
// deleted and which nobody would hear of otherwise.
class OutputFile::CheckedStream : public juce::OutputStream
{
public:
    CheckedStream(std::unique_ptr<juce::FileOutputStream> file, std::shared_ptr<juce::String> firstProblem)
        : inner(std::move(file)), problem(std::move(firstProblem))
    {
    }
    ~CheckedStream() override { flush(); }

    void flush() override
    {
        inner->flush();
        check(true);
    }
    bool setPosition(juce::int64 position) override { return check(inner->setPosition(position)); }
    juce::int64 getPosition() override { return inner->getPosition(); }
    bool write(const void* data, size_t bytes) override { return check(inner->write(data, bytes)); }

private:
    // Records the first failure; the system's reason replaces a bare one once it has one (a short
    // write sets none, the next write that fails does).
    bool check(bool ok)
    {
        if (inner->getStatus().failed() && !knowsWhy)
        {
            *problem = inner->getStatus().getErrorMessage();
            knowsWhy = true;
        }
        else if (!ok && problem->isEmpty())
            *problem = "a write was cut short (a full disk, or a limit on a file's size)";
        return ok;
    }

    bool knowsWhy = false;
    std::unique_ptr<juce::FileOutputStream> inner;
    std::shared_ptr<juce::String> problem;
};

namespace
{
constexpr int flacDefaultCompression = 5; // libFLAC's own default: its quality options count from 0

std::unique_ptr<juce::AudioFormat> containerOf(const OutputFormat& format)
{
    if (format.flac)
        return audio_codecs::flac();
    return std::make_unique<juce::WavAudioFormat>();
}
} // namespace

OutputFile::OutputFile(const OutputFormat& f, int channels, std::optional<std::uint64_t> ditherSeed)
    : format(f), integers(static_cast<size_t>(channels)), firstProblem(std::make_shared<juce::String>())
{
    if (format.isInteger() && ditherSeed)
        for (int c = 0; c < channels; ++c)
            dither.emplace_back(*ditherSeed, c);
}

OutputFile::~OutputFile() = default;

std::unique_ptr<OutputFile> OutputFile::open(const juce::File& file, const OutputFormat& format,
                                             double sampleRate, int channels,
                                             std::optional<std::uint64_t> ditherSeed)
{
    file.getParentDirectory().createDirectory();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return nullptr;
    std::unique_ptr<OutputFile> output(new OutputFile(format, channels, ditherSeed));
    auto checked = std::make_unique<CheckedStream>(std::move(stream), output->firstProblem);
    output->writer.reset(containerOf(format)->createWriterFor(checked.get(), sampleRate,
                                                              static_cast<unsigned>(channels), format.bits,
                                                              {}, format.flac ? flacDefaultCompression : 0));
    if (output->writer == nullptr)
        return nullptr;
    checked.release(); // the writer owns it now
    return output;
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
    writer.reset(); // writes the header, or for FLAC the stream's summary, and the last bytes
    return wasOpen && firstProblem->isEmpty();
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
    if (output == nullptr)
        return juce::Result::fail("cannot write " + file.getFullPathName());
    if (!output->write(copy, 0, copy.getNumSamples()) || !output->close())
    {
        const auto why = output->problem();
        output.reset();
        file.deleteFile(); // never a file whose header promises what it does not hold
        return juce::Result::fail("cannot write " + file.getFullPathName() + ": " + why);
    }
    return juce::Result::ok();
}
