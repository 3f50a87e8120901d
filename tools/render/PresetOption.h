#pragma once

#include "common/Expected.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The renderer's --preset: one of the loaded product's factory presets by name, or a .vstpreset
// file, checked once against the product and then given to every instance the render makes.
struct PresetChoice
{
    juce::StringArray settings; // a factory preset, as "id=value" settings
    juce::MemoryBlock file;     // a preset file, loaded as a VST3 host loads it
};

// Resolves `preset` for the product `instance` is, or says what is wrong (an unknown name, a file
// that is unreadable, damaged, cut short or another product's).
Expected<PresetChoice> resolvePreset(juce::AudioPluginInstance& instance, const juce::String& preset);

// Puts a resolved preset on an instance of the same product, or says what went wrong.
juce::Result applyPreset(juce::AudioPluginInstance& instance, const PresetChoice& choice);

// The loaded product's factory presets, a line each with what it does.
void listPresets(const juce::AudioPluginInstance& instance);
