// The framework's FLAC, Ogg Vorbis and MP3 code, switched on in this file only. Every other file is
// built without them (so the plug-ins link no codec library) and reaches them through
// juce::AudioFormat; their classes exist nowhere else, so nothing is defined twice. Debian's
// framework has its bundled codec sources removed: FLAC and Vorbis come from the system's libraries.
#undef JUCE_USE_FLAC
#undef JUCE_USE_OGGVORBIS
#undef JUCE_USE_MP3AUDIOFORMAT
#define JUCE_USE_FLAC 1
#define JUCE_USE_OGGVORBIS 1
#define JUCE_USE_MP3AUDIOFORMAT 1
#define JUCE_INCLUDE_FLAC_CODE 0
#define JUCE_INCLUDE_OGGVORBIS_CODE 0

#include <juce_audio_formats/juce_audio_formats.h>

#include <juce_audio_formats/codecs/juce_FlacAudioFormat.cpp>
#include <juce_audio_formats/codecs/juce_MP3AudioFormat.cpp>
#include <juce_audio_formats/codecs/juce_OggVorbisAudioFormat.cpp>

#include "AudioCodecs.h"

namespace audio_codecs
{
void registerReaders(juce::AudioFormatManager& formats)
{
    formats.registerFormat(new juce::WavAudioFormat(), true);
    formats.registerFormat(new juce::AiffAudioFormat(), false);
    formats.registerFormat(new juce::FlacAudioFormat(), false);
    formats.registerFormat(new juce::OggVorbisAudioFormat(), false);
    formats.registerFormat(new juce::MP3AudioFormat(), false);
}

std::unique_ptr<juce::AudioFormat> flac()
{
    return std::make_unique<juce::FlacAudioFormat>();
}
} // namespace audio_codecs
