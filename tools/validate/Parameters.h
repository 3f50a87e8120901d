#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The hosted parameters as the checks use them.
namespace validate
{
// An on/off parameter as a VST3 host sees it: discrete with two steps.
bool isSwitch(const juce::AudioProcessorParameter& parameter);

// The product's own parameters: all but the bypass the VST3 wrapper adds.
juce::Array<juce::AudioProcessorParameter*> productParameters(juce::AudioPluginInstance& instance);

// Sets a normalised value if the product has a parameter of that identifier.
void setIfPresent(juce::AudioPluginInstance& instance, const char* id, float normalised);

// Every section of the product at a clear amount and, in the full chain, the limiter on: the
// setting most checks run with, so every stage does some work.
void setBusySettings(juce::AudioPluginInstance& instance);

bool isFullChain(juce::AudioPluginInstance& instance);

// The first section amount the product has (Body's in the full chain), or null.
juce::AudioProcessorParameter* firstAmount(juce::AudioPluginInstance& instance);
} // namespace validate
