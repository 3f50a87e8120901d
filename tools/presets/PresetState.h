#pragma once

#include "common/Expected.h"
#include "processor/FactoryPresets.h"

#include <juce_core/juce_core.h>

// The state the product of `variant` saves with the preset's values set and every other parameter
// at its default, exactly as a host gets it from getStateInformation; or why not, when the preset
// names a parameter the product lacks or a value outside its range.
Expected<juce::MemoryBlock> factoryPresetState(int variant, const FactoryPreset& preset);
