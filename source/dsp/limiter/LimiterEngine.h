#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Peak-envelope limiter with a 50:1 law above the knee, makeup gain and a hard ceiling.
// Runs on interleaved mono or stereo frames; everything process() needs is allocated in prepare().
class LimiterEngine
{
public:
    static constexpr std::size_t parameterCount = 10;

    LimiterEngine();

    void prepare(double sampleRate, int channels, std::size_t maximumFrames);

    void setParameter(std::size_t id, int value);
    int getParameter(std::size_t id) const;

    void reset() noexcept;
    void resetMeters() noexcept { minimumGain = 1.0f; }

    void process(float* interleaved, std::size_t frames);

    // Smallest gain applied since the meters were last reset, excluding makeup.
    float getMinimumGain() const noexcept { return minimumGain; }

    bool isPrepared() const noexcept { return prepared; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getChannels() const noexcept { return channels; }
    std::size_t getMaximumFrames() const noexcept { return maximumFrames; }

    // Derived values as last recomputed; a parameter change shows here only after reset() or process().
    double getTrim(std::size_t channel) const noexcept { return trim[channel < 2 ? channel : 1]; }
    double getKnee() const noexcept { return knee; }
    double getKneePower() const noexcept { return kneePower; }
    double getRise() const noexcept { return rise; }
    double getHalfMakeup() const noexcept { return halfMakeup; }
    float getCeiling() const noexcept { return ceiling; }
    double getEnvelope() const noexcept { return envelope; }

private:
    void recomputeDerivedValues() noexcept;

    template <int Channels> void processFrames(float* interleaved, std::size_t frames) noexcept;

    std::array<std::int32_t, parameterCount> parameterValues{};
    bool dirty = false;
    bool prepared = false;
    double sampleRate = 44100.0;
    int channels = 1;
    std::size_t maximumFrames = 0;

    std::array<std::vector<float>, 2> workBuffers;
    std::vector<float> gainRecord; // two entries per frame, whatever the channel count

    std::array<double, 2> trim{{1.0, 1.0}};
    double knee = 1.0;
    double kneePower = 1.0;
    double rise = 0.0;
    double halfMakeup = 1.0;
    float ceiling = 1.0f;

    double envelope = 0.0;
    float minimumGain = 1.0f;
};
