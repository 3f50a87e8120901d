#pragma once

#include "common/Expected.h"

#include <juce_core/juce_core.h>

// The VST3 SDK's preset container (.vstpreset): a 48-byte header ("VST3", version 1, the
// component's class id as 32 hexadecimal characters, the chunk list's offset), the chunks, then
// the chunk list ("List", a count, and each chunk's id, offset and size). Ours hold the component
// state ("Comp", exactly the processor's saved state) and a meta-information chunk ("Info") with
// the names a host's preset browser shows.
namespace vst_preset
{
// The class id JUCE's VST3 wrapper gives a product's component, from its four-character
// manufacturer and plug-in codes, as the container writes it.
juce::String componentClassId(const char* manufacturerCode, const char* pluginCode);

struct MetaInfo
{
    juce::String presetName, pluginName, category;
};

juce::MemoryBlock write(const juce::String& classId, const juce::MemoryBlock& componentState, const MetaInfo& info);

struct Contents
{
    juce::String classId;
    juce::MemoryBlock componentState;
};

// A container's contents, or what is wrong with it (for a user: damaged, cut short, not a preset
// file).
Expected<Contents> read(const juce::MemoryBlock& file);
} // namespace vst_preset
