#include "RenderBatch.h"

#include "LoudnessMatch.h"
#include "Progress.h"
#include "StreamingRender.h"
#include "WavOutput.h"
#include "host/PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <numeric>
#include <thread>

namespace
{
// One file on its way through its own instance: set up and closed on the message thread,
// streamed on a worker thread.
struct Job
{
    size_t index;
    juce::File output;
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::TemporaryFile> target; // the output until it is complete
    std::unique_ptr<juce::AudioFormatWriter> writer;
    int latency = 0;
    std::atomic<juce::int64> written{0};
    std::atomic<bool> streamed{false};
    StreamResult result = StreamResult::done;
    std::thread worker;

    // Loudness, when reported or matched: the input and the render as they stream, and the
    // output as written after matching.
    std::unique_ptr<LoudnessMeter> inputMeter, renderMeter, outputMeter;
    // Matching: the render before its gain, written beside the output and read back once.
    std::unique_ptr<juce::TemporaryFile> unscaled;
    std::unique_ptr<juce::AudioFormatWriter> unscaledWriter;
    std::atomic<juce::int64> copied{0};
    MatchGain gain;
};

Expected<std::unique_ptr<juce::AudioFormatReader>> openReader(const juce::File& file)
{
    if (!file.existsAsFile())
        return juce::Result::fail("no audio file at " + file.getFullPathName());

    // The file is read a block at a time, a sample at a time with --block 1: a buffer spares a
    // system call for each read.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader;
    for (int i = 0; i < formats.getNumKnownFormats() && reader == nullptr; ++i)
        if (auto* format = formats.getKnownFormat(i); format->canHandleFile(file))
            if (auto stream = file.createInputStream())
                reader.reset(format->createReaderFor(
                    new juce::BufferedInputStream(stream.release(), 1 << 17, true), true));
    if (reader == nullptr)
        return juce::Result::fail("unreadable or unsupported audio file: " + file.getFullPathName());
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return juce::Result::fail("only mono and stereo files are supported: " + file.getFullPathName());
    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        return juce::Result::fail("unsupported audio length: " + file.getFullPathName());
    return reader;
}

// On the job's worker: the render, then with matching the second pass over the unscaled render.
StreamResult renderAndMatch(Job& job, int block)
{
    auto& renderWriter = job.unscaledWriter != nullptr ? *job.unscaledWriter : *job.writer;
    const auto result = streamThrough(*job.instance, *job.reader, renderWriter, block, job.latency,
                                      job.written, job.inputMeter.get(), job.renderMeter.get());
    if (result != StreamResult::done || job.unscaled == nullptr)
        return result;

    job.unscaledWriter.reset(); // completes its header
    job.gain = matchGain(job.inputMeter->result(), job.renderMeter->result());
    auto stream = job.unscaled->getFile().createInputStream();
    std::unique_ptr<juce::AudioFormatReader> unscaled(
        stream != nullptr ? juce::WavAudioFormat().createReaderFor(stream.release(), true) : nullptr);
    if (unscaled == nullptr)
        return StreamResult::writeFailed;
    const auto gain = static_cast<float>(std::pow(10.0, job.gain.decibels.value_or(0.0) / 20.0));
    // Only our own file is read here: any failure is one of writing the output.
    return copyWithGain(*unscaled, *job.writer, gain, job.outputMeter.get(), job.copied) == StreamResult::done
               ? StreamResult::done
               : StreamResult::writeFailed;
}

// A path as short as it can be said from the working folder.
juce::String displayName(const juce::File& file)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    return file.isAChildOf(here) ? file.getRelativePathFrom(here) : file.getFullPathName();
}

class Batch
{
public:
    Batch(const std::vector<RenderRequest>& requestsToRender, const ProductSetup& productToUse,
          const LoudnessOptions& loudnessOptions, std::unique_ptr<juce::AudioPluginInstance> first)
        : requests(requestsToRender), product(productToUse), loudness(loudnessOptions),
          productName(first->getName()), spare(std::move(first)), seconds(requests.size(), 0.0),
          rows(requests.size()),
          // CSV keeps stdout to itself, so it can go straight into a file.
          messages(loudness.report == ReportFormat::csv ? std::cerr : std::cout)
    {
    }

    int run()
    {
        if (progress.isShown())
            for (size_t i = 0; i < requests.size(); ++i)
                if (const auto reader = openReader(requests[i].input))
                    seconds[i] = static_cast<double>((*reader)->lengthInSamples) / (*reader)->sampleRate;

        const auto cores = static_cast<size_t>(std::max(1u, std::thread::hardware_concurrency()));
        const auto workers = std::min(cores, requests.size());
        std::vector<std::unique_ptr<Job>> running;
        for (size_t next = 0; next < requests.size() || !running.empty();)
        {
            while (running.size() < workers && next < requests.size())
                if (auto job = start(next++))
                    running.push_back(std::move(job));

            // The message thread keeps serving the instances while their blocks run elsewhere.
            if (!running.empty())
                juce::MessageManager::getInstance()->runDispatchLoopUntil(10);

            for (auto it = running.begin(); it != running.end();)
                if ((*it)->streamed.load(std::memory_order_acquire))
                {
                    finish(**it);
                    it = running.erase(it);
                }
                else
                    ++it;
            if (!running.empty())
                progress.update(secondsDone(running), secondsTotal());
        }
        if (finishedSeconds > 0.0)
            progress.finish(finishedSeconds, secondsTotal());

        if (loudness.report != ReportFormat::none)
        {
            std::vector<LoudnessRow> rendered;
            for (auto& row : rows)
                if (row)
                    rendered.push_back(std::move(*row));
            printLoudnessReport(std::cout, loudness.report, rendered, loudness.match);
        }
        return exitCode;
    }

private:
    std::unique_ptr<Job> start(size_t index)
    {
        auto job = std::make_unique<Job>();
        job->index = index;
        if (const auto opened = open(*job); opened.failed())
        {
            failed(index, opened.getErrorMessage());
            return nullptr;
        }

        auto& j = *job;
        j.worker = std::thread(
            [&j, block = product.block]
            {
                j.result = renderAndMatch(j, block);
                j.streamed.store(true, std::memory_order_release);
            });
        return job;
    }

    // Everything a file needs before its blocks can run, or why it cannot.
    juce::Result open(Job& job)
    {
        const auto& request = requests[job.index];
        auto reader = openReader(request.input);
        if (!reader)
            return reader.result();
        job.reader = std::move(*reader);

        job.output = request.output != juce::File()
                         ? request.output
                         : request.input.getSiblingFile(request.input.getFileNameWithoutExtension() + " - " +
                                                        productName + ".wav");
        for (const auto& other : requests)
            if (job.output == other.input)
                return juce::Result::fail("the output would overwrite the input: " + job.output.getFullPathName());
        if (claimed.contains(job.output.getFullPathName()))
            return juce::Result::fail("two inputs would be written to " + job.output.getFullPathName());
        claimed.add(job.output.getFullPathName());

        if (job.instance = std::move(spare); job.instance == nullptr)
        {
            auto loaded = plugin_host::load(product.bundle, product.loadRate, product.block);
            if (!loaded)
                return loaded.result();
            job.instance = std::move(*loaded);
            if (const auto applied = applyPreset(*job.instance, product.preset); applied.failed())
                return applied;
            for (const auto& setting : product.settings)
                if (const auto set = plugin_host::applySetting(*job.instance, setting); set.failed())
                    return set;
        }

        const auto channels = static_cast<int>(job.reader->numChannels);
        const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add(layout);
        buses.outputBuses.add(layout);
        if (!job.instance->setBusesLayout(buses))
            return juce::Result::fail(productName + " does not accept " + juce::String(channels) + "-channel audio");

        job.target = std::make_unique<juce::TemporaryFile>(job.output);
        job.writer = wav_output::open(job.target->getFile(), job.reader->sampleRate, static_cast<int>(job.reader->numChannels));
        if (job.writer == nullptr)
            return juce::Result::fail("cannot write " + job.output.getFullPathName());

        const auto rate = job.reader->sampleRate;
        if (loudness.report != ReportFormat::none || loudness.match)
        {
            job.inputMeter = std::make_unique<LoudnessMeter>(channels, rate, product.block);
            job.renderMeter = std::make_unique<LoudnessMeter>(channels, rate, product.block);
        }
        if (loudness.match)
        {
            job.unscaled =
                std::make_unique<juce::TemporaryFile>(job.output, juce::TemporaryFile::useHiddenFile);
            job.unscaledWriter = wav_output::open(job.unscaled->getFile(), job.reader->sampleRate, static_cast<int>(job.reader->numChannels));
            if (job.unscaledWriter == nullptr)
                return juce::Result::fail("cannot write beside " + job.output.getFullPathName());
            if (loudness.report != ReportFormat::none)
                job.outputMeter = std::make_unique<LoudnessMeter>(channels, rate, copyBlockFrames);
        }

        job.latency = plugin_host::prepareToRender(*job.instance, job.reader->sampleRate, product.block);
        return juce::Result::ok();
    }

    void finish(Job& job)
    {
        job.worker.join();
        job.instance->releaseResources();
        job.instance.reset();
        job.writer.reset(); // completes the file's header
        job.unscaledWriter.reset();
        job.unscaled.reset(); // deleted, whatever happened

        const auto& request = requests[job.index];
        if (job.result == StreamResult::readFailed)
            return failed(job.index, "unreadable audio file: " + request.input.getFullPathName());
        if (job.result == StreamResult::writeFailed || !job.target->overwriteTargetFileWithTemporary())
            return failed(job.index, "cannot write " + job.output.getFullPathName());

        const auto duration = static_cast<double>(job.reader->lengthInSamples) / job.reader->sampleRate;
        finishedSeconds += duration;
        progress.clear();
        messages << "Rendered " << duration << " s through " << productName << std::endl;
        if (request.before != juce::File())
            messages << "  before: " << request.before.getFullPathName() << std::endl;
        messages << "  after:  " << job.output.getFullPathName() << std::endl;

        if (job.inputMeter == nullptr)
            return;
        const auto rendered = job.renderMeter->result();
        if (loudness.match)
            warnAboutMatching(job, rendered);
        if (loudness.report != ReportFormat::none)
            rows[job.index] = LoudnessRow{
                displayName(request.input), displayName(job.output), job.inputMeter->result(),
                job.outputMeter != nullptr ? job.outputMeter->result() : rendered, job.gain.decibels};
    }

    void warnAboutMatching(const Job& job, const Loudness& rendered) const
    {
        const auto output = job.output.getFullPathName();
        if (!job.gain.decibels)
            return renderTool.warn(output + ": loudness not matched: " + job.gain.whyNot + "; left as rendered");
        // The file holds floats, so nothing clips in it; a fixed-point copy of it would.
        const auto decibels = *job.gain.decibels;
        if (rendered.truePeak && *rendered.truePeak + decibels > 0.0)
            renderTool.warn(output + ": matching gain " + reportNumber(decibels, true) + " dB puts its true peak at " +
                 reportNumber(*rendered.truePeak + decibels, true) + " dBTP, above 0 dBTP");
    }

    void failed(size_t index, const juce::String& error)
    {
        seconds[index] = 0.0;
        progress.clear();
        exitCode = renderTool.fail(error);
    }

    double secondsDone(const std::vector<std::unique_ptr<Job>>& running) const
    {
        // With matching, each file's render and its second pass count half of its length each.
        const double passes = loudness.match ? 2.0 : 1.0;
        double done = finishedSeconds;
        for (const auto& job : running)
            done += static_cast<double>(job->written.load(std::memory_order_relaxed) +
                                        job->copied.load(std::memory_order_relaxed)) /
                    job->reader->sampleRate / passes;
        return done;
    }

    double secondsTotal() const { return std::accumulate(seconds.begin(), seconds.end(), 0.0); }

    const std::vector<RenderRequest>& requests;
    const ProductSetup& product;
    const LoudnessOptions& loudness;
    const juce::String productName;
    std::unique_ptr<juce::AudioPluginInstance> spare;
    std::vector<double> seconds; // each input's length, for the progress report; 0 once it failed
    double finishedSeconds = 0.0;
    juce::StringArray claimed;
    Progress progress;
    int exitCode = 0;
    std::vector<std::optional<LoudnessRow>> rows; // by request, once rendered
    std::ostream& messages;
};
} // namespace

int renderAll(const std::vector<RenderRequest>& requests, const ProductSetup& product,
              const LoudnessOptions& loudness, std::unique_ptr<juce::AudioPluginInstance> firstInstance)
{
    return Batch(requests, product, loudness, std::move(firstInstance)).run();
}
