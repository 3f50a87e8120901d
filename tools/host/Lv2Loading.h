#pragma once

#include "common/Expected.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace plugin_host
{
// An instance of the product in an LV2 bundle, hosted by the framework's own LV2 hosting, with the
// format that made it (declared first, so it is destroyed after the instance).
struct HostedLv2
{
    std::unique_ptr<juce::LV2PluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// The plug-in named `productName` in `bundle`, or why there is none.
Expected<HostedLv2> loadLv2(const juce::File& bundle, const juce::String& productName, double rate,
                            int blockSize);
} // namespace plugin_host
