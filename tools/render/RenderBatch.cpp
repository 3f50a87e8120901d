#include "RenderBatch.h"

#include "Progress.h"
#include "StreamingRender.h"
#include "host/PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <iostream>
#include <numeric>
#include <thread>

int fail(const juce::String& message, int code)
{
    std::cerr << "telleran-render: " << message << std::endl;
    return code;
}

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
};

std::unique_ptr<juce::AudioFormatReader> openReader(const juce::File& file, juce::String& error)
{
    if (!file.existsAsFile())
        return (error = "no audio file at " + file.getFullPathName()), nullptr;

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
        return (error = "unreadable or unsupported audio file: " + file.getFullPathName()), nullptr;
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return (error = "only mono and stereo files are supported: " + file.getFullPathName()), nullptr;
    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        return (error = "unsupported audio length: " + file.getFullPathName()), nullptr;
    return reader;
}

std::unique_ptr<juce::AudioFormatWriter> openWav(juce::TemporaryFile& target,
                                                 const juce::AudioFormatReader& format)
{
    target.getTargetFile().getParentDirectory().createDirectory();
    auto stream = target.getFile().createOutputStream();
    if (stream == nullptr)
        return nullptr;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), format.sampleRate, format.numChannels, 32, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
}

class Batch
{
public:
    Batch(const std::vector<RenderRequest>& requestsToRender, const ProductSetup& productToUse,
          std::unique_ptr<juce::AudioPluginInstance> first)
        : requests(requestsToRender), product(productToUse), productName(first->getName()),
          spare(std::move(first)), seconds(requests.size(), 0.0)
    {
    }

    int run()
    {
        if (progress.isShown())
            for (size_t i = 0; i < requests.size(); ++i)
                if (juce::String ignored; auto reader = openReader(requests[i].input, ignored))
                    seconds[i] = static_cast<double>(reader->lengthInSamples) / reader->sampleRate;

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
        return exitCode;
    }

private:
    std::unique_ptr<Job> start(size_t index)
    {
        juce::String error;
        auto job = std::make_unique<Job>();
        job->index = index;
        if (const int code = open(*job, error); code != 0)
        {
            failed(index, error, code);
            return nullptr;
        }

        auto& j = *job;
        j.worker = std::thread(
            [&j, block = product.block]
            {
                j.result = streamThrough(*j.instance, *j.reader, *j.writer, block, j.latency, j.written);
                j.streamed.store(true, std::memory_order_release);
            });
        return job;
    }

    // Everything a file needs before its blocks can run; returns an exit code, 0 when ready.
    int open(Job& job, juce::String& error)
    {
        const auto& request = requests[job.index];
        job.reader = openReader(request.input, error);
        if (job.reader == nullptr)
            return exitFailure;

        job.output = request.output != juce::File()
                         ? request.output
                         : request.input.getSiblingFile(request.input.getFileNameWithoutExtension() + " - " +
                                                        productName + ".wav");
        for (const auto& other : requests)
            if (job.output == other.input)
                return (error = "the output would overwrite the input: " + job.output.getFullPathName()),
                       exitUsage;
        if (claimed.contains(job.output.getFullPathName()))
            return (error = "two inputs would be written to " + job.output.getFullPathName()), exitFailure;
        claimed.add(job.output.getFullPathName());

        if (job.instance = std::move(spare); job.instance == nullptr)
        {
            job.instance = plugin_host::load(product.bundle, product.loadRate, product.block, error);
            if (job.instance == nullptr)
                return exitFailure;
            for (const auto& setting : product.settings)
                if (error = plugin_host::applySetting(*job.instance, setting); error.isNotEmpty())
                    return exitFailure;
        }

        const auto channels = static_cast<int>(job.reader->numChannels);
        const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add(layout);
        buses.outputBuses.add(layout);
        if (!job.instance->setBusesLayout(buses))
            return (error = productName + " does not accept " + juce::String(channels) + "-channel audio"),
                   exitFailure;

        job.target = std::make_unique<juce::TemporaryFile>(job.output);
        job.writer = openWav(*job.target, *job.reader);
        if (job.writer == nullptr)
            return (error = "cannot write " + job.output.getFullPathName()), exitFailure;

        job.latency = plugin_host::prepareToRender(*job.instance, job.reader->sampleRate, product.block);
        return 0;
    }

    void finish(Job& job)
    {
        job.worker.join();
        job.instance->releaseResources();
        job.instance.reset();
        job.writer.reset(); // completes the file's header

        const auto& request = requests[job.index];
        if (job.result == StreamResult::readFailed)
            return failed(job.index, "unreadable audio file: " + request.input.getFullPathName(),
                          exitFailure);
        if (job.result == StreamResult::writeFailed || !job.target->overwriteTargetFileWithTemporary())
            return failed(job.index, "cannot write " + job.output.getFullPathName(), exitFailure);

        const auto duration = static_cast<double>(job.reader->lengthInSamples) / job.reader->sampleRate;
        finishedSeconds += duration;
        progress.clear();
        std::cout << "Rendered " << duration << " s through " << productName << std::endl;
        if (request.before != juce::File())
            std::cout << "  before: " << request.before.getFullPathName() << std::endl;
        std::cout << "  after:  " << job.output.getFullPathName() << std::endl;
    }

    void failed(size_t index, const juce::String& error, int code)
    {
        seconds[index] = 0.0;
        progress.clear();
        exitCode = std::max(exitCode, fail(error, code));
    }

    double secondsDone(const std::vector<std::unique_ptr<Job>>& running) const
    {
        double done = finishedSeconds;
        for (const auto& job : running)
            done +=
                static_cast<double>(job->written.load(std::memory_order_relaxed)) / job->reader->sampleRate;
        return done;
    }

    double secondsTotal() const { return std::accumulate(seconds.begin(), seconds.end(), 0.0); }

    const std::vector<RenderRequest>& requests;
    const ProductSetup& product;
    const juce::String productName;
    std::unique_ptr<juce::AudioPluginInstance> spare;
    std::vector<double> seconds; // each input's length, for the progress report; 0 once it failed
    double finishedSeconds = 0.0;
    juce::StringArray claimed;
    Progress progress;
    int exitCode = 0;
};
} // namespace

int renderAll(const std::vector<RenderRequest>& requests, const ProductSetup& product,
              std::unique_ptr<juce::AudioPluginInstance> firstInstance)
{
    return Batch(requests, product, std::move(firstInstance)).run();
}
