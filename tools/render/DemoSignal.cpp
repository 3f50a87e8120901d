#include "DemoSignal.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double tempoBpm = 100.0;
constexpr int demoSeed = 20261215;

// Eighth-note steps of one bar: kick, snare and hi-hat hits.
constexpr bool kickSteps[8] = {true, false, false, true, true, false, false, false};
constexpr bool snareSteps[8] = {false, false, true, false, false, false, true, false};

// Bass line in semitones above A1, one note per quarter.
constexpr int bassNotes[8] = {0, 0, 3, 5, 0, 0, 7, 5};
// Vowel formants (Hz) the voice glides between, one vowel per bar.
constexpr double formants[4][3] = {{730, 1090, 2440}, {270, 2290, 3010}, {570, 840, 2410}, {300, 870, 2240}};
constexpr int voiceNotes[4] = {12, 15, 10, 12};

double noteHz(double semitonesAboveA1)
{
    return 55.0 * std::pow(2.0, semitonesAboveA1 / 12.0);
}

// A two-pole resonator for the voice's formants.
struct Resonator
{
    double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;

    void tune(double hz, double bandwidthHz, double rate)
    {
        const double r = std::exp(-M_PI * bandwidthHz / rate);
        a1 = 2.0 * r * std::cos(twoPi * hz / rate);
        a2 = -r * r;
        gain = 1.0 - r;
    }

    double process(double x)
    {
        const double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};
} // namespace

juce::AudioBuffer<float> makeDemoSignal(double rate, double seconds)
{
    const int length = juce::jmax(1, static_cast<int>(seconds * rate));
    juce::AudioBuffer<float> out(2, length);
    out.clear();

    juce::Random random(demoSeed);
    const double stepSeconds = 60.0 / tempoBpm / 2.0;
    const double barSeconds = stepSeconds * 8.0;

    double bassPhase = 0.0, voicePhase = 0.0, kickPhase = 0.0, hatState = 0.0;
    Resonator voice[3];

    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const int step = static_cast<int>(t / stepSeconds);
        const double sinceStep = t - step * stepSeconds;
        const int inBar = step % 8;

        // Kick: a sine falling from 150 Hz to 50 Hz under a fast decay.
        double kick = 0.0;
        if (kickSteps[inBar])
        {
            const double hz = 50.0 + 100.0 * std::exp(-sinceStep * 30.0);
            kickPhase += twoPi * hz / rate;
            kick = 0.9 * std::sin(kickPhase) * std::exp(-sinceStep * 9.0);
        }
        else
            kickPhase = 0.0;

        // Snare: a noise burst over a short 190 Hz body.
        const double noise = random.nextDouble() * 2.0 - 1.0;
        double snare = 0.0;
        if (snareSteps[inBar])
            snare = (0.45 * noise + 0.3 * std::sin(twoPi * 190.0 * sinceStep)) * std::exp(-sinceStep * 18.0);

        // Hi-hat on every eighth: high-passed noise with a very short decay.
        const double hatNoise = noise - hatState;
        hatState = noise;
        const double hat = 0.18 * hatNoise * std::exp(-sinceStep * 60.0);

        // Bass: a rounded saw (a few harmonics) following the line, plucked per quarter note.
        const int quarter = static_cast<int>(t / (stepSeconds * 2.0));
        const double bassHz = noteHz(bassNotes[quarter % 8]);
        bassPhase = std::fmod(bassPhase + twoPi * bassHz / rate, twoPi);
        double bass = 0.0;
        for (int h = 1; h <= 5; ++h)
            bass += std::sin(h * bassPhase) / h;
        const double sinceQuarter = t - quarter * stepSeconds * 2.0;
        bass *= 0.22 * (0.45 + 0.55 * std::exp(-sinceQuarter * 4.0));

        // Voice: a vibrato pulse train through three formant resonators, one vowel per bar.
        const int bar = static_cast<int>(t / barSeconds);
        const double vibrato = 1.0 + 0.012 * std::sin(twoPi * 5.2 * t);
        const double voiceHz = noteHz(voiceNotes[bar % 4]) * 2.0 * vibrato;
        voicePhase += voiceHz / rate;
        double pulse = 0.0;
        if (voicePhase >= 1.0)
        {
            voicePhase -= 1.0;
            pulse = 1.0;
        }
        double vowel = 0.0;
        for (int f = 0; f < 3; ++f)
        {
            voice[f].tune(formants[bar % 4][f], 80.0 + 40.0 * f, rate);
            vowel += voice[f].process(pulse) * (f == 0 ? 1.0 : 0.6);
        }
        const double barPosition = std::fmod(t, barSeconds) / barSeconds;
        const double phrase = std::sin(M_PI * juce::jlimit(0.0, 1.0, barPosition * 1.15));
        vowel *= 2.2 * phrase;

        const double centre = kick + snare + bass;
        out.setSample(0, i, static_cast<float>(0.5 * (centre + 0.8 * hat + 0.9 * vowel)));
        out.setSample(1, i, static_cast<float>(0.5 * (centre + 1.2 * hat + 0.7 * vowel)));
    }

    // The formant resonators leave a little DC; take it out, then leave headroom: the demo peaks
    // at -6 dBFS.
    for (int c = 0; c < out.getNumChannels(); ++c)
    {
        double sum = 0.0;
        for (int i = 0; i < length; ++i)
            sum += out.getSample(c, i);
        const auto mean = static_cast<float>(sum / length);
        for (int i = 0; i < length; ++i)
            out.setSample(c, i, out.getSample(c, i) - mean);
    }

    const float peak = out.getMagnitude(0, length);
    if (peak > 0.0f)
        out.applyGain(0.5f / peak);
    return out;
}
