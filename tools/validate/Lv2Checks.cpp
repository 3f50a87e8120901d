// The product's LV2 bundle, hosted by the framework's own LV2 hosting, against its VST3 bundle.
#include "Audio.h"
#include "Check.h"
#include "host/Lv2Loading.h"
#include "Parameters.h"

#include "host/PluginHost.h"

namespace validate
{
namespace
{

// Both formats wrap the same compiled chain and come out bit-identical today. Only the path a
// value takes (normalised for VST3, plain for LV2) could round a parameter differently, moving a
// smoothed gain by a few parts in 10^7; 1e-6 of full scale (-120 dB) leaves room for that and is
// still far below any difference a mistake in either wrapper would make.
constexpr float tolerance = 1e-6f;

juce::AudioProcessorParameter* namedParameter(juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName(256) == name)
            return parameter;
    return nullptr;
}

// An LV2 plug-in receives its parameters and reports its latency only as it runs, so both formats
// first process a stretch of silence (which leaves every filter and envelope at rest) long enough
// for the parameter ramps to finish; then the latency is read and the signal processed.
constexpr int leadIn = 4800;

juce::AudioBuffer<float> renderThrough(juce::AudioPluginInstance& instance,
                                       const juce::AudioBuffer<float>& input, int& latency)
{
    prepare(instance, rate, blockSize, true);
    juce::AudioBuffer<float> silence(input.getNumChannels(), leadIn);
    silence.clear();
    processInBlocks(instance, silence, blockSize);
    plugin_host::settle();
    latency = instance.getLatencySamples();

    auto audio = input;
    processInBlocks(instance, audio, blockSize);
    instance.releaseResources();
    return audio;
}

class Lv2MatchesVst3 final : public Check
{
public:
    juce::String name() const override { return "lv2.matches-vst3"; }

    Outcome run(Context& context) override
    {
        const auto& bundle = context.options.lv2;
        if (bundle == juce::File())
            return {Outcome::Status::skip, "no --lv2 bundle given"};
        if (!bundle.isDirectory())
            return {Outcome::Status::fail, "no LV2 bundle at " + bundle.getFullPathName()};

        auto loaded = context.load();
        if (!loaded)
            return {Outcome::Status::fail, loaded.error()};
        auto& vst3 = *loaded;

        noteStep("loading the LV2 bundle");
        auto hostedLv2 = plugin_host::loadLv2(bundle, vst3->getName(), rate, blockSize);
        if (!hostedLv2)
            return {Outcome::Status::fail, "the LV2 bundle did not load: " + hostedLv2.error()};
        auto& lv2 = hostedLv2->instance;

        Findings findings;
        noteStep("matching the parameters");
        setBusySettings(*vst3);
        const auto parameters = productParameters(*vst3);
        for (auto* parameter : parameters)
        {
            const auto parameterName = parameter->getName(256);
            auto* twin = namedParameter(*lv2, parameterName);
            if (twin == nullptr)
            {
                findings.fail("the LV2 has no parameter " + parameterName);
                continue;
            }
            // The LV2 hosting writes its own texts ("0.7" for "0.700"), so the values are compared.
            twin->setValueNotifyingHost(parameter->getValue());
            findings.expect(std::abs(twin->getValue() - parameter->getValue()) < 1e-6f,
                            parameterName + " reads " + juce::String(twin->getValue()) + " in the LV2, " +
                                juce::String(parameter->getValue()) + " in the VST3");
        }
        plugin_host::settle();

        noteStep("rendering through both");
        auto input = noise(2, juce::roundToInt(rate), 0.5f, 18);
        input.addFrom(0, 0, sine(1, input.getNumSamples(), 220.0, rate, 0.3f), 0, 0, input.getNumSamples());
        int vst3Latency = 0, lv2Latency = 0;
        const auto fromVst3 = renderThrough(*vst3, input, vst3Latency);
        const auto fromLv2 = renderThrough(*lv2, input, lv2Latency);

        findings.expect(vst3Latency == lv2Latency, "latency " + juce::String(lv2Latency) + " in the LV2, " +
                                                       juce::String(vst3Latency) + " in the VST3");
        findings.expect(scan(fromLv2).nonFinite == 0, "LV2: " + scan(fromLv2).describe());
        const float difference = largestDifference(fromVst3, fromLv2);
        findings.expect(difference <= tolerance, "outputs differ by up to " + juce::String(difference));
        return findings.outcome(juce::String(parameters.size()) + " parameters matched, latency " +
                                juce::String(lv2Latency) + " in both; 1 s of audio differs by at most " +
                                juce::String(difference) + " (allowed " + juce::String(tolerance) + ")");
    }
};
} // namespace

void addLv2Checks(CheckList& checks)
{
    checks.push_back(std::make_unique<Lv2MatchesVst3>());
}
} // namespace validate
