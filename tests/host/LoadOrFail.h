#pragma once

#include "host/PluginHost.h"

#include <gtest/gtest.h>

// An instance of `bundle` through the VST3 hosting, or null with the reason recorded as a failure.
inline std::unique_ptr<juce::AudioPluginInstance> loadOrFail(const juce::File& bundle, double rate = 48000.0,
                                                             int block = 512)
{
    auto loaded = plugin_host::load(bundle, rate, block);
    if (!loaded)
    {
        ADD_FAILURE() << loaded.error();
        return nullptr;
    }
    return std::move(*loaded);
}
