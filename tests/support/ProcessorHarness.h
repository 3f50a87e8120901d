#pragma once

#include "processor/PyrelleFinish.h"

#include <functional>
#include <memory>

// Small helpers for driving the processor the way a host does, without a host.
namespace harness
{
inline juce::RangedAudioParameter& parameter(PyrelleFinish& processor, const char* id)
{
    auto* p = processor.getParameterTree().getParameter(id);
    if (p == nullptr)
        throw std::runtime_error(std::string("no parameter ") + id);
    return *p;
}

// Sets a parameter to a plain (not normalised) value, as automation would.
inline void set(PyrelleFinish& processor, const char* id, float plainValue)
{
    auto& p = parameter(processor, id);
    p.setValueNotifyingHost(p.convertTo0to1(plainValue));
}

inline float plain(PyrelleFinish& processor, const char* id)
{
    return processor.getParameterTree().getRawParameterValue(id)->load();
}

inline std::unique_ptr<PyrelleFinish> prepared(int variant, double rate = 48000.0, int block = 512,
                                               int channels = 2)
{
    auto processor = std::make_unique<PyrelleFinish>(variant);
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    processor->setBusesLayout(layout);
    processor->setRateAndBufferSizeDetails(rate, block);
    processor->prepareToPlay(rate, block);
    return processor;
}

// A buffer of `channels` x `length` filled by f(channel, index).
inline juce::AudioBuffer<float> makeBuffer(int channels, int length, const std::function<float(int, int)>& f)
{
    juce::AudioBuffer<float> buffer(channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample(c, i, f(c, i));
    return buffer;
}

// Processes `buffer` in host blocks of `block` samples.
inline void process(PyrelleFinish& processor, juce::AudioBuffer<float>& buffer, int block)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += block)
    {
        const int n = std::min(block, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        processor.processBlock(view, midi);
    }
}
} // namespace harness
