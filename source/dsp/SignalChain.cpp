#include "SignalChain.h"

#include "Decibels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int oversamplingStages = 2; // two 2x stages: the sections run at 4x the host rate
constexpr int limiterReconstructionId = 7;
constexpr int limiterDitherBypassId = 8;
constexpr int limiterThresholdId = 0;
constexpr int limiterReleaseId = 2;

// The output gain gives back part of what Attack adds: -2.7 dB per unit of punch, plus up to
// 1.55 dB as punch goes from 0.4 to 0.75.
float outputGainDb(float outDb, float punch) noexcept
{
    const float e = std::clamp((punch - 0.4f) / 0.35f, 0.0f, 1.0f);
    return outDb - 2.7f * punch + 1.55f * e;
}

// One bad sample from upstream would otherwise poison every filter and envelope downstream until
// the next prepare.
void replaceNonFinite(float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int k = 0; k < numChannels; ++k)
        for (int i = 0; i < numSamples; ++i)
            if (!std::isfinite(channels[k][i]))
                channels[k][i] = 0.0f;
}
} // namespace

void SignalChain::prepare(double sampleRate, int maximumExpectedSamplesPerBlock, int numChannels,
                          bool runsLimiter, const ChainControls& controls)
{
    maxBlock = std::max(1, maximumExpectedSamplesPerBlock);
    oversamplerChannels = std::clamp(numChannels, 1, maxChannels);

    oversampler.reset();
    oversampler = std::make_unique<juce::dsp::Oversampling<float>>(
        static_cast<size_t>(oversamplerChannels), static_cast<size_t>(oversamplingStages),
        juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    oversampler->initProcessing(static_cast<size_t>(maxBlock));
    oversampler->reset();
    latencySamples = juce::roundToInt(oversampler->getLatencyInSamples());

    channelStates = {};

    withLimiter = runsLimiter;
    limiterReady = false;
    limiterActive = false;
    if (withLimiter)
    {
        limiterChannels = numChannels;
        limiterBuffer.assign(
            static_cast<size_t>(std::max(0, limiterChannels)) * static_cast<size_t>(maxBlock), 0.0f);
        try
        {
            limiter.prepare(sampleRate, limiterChannels, static_cast<size_t>(maxBlock));
            limiter.setParameter(limiterReconstructionId, 0);
            limiter.setParameter(limiterDitherBypassId, 1);
            limiterReady = true;
        }
        catch (const std::exception&)
        {
            // A rate or block size the limiter cannot take: the chain runs on without it until
            // a prepare it accepts.
            limiterWasActive = false;
        }
    }

    const double fs4 = 4.0 * sampleRate;
    body.prepare(fs4);

    for (int s = 0; s < numChainSlots; ++s)
    {
        slotSmoothers[s].reset(fs4, smoothingSeconds);
        slotSmoothers[s].setCurrentAndTargetValue(controls.slotTargets[s]);
    }
    lastInputDb = slotSmoothers[inputGainSlot].getCurrentValue();
    inputGain = decibelsToGain(lastInputDb);
    lastOutputDb = outputGainDb(slotSmoothers[outputGainSlot].getCurrentValue(),
                                slotSmoothers[attackSlot].getCurrentValue());
    outputGain = decibelsToGain(lastOutputDb);
}

float SignalChain::processChunk(float* const* channels, int numChannels, int numSamples,
                                const ChainControls& controls)
{
    if (oversampler == nullptr || numSamples <= 0)
        return 0.0f;

    juce::ScopedNoDenormals noDenormals;
    const int frames = std::min(numSamples, maxBlock);
    const int chainChannels = std::min(numChannels, oversamplerChannels);

    replaceNonFinite(channels, chainChannels, frames);

    for (int s = 0; s < numChainSlots; ++s)
        slotSmoothers[s].setTargetValue(controls.slotTargets[s]);
    updateLimiterSettings(controls);

    juce::dsp::AudioBlock<float> chunk(channels, static_cast<size_t>(chainChannels),
                                       static_cast<size_t>(frames));
    auto up = oversampler->processSamplesUp(juce::dsp::AudioBlock<const float>(chunk))
                  .getSubsetChannelBlock(0, static_cast<size_t>(chainChannels));
    runSections(up);
    oversampler->processSamplesDown(chunk);

    if (!limiterActive)
        return 0.0f;
    runLimiter(channels, numChannels, frames);
    return 1.0f - limiter.getMinimumGain();
}

void SignalChain::updateLimiterSettings(const ChainControls& controls)
{
    limiterActive = false;
    if (!limiterReady)
        return;

    if (controls.limiterOn)
    {
        if (!limiterWasActive)
            limiter.reset();
        // A change the engine sees returns its envelope to rest, so only real changes go through.
        const int threshold = juce::roundToInt(controls.limiterThreshold * 100.0f);
        if (threshold != limiter.getParameter(limiterThresholdId))
            limiter.setParameter(limiterThresholdId, threshold);
        const int release = juce::roundToInt(controls.limiterRelease);
        if (release != limiter.getParameter(limiterReleaseId))
            limiter.setParameter(limiterReleaseId, release);
    }
    limiterActive = controls.limiterOn;
    limiterWasActive = controls.limiterOn;
    limiter.resetMeters();
}

void SignalChain::runSections(juce::dsp::AudioBlock<float>& block) noexcept
{
    const int numFrames = static_cast<int>(block.getNumSamples());
    const int numChannels = static_cast<int>(block.getNumChannels());
    std::array<float*, maxChannels> samples{};
    for (int k = 0; k < numChannels; ++k)
        samples[static_cast<size_t>(k)] = block.getChannelPointer(static_cast<size_t>(k));

    auto& [inSmoother, weightSmoother, igniteSmoother, heatSmoother, airSmoother, punchSmoother,
           outSmoother] = slotSmoothers;

    for (int i = 0; i < numFrames; ++i)
    {
        // Every smoother advances every frame, whether or not its section runs.
        const float in = inSmoother.getNextValue();
        const float weight = weightSmoother.getNextValue();
        igniteSmoother.getNextValue();
        heatSmoother.getNextValue();
        airSmoother.getNextValue();
        const float punch = punchSmoother.getNextValue();
        const float out = outSmoother.getNextValue();

        if (in != lastInputDb)
        {
            lastInputDb = in;
            inputGain = decibelsToGain(in);
        }
        const float outDb = outputGainDb(out, punch);
        if (outDb != lastOutputDb)
        {
            lastOutputDb = outDb;
            outputGain = decibelsToGain(outDb);
        }

        const bool bodyOn = weight > 0.0f;
        const auto bodyFrame = BodySection::frame(weight);

        for (int k = 0; k < numChannels; ++k)
        {
            float& sample = samples[static_cast<size_t>(k)][i];
            auto& state = channelStates[static_cast<size_t>(k)];
            const float x = sample * inputGain;
            float y = x;
            if (bodyOn)
                y = body.process(bodyFrame, state, k, y);
            sample = y * outputGain;
        }
    }
}

void SignalChain::runLimiter(float* const* channels, int numChannels, int numSamples)
{
    const int copied = std::min(numChannels, limiterChannels);
    for (int i = 0; i < numSamples; ++i)
        for (int j = 0; j < limiterChannels; ++j)
        {
            const float v = j < copied ? channels[j][i] : 0.0f;
            limiterBuffer[static_cast<size_t>(i * limiterChannels + j)] = std::isfinite(v) ? v : 0.0f;
        }

    limiter.process(limiterBuffer.data(), static_cast<size_t>(numSamples));

    for (int i = 0; i < numSamples; ++i)
        for (int j = 0; j < copied; ++j)
            channels[j][i] = limiterBuffer[static_cast<size_t>(i * limiterChannels + j)];
}
