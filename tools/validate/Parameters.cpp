#include "Parameters.h"

#include "host/PluginHost.h"

namespace validate
{
namespace
{
constexpr const char* amountIds[] = {"weight", "ignite", "heat", "air", "punch"};
} // namespace

bool isSwitch(const juce::AudioProcessorParameter& parameter)
{
    return parameter.isDiscrete() && parameter.getNumSteps() == 2;
}

juce::Array<juce::AudioProcessorParameter*> productParameters(juce::AudioPluginInstance& instance)
{
    juce::Array<juce::AudioProcessorParameter*> parameters;
    for (auto* parameter : instance.getParameters())
        if (parameter != instance.getBypassParameter())
            parameters.add(parameter);
    return parameters;
}

void setIfPresent(juce::AudioPluginInstance& instance, const char* id, float normalised)
{
    if (auto* parameter = plugin_host::findParameter(instance, id))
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
    return plugin_host::findParameter(instance, "limiter_enabled") != nullptr;
}
} // namespace validate
