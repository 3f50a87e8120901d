// Parameters moved the way host automation moves them, and their texts.
#include "Audio.h"
#include "Check.h"
#include "Parameters.h"

#include "host/PluginHost.h"

namespace validate
{
namespace
{
constexpr int automationBlock = 32;

// A new value for every parameter: the ends of the range as often as anything in between, and
// every switch flipped.
void moveAll(const juce::Array<juce::AudioProcessorParameter*>& parameters, juce::Random& random)
{
    for (auto* parameter : parameters)
    {
        if (isSwitch(*parameter))
        {
            parameter->setValueNotifyingHost(parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
            continue;
        }
        const int pick = random.nextInt(5);
        parameter->setValueNotifyingHost(pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat());
    }
}

// Runs `audio` through in blocks of 32, moving `parameters` before every block.
void automate(juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& audio,
              const juce::Array<juce::AudioProcessorParameter*>& parameters, juce::int64 seed)
{
    juce::Random random(seed);
    processInBlocks(instance, audio,
                    [&]
                    {
                        moveAll(parameters, random);
                        return automationBlock;
                    });
}

class AutomationFuzz final : public Check
{
public:
    juce::String name() const override { return "automation.fuzz"; }

    Outcome run(Context& context) override
    {
        auto loaded = context.load();
        if (!loaded)
            return {Outcome::Status::fail, loaded.error()};
        auto& instance = *loaded;

        prepare(*instance, rate, 512);
        auto audio = noise(2, juce::roundToInt(rate * (context.options.quick ? 0.5 : 2.0)), 0.5f, 7);
        noteStep("every parameter moved every 32 samples");
        automate(*instance, audio, instance->getParameters(), 1);

        Findings findings;
        const auto s = scan(audio);
        findings.expect(s.nonFinite == 0, s.describe());
        return findings.outcome("all " + juce::String(instance->getParameters().size()) +
                                " parameters (with the bypass) moved every 32 samples: output finite");
    }
};

// The steepest step a quiet sine may take while every smoothed parameter moves. A sine of
// amplitude A and angular step w moves at most A*w per sample. The 25 ms ramps change a level by
// at most 48 dB over 1200 samples at 48 kHz (0.46% a sample) for each of the input and output
// gains, and a section's amount by 1/1200 a sample; Attack's fast envelope (1.2 ms) may move its
// gain by up to about 2% a sample as it follows those changes. That gives A*(w + 0.03). The
// margin of 2 covers the harmonics the sections add to a sine this quiet; a gain that jumps
// instead of ramping (1.5 dB or more) still exceeds the bound.
constexpr double sineHz = 100.0;
constexpr float sineLevel = 0.01f; // -40 dBFS
constexpr double rampAllowance = 0.03;
constexpr double margin = 2.0;

class AutomationSmoothing final : public Check
{
public:
    juce::String name() const override { return "automation.smoothing"; }

    Outcome run(Context& context) override
    {
        auto loaded = context.load();
        if (!loaded)
            return {Outcome::Status::fail, loaded.error()};
        auto& instance = *loaded;

        // The limiter acts at once by design (its make-up gain follows the threshold and switching
        // it on resets its envelope) and the wrapper's bypass is not smoothed: both stay off.
        setIfPresent(*instance, "limiter_enabled", 0.0f);
        juce::Array<juce::AudioProcessorParameter*> moved;
        for (auto* parameter : productParameters(*instance))
            if (!parameter->getName(64).startsWith("Limiter"))
                moved.add(parameter);
        plugin_host::settle();

        prepare(*instance, rate, 512);
        const int length = juce::roundToInt(rate * (context.options.quick ? 0.5 : 2.0));
        auto audio = sine(2, length, sineHz, rate, sineLevel);
        noteStep("smoothed parameters moved every 32 samples under a quiet sine");
        automate(*instance, audio, moved, 2);

        Findings findings;
        const auto s = scan(audio);
        findings.expect(s.nonFinite == 0, s.describe());
        const double worst = worstStepRatio(audio);
        findings.expect(worst <= 1.0, "a step of " + juce::String(worst, 2) + " times the bound: a click");
        return findings.outcome(juce::String(moved.size()) +
                                " parameters moved every 32 samples: worst step " + juce::String(worst, 2) +
                                " of the bound");
    }

private:
    // The largest sample-to-sample step as a share of the bound, taking the local amplitude as
    // the peak within a quarter period either side (which always holds a crest of the sine).
    static double worstStepRatio(const juce::AudioBuffer<float>& audio)
    {
        const double w = juce::MathConstants<double>::twoPi * sineHz / rate;
        const int reach = juce::roundToInt(rate / sineHz / 4.0);
        double worst = 0.0;
        for (int c = 0; c < audio.getNumChannels(); ++c)
        {
            const float* y = audio.getReadPointer(c);
            const int n = audio.getNumSamples();
            for (int i = reach + 1; i < n - reach; ++i)
            {
                float local = 0.0f;
                for (int k = i - reach; k <= i + reach; ++k)
                    local = std::max(local, std::abs(y[k]));
                const double bound = margin * local * (w + rampAllowance);
                const double step = std::abs(static_cast<double>(y[i]) - y[i - 1]);
                if (bound > 0.0)
                    worst = std::max(worst, step / bound);
                else if (step > 0.0)
                    worst = std::max(worst, 1e9);
            }
        }
        return worst;
    }
};

// The host's bypass switch must keep the reported latency, or a host's delay compensation moves
// the bypassed track ahead of the others: bypassed, the output is the input delayed by the latency.
class BypassKeepsLatency final : public Check
{
public:
    juce::String name() const override { return "automation.bypass"; }

    Outcome run(Context& context) override
    {
        auto loaded = context.load();
        if (!loaded)
            return {Outcome::Status::fail, loaded.error()};
        auto& instance = *loaded;
        auto* bypass = instance->getBypassParameter();
        if (bypass == nullptr)
            return {Outcome::Status::fail, "the host sees no bypass parameter"};

        setBusySettings(*instance);
        bypass->setValueNotifyingHost(1.0f);
        plugin_host::settle();
        const int latency = prepare(*instance, rate, 512, true);
        const auto input = noise(2, 8192, 0.5f, 8);
        auto audio = input;
        noteStep("processing with the bypass on");
        processInBlocks(*instance, audio, 512);

        Findings findings;
        findings.expect(scan(audio).nonFinite == 0, scan(audio).describe());
        float worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int n = latency; n < audio.getNumSamples(); ++n)
                worst = std::max(worst, std::abs(audio.getSample(c, n) - input.getSample(c, n - latency)));
        findings.expect(worst == 0.0f, "bypassed output is not the input delayed by the reported " +
                                           juce::String(latency) + " samples (off by up to " +
                                           juce::String(worst) + ")");
        return findings.outcome("bypassed: the input delayed by the reported " + juce::String(latency) +
                                " samples");
    }
};

class TextRoundTrip final : public Check
{
public:
    juce::String name() const override { return "automation.text"; }

    Outcome run(Context& context) override
    {
        auto loaded = context.load();
        if (!loaded)
            return {Outcome::Status::fail, loaded.error()};
        auto& instance = *loaded;

        constexpr int points = 20;
        Findings findings;
        for (auto* parameter : instance->getParameters())
        {
            const auto name = parameter->getName(64);
            noteStep("texts of " + name);
            float previous = 0.0f;
            for (int i = 0; i < points; ++i)
            {
                const float value = static_cast<float>(i) / (points - 1);
                const auto text = parameter->getText(value, 1024);
                const float parsed = parameter->getValueForText(text);
                const auto where = name + " at " + juce::String(value, 3) + " ('" + text + "')";
                if (!(parsed >= 0.0f && parsed <= 1.0f))
                {
                    findings.fail(where + " reads back as " + juce::String(parsed));
                    continue;
                }
                findings.expect(text.isNotEmpty(), where + ": no text");
                findings.expect(parameter->getText(parsed, 1024) == text,
                                where + " reads back as " + juce::String(parsed) + ", shown as '" +
                                    parameter->getText(parsed, 1024) + "'");
                findings.expect(parameter->getValueForText(parameter->getText(parsed, 1024)) == parsed,
                                where + ": a second round trip moves the value");
                findings.expect(parsed >= previous, where + ": reads back below the point before it");
                findings.expect(i > 0 || parsed == 0.0f,
                                where + ": the bottom of the range reads back as " + juce::String(parsed));
                findings.expect(i < points - 1 || parsed == 1.0f,
                                where + ": the top of the range reads back as " + juce::String(parsed));
                previous = parsed;
            }
        }
        return findings.outcome(juce::String(instance->getParameters().size()) + " parameters x " +
                                juce::String(points) + " points: text and value agree both ways");
    }
};
} // namespace

void addAutomationChecks(CheckList& checks)
{
    checks.push_back(std::make_unique<AutomationFuzz>());
    checks.push_back(std::make_unique<AutomationSmoothing>());
    checks.push_back(std::make_unique<BypassKeepsLatency>());
    checks.push_back(std::make_unique<TextRoundTrip>());
}
} // namespace validate
