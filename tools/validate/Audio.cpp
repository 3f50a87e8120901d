/*
 * Drives an audio processor over a buffer and examines what comes out. `prepare` sets the rate and
 * block size and reports the latency, `processInBlocks` then overwrites the buffer with the
 * output, and `scan` or `largestDifference` judges the result.
 */
#include "Audio.h"

#include "host/PluginHost.h"

namespace validate
{
// Gives an empty string when nothing was found, otherwise for example "2 non-finite samples, 1
// denormal samples, first at sample 7".
juce::String SampleScan::describe() const
{
    juce::String text;
    if (nonFinite > 0)
        text << nonFinite << " non-finite samples";
    if (denormal > 0)
        text << (text.isEmpty() ? "" : ", ") << denormal << " denormal samples";
    if (firstBad >= 0)
        text << ", first at sample " << firstBad;
    return text;
}

SampleScan scan(const juce::AudioBuffer<float>& audio, int start, int length)
{
    SampleScan result;
    // A negative length means up to the end of the buffer; any other range is used unclipped, so
    // it must fit.
    const int end = length < 0 ? audio.getNumSamples() : start + length;
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const float* data = audio.getReadPointer(c);
        for (int n = start; n < end; ++n)
        {
            const float x = data[n];
            if (isClean(x))
            {
                // Samples that fail the test stay out of the peak.
                result.peak = std::max(result.peak, std::abs(x));
                continue;
            }
            ++(std::isfinite(x) ? result.denormal : result.nonFinite);
            // Channels are scanned one after another, so a later channel may hold an earlier
            // position.
            if (result.firstBad < 0 || n < result.firstBad)
                result.firstBad = n;
        }
    }
    return result;
}

float largestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    // Compares what the buffers have in common; extra channels or samples are ignored, and with
    // nothing in common the result is 0.
    const int channels = std::min(a.getNumChannels(), b.getNumChannels());
    const int length = std::min(a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < length; ++n)
        {
            const float d = std::abs(a.getSample(c, n) - b.getSample(c, n));
            if (!(d <= largest)) // a NaN difference counts as the largest
                largest = d;
        }
    return largest;
}

void processInBlocks(juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio,
                     const std::function<int()>& nextBlock)
{
    juce::MidiBuffer midi;
    auto* const* channels = audio.getArrayOfWritePointers();
    for (int start = 0; start < audio.getNumSamples();)
    {
        // At least one sample is taken, so a block size of 0 cannot stall the loop, and the last
        // block is cut to fit: 1000 samples at 512 run as 512 and 488.
        const int length = std::min(std::max(1, nextBlock()), audio.getNumSamples() - start);
        // The block refers to the buffer's own memory, so the processor works in place.
        juce::AudioBuffer<float> block(channels, audio.getNumChannels(), start, length);
        processor.processBlock(block, midi);
        start += length;
    }
}

void processInBlocks(juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize)
{
    processInBlocks(processor, audio, [blockSize] { return blockSize; });
}

int prepare(juce::AudioProcessor& processor, double rate, int blockSize, bool settle)
{
    processor.releaseResources();
    // Set before `prepareToPlay`, so that a processor asking for its own rate there gets the new
    // one.
    processor.setRateAndBufferSizeDetails(rate, blockSize);
    processor.prepareToPlay(rate, blockSize);
    if (settle)
        plugin_host::settle();
    // Read last, since a processor may set its latency while preparing.
    return processor.getLatencySamples();
}
} // namespace validate
