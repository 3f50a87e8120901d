#pragma once

#include "processor/FactoryPresets.h"

#include <juce_core/juce_core.h>

// A factory preset as the "id=value" settings a user would give the renderer: the same values
// reach a product through its parameters as through the preset's saved state.
inline juce::StringArray presetSettings(const FactoryPreset& preset)
{
    juce::StringArray settings;
    for (const auto& value : preset.values)
        if (value.parameterId != nullptr)
            settings.add(juce::String(value.parameterId) + "=" + juce::String(value.value));
    return settings;
}

// The preset of that name (case ignored) among a product's, or null.
inline const FactoryPreset* findFactoryPreset(const ProductPresets& product, const juce::String& name)
{
    for (int i = 0; i < product.count; ++i)
        if (name.equalsIgnoreCase(product.presets[i].name))
            return &product.presets[i];
    return nullptr;
}
