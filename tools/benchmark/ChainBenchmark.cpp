// Cost of the audio path at 48 kHz, stereo, 512-sample blocks. "realtime" is seconds of audio
// processed per second of CPU; the oversampler alone (up and down, nothing between) is the floor
// the products are measured against.
#include "processor/PyrelleFinish.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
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

BENCHMARK(oversamplerFloor)->Name("Oversampler only (floor)");
BENCHMARK_CAPTURE(product, body, 0, 0.7f, false, false)->Name("Body product, weight 0.7");
BENCHMARK_CAPTURE(product, tape, 1, 0.7f, false, false)->Name("Tape product, heat 0.7");
BENCHMARK_CAPTURE(product, sheen, 2, 0.7f, false, false)->Name("Sheen product, air 0.7");
BENCHMARK_CAPTURE(product, attack, 3, 0.7f, false, false)->Name("Attack product, punch 0.7");
BENCHMARK_CAPTURE(product, density, 4, 0.7f, false, false)->Name("Density product, ignite 0.7");
BENCHMARK_CAPTURE(product, fullChain, -1, 0.7f, true, false)->Name("Full chain, amounts 0.7, limiter on");
BENCHMARK_CAPTURE(product, fullChainFeed, -1, 0.7f, true, true)->Name("Full chain, amounts 0.7, limiter on, feed on");
BENCHMARK_CAPTURE(product, bodyFeed, 0, 0.7f, false, true)->Name("Body product, weight 0.7, feed on");

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
