#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// A user's own presets of one product: .vstpreset files in the folder hosts read for it, which the
// window lists, loads from and saves to.
namespace user_presets
{
// ~/.vst3/presets/<maker>/<product>/ on Linux, Documents\VST3 Presets\<maker>\<product>\ on
// Windows: where the VST3 SDK puts a user's presets.
juce::File folderFor(const juce::String& maker, const juce::String& product);

struct Entry
{
    juce::String name; // the file's name without its extension
    juce::File file;
    juce::String problem; // empty when it can be loaded
};

// The folder's preset files by name, each checked by `problemOf` (its bytes in, why it cannot be
// loaded out, or nothing). Files named in `leaveOut` (the factory presets a host install puts in
// the same folder) are not listed.
std::vector<Entry> list(const juce::File& folder, const juce::StringArray& leaveOut,
                        const std::function<juce::String(const juce::MemoryBlock&)>& problemOf);

// A preset name that makes a file name on every system, or why it cannot.
juce::Result checkName(const juce::String& name);
} // namespace user_presets
