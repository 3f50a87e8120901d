/*
 * Finds the parameters of a hosted plug-in by identifier and sets them, whichever format wraps it.
 * Settings, the full-chain test and the choice of an amount share one lookup, whose null result
 * for an absent identifier lets products with fewer sections run the same code.
 */
#include "Parameters.h"

#include "host/PluginHost.h"

namespace validate
{
namespace
{
// The order matters: firstAmount returns the earliest of these that the instance has.
constexpr const char* amountIds[] = {"weight", "ignite", "heat", "air", "punch"};

// The VST3 hosting knows our identifiers by their hashes, which the host code looks up; the LV2
// hosting knows them as URIs, the plug-in's URI and ":identifier".
juce::AudioProcessorParameter* parameterOf(juce::AudioPluginInstance& instance, const char* id)
{
    if (auto* parameter = plugin_host::findParameter(instance, id))
        return parameter;
    // The colon makes the whole identifier match: ":air" does not fit a URI ending in ":repair".
    const auto suffix = juce::String(":") + id;
    for (auto* parameter : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            if (hosted->getParameterID().endsWith(suffix))
                return parameter;
    return nullptr;
}
} // namespace

bool isSwitch(const juce::AudioProcessorParameter& parameter)
{
    return parameter.isDiscrete() && parameter.getNumSteps() == 2;
}

juce::Array<juce::AudioProcessorParameter*> productParameters(juce::AudioPluginInstance& instance)
{
    juce::Array<juce::AudioProcessorParameter*> parameters;
    // The array holds plain pointers into the instance, so it must not outlive it. Without a
    // bypass parameter, nothing is left out.
    for (auto* parameter : instance.getParameters())
        if (parameter != instance.getBypassParameter())
            parameters.add(parameter);
    return parameters;
}

void setIfPresent(juce::AudioPluginInstance& instance, const char* id, float normalised)
{
    if (auto* parameter = parameterOf(instance, id))
        parameter->setValueNotifyingHost(normalised);
}

void setBusySettings(juce::AudioPluginInstance& instance)
{
    for (const auto* id : amountIds)
        setIfPresent(instance, id, 0.7f);
    setIfPresent(instance, "limiter_enabled", 1.0f);
}

bool isFullChain(juce::AudioPluginInstance& instance)
{
    // Presence alone decides, whether the limiter is on or off.
    return parameterOf(instance, "limiter_enabled") != nullptr;
}

juce::AudioProcessorParameter* firstAmount(juce::AudioPluginInstance& instance)
{
    for (const auto* id : amountIds)
        if (auto* parameter = parameterOf(instance, id))
            return parameter;
    return nullptr;
}
} // namespace validate
