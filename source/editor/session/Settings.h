#pragma once

#include "common/Expected.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// A product's complete setting: every parameter's normalised value, in the processor's order.
using Settings = std::vector<float>;

namespace settings
{
Settings capture(const juce::AudioProcessor& processor);
Settings defaults(const juce::AudioProcessor& processor);

// Sets each parameter that differs, each as one gesture, on the message thread: the host and the
// audio thread see what a user's moves would make them see, parameter changes and nothing else.
void apply(juce::AudioProcessor& processor, const Settings& target);

// The setting a saved state holds, as a host would restore it: text the XML reader can safely
// take, the product's own root tag (`stateType`), finite values; a parameter the state leaves out
// is at its default.
Expected<Settings> fromStateText(const juce::AudioProcessor& processor, const juce::Identifier& stateType,
                                 const juce::String& text);
// The same for a state block as getStateInformation makes it.
Expected<Settings> fromStateBlock(const juce::AudioProcessor& processor, const juce::Identifier& stateType,
                                  const juce::MemoryBlock& block);
} // namespace settings
