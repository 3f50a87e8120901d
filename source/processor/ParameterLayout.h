#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The parameters of a product variant, in the order the host sees them: negative for the full
// chain, 0 to 4 for the single-section product of that section-table row.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout(int variant);

// The parameter tree's type, which is also the root tag of saved state.
juce::Identifier stateTypeFor(int variant);

// The name a product reports to the host.
juce::String productNameFor(int variant);
