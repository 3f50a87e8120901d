// Every sample rate a host may run at, each with the block sizes hosts use: clean output, silence
// after silence, and the latency the plug-in reports.
#include "Audio.h"
#include "Check.h"
#include "Parameters.h"

#include "host/PluginHost.h"
#include "host/Lv2Loading.h"

namespace validate
{
namespace
{
constexpr double allRates[] = {22050.0,  44100.0,  48000.0,  88200.0, 96000.0,
                               176400.0, 192000.0, 384000.0, 768000.0};
constexpr double quickRates[] = {44100.0, 96000.0, 768000.0};

struct BlockPattern
{
    const char* label;
    int prepared; // the block size the plug-in is prepared for
    int host;     // the block size the host hands over; 0: a different size every call
    bool quick;   // part of a --quick run
};
constexpr BlockPattern allPatterns[] = {
    {"1", 1, 1, true},        {"7", 7, 7, false},          {"64", 64, 64, false},    {"511", 511, 511, true},
    {"512", 512, 512, false}, {"4096", 4096, 4096, false}, {"varying", 512, 0, true}};
// Host blocks longer than the plug-in was prepared for break the VST3 contract; a plug-in that
// crashes on them takes the whole run down, so they run in a check of their own, last.
constexpr BlockPattern oversized{"2x512", 512, 1024, true};

// Each case: a burst of noise, then silence long enough for every filter, envelope and smoother
// of the chain to come to rest, of which the last part must be silent: below -400 dBFS, far under
// anything a float signal path carries, yet far above the decaying filter tails (near 1e-36 by
// then) that reach exact zero only when they drop under the smallest normal float. A DC offset,
// a limit cycle or added noise stays far above it; denormals are caught by their bit patterns.
constexpr double burstSeconds = 0.02;
constexpr double restSeconds = 0.25;
constexpr double silentSeconds = 0.05;
constexpr float silentPeak = 1e-20f;

constexpr int impulseAt = 64;
constexpr int impulseLength = 8192;

// The delay of the impulse's response, as its centre of mass: for the oversampling filters this is
// their delay at low frequencies, which is what a plug-in reports and a host compensates.
double measuredDelay(juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> audio(2, impulseLength);
    audio.clear();
    audio.setSample(0, impulseAt, 0.5f);
    audio.setSample(1, impulseAt, 0.5f);
    processInBlocks(instance, audio, 512);
    double sum = 0.0, moment = 0.0;
    for (int n = 0; n < impulseLength; ++n)
    {
        sum += audio.getSample(0, n);
        moment += static_cast<double>(n) * audio.getSample(0, n);
    }
    return sum != 0.0 ? moment / sum - impulseAt : -1.0;
}

// One case: the audio must come out clean throughout and exactly silent at its end.
void runBlocks(juce::AudioPluginInstance& instance, double rate, const BlockPattern& pattern,
               Findings& findings)
{
    const int burst = juce::roundToInt(burstSeconds * rate);
    const int rest = juce::roundToInt(restSeconds * rate);
    const int silent = juce::roundToInt(silentSeconds * rate);
    auto audio = noise(2, burst + rest, 0.7f, pattern.prepared);
    audio.clear(burst, rest);

    prepare(instance, rate, pattern.prepared);
    juce::Random sizes(pattern.prepared);
    processInBlocks(instance, audio,
                    [&] { return pattern.host > 0 ? pattern.host : 1 + sizes.nextInt(pattern.prepared); });

    const auto where = juce::String("blocks ") + pattern.label + ": ";
    const auto all = scan(audio);
    findings.expect(all.clean(), where + all.describe());
    const auto tail = scan(audio, audio.getNumSamples() - silent, silent);
    findings.expect(tail.peak <= silentPeak,
                    where + "not silent " + juce::String(restSeconds - silentSeconds, 2) +
                        " s after the input fell silent (peak " + juce::String(tail.peak) + ")");
}

bool inQuickRun(double rate)
{
    return std::find(std::begin(quickRates), std::end(quickRates), rate) != std::end(quickRates);
}

class RateCheck final : public Check
{
public:
    explicit RateCheck(double r) : rate(r) {}

    juce::String name() const override { return "rates." + juce::String(juce::roundToInt(rate)); }

    Outcome run(Context& context) override
    {
        if (context.options.quick && !inQuickRun(rate))
            return {Outcome::Status::skip, "not in a --quick run"};

        auto loaded = context.load();
        if (!loaded)
            return {Outcome::Status::fail, loaded.error()};
        auto& instance = *loaded;

        Findings findings;
        noteStep("latency");
        const int reported = prepare(*instance, rate, 512, true);
        const double delay = measuredDelay(*instance);
        const auto latencyText =
            "latency " + juce::String(reported) + ", impulse delay " + juce::String(delay, 2);
        findings.expect(std::abs(delay - reported) < 0.5, latencyText);

        setBusySettings(*instance);
        plugin_host::settle();
        juce::StringArray labels;
        for (const auto& pattern : allPatterns)
        {
            if (context.options.quick && !pattern.quick)
                continue;
            noteStep(juce::String("blocks ") + pattern.label);
            labels.add(pattern.label);
            runBlocks(*instance, rate, pattern, findings);
        }
        return findings.outcome("blocks " + labels.joinIntoString(",") + ": clean, silent after silence; " +
                                latencyText);
    }

private:
    double rate;
};

// Blocks a host should never send but some do: a block of 0 samples (how VST3 hosts flush
// parameters), with and without channel buffers, between ordinary ones must change nothing.
juce::Result emptyBlocksChangeNothing(juce::AudioPluginInstance& instance)
{
    constexpr int block = 512;
    const auto input = noise(2, 3 * block, 0.5f, 7);
    auto render = [&](bool withEmptyBlocks) {
        prepare(instance, 48000.0, block);
        auto audio = input;
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += block)
        {
            juce::AudioBuffer<float> view(audio.getArrayOfWritePointers(), 2, start, block);
            instance.processBlock(view, midi);
            if (withEmptyBlocks && start == 0)
            {
                float* none[] = {nullptr, nullptr};
                juce::AudioBuffer<float> empty(audio.getArrayOfWritePointers(), 2, block, 0);
                juce::AudioBuffer<float> nothing(none, 2, 0);
                instance.processBlock(empty, midi);
                instance.processBlock(nothing, midi);
            }
        }
        return audio;
    };
    noteStep("blocks of 0 samples between blocks of 512");
    const auto plain = render(false);
    const auto withEmpty = render(true);
    const float difference = largestDifference(plain, withEmpty);
    if (!scan(withEmpty).clean())
        return juce::Result::fail(scan(withEmpty).describe());
    if (difference != 0.0f)
        return juce::Result::fail("blocks of 0 samples changed the output by up to " + juce::String(difference));
    return juce::Result::ok();
}

class OversizedBlocks final : public Check
{
public:
    juce::String name() const override { return "rates.oversized-blocks"; }

    Outcome run(Context& context) override
    {
        auto loaded = context.load();
        if (!loaded)
            return {Outcome::Status::fail, loaded.error()};
        auto& instance = *loaded;

        Findings findings;
        runOn(*instance, "VST3", context, findings);
        juce::String formats = "VST3";
        if (context.options.lv2 != juce::File())
        {
            noteStep("loading the LV2 bundle");
            auto lv2 = plugin_host::loadLv2(context.options.lv2, instance->getName(), 48000.0, 512);
            if (!lv2)
                findings.fail("the LV2 bundle did not load: " + lv2.error());
            else
                runOn(*lv2->instance, "LV2", context, findings);
            formats << " and LV2";
        }
        return findings.outcome(formats + ": host blocks twice the prepared size, from the first block on: clean, "
                                          "silent after silence; blocks of 0 samples, with and without "
                                          "channels: nothing changed");
    }

private:
    static void runOn(juce::AudioPluginInstance& instance, const juce::String& format, Context& context,
                      Findings& findings)
    {
        setBusySettings(instance);
        plugin_host::settle();
        for (double rate : allRates)
        {
            if (context.options.quick && !inQuickRun(rate))
                continue;
            noteStep(format + ": host blocks of 1024 after a prepare for 512, at " + juce::String(rate) + " Hz");
            Findings atRate;
            runBlocks(instance, rate, oversized, atRate);
            if (atRate.failed())
                findings.fail(format + ", " + juce::String(rate) + " Hz: " + atRate.outcome({}).detail);
        }
        const auto empty = emptyBlocksChangeNothing(instance);
        findings.expect(empty.wasOk(), format + ": " + empty.getErrorMessage());
    }
};
} // namespace

void addRateChecks(CheckList& checks)
{
    for (double rate : allRates)
        checks.push_back(std::make_unique<RateCheck>(rate));
}

void addOversizedBlockChecks(CheckList& checks)
{
    checks.push_back(std::make_unique<OversizedBlocks>());
}
} // namespace validate
