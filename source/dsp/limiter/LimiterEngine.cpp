#include "dsp/limiter/LimiterEngine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{
struct ParameterRange
{
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t defaultValue;
};

// Levels are in hundredths of a decibel.
constexpr std::array<ParameterRange, LimiterEngine::parameterCount> parameterRanges{{
    {-3000, 0, -200}, // 0 threshold
    {-3000, 0, -200}, // 1 stored only
    {1, 100000, 100}, // 2 release control, sets the rise coefficient
    {-3000, 0, 0},    // 3 input trim, channel 0
    {-3000, 0, 0},    // 4 input trim, channel 1
    {0, 1, 1},        // 5 stored only
    {-3000, 0, 0},    // 6 ceiling, also part of the makeup
    {0, 1, 0},        // 7 reconstruction mode (always off here)
    {0, 1, 1},        // 8 dither bypass (always bypassed here)
    {0, 11, 0},       // 9 stored only
}};

// About -0.0016 dB per frame, whatever the rate or release setting.
constexpr double envelopeFall = 0.9998158235439828;

constexpr int maximumChannels = 2;
constexpr std::size_t largestBlock = 1048576;
constexpr double lowestRate = 8000.0;
constexpr double highestRate = 384000.0;

void checkParameterId(std::size_t id)
{
    if (id >= LimiterEngine::parameterCount)
        throw std::out_of_range("parameter ID");
}
} // namespace

LimiterEngine::LimiterEngine()
{
    for (std::size_t id = 0; id < parameterCount; ++id)
        parameterValues[id] = parameterRanges[id].defaultValue;

    // Derived values start consistent with the defaults, which is why dirty starts false.
    recomputeDerivedValues();
}

void LimiterEngine::prepare(double newSampleRate, int newChannels, std::size_t newMaximumFrames)
{
    if (newChannels < 1 || newChannels > maximumChannels)
        throw std::invalid_argument("channels");
    if (newMaximumFrames < 1 || newMaximumFrames > largestBlock)
        throw std::invalid_argument("maximum frames");
    if (!std::isfinite(newSampleRate) || newSampleRate < lowestRate || newSampleRate > highestRate)
        throw std::invalid_argument("supported reconstruction rates: 8000..384000 Hz");

    // Allocate before touching any member, so a failed allocation leaves the engine as it was.
    std::array<std::vector<float>, 2> newWorkBuffers;
    for (int channel = 0; channel < newChannels; ++channel)
        newWorkBuffers[static_cast<std::size_t>(channel)].assign(newMaximumFrames, 0.0f);
    std::vector<float> newGainRecord(2 * newMaximumFrames, 1.0f);

    sampleRate = static_cast<double>(static_cast<float>(newSampleRate));
    channels = newChannels;
    maximumFrames = newMaximumFrames;
    workBuffers.swap(newWorkBuffers);
    gainRecord.swap(newGainRecord);

    recomputeDerivedValues();
    prepared = true;
    minimumGain = 1.0f;
}

void LimiterEngine::setParameter(std::size_t id, int value)
{
    checkParameterId(id);
    const auto& range = parameterRanges[id];
    parameterValues[id] = std::clamp<std::int32_t>(value, range.minimum, range.maximum);
    dirty = true;
}

int LimiterEngine::getParameter(std::size_t id) const
{
    checkParameterId(id);
    return parameterValues[id];
}

void LimiterEngine::reset() noexcept
{
    if (dirty)
        recomputeDerivedValues();
    envelope = 0.0;
    minimumGain = 1.0f;
}

void LimiterEngine::recomputeDerivedValues() noexcept
{
    const double threshold = parameterValues[0];
    const double release = parameterValues[2];
    const double ceilingLevel = parameterValues[6];

    trim[0] = std::pow(10.0, parameterValues[3] * 0.0005);
    trim[1] = std::pow(10.0, parameterValues[4] * 0.0005);
    // The knee sits at twice the threshold in decibels.
    knee = std::pow(10.0, 2.0 * threshold * 0.0005);
    kneePower = std::pow(knee, 0.98);
    rise = 0.025 *
           (1.0 - std::pow(10.0, -301.0301 / (std::pow(1000.0, 0.00482143 * release) * 0.5 * sampleRate)));
    halfMakeup = std::pow(10.0, (ceilingLevel * 0.01 - threshold * 0.01) * 0.025);
    ceiling = static_cast<float>(std::pow(10.0, ceilingLevel * 0.0005));

    envelope = 0.0;
    dirty = false;
}

void LimiterEngine::process(float* interleaved, std::size_t frames)
{
    if (!prepared)
        throw std::logic_error("prepare must be called");
    if (frames == 0)
        return;
    if (interleaved == nullptr)
        throw std::invalid_argument("null audio");
    if (frames > maximumFrames)
        throw std::length_error("audio block exceeds prepared capacity");

    const std::size_t samples = frames * static_cast<std::size_t>(channels);
    for (std::size_t n = 0; n < samples; ++n)
        if (!std::isfinite(interleaved[n]))
            throw std::invalid_argument("finite audio required");

    if (dirty)
        recomputeDerivedValues();

    if (channels == 1)
        processFrames<1>(interleaved, frames);
    else
        processFrames<2>(interleaved, frames);
}

template <int Channels> void LimiterEngine::processFrames(float* interleaved, std::size_t frames) noexcept
{
    float* const record = gainRecord.data();
    float* work[Channels];
    for (int j = 0; j < Channels; ++j)
        work[j] = workBuffers[static_cast<std::size_t>(j)].data();

    // Level each frame with one gain for all channels, taken from the louder one.
    double env = envelope;
    for (std::size_t i = 0; i < frames; ++i)
    {
        double v[Channels];
        double peak = 0.0;
        for (int j = 0; j < Channels; ++j)
        {
            v[j] = static_cast<double>(interleaved[i * Channels + j]) * trim[static_cast<std::size_t>(j)];
            peak = std::max(peak, std::abs(v[j]));
        }

        if (peak > env)
            env += (peak - env) * rise;
        else
            env *= envelopeFall;

        // Above the knee the output follows the envelope to the 0.02nd power: 50:1.
        const double g = env > knee ? kneePower * std::pow(env, -0.98) : 1.0;

        for (int j = 0; j < Channels; ++j)
        {
            work[j][i] = static_cast<float>(g * v[j] * halfMakeup);
            record[2 * i + static_cast<std::size_t>(j)] = static_cast<float>(g);
        }
        if (Channels == 1)
            record[2 * i + 1] = 1.0f;
    }
    envelope = env;

    // Second half of the makeup, then the hard ceiling; a clipped sample folds its clip into its gain.
    const double ceilingLevel = ceiling;
    float smallest = minimumGain;
    for (std::size_t i = 0; i < frames; ++i)
    {
        for (int j = 0; j < Channels; ++j)
        {
            float y = static_cast<float>(static_cast<double>(work[j][i]) * halfMakeup);
            float& gain = record[2 * i + static_cast<std::size_t>(j)];
            const float magnitude = std::abs(y);
            if (magnitude > ceiling)
            {
                gain = static_cast<float>(static_cast<double>(gain) * ceilingLevel / magnitude);
                y = std::copysign(ceiling, y);
            }
            interleaved[i * Channels + j] = y;
            smallest = std::min(smallest, gain);
        }
    }
    minimumGain = smallest;
}
