#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// The file formats the renderer reads and writes. The compressed ones are compiled for the tools
// alone: the plug-ins never open a file, so they carry no codec.
namespace audio_codecs
{
// Readers of WAV (the default), AIFF, FLAC, Ogg Vorbis and MP3.
void registerReaders(juce::AudioFormatManager& formats);

std::unique_ptr<juce::AudioFormat> flac();
} // namespace audio_codecs
