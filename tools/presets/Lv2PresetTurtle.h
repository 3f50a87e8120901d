#pragma once

#include <juce_core/juce_core.h>

// A product's factory presets for LV2 hosts: each a pset:Preset whose state:state holds the
// processor's saved state under the key the framework's LV2 wrapper restores it from. The full
// descriptions go in a file of their own in the bundle; the bundle's manifest lists each preset
// and points to it, so hosts can show the names without reading the rest.
namespace lv2_preset
{
inline constexpr const char* presetsFileName = "factory-presets.ttl";

struct Preset
{
    juce::String name, description;
    juce::MemoryBlock state;
};

// The preset's URI: the plug-in's URI, then ":preset-" and the name in lower case with hyphens.
juce::String presetUri(const juce::String& pluginUri, const juce::String& presetName);

juce::String presetsFile(const juce::String& pluginUri, const juce::Array<Preset>& presets);
juce::String manifestEntries(const juce::String& pluginUri, const juce::Array<Preset>& presets);
} // namespace lv2_preset
