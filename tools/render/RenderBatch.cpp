/*
 * Renders a list of files through a plug-in, several at a time, with one instance and one worker
 * thread per file. The message thread starts jobs, serves the instances and polls for finished
 * ones; a worker only streams blocks and, for a loudness gain, makes the second pass. Each job
 * goes through open(), its worker and finish() in that order, and its output sits in a temporary
 * file until finish() moves it into place. A file that fails is reported and the others go on,
 * while an interruption lets the running workers end before the batch returns.
 */
#include "RenderBatch.h"

#include "Interruption.h"
#include "LoudnessGain.h"
#include "Progress.h"
#include "StreamingRender.h"
#include "files/InputFile.h"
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
    // The place of this file in requests, and so in seconds and rows too.
    size_t index;
    juce::File output;
    std::unique_ptr<InputFile> input;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::TemporaryFile> target; // the output until it is complete
    // Declared after target so that it is destroyed first: the temporary file is deleted by its
    // owner's destructor, and Windows refuses to delete a file that is still open.
    std::unique_ptr<OutputFile> writer;
    // Borrowed from the output options, not owned.
    const OutputFormat* format = nullptr;
    int latency = 0;
    // Counted by the worker and read by the message thread for the progress line alone, so relaxed
    // access is enough.
    std::atomic<juce::int64> written{0};
    // The worker's last word: once it is true, finish() may join the thread and the job may be
    // destroyed.
    std::atomic<bool> streamed{false};
    // Written by the worker and read in finish() after the join.
    StreamResult result = StreamResult::done;
    std::thread worker;

    // Loudness, when reported, matched or aimed at: the input and the render as they stream, and
    // the output as written after its gain.
    std::unique_ptr<LoudnessMeter> inputMeter, renderMeter, outputMeter;
    // A second pass: the render before its gain, written beside the output and read back once.
    std::unique_ptr<juce::TemporaryFile> unscaled;
    // Its presence is what sends the render to the unscaled file in place of the output. Like
    // writer, it has to go before its temporary file.
    std::unique_ptr<OutputFile> unscaledWriter;
    std::atomic<juce::int64> copied{0};
    // Set only by a second pass; otherwise its decibels stay empty and the report shows "n/a".
    LoudnessGain gain;
};

// On the job's worker: the render, then for a loudness gain the second pass over the unscaled
// render.
StreamResult renderAndScale(Job& job, int block, const LoudnessOptions& loudness)
{
    // With a second pass the output's own writer stays unused until copyWithGain().
    auto& renderWriter = job.unscaledWriter != nullptr ? *job.unscaledWriter : *job.writer;
    const auto result = streamThrough(*job.instance, *job.input, renderWriter, block, job.latency, job.written,
                                      job.inputMeter.get(), job.renderMeter.get());
    // Without an unscaled file the render went straight to the output, so there is nothing left to
    // do.
    if (result != StreamResult::done || job.unscaled == nullptr)
        return result;

    // Closed before it is read back, so that buffered samples and the final sizes in the WAV
    // header are in the file.
    if (!job.unscaledWriter->close())
        return StreamResult::writeFailed;
    const auto rendered = job.renderMeter->result();
    const auto bits = job.format->isInteger() ? std::optional<int>(job.format->bits) : std::nullopt;
    // A target wins over matching when both are set. The gain can only be found now, as it needs
    // the loudness of the whole render.
    job.gain = loudness.target ? targetGain(rendered, *loudness.target, loudness.ceiling, bits)
                               : matchGain(job.inputMeter->result(), rendered);
    auto stream = job.unscaled->getFile().createInputStream();
    // The reader takes over the stream, and with true as the second argument JUCE also deletes it
    // when no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> unscaled(
        stream != nullptr ? juce::WavAudioFormat().createReaderFor(stream.release(), true) : nullptr);
    if (unscaled == nullptr)
        return StreamResult::writeFailed;
    // Decibels to a linear factor: +6 dB gives about 1.995. With no gain to apply, 0 dB gives 1,
    // and the second pass still runs as a plain copy, because the output has not been written yet.
    const auto gain = static_cast<float>(std::pow(10.0, job.gain.decibels.value_or(0.0) / 20.0));
    // Only our own file is read here: any failure is one of writing the output.
    const auto copied = copyWithGain(*unscaled, *job.writer, gain, job.outputMeter.get(), job.copied);
    return copied == StreamResult::readFailed ? StreamResult::writeFailed : copied;
}

// A path as short as it can be said from the working folder.
juce::String displayName(const juce::File& file)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    // A file outside the working folder keeps its full path, as a relative one would have to climb
    // out of the folder first.
    return file.isAChildOf(here) ? file.getRelativePathFrom(here) : file.getFullPathName();
}

// Owns the jobs' shared bookkeeping, which is touched on the message thread only. Workers get
// their own Job and the loudness options, so the lists and totals here need no lock.
class Batch
{
public:
    Batch(const std::vector<RenderRequest>& requestsToRender, const ProductSetup& productToUse,
          const LoudnessOptions& loudnessOptions, const OutputOptions& outputOptions,
          std::unique_ptr<juce::AudioPluginInstance> first)
        : requests(requestsToRender), product(productToUse), loudness(loudnessOptions), output(outputOptions),
          productName(first->getName()), spare(std::move(first)), seconds(requests.size(), 0.0),
          rows(requests.size()),
          // CSV keeps stdout to itself, so it can go straight into a file.
          messages(loudness.report == ReportFormat::csv ? std::cerr : std::cout)
    {
    }

    int run()
    {
        // The lengths serve the progress line alone, so the inputs are not opened for them when no
        // line is shown. One that cannot be opened stays at 0 here and is reported when its job
        // starts.
        if (progress.isShown())
            for (size_t i = 0; i < requests.size(); ++i)
                if (const auto input = InputFile::open(requests[i].input))
                    seconds[i] = (*input)->seconds();

        // hardware_concurrency() may return 0 when the count is unknown.
        const auto cores = static_cast<size_t>(std::max(1u, std::thread::hardware_concurrency()));
        // Eight cores and three files give three workers.
        const auto workers = std::min(cores, requests.size());
        std::vector<std::unique_ptr<Job>> running;
        // Goes on after the last file has started, until no job is left running; leaving earlier
        // would destroy threads that were never joined.
        for (size_t next = 0; next < requests.size() || !running.empty();)
        {
            // A file that cannot start gives null and takes up no worker, so the next one is tried
            // at once. After an interruption nothing new starts.
            while (running.size() < workers && next < requests.size() && !interruption::requested())
                if (auto job = start(next++))
                    running.push_back(std::move(job));
            // Leaves only once the running jobs are gone; until then the loop keeps collecting
            // them.
            if (running.empty() && interruption::requested())
                break;

            // The message thread keeps serving the instances while their blocks run elsewhere.
            if (!running.empty())
                juce::MessageManager::getInstance()->runDispatchLoopUntil(10);

            for (auto it = running.begin(); it != running.end();)
                if ((*it)->streamed.load(std::memory_order_acquire))
                {
                    // finish() joins the worker first, which is what allows erase() to destroy the
                    // job. Erasing returns the next job, so the iterator moves on only in the
                    // other branch.
                    finish(**it);
                    it = running.erase(it);
                }
                else
                    ++it;
            if (!running.empty())
                progress.update(secondsDone(running), secondsTotal());
        }
        // Comes before the report, so an interrupted batch prints none and returns the signal's
        // exit code even if some files failed.
        if (interruption::requested())
        {
            progress.clear();
            renderTool.warn("interrupted: unfinished outputs and temporary files removed");
            return interruption::exitCode();
        }
        // When no file was finished there is no final state to leave on screen.
        if (finishedSeconds > 0.0)
            progress.finish(finishedSeconds, secondsTotal());

        if (loudness.report != ReportFormat::none)
        {
            // Files that failed have no row; the rest keep the order of the requests, in whatever
            // order they were finished.
            std::vector<LoudnessRow> rendered;
            for (auto& row : rows)
                if (row)
                    rendered.push_back(std::move(*row));
            printLoudnessReport(std::cout, loudness.report, rendered,
                                loudness.target ? GainColumn::target
                                                : (loudness.match ? GainColumn::match : GainColumn::none));
        }
        return exitCode;
    }

private:
    // Returns a job whose worker is already running, or null after reporting why the file could
    // not be opened.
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
        // The job lives on the heap, so this reference stays good while its pointer moves into the
        // running list.
        j.worker = std::thread(
            [&j, block = product.block, &options = loudness]
            {
                j.result = renderAndScale(j, block, options);
                // Has to come last: the release pairs with the acquire in run(), and after it the
                // message thread may take the job apart.
                j.streamed.store(true, std::memory_order_release);
            });
        return job;
    }

    // Everything a file needs before its blocks can run, or why it cannot.
    juce::Result open(Job& job)
    {
        const auto& request = requests[job.index];
        auto input = InputFile::open(request.input);
        if (!input)
            return input.result();
        job.input = std::move(*input);
        if (job.input->isShort())
            renderTool.warn(job.input->shortfall());

        job.format = output.format;
        // By default the output lands beside its input: take.aif through a product named Delay,
        // with the extension .wav, becomes "take - Delay.wav".
        job.output = request.output != juce::File()
                         ? request.output
                         : request.input.getSiblingFile(request.input.getFileNameWithoutExtension() + " - " +
                                                        productName + output.format->extension);
        // Compared with every input and not just this one, since another job may still have to
        // read that file.
        for (const auto& other : requests)
            if (job.output == other.input)
                return juce::Result::fail("the output would overwrite the input: " + job.output.getFullPathName());
        if (claimed.contains(job.output.getFullPathName()))
            return juce::Result::fail("two inputs would be written to " + job.output.getFullPathName());
        // The claim stays even if this file fails later, so a second input for the same output is
        // refused either way.
        claimed.add(job.output.getFullPathName());

        // The first job to get here takes the instance the batch was given, as it is: the preset
        // and settings below go only to instances loaded here. Moving from spare leaves it null,
        // so later jobs load their own.
        if (job.instance = std::move(spare); job.instance == nullptr)
        {
            auto loaded = plugin_host::load(product.bundle, product.loadRate, product.block);
            if (!loaded)
                return loaded.result();
            job.instance = std::move(*loaded);
            if (const auto applied = applyPreset(*job.instance, product.preset); applied.failed())
                return applied;
            // Applied after the preset, so that a setting wins over the preset's value for the
            // same parameter.
            for (const auto& setting : product.settings)
                if (const auto set = plugin_host::applySetting(*job.instance, setting); set.failed())
                    return set;
        }

        const auto channels = job.input->channels();
        const auto rate = job.input->sampleRate();
        const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add(layout);
        buses.outputBuses.add(layout);
        if (!job.instance->setBusesLayout(buses))
            return juce::Result::fail(productName + " does not accept " + juce::String(channels) + "-channel audio");

        // JUCE puts the temporary file in the output's own folder and deletes it with its owner,
        // so every failing return below cleans up after itself.
        job.target = std::make_unique<juce::TemporaryFile>(job.output);
        // Asked for the final path, as the temporary file's name differs from run to run.
        const auto seed = output.dither ? std::optional<std::uint64_t>(OutputFile::seedFor(job.output)) : std::nullopt;
        job.writer = OutputFile::open(job.target->getFile(), *output.format, rate, channels, seed);
        if (job.writer == nullptr)
            return juce::Result::fail("cannot write " + job.output.getFullPathName());

        if (loudness.report != ReportFormat::none || loudness.scales())
        {
            // A gain needs these measurements even when no report was asked for.
            job.inputMeter = std::make_unique<LoudnessMeter>(channels, rate, product.block);
            job.renderMeter = std::make_unique<LoudnessMeter>(channels, rate, product.block);
        }
        if (loudness.scales())
        {
            job.unscaled = std::make_unique<juce::TemporaryFile>(job.output, juce::TemporaryFile::useHiddenFile);
            // The first format has to stay a WAV one, because renderAndScale() reads this file
            // back with WavAudioFormat. It gets no dither seed; only the final write does.
            job.unscaledWriter = OutputFile::open(job.unscaled->getFile(), outputFormats[0], rate, channels, {});
            if (job.unscaledWriter == nullptr)
                return juce::Result::fail("cannot write beside " + job.output.getFullPathName());
            // Needed only when a gain makes the output differ from the render; otherwise finish()
            // reports the render's own figures. Its block size is that of copyWithGain(), not the
            // plug-in's.
            if (loudness.report != ReportFormat::none)
                job.outputMeter = std::make_unique<LoudnessMeter>(channels, rate, copyBlockFrames);
        }

        // Comes after the bus layout, which has to be settled before the instance is prepared.
        job.latency = plugin_host::prepareToRender(*job.instance, rate, product.block);
        return juce::Result::ok();
    }

    void finish(Job& job)
    {
        // Short, as the worker has already set streamed, but needed: destroying a thread that was
        // not joined ends the program.
        job.worker.join();
        job.instance->releaseResources();
        job.instance.reset();
        // Closed on every path, since even a complete stream can fail when its last data is
        // written out.
        const bool closed = job.writer->close();
        // Fetched after the close, to include its errors, and before the unscaled writer is gone.
        const auto whyNot = job.unscaledWriter != nullptr && job.unscaledWriter->failed() ? job.unscaledWriter->problem()
                                                                                          : job.writer->problem();
        // The writer goes before its file, which Windows would not delete while it is open.
        job.unscaledWriter.reset();
        job.unscaled.reset(); // deleted, whatever happened

        const auto& request = requests[job.index];
        // Silent for the single file; run() gives one message for the whole batch.
        if (job.result == StreamResult::interrupted)
            return; // the temporary output goes with the job
        if (job.result == StreamResult::readFailed)
            return failed(job.index, "unreadable audio file: " + request.input.getFullPathName());
        if (job.result == StreamResult::writeFailed || !closed)
            return failed(job.index, "cannot write " + job.output.getFullPathName() + ": " + whyNot);
        // Only a complete and closed file gets this far, so an earlier output of the same name is
        // left alone when a render fails.
        if (!job.target->overwriteTargetFileWithTemporary())
            return failed(job.index, "cannot put " + job.output.getFullPathName() + " in place");

        const auto duration = job.input->seconds();
        finishedSeconds += duration;
        progress.clear();
        messages << "Rendered " << duration << " s through " << productName << std::endl;
        if (request.before != juce::File())
            messages << "  before: " << request.before.getFullPathName() << std::endl;
        messages << "  after:  " << job.output.getFullPathName() << std::endl;
        if (const auto clipped = job.writer->clipped(); clipped > 0)
            renderTool.warn(job.output.getFullPathName() + ": " + juce::String(clipped) + " samples clipped at " +
                            juce::String(job.format->bits) + "-bit full scale");

        // Neither a report nor a gain was asked for, so nothing was measured.
        if (job.inputMeter == nullptr)
            return;
        const auto rendered = job.renderMeter->result();
        if (loudness.scales())
            warnAboutGain(job, rendered);
        // Stored by request and not in order of finishing, which varies with the threads.
        if (loudness.report != ReportFormat::none)
            rows[job.index] = LoudnessRow{
                displayName(request.input), displayName(job.output),           job.inputMeter->result(),
                job.outputMeter != nullptr ? job.outputMeter->result() : rendered, job.gain.decibels,
                job.gain.ceilingHeld};
    }

    void warnAboutGain(const Job& job, const Loudness& rendered) const
    {
        const auto output = job.output.getFullPathName();
        const auto what = loudness.target ? "loudness target not applied: " : "loudness not matched: ";
        if (!job.gain.decibels)
            return renderTool.warn(output + ": " + what + job.gain.whyNot + "; left as rendered");
        const auto decibels = *job.gain.decibels;
        if (loudness.target)
        {
            // Rendered at -20 LUFS and held at +2 dB, a file reaches -18.00 LUFS and not the
            // target.
            if (job.gain.ceilingHeld && rendered.integrated)
                renderTool.warn(output + ": reaches " + reportNumber(*rendered.integrated + decibels) +
                                " LUFS, not " + reportNumber(*loudness.target) + ": the true-peak ceiling of " +
                                reportNumber(loudness.ceiling) + " dBTP held its gain at " +
                                reportNumber(decibels, true) + " dB");
            // A target's gain was already limited by the ceiling, so the peak warning below is for
            // matching alone.
            return;
        }
        // A float file holds anything, so nothing clips in it; a fixed-point copy of it would.
        if (rendered.truePeak && *rendered.truePeak + decibels > 0.0)
            renderTool.warn(output + ": matching gain " + reportNumber(decibels, true) + " dB puts its true peak at " +
                            reportNumber(*rendered.truePeak + decibels, true) + " dBTP, above 0 dBTP");
    }

    void failed(size_t index, const juce::String& error)
    {
        // Takes the file out of the total, so that the progress line can still reach 100%.
        seconds[index] = 0.0;
        progress.clear();
        // Kept for the end of the run; a later failure replaces it, and a later success does not
        // clear it.
        exitCode = renderTool.fail(error);
    }

    double secondsDone(const std::vector<std::unique_ptr<Job>>& running) const
    {
        // With a second pass, each file's render and that pass count half of its length each.
        const double passes = loudness.scales() ? 2.0 : 1.0;
        // For a 10 s file at 48000 Hz with a second pass, 480000 samples written and 240000 copied
        // make 720000 / 48000 / 2 = 7.5 s.
        double done = finishedSeconds;
        for (const auto& job : running)
            done += static_cast<double>(job->written.load(std::memory_order_relaxed) +
                                        job->copied.load(std::memory_order_relaxed)) /
                    job->input->sampleRate() / passes;
        return done;
    }

    double secondsTotal() const { return std::accumulate(seconds.begin(), seconds.end(), 0.0); }

    const std::vector<RenderRequest>& requests;
    const ProductSetup& product;
    const LoudnessOptions& loudness;
    const OutputOptions& output;
    // Declared before spare, and so initialised before it: the name has to be read while the
    // constructor's pointer still holds the instance.
    const juce::String productName;
    std::unique_ptr<juce::AudioPluginInstance> spare;
    std::vector<double> seconds; // each input's length, for the progress report; 0 once it failed
    double finishedSeconds = 0.0;
    // Full paths of the outputs already taken by a job.
    juce::StringArray claimed;
    Progress progress;
    int exitCode = 0;
    std::vector<std::optional<LoudnessRow>> rows; // by request, once rendered
    std::ostream& messages;
};
} // namespace

// The batch keeps references to the first four arguments; they outlive it, because run() returns
// only when no worker is left.
int renderAll(const std::vector<RenderRequest>& requests, const ProductSetup& product,
              const LoudnessOptions& loudness, const OutputOptions& output,
              std::unique_ptr<juce::AudioPluginInstance> firstInstance)
{
    return Batch(requests, product, loudness, output, std::move(firstInstance)).run();
}
