/*
 * Creates 32-bit float WAV files, either as an open writer for the caller to feed or from a whole
 * buffer in one call.
 */
#include "WavOutput.h"

namespace wav_output
{
std::unique_ptr<juce::AudioFormatWriter> open(const juce::File& file, double sampleRate, int numChannels)
{
    file.getParentDirectory().createDirectory();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return nullptr;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, static_cast<unsigned>(numChannels), 32, {}, 0));
    // When no writer is made the stream stays with the caller, so the unique_ptr must keep it and
    // delete it.
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
}

juce::Result write(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // JUCE opens an existing file at its end, so without this the new audio would follow the old.
    file.deleteFile();
    auto writer = open(file, sampleRate, audio.getNumChannels());
    if (writer == nullptr || !writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
        return juce::Result::fail("cannot write " + file.getFullPathName());
    return juce::Result::ok();
}
} // namespace wav_output
