/*
 * Measures loudness and peaks in one pass over a signal that arrives in runs of any length. `add`
 * copies each run behind the tail of the one before, `take` cuts it where a 100 ms sum is
 * complete, and `measure` goes through the pieces in short chunks. Filter states, the kept tail
 * and the unfinished 100 ms carry over from call to call, so runs must come in signal order.
 * Energy goes on to the gating, while the peaks stay here as running maxima.
 */
#include "LoudnessEngine.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace meter
{
namespace
{
// The true peak is bounded, and skipped where the bound cannot raise it, this many frames at a
// time: fewer frames bound closer, more share the cost of bounding.
constexpr int chunkFrames = 64;
// Zeros after a run, so that four frames can be read from anywhere in it.
constexpr int padding = 4;

// The layout is inferred from the channel count alone. With six channels, index 3 weighs nothing
// and indices 4 and 5 weigh 1.41; from index 6 on channels weigh nothing either. A zero weight
// removes a channel from the loudness, not from the peaks.
double weightOf(int channel, int channels)
{
    if (channels == 4)
        return channel < 2 ? 1.0 : 1.41;
    if (channels == 5)
        return channel < 3 ? 1.0 : 1.41;
    switch (channel)
    {
        case 0:
        case 1:
        case 2:
            return 1.0;
        case 4:
        case 5:
            return 1.41;
        default:
            return 0.0;
    }
}
} // namespace

// The 100 ms length is rounded to whole frames: 44100 Hz gives 4410, 11025 Hz gives 1103. The
// initialisers run in the order of declaration, so `oversampled` exists before `history` asks it
// for its length.
LoudnessEngine::LoudnessEngine(int channels, unsigned long sampleRate, int maxFrames)
    : framesPer100ms((sampleRate + 5) / 10), oversampled(OversamplingFilter::forRate(sampleRate)),
      history(oversampled.history()), capacity(std::clamp(maxFrames, 256, 8192)),
      untilNext100ms(framesPer100ms), gated(framesPer100ms)
{
    // The lower limit on the rate keeps `framesPer100ms` at 2 or more; at zero the loop in `take`
    // would not advance. At least one channel is needed for `samplePeak` to have an element to
    // return.
    if (channels < 1 || channels > 64 || sampleRate < 16 || sampleRate > 2822400)
        throw std::invalid_argument("no loudness meter for " + std::to_string(channels) + " channels at " +
                                    std::to_string(sampleRate) + " Hz");
    // Starting from zeros makes the first outputs see silence before the signal.
    copies.assign(static_cast<size_t>(channels),
                  std::vector<float>(static_cast<size_t>(history + capacity + padding), 0.0f));
    peaks.assign(static_cast<size_t>(channels), 0.0f);
    chunkPeaks.assign(static_cast<size_t>(channels), 0.0f);
    const KWeighting filter(KWeightingCoefficients::forRate(sampleRate));
    // Five channels make the pairs (0, 1), (2, 3) and (4, 4), the last with a second weight of 0
    // so that its energy counts once. Each pair holds its own copy of the filter, and with it its
    // own state.
    for (int c = 0; c < channels; c += 2)
    {
        const bool alone = c + 1 == channels;
        pairs.push_back(
            {filter, c, alone ? c : c + 1, {weightOf(c, channels), alone ? 0.0 : weightOf(c + 1, channels)}});
    }
    energies.assign(2 * pairs.size(), 0.0);
}

void LoudnessEngine::add(const float* const* channels, int count)
{
    for (int done = 0; done < count;)
    {
        // With a capacity of 512, a run of 1200 frames is taken as 512, 512 and 176.
        const int n = std::min(capacity, count - done);
        for (size_t c = 0; c < copies.size(); ++c)
        {
            auto& copy = copies[c];
            std::copy(channels[c] + done, channels[c] + done + n, copy.begin() + history);
            // A shorter run leaves samples of an earlier one behind its end, which reads in fours
            // would pick up.
            std::fill(copy.begin() + history + n, copy.begin() + history + n + padding, 0.0f);
        }
        take(n);
        // Keeps the last `history` frames for the next run. If the run was shorter than that,
        // source and destination overlap; copying forwards is right because the destination lies
        // before the source.
        for (auto& copy : copies)
            std::copy(copy.begin() + n, copy.begin() + n + history, copy.begin());
        done += n;
    }
}

void LoudnessEngine::take(int count)
{
    for (int from = 0; from < count;)
    {
        // No piece crosses a 100 ms boundary. At 4410 frames per sum, a run of 8192 splits into
        // 4410 and 3782, leaving 628 to come.
        const int to = from + static_cast<int>(std::min<unsigned long>(
                                  untilNext100ms, static_cast<unsigned long>(count - from)));
        // The end of the run is passed besides the end of the piece, because frames after the
        // piece are already real signal that the oversampling may read.
        measure(from, to, count);
        untilNext100ms -= static_cast<unsigned long>(to - from);
        if (untilNext100ms == 0)
        {
            // Squares are summed per lane unweighted, so the channel weights are applied once per
            // 100 ms instead of once per frame.
            double energy = 0.0;
            for (size_t p = 0; p < pairs.size(); ++p)
            {
                energy += pairs[p].weights[0] * energies[2 * p] + pairs[p].weights[1] * energies[2 * p + 1];
                pairs[p].filter.flushDenormals();
            }
            gated.add(energy);
            std::fill(energies.begin(), energies.end(), 0.0);
            untilNext100ms = framesPer100ms;
        }
        from = to;
    }
}

float LoudnessEngine::largestIn(const float* x, int count) const
{
    Floats largest = Floats::zero();
    // Reads up to three values past `count`. In this class they are later frames of the same run
    // or the zeros after it, so they cannot raise a peak above the signal's own.
    for (int i = 0; i < count; i += 4)
        largest = max(abs(Floats::load(x + i)), largest);
    return largest.largest();
}

namespace
{
// Frames [from, to) of channels a and b through the K-weighting and, where asked, the
// oversampling, in one pass: the filter's feedback leaves the processor idle between frames,
// and the oversampling's independent sums fill that time.
template <int Factor, bool OversampleA, bool OversampleB>
void run(KWeighting& kWeighting, Doubles& energySum, const TruePeak& oversampled, Floats& peakA,
         Floats& peakB, const float* a, const float* b, int from, int to, int end)
{
    // In locals, out of reach of the stores through references, all of it stays in registers.
    KWeighting filter = kWeighting;
    Doubles energy = energySum;
    Floats largestA = peakA, largestB = peakB;
    int n = from;
    for (; n + 4 <= to; n += 4)
    {
        Doubles in[4];
        Doubles::fourPairs(a + n, b + n, in);
        energy = filter.step(in[0], energy);
        energy = filter.step(in[1], energy);
        energy = filter.step(in[2], energy);
        energy = filter.step(in[3], energy);
        if (OversampleA)
            largestA = max(oversampled.peakOfFour<Factor>(a + n), largestA);
        if (OversampleB)
            largestB = max(oversampled.peakOfFour<Factor>(b + n), largestB);
    }
    if (n < to)
    {
        // The filter has to stop exactly at `to`, or frames would enter the energy twice. The
        // peaks need no such care: outputs computed again by the next piece leave a maximum
        // unchanged.
        for (int i = n; i < to; ++i)
            energy = filter.step(Doubles::of(a[i], b[i]), energy);
        // The last four may reach past the end of the run: their outputs wait for the frames
        // that make them.
        const int valid = std::min(4, end - n);
        // With two frames left before the end of the run, `valid` is 2 and lanes 2 and 3 are
        // dropped, since they were computed from padding.
        if (OversampleA)
            largestA = max(oversampled.peakOfFour<Factor>(a + n).first(valid), largestA);
        if (OversampleB)
            largestB = max(oversampled.peakOfFour<Factor>(b + n).first(valid), largestB);
    }
    kWeighting = filter;
    energySum = energy;
    peakA = largestA;
    peakB = largestB;
}

using Run = void (*)(KWeighting&, Doubles&, const TruePeak&, Floats&, Floats&, const float*, const float*,
                     int, int, int);

template <int Factor> Run runFor(bool oversampleA, bool oversampleB)
{
    // Turns the two runtime flags into one of four instantiations, so the loop over frames carries
    // no test for them.
    return oversampleA ? (oversampleB ? run<Factor, true, true> : run<Factor, true, false>)
                       : (oversampleB ? run<Factor, false, true> : run<Factor, false, false>);
}
} // namespace

void LoudnessEngine::measure(int from, int to, int end)
{
    const auto channels = static_cast<int>(peaks.size());
    const float gain = oversampled.gain();
    for (int start = from; start < to; start += chunkFrames)
    {
        const int stop = std::min(to, start + chunkFrames);
        // Sample peaks of all channels are gathered before any oversampling, so a loud channel can
        // spare the quieter ones the work. With a running peak of 0.9 and a gain of 2, a channel
        // reaching 0.4 is skipped, as 0.8 is the most it could give.
        float running = largestOversampled;
        for (int c = 0; c < channels; ++c)
        {
            const auto i = static_cast<size_t>(c);
            chunkPeaks[i] = largestIn(frames(c) + start, stop - start);
            peaks[i] = std::max(chunkPeaks[i], peaks[i]);
            running = std::max(running, peaks[i]);
        }
        // Where no input that makes an output, times the most the filter can gain, exceeds the
        // peak so far, the oversampled signal cannot raise it.
        auto raises = [&](int c)
        {
            // An output also depends on the frames before the chunk, so a loud sample just before
            // `start` must count towards the bound.
            const float reach =
                std::max(largestIn(frames(c) + start - history, history), chunkPeaks[static_cast<size_t>(c)]);
            return oversampled.factor() > 1 && reach * gain > running;
        };
        for (size_t p = 0; p < pairs.size(); ++p)
        {
            auto& pair = pairs[p];
            const bool oversampleA = raises(pair.first);
            // A lone channel fills both lanes; oversampling it once is enough.
            const bool oversampleB = pair.second != pair.first && raises(pair.second);
            Doubles energy = Doubles::zero();
            Floats peakA = Floats::zero(), peakB = Floats::zero();
            const float* a = frames(pair.first);
            const float* b = frames(pair.second);
            // Without oversampling both flags are false, so the other branch then runs the filter
            // alone.
            if (oversampled.factor() == 2)
                runFor<2>(oversampleA, oversampleB)(pair.filter, energy, oversampled, peakA, peakB, a, b,
                                                    start, stop, end);
            else
                runFor<4>(oversampleA, oversampleB)(pair.filter, energy, oversampled, peakA, peakB, a, b,
                                                    start, stop, end);
            energies[2 * p] += energy.lane(0);
            energies[2 * p + 1] += energy.lane(1);
            largestOversampled = std::max(max(peakA, peakB).largest(), largestOversampled);
            // `raises` captures `running` by reference, so a peak found in this pair tightens the
            // test for the pairs after it.
            running = std::max(running, largestOversampled);
        }
    }
}

float LoudnessEngine::samplePeak() const
{
    return *std::max_element(peaks.begin(), peaks.end());
}

float LoudnessEngine::truePeak() const
{
    // The oversampled maximum leaves out the frames themselves and the chunks that were skipped,
    // so it can lie below the sample peak.
    return std::max(largestOversampled, samplePeak());
}
} // namespace meter
