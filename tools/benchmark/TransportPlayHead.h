#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A DAW's transport as the plug-in sees it: 120 BPM in 4/4, playing or stopped. The audio thread
// moves it before each block and the hosting reads it inside that block, so it needs no locking.
class TransportPlayHead : public juce::AudioPlayHead
{
public:
    TransportPlayHead(double sampleRate, bool playing) : rate(sampleRate), isPlaying(playing) {}

    // A stopped transport stays where it is, as a DAW's does.
    void moveTo(juce::int64 samplePosition) noexcept
    {
        if (isPlaying)
            position = samplePosition;
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        constexpr double bpm = 120.0;
        constexpr int beatsPerBar = 4;
        const double seconds = static_cast<double>(position) / rate;
        const double ppq = seconds * bpm / 60.0;
        const auto bar = static_cast<juce::int64>(ppq / beatsPerBar);

        PositionInfo info;
        info.setIsPlaying(isPlaying);
        info.setBpm(bpm);
        info.setTimeSignature(TimeSignature{beatsPerBar, 4});
        info.setTimeInSamples(position);
        info.setTimeInSeconds(seconds);
        info.setPpqPosition(ppq);
        info.setPpqPositionOfLastBarStart(static_cast<double>(bar * beatsPerBar));
        info.setBarCount(bar);
        return info;
    }

private:
    double rate;
    bool isPlaying;
    juce::int64 position = 0;
};
