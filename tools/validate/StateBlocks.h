#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The product's own saved block as it sits inside a VST3 host's state, and broken versions of it.
namespace validate
{
// A host's saved state taken apart: the VST3 wrapper puts the product's block first in its
// component state and appends its own trailer (bypass, ending in "JUCEPrivateData"); the host
// keeps that component state base64-encoded in its XML. Replacing the product's block here is
// the only way a test block reaches the product's setStateInformation through the hosting.
class WrappedState
{
public:
    // Takes `hostState` apart, or says why it cannot.
    juce::Result read(const juce::MemoryBlock& hostState);

    const juce::MemoryBlock& productBlock() const { return product; }
    // The host state with `block` in place of the product's block.
    juce::MemoryBlock with(const juce::MemoryBlock& block) const;

private:
    juce::XmlElement host{"VST3PluginState"};
    juce::MemoryBlock product, trailer;
};

struct NamedBlock
{
    juce::String name;
    juce::MemoryBlock bytes;
};

// Blocks no version of the product wrote: empty, short, bad headers, bad XML, foreign products,
// random bytes.
std::vector<NamedBlock> badBlocks(const juce::MemoryBlock& real);

// The real block damaged the ways files and hosts damage them: flipped bytes, truncations, values
// that are not numbers or out of range, unknown and missing identifiers.
std::vector<NamedBlock> mutatedBlocks(const juce::MemoryBlock& real, int flips);
} // namespace validate
