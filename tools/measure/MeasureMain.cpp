// Measures a sine through one of our plug-in bundles, loaded the way a DAW loads it, and prints the
// result as CSV: the settled level curve, or the spectrum of one settled level. Levels are in dBFS
// with a full-scale sine at 0 dB, so a transparent product reads output = input.
#include "cli/CommandLine.h"
#include "host/PluginHost.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr const char* usage = R"(usage: telleran-measure --plugin BUNDLE (--curve | --spectrum) [options]

  --plugin PATH      the .vst3 bundle to measure
  --curve            the settled output level of a sine for input levels from -48 to 0 dBFS in 1 dB
                     steps; prints input_dbfs,output_dbfs
  --spectrum         the magnitude spectrum of a settled sine (16384-point FFT, Hann window);
                     prints frequency_hz,level_dbfs
  --set ID=VALUE     set a parameter before measuring, e.g. --set weight=0.7 (repeatable)
  --rate HZ          sample rate (default 48000)
  --frequency HZ     frequency of the sine (default 1000)
  --level DBFS       level of the sine for --spectrum (default -12)
)";

constexpr int blockSize = 512;

// Each curve level is held long enough for every section's envelopes to settle; the tail is read.
constexpr int curveLowestDb = -48;
constexpr double holdSeconds = 0.25;
constexpr double tailSeconds = 0.1;

constexpr double spectrumSettleSeconds = 0.5;
constexpr int fftOrder = 14;
constexpr int fftSize = 1 << fftOrder;

// The bottom of the printed scale, so silent bins stay finite (a NaN still prints as one).
constexpr double floorDb = -240.0;

struct Options
{
    juce::File plugin;
    bool curve = false, spectrum = false;
    juce::StringArray settings;
    double rate = 48000.0;
    double frequency = 1000.0;
    double levelDb = -12.0;
};

const cli::Tool measureTool{"telleran-measure", usage};

Expected<Options> parse(const juce::StringArray& arguments)
{
    Options options;
    const auto parsed = cli::parse(
        arguments,
        {cli::flag("--curve", [&] { options.curve = true; }),
         cli::flag("--spectrum", [&] { options.spectrum = true; }),
         cli::value("--plugin",
                    [&](const juce::String& v) { options.plugin = juce::File::getCurrentWorkingDirectory().getChildFile(v); }),
         cli::value("--set", [&](const juce::String& v) { options.settings.add(v); }),
         cli::value("--rate", [&](const juce::String& v) { options.rate = v.getDoubleValue(); }),
         cli::value("--frequency", [&](const juce::String& v) { options.frequency = v.getDoubleValue(); }),
         cli::value("--level", [&](const juce::String& v) { options.levelDb = v.getDoubleValue(); })});
    if (parsed.failed())
        return parsed;

    if (options.plugin == juce::File())
        return juce::Result::fail("--plugin is required");
    if (options.curve == options.spectrum)
        return juce::Result::fail("give one of --curve and --spectrum");
    if (!(options.rate >= 8000.0 && options.rate <= 768000.0))
        return juce::Result::fail("--rate must be from 8000 to 768000");
    if (!(options.frequency > 0.0 && options.frequency < options.rate / 2.0))
        return juce::Result::fail("--frequency must be above 0 and below half the rate");
    if (!(options.levelDb >= -200.0 && options.levelDb <= 24.0))
        return juce::Result::fail("--level must be from -200 to 24 dBFS");
    return options;
}

double toDb(double amplitude)
{
    const double db = 20.0 * std::log10(amplitude);
    return db < floorDb ? floorDb : db;
}

// A sine in every channel whose amplitude steps through `amplitudes`, each held for `hold` samples,
// with no jump in phase between steps.
juce::AudioBuffer<float> steppedSine(int channels, const std::vector<double>& amplitudes, int hold,
                                     double frequency, double rate)
{
    juce::AudioBuffer<float> audio(channels, static_cast<int>(amplitudes.size()) * hold);
    const double step = juce::MathConstants<double>::twoPi * frequency / rate;
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto value = static_cast<float>(amplitudes[static_cast<size_t>(i / hold)] * std::sin(step * i));
        for (int c = 0; c < channels; ++c)
            audio.setSample(c, i, value);
    }
    return audio;
}

// The level of the whole cycles that fit in `length` samples before `end`, as the peak of the sine
// with the same RMS.
double sineLevel(const float* samples, int end, int length, double frequency, double rate)
{
    const double cycles = std::max(1.0, std::floor(length * frequency / rate));
    const int count = std::min(end, static_cast<int>(std::lround(cycles * rate / frequency)));
    double sum = 0.0;
    for (int i = end - count; i < end; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(2.0 * sum / count);
}

void printCurve(juce::AudioProcessor& processor, int channels, const Options& options)
{
    std::vector<double> amplitudes;
    for (int db = curveLowestDb; db <= 0; ++db)
        amplitudes.push_back(juce::Decibels::decibelsToGain(static_cast<double>(db), -1000.0));

    const int hold = static_cast<int>(holdSeconds * options.rate);
    const int tail = static_cast<int>(tailSeconds * options.rate);
    auto audio = steppedSine(channels, amplitudes, hold, options.frequency, options.rate);
    plugin_host::render(processor, audio, options.rate, blockSize);

    std::cout << "input_dbfs,output_dbfs\n";
    for (size_t k = 0; k < amplitudes.size(); ++k)
    {
        const int end = static_cast<int>(k + 1) * hold;
        const double level = sineLevel(audio.getReadPointer(0), end, tail, options.frequency, options.rate);
        std::cout << curveLowestDb + static_cast<int>(k) << "," << toDb(level) << "\n";
    }
}

void printSpectrum(juce::AudioProcessor& processor, int channels, const Options& options)
{
    const int settle = static_cast<int>(spectrumSettleSeconds * options.rate);
    const double amplitude = juce::Decibels::decibelsToGain(options.levelDb, -1000.0);
    auto audio = steppedSine(channels, {amplitude}, settle + fftSize, options.frequency, options.rate);
    plugin_host::render(processor, audio, options.rate, blockSize);

    // The transform works in place on twice its size; the magnitudes land in the first half.
    std::vector<float> data(2 * fftSize, 0.0f);
    std::copy_n(audio.getReadPointer(0, settle), fftSize, data.begin());
    juce::dsp::WindowingFunction<float>::fillWindowingTables(
        data.data() + fftSize, fftSize, juce::dsp::WindowingFunction<float>::hann, false);
    double windowSum = 0.0;
    for (int i = 0; i < fftSize; ++i)
    {
        windowSum += data[static_cast<size_t>(fftSize + i)];
        data[static_cast<size_t>(i)] *= data[static_cast<size_t>(fftSize + i)];
    }
    std::fill(data.begin() + fftSize, data.end(), 0.0f);

    juce::dsp::FFT(fftOrder).performFrequencyOnlyForwardTransform(data.data(), true);

    // A sine of amplitude A peaks at A * windowSum / 2 in its bin.
    std::cout << "frequency_hz,level_dbfs\n";
    for (int k = 0; k <= fftSize / 2; ++k)
        std::cout << k * options.rate / fftSize << "," << toDb(2.0 * data[static_cast<size_t>(k)] / windowSum)
                  << "\n";
}

int run(const Options& options)
{
    auto loaded = plugin_host::load(options.plugin, options.rate, blockSize);
    if (!loaded)
        return measureTool.fail(loaded.error());
    auto& instance = *loaded;

    for (const auto& setting : options.settings)
        if (const auto set = plugin_host::applySetting(*instance, setting); set.failed())
            return measureTool.fail(set.getErrorMessage());

    const int channels =
        std::max(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    if (options.curve)
        printCurve(*instance, channels, options);
    else
        printSpectrum(*instance, channels, options);
    std::cout << std::flush;
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const auto arguments = cli::argumentsOf(argc, argv);
    if (cli::Tool::asksForHelp(arguments))
        return measureTool.help();
    const auto options = parse(arguments);
    if (!options)
        return measureTool.usageError(options.error());

    juce::ScopedJuceInitialiser_GUI juce;
    return run(*options);
}
