/*
 * Runs a chunk of audio through a fixed series of sections at four times the host rate, then
 * through an optional limiter at the host rate. prepare() must come first: it sizes the buffers,
 * clears the states and starts the control smoothers at their current targets. Each processChunk()
 * call cleans the input, upsamples it, works through the 4x signal in short passes, and
 * downsamples. For each pass, computeTerms() turns the smoothed controls into per-frame gains and
 * section terms, which runChannels() then reads for every channel, so the terms must be ready
 * before the audio is touched.
 */
#include "SignalChain.h"

#include "Decibels.h"
#include "InputCleaning.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int oversamplingStages = 2; // two 2x stages: the sections run at 4x the host rate
constexpr int limiterReconstructionId = 7;
constexpr int limiterDitherBypassId = 8;
constexpr int limiterThresholdId = 0;
constexpr int limiterReleaseId = 2;

// A section runs on a frame only while its smoothed amount is above 0; otherwise its state holds.
template <typename Terms, typename MakeFrame>
void setSectionTerms(Terms& terms, int frame, float amount, MakeFrame makeFrame) noexcept
{
    // A NaN amount compares false here, so it switches the section off for that frame just as 0
    // does.
    const bool runs = amount > 0.0f;
    terms.runs[static_cast<size_t>(frame)] = runs;
    if (!runs)
        return;
    terms.anyRuns = true;
    // The terms are worked out again only when the amount moves, so a held control costs one
    // makeFrame call rather than one per frame.
    if (amount != terms.lastAmount)
    {
        terms.lastAmount = amount;
        terms.last = makeFrame(amount);
    }
    // Frames that do not run keep whatever an earlier pass left in their slot, so readers must
    // check runs[frame] before using it.
    terms.frames[static_cast<size_t>(frame)] = terms.last;
}

// One bad sample from upstream would otherwise poison every filter and envelope downstream until
// the next prepare.
void cleanInput(float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int k = 0; k < numChannels; ++k)
        for (int i = 0; i < numSamples; ++i)
            channels[k][i] = input_cleaning::clean(channels[k][i]);
}
} // namespace

// Prepares a temporary oversampler just to read its figure. One channel and one sample suffice,
// because the latency comes from the filter design and not from the channel count or block size.
// This allocates.
int SignalChain::oversamplingLatency()
{
    Oversampler oversampler;
    oversampler.prepare(1, 1);
    return oversampler.getLatencySamples();
}

void SignalChain::prepare(double sampleRate, int maximumExpectedSamplesPerBlock, int numChannels,
                          bool withLimiter, const ChainControls& controls)
{
    // At least 1, so a host announcing 0 samples still gets usable buffers.
    maxBlock = std::max(1, maximumExpectedSamplesPerBlock);
    oversamplerChannels = std::clamp(numChannels, 1, maxChannels);

    oversampler.prepare(oversamplerChannels, maxBlock);
    latencySamples = oversampler.getLatencySamples();
    prepared = true;

    channelStates = {};

    limiterReady = false;
    limiterActive = false;
    if (withLimiter)
    {
        // Unlike the sections, the limiter takes the channel count unclamped.
        limiterChannels = numChannels;
        try
        {
            // The buffer is sized only once the limiter has accepted the block size: a refused,
            // absurd size must not cost its memory.
            limiter.prepare(sampleRate, limiterChannels, static_cast<size_t>(maxBlock));
            limiterBuffer.assign(static_cast<size_t>(limiterChannels) * static_cast<size_t>(maxBlock), 0.0f);
            limiter.setParameter(limiterReconstructionId, 0);
            limiter.setParameter(limiterDitherBypassId, 1);
            // Set last, so a throw from any step above leaves the limiter marked as not ready.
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
    density.prepare(fs4);
    sheen.prepare(fs4);
    attack.prepare(fs4);
    // NaN differs from every value, itself included, so the first running frame of each section
    // must compute its terms instead of reusing those of an earlier rate.
    const float unset = std::numeric_limits<float>::quiet_NaN();
    bodyTerms.lastAmount = densityTerms.lastAmount = tapeTerms.lastAmount = unset;
    sheenTerms.lastAmount = attackTerms.lastAmount = unset;

    for (int s = 0; s < numChainSlots; ++s)
    {
        // The smoothers advance once per oversampled frame, hence the 4x rate; at the host rate
        // their ramps would last a quarter of the intended time.
        slotSmoothers[s].reset(fs4, smoothingSeconds);
        slotSmoothers[s].setCurrentAndTargetValue(controls.slotTargets[s]);
    }
    termsSettled = false;
    // Each cached decibel value is stored with its matching gain, since computeTerms() converts
    // again only when the decibels change.
    lastInputDb = slotSmoothers[inputGainSlot].getCurrentValue();
    lastInputGain = decibelsToGain(lastInputDb);
    lastOutputDb = AttackSection::outputGainDb(slotSmoothers[outputGainSlot].getCurrentValue(),
                                               slotSmoothers[attackSlot].getCurrentValue());
    lastOutputGain = decibelsToGain(lastOutputDb);
}

// Handles at most maxBlock samples and leaves the rest of a longer buffer untouched, so the caller
// must split it. The result is the limiter's deepest reduction as a fraction: a minimum gain of
// 0.75 gives 0.25. It is 0 when nothing was limited or processed.
float SignalChain::processChunk(float* const* channels, int numChannels, int numSamples,
                                const ChainControls& controls)
{
    if (!prepared || numSamples <= 0)
        return 0.0f;

    juce::ScopedNoDenormals noDenormals;
    const int frames = std::min(numSamples, maxBlock);
    const int chainChannels = std::min(numChannels, oversamplerChannels);

    cleanInput(channels, chainChannels, frames);

    for (int s = 0; s < numChainSlots; ++s)
        slotSmoothers[s].setTargetValue(controls.slotTargets[s]);
    // Must precede the limiter's run, as it decides limiterActive and resets the meters read at
    // the end.
    updateLimiterSettings(controls);

    oversampler.processUp(channels, chainChannels, frames);
    runSections(chainChannels, Oversampler::factor * frames);
    oversampler.processDown(channels, chainChannels, frames);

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
        // Coming back on after a pause, the limiter starts afresh instead of from the state it
        // stopped in.
        if (!limiterWasActive)
            limiter.reset();
        // A change the engine sees returns its envelope to rest, so only real changes go through.
        const int threshold = juce::roundToInt(controls.limiterThreshold * 100.0f);
        // Compared in whole hundredths: -3.001 and -3.004 both round to -300, so such a move
        // leaves the limiter alone.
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

void SignalChain::runSections(int numChannels, int numFrames) noexcept
{
    for (int start = 0; start < numFrames; start += framesPerPass)
    {
        const int frames = std::min(framesPerPass, numFrames - start);
        computeTerms(frames);
        // The second pointer is valid in mono too, because the oversampler allocates both
        // channels' buffers whatever the count.
        float* channels[maxChannels] = {oversampler.oversampled(0) + start, oversampler.oversampled(1) + start};
        if (numChannels == 2)
            runChannels<2>(channels, frames);
        else
            runChannels<1>(channels, frames);
    }
}

void SignalChain::computeTerms(int frames) noexcept
{
    // Settled smoothers return their target on every frame, so the terms of a settled pass are the
    // terms of the last one; a settled pass fills every frame's slot for the passes after it.
    const bool settled = std::none_of(slotSmoothers.begin(), slotSmoothers.end(),
                                      [](const auto& smoother) { return smoother.isSmoothing(); });
    if (settled && termsSettled)
        return;
    // The pass in which a ramp ends still counts as moving, as this is judged at its start. The
    // next pass fills every slot, and those after it return early.
    termsSettled = settled;
    if (settled)
        frames = framesPerPass;

    // The names bind by position, so they must follow the order of the slots; a swap would compile
    // and misroute controls.
    auto& [inSmoother, weightSmoother, igniteSmoother, heatSmoother, airSmoother, punchSmoother,
           outSmoother] = slotSmoothers;
    // setSectionTerms() only ever raises these flags, so they are lowered before each
    // recomputation.
    bodyTerms.anyRuns = densityTerms.anyRuns = tapeTerms.anyRuns = sheenTerms.anyRuns = attackTerms.anyRuns =
        false;

    for (int f = 0; f < frames; ++f)
    {
        // Every smoother advances every frame, whether or not its section runs.
        const float in = inSmoother.getNextValue();
        const float weight = weightSmoother.getNextValue();
        const float ignite = igniteSmoother.getNextValue();
        const float heat = heatSmoother.getNextValue();
        const float air = airSmoother.getNextValue();
        const float punch = punchSmoother.getNextValue();
        const float out = outSmoother.getNextValue();

        if (in != lastInputDb)
        {
            lastInputDb = in;
            lastInputGain = decibelsToGain(in);
        }
        // The output gain depends on punch as well, so it can move while the output control stands
        // still.
        const float outDb = AttackSection::outputGainDb(out, punch);
        if (outDb != lastOutputDb)
        {
            lastOutputDb = outDb;
            lastOutputGain = decibelsToGain(outDb);
        }
        inputGains[static_cast<size_t>(f)] = lastInputGain;
        outputGains[static_cast<size_t>(f)] = lastOutputGain;

        setSectionTerms(bodyTerms, f, weight, BodySection::frame);
        setSectionTerms(densityTerms, f, ignite, DensitySection::frame);
        setSectionTerms(tapeTerms, f, heat, TapeSection::frame);
        setSectionTerms(sheenTerms, f, air, SheenSection::frame);
        setSectionTerms(attackTerms, f, punch, AttackSection::frame);
    }
}

template <int K> void SignalChain::runChannels(float* const* samples, int frames) noexcept
{
    // Local copies of the channels' envelopes stay in registers through the section loops.
    ChannelState state[K];
    ChannelState* states[K];
    float x[K][framesPerPass], y[K][framesPerPass];
    float* ys[K];
    const float* xs[K];
    for (int k = 0; k < K; ++k)
    {
        state[k] = channelStates[static_cast<size_t>(k)];
        states[k] = &state[k];
        ys[k] = y[k];
        xs[k] = x[k];
        // y is what the sections rewrite; x keeps the signal as it was after the input gain, which
        // the attack section needs beside the processed one.
        for (int f = 0; f < frames; ++f)
            x[k][f] = y[k][f] = samples[k][f] * inputGains[static_cast<size_t>(f)];
    }

    // Sections in chain order; each carries its own state from sample to sample, and the channels
    // run side by side through the recursive parts.
    if (bodyTerms.anyRuns)
        body.processRuns<K>(bodyTerms.frames.data(), bodyTerms.runs.data(), states, 0, ys, frames);
    if (densityTerms.anyRuns)
        for (size_t f = 0; f < static_cast<size_t>(frames); ++f)
            if (densityTerms.runs[f])
                for (int k = 0; k < K; ++k)
                    y[k][f] = density.process(densityTerms.frames[f], state[k], k, y[k][f]);
    if (tapeTerms.anyRuns)
        for (int k = 0; k < K; ++k)
            TapeSection::processRun(tapeTerms.frames.data(), tapeTerms.runs.data(), y[k], frames);
    if (sheenTerms.anyRuns)
        sheen.processRuns<K>(sheenTerms.frames.data(), sheenTerms.runs.data(), 0, ys, frames);
    if (attackTerms.anyRuns)
        attack.processRuns<K>(attackTerms.frames.data(), attackTerms.runs.data(), states, ys, xs, frames);

    for (int k = 0; k < K; ++k)
    {
        for (int f = 0; f < frames; ++f)
            samples[k][f] = y[k][f] * outputGains[static_cast<size_t>(f)];
        // Without this write-back the envelopes would fall back to their old values at every pass.
        channelStates[static_cast<size_t>(k)] = state[k];
    }
}

// The limiter works on interleaved samples: with 2 channels, sample 3 of channel 1 sits at 3 * 2 +
// 1 = 7. numSamples must not exceed maxBlock, which processChunk() ensures.
void SignalChain::runLimiter(float* const* channels, int numChannels, int numSamples)
{
    const int copied = std::min(numChannels, limiterChannels);
    for (int i = 0; i < numSamples; ++i)
        for (int j = 0; j < limiterChannels; ++j)
        {
            // Channels the limiter was prepared for but the caller did not supply are fed silence.
            const float v = j < copied ? channels[j][i] : 0.0f;
            limiterBuffer[static_cast<size_t>(i * limiterChannels + j)] = std::isfinite(v) ? v : 0.0f;
        }

    limiter.process(limiterBuffer.data(), static_cast<size_t>(numSamples));

    // Only supplied channels are written back; any beyond the limiter's count stay as they were.
    for (int i = 0; i < numSamples; ++i)
        for (int j = 0; j < copied; ++j)
            channels[j][i] = limiterBuffer[static_cast<size_t>(i * limiterChannels + j)];
}
