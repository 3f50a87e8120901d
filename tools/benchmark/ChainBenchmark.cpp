// Cost of the audio path at 48 kHz, stereo, 512-sample blocks. "realtime" is seconds of audio
// processed per second of CPU; the oversampler alone (up and down, nothing between) is the floor
// the products are measured against, with the framework's own for comparison.
#include "BenchmarkSettings.h"
#include "dsp/Oversampler.h"
#include "processor/PyrelleFinish.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <juce_events/juce_events.h>
#include <vector>

namespace
{
using bench::blockSize;
using bench::fastest;
using bench::sampleRate;
constexpr int channels = 2;

juce::AudioBuffer<float> programme()
{
    juce::AudioBuffer<float> buffer(channels, blockSize);
    juce::Random random(11);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample(
                c, i, 0.5f * std::sin(0.03f * static_cast<float>(i)) + 0.1f * (random.nextFloat() - 0.5f));
    return buffer;
}

void reportRealtime(benchmark::State& state)
{
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * blockSize / sampleRate, benchmark::Counter::kIsRate);
}

void oversamplerFloor(benchmark::State& state)
{
    juce::dsp::Oversampling<float> oversampler(
        channels, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    oversampler.initProcessing(blockSize);
    auto buffer = programme();
    const auto source = buffer;
    for (auto _ : state)
    {
        juce::dsp::AudioBlock<float> block(buffer);
        oversampler.processSamplesUp(block);
        oversampler.processSamplesDown(block);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        buffer.makeCopyOf(source, true);
    }
    reportRealtime(state);
}

// Ours, the same arithmetic with its filters in vector lanes.
void ownOversampler(benchmark::State& state)
{
    Oversampler oversampler;
    oversampler.prepare(channels, blockSize);
    auto buffer = programme();
    const auto source = buffer;
    for (auto _ : state)
    {
        oversampler.processUp(buffer.getArrayOfReadPointers(), channels, blockSize);
        oversampler.processDown(buffer.getArrayOfWritePointers(), channels, blockSize);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        buffer.makeCopyOf(source, true);
    }
    reportRealtime(state);
}

void setAmounts(PyrelleFinish& processor, float amount, bool limiter)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
        {
            const auto id = ranged->getParameterID();
            const bool isAmount =
                id == "weight" || id == "ignite" || id == "heat" || id == "air" || id == "punch";
            if (isAmount)
                ranged->setValueNotifyingHost(amount);
        }
    if (auto* enabled = processor.getParameterTree().getParameter("limiter_enabled"))
        enabled->setValueNotifyingHost(limiter ? 1.0f : 0.0f);
}

void product(benchmark::State& state, int variant, float amount, bool limiter, bool feedActive)
{
    PyrelleFinish processor(variant);
    setAmounts(processor, amount, limiter);
    processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    processor.getAnalysisFeed().active = feedActive;

    auto buffer = programme();
    const auto source = buffer;
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        buffer.makeCopyOf(source, true);
    }
    reportRealtime(state);
}
} // namespace

BENCHMARK(ownOversampler)->Name("Oversampler only (floor)")->ComputeStatistics("min", fastest);
BENCHMARK(oversamplerFloor)->Name("Framework's oversampler, same settings")->ComputeStatistics("min", fastest);

// What the editor's feed adds to every chunk, on its own.
void analysisFeedAlone(benchmark::State& state)
{
    DisplayAnalysis analysis;
    analysis.prepare(sampleRate);
    AnalysisFeed feed;
    const auto buffer = programme();
    const float inputGainDb = 0.0f;
    for (auto _ : state)
    {
        analysis.analyse(buffer.getArrayOfReadPointers(), channels, blockSize, &inputGainDb, nullptr, feed);
        benchmark::DoNotOptimize(feed.level.load(std::memory_order_relaxed));
    }
    reportRealtime(state);
}
BENCHMARK(analysisFeedAlone)->Name("Analysis feed alone")->ComputeStatistics("min", fastest);

// Every product with its amounts at 0.7 (the full chain with its limiter on), without and with the
// editor's analysis feed.
void registerProducts()
{
    struct Product
    {
        const char* name;
        int variant;
    };
    const Product products[] = {{"Body", 0},   {"Tape", 1},    {"Sheen", 2},
                                {"Attack", 3}, {"Density", 4}, {"Full chain (limiter on)", -1}};
    for (bool feed : {false, true})
        for (const auto& p : products)
        {
            const std::string name = std::string(p.name) + ", amounts 0.7" + (feed ? ", feed on" : "");
            benchmark::RegisterBenchmark(name.c_str(), product, p.variant, 0.7f, p.variant < 0, feed)
                ->ComputeStatistics("min", fastest);
        }
}

// For a rate the fastest repetition has the largest value, not the smallest one the "min" row
// keeps for every figure; there the real-time factor is worked out from the fastest time instead.
class Reporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        auto adjusted = runs;
        for (auto& run : adjusted)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min" && run.cpu_accumulated_time > 0.0)
                if (auto it = run.counters.find("realtime"); it != run.counters.end())
                    it->second = benchmark::Counter(static_cast<double>(run.iterations) * blockSize / sampleRate /
                                                    run.cpu_accumulated_time);
        ConsoleReporter::ReportRuns(adjusted);
    }
};

void registerEditorBenchmarks(); // EditorBenchmark.cpp
void registerHostedBenchmarks(); // HostedBenchmark.cpp

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    registerProducts();
    registerHostedBenchmarks();
    registerEditorBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
