// The figures a DAW sees: each built bundle loaded through the framework's VST3 hosting, white
// noise at 48 kHz stereo in 512-sample blocks, its amounts at 0.7 (the full chain with its limiter
// on). Next to the in-process figures, the difference is the wrapper's cost.
#include "BenchmarkSettings.h"
#include "ProductBundles.h"
#include "host/PluginHost.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using bench::blockSize;
using bench::fastest;
using bench::sampleRate;

void hosted(benchmark::State& state, const char* bundle)
{
    auto loaded = plugin_host::load(juce::File(bundle), sampleRate, blockSize);
    if (!loaded)
    {
        state.SkipWithError(loaded.error().toRawUTF8());
        return;
    }
    auto& instance = *loaded;
    for (const char* id : {"weight", "ignite", "heat", "air", "punch"})
        if (auto* parameter = plugin_host::findParameter(*instance, id))
            plugin_host::setParameterFromText(*parameter, "0.7");
    if (auto* limiter = plugin_host::findParameter(*instance, "limiter_enabled"))
        plugin_host::setParameterFromText(*limiter, "On");
    instance->prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> noise(2, blockSize), buffer(2, blockSize);
    juce::Random random(5);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample(c, i, random.nextFloat() - 0.5f);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        buffer.makeCopyOf(noise, true);
        instance->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    instance->releaseResources();
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSize / sampleRate,
                                                    benchmark::Counter::kIsRate);
}
} // namespace

// TELLERAN_BENCHMARK_BUNDLES=<folder> measures the bundles of the same names in that folder instead
// of the build's, e.g. those of an earlier release.
void registerHostedBenchmarks()
{
    static std::vector<std::string> bundles;
    const auto folder = juce::SystemStats::getEnvironmentVariable("TELLERAN_BENCHMARK_BUNDLES", {});
    for (const char* bundle : productBundles)
        bundles.push_back(folder.isEmpty() ? bundle
                                           : juce::File(folder).getChildFile(juce::File(bundle).getFileName())
                                                 .getFullPathName()
                                                 .toStdString());
    for (const auto& bundle : bundles)
    {
        const auto product = juce::File(bundle).getFileNameWithoutExtension().replace("Orvask Telleran ", "");
        const std::string name = "Hosted " + product.toStdString() + ", amounts 0.7";
        benchmark::RegisterBenchmark(name.c_str(), hosted, bundle.c_str())->ComputeStatistics("min", fastest);
    }
}
