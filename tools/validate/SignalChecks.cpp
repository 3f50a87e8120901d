// Input no sane source produces but a host may still pass on: finite, yet far beyond full scale.
#include "Audio.h"
#include "Check.h"
#include "Parameters.h"

#include "host/PluginHost.h"

#include <limits>

namespace validate
{
namespace
{
constexpr float levels[] = {1.0f, 1e3f, 1e10f, 3e37f, std::numeric_limits<float>::max()};

class ExtremeInput final : public Check
{
public:
    juce::String name() const override { return "signals.extreme-input"; }

    Outcome run(Context& context) override
    {
        auto loaded = context.load();
        if (!loaded)
            return {Outcome::Status::fail, loaded.error()};
        auto& instance = *loaded;
        setBusySettings(*instance);
        setIfPresent(*instance, "in", 1.0f); // +24 dB: the most a user can add before the chain
        plugin_host::settle();
        prepare(*instance, 48000.0, 512);

        Findings findings;
        for (float level : levels)
        {
            const auto where = "a square wave of " + juce::String(level) + ": ";
            noteStep(where);
            juce::AudioBuffer<float> audio(2, 4800);
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < audio.getNumSamples(); ++n)
                    audio.setSample(c, n, (n / 24) % 2 == 0 ? level : -level);
            processInBlocks(*instance, audio, 512);
            findings.expect(scan(audio).nonFinite == 0, where + scan(audio).describe());

            // Back to ordinary audio: the chain must not have been left broken.
            auto after = noise(2, 9600, 0.5f, 20);
            processInBlocks(*instance, after, 512);
            const auto tail = scan(after, 4800, 4800);
            findings.expect(tail.nonFinite == 0 && tail.peak > 0.0f,
                            where + "ordinary audio afterwards comes out " +
                                (tail.nonFinite > 0 ? tail.describe() : "silent"));
        }
        return findings.outcome(
            "square waves up to the largest float with +24 dB in: output finite, recovers after");
    }
};
} // namespace

void addSignalChecks(CheckList& checks)
{
    checks.push_back(std::make_unique<ExtremeInput>());
}
} // namespace validate
