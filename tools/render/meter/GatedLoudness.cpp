/*
 * Computes integrated loudness and loudness range from a series of 100 ms energies. Each one goes
 * into a ring, from which overlapping momentary and 3 s blocks are summed; those above the
 * absolute gate are kept as mean squares. The relative gates depend on the mean of all the kept
 * blocks, so they are applied afresh at each query, which leaves the lists unchanged.
 */
#include "GatedLoudness.h"

#include <algorithm>
#include <cmath>

namespace meter
{
namespace
{
// The energy must be above zero; the callers pass only values that cleared the absolute gate.
double loudnessOf(double energy)
{
    return 10 * (std::log(energy) / std::log(10.0)) - 0.691;
}

// Mean squares at -70 LUFS, and the relative gates as ratios of energy.
const double absoluteGate = std::pow(10.0, (-70.0 + 0.691) / 10.0);
const double tenDecibels = std::pow(10.0, -10.0 / 10.0);
const double twentyDecibels = std::pow(10.0, -20.0 / 10.0);
} // namespace

GatedLoudness::GatedLoudness(unsigned long framesPer100ms) : frames(static_cast<double>(framesPer100ms)) {}

// Runs from the oldest to the newest. `n` may not exceed `count`, or the unsigned subtraction
// would wrap.
double GatedLoudness::sumOfLast(int n) const
{
    double sum = 0.0;
    for (int i = n; i >= 1; --i)
        sum += recent[static_cast<size_t>((count - static_cast<unsigned long long>(i)) % shortTermLength)];
    return sum;
}

void GatedLoudness::add(double energy)
{
    recent[static_cast<size_t>(count % shortTermLength)] = energy;
    ++count;
    if (count >= momentaryLength)
        if (const double block = sumOfLast(momentaryLength) / (momentaryLength * frames);
            block >= absoluteGate)
            blocks.push_back(block);
    // The first 3 s block closes at 3 s, the next one each second after.
    if (count >= shortTermLength && (count - shortTermLength) % 10 == 0)
        if (const double block = sumOfLast(shortTermLength) / (shortTermLength * frames);
            block >= absoluteGate)
            shortTerm.push_back(block);
}

std::optional<double> GatedLoudness::integrated() const
{
    if (blocks.empty())
        return std::nullopt;
    double sum = 0.0;
    for (const double block : blocks)
        sum += block;
    // Blocks of 1.0, 1.0 and 0.01 average 0.67, so the gate is 0.067: the quiet one drops out and
    // the result is -0.691.
    const double gate = sum / static_cast<double>(blocks.size()) * tenDecibels;

    double gated = 0.0;
    size_t passed = 0;
    for (const double block : blocks)
        if (block >= gate)
        {
            gated += block;
            ++passed;
        }
    if (passed == 0)
        return std::nullopt;
    return loudnessOf(gated / static_cast<double>(passed));
}

double GatedLoudness::range() const
{
    if (shortTerm.empty())
        return 0.0;
    std::vector<double> sorted = shortTerm;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0.0;
    for (const double block : sorted)
        sum += block;
    const double gate = sum / static_cast<double>(sorted.size()) * twentyDecibels;

    // In sorted order the blocks that pass the gate are one run at the end.
    const auto from = std::lower_bound(sorted.begin(), sorted.end(), gate);
    const auto passed = static_cast<size_t>(sorted.end() - from);
    if (passed == 0)
        return 0.0;
    // libebur128's percentiles: the nearest rank, counting from zero, rounded half up.
    const double low = from[static_cast<std::ptrdiff_t>(static_cast<double>(passed - 1) * 0.1 + 0.5)];
    // With 21 blocks passed, the low index is 2 (from 2.5) and the high one 19 (from 19.5). A
    // single block is both, giving a range of 0.
    const double high = from[static_cast<std::ptrdiff_t>(static_cast<double>(passed - 1) * 0.95 + 0.5)];
    return loudnessOf(high) - loudnessOf(low);
}
} // namespace meter
