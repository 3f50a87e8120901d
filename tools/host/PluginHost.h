#pragma once

#include "common/Expected.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads our plug-in bundles the way a DAW does, through the framework's VST3 hosting, for the
// renderer and the host-level tests.
namespace plugin_host
{
// The classes a host scan finds in a bundle; empty when the bundle cannot be read.
juce::OwnedArray<juce::PluginDescription> scan(const juce::File& bundle);

// An instance of the bundle's first effect, ready to prepare, or why there is none.
Expected<std::unique_ptr<juce::AudioPluginInstance>> load(const juce::File& bundle, double sampleRate,
                                                          int blockSize);

// The parameter a product created with `identifier` (or, failing that, named so), or null.
juce::AudioProcessorParameter* findParameter(juce::AudioProcessor& processor, const juce::String& identifier);

// Which of `identifiers` a hosted parameter was created with; empty when none.
juce::String identifierOf(juce::AudioProcessorParameter& parameter, const juce::StringArray& identifiers);

// Sets a parameter from the text a user would type ("0.7", "On", "-3"); false if the text is not
// a value of that parameter.
bool setParameterFromText(juce::AudioProcessorParameter& parameter, const juce::String& text);

// The host's side of the instance's window, on the desktop as a top-level window, as a DAW shows
// it; null when the product has no window.
std::unique_ptr<juce::AudioProcessorEditor> openWindow(juce::AudioPluginInstance& instance);

// Applies one "id=value" setting as a user would type it, or says what is wrong with it.
juce::Result applySetting(juce::AudioProcessor& processor, const juce::String& setting);

// A VST3 instance's preset, as a host saves it to a .vstpreset file (empty for another format).
juce::MemoryBlock presetFileOf(juce::AudioPluginInstance& instance);

// Loads a .vstpreset file's contents as a host does; false when the instance refuses it.
bool loadPresetFile(juce::AudioPluginInstance& instance, const juce::MemoryBlock& file);

// Lets the message thread deliver what a hosted plug-in announced (latency, parameter changes);
// call after prepareToPlay when the caller is the message thread.
void settle();

// Prepares `processor` to render at `sampleRate` in blocks of `blockSize` and returns the latency to
// take out of its output. Call on the message thread; the blocks may then run on another thread.
int prepareToRender(juce::AudioProcessor& processor, double sampleRate, int blockSize);

// Runs `audio` through `processor` in blocks of `blockSize`, in place, with the processor's latency
// taken out so the result lines up with the input. The renderer streams files instead; this is
// the one-pass form its output must match.
void render(juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, double sampleRate,
            int blockSize);
} // namespace plugin_host
