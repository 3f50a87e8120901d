/*
 * Designs the oversampling filter and folds it into the weights that the inline peak search uses.
 * `forRate` deals a windowed sinc out to phases; the `TruePeak` constructor checks the symmetries
 * the search takes for granted, merges mirrored weights and derives the bound that lets callers
 * skip quiet passages. A filter without those symmetries is refused with an exception.
 */
#include "TruePeak.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace meter
{
OversamplingFilter OversamplingFilter::forRate(unsigned long sampleRate)
{
    OversamplingFilter filter;
    // 48000 Hz gives 4, 96000 Hz gives 2 and 192000 Hz gives 1.
    filter.factor = sampleRate < 96000 ? 4 : sampleRate < 192000 ? 2 : 1;
    if (filter.factor == 1)
    {
        filter.phases = {{1.0}};
        return filter;
    }

    constexpr double pi = 3.14159265358979323846;
    constexpr unsigned length = 49;
    const auto factor = static_cast<unsigned>(filter.factor);
    // Rounded up so that every tap has a place: 13 per phase at 4x, 25 at 2x.
    filter.taps = static_cast<int>((length + factor - 1) / factor);
    filter.phases.assign(factor, std::vector<double>(static_cast<size_t>(filter.taps), 0.0));
    for (unsigned j = 0; j < length; ++j)
    {
        // `m` runs from -24 to 24; at the centre the sinc would be 0 / 0, so its limit of 1 is
        // used.
        const double m = static_cast<double>(j) - static_cast<double>(length - 1) / 2.0;
        double c = 1.0;
        if (std::fabs(m) > 0.000001)
            c = std::sin(m * pi / factor) / (m * pi / factor);
        c *= 0.5 * (1 - std::cos(2 * pi * j / (length - 1)));
        // Weights that are zero but for rounding are left out, as the sinc's zeros are.
        if (std::fabs(c) > 0.000001)
            filter.phases[j % factor][j / factor] = c;
    }
    return filter;
}

TruePeak::TruePeak(const OversamplingFilter& filter) : oversampling(filter.factor), span(1)
{
    for (auto& lanes : middle)
        lanes = Floats::zero();
    for (int i = 0; i < pairs4x; ++i)
        outerSum[i] = outerDifference[i] = Floats::zero();
    // `span` stays 1 here, so `history()` is 0 and the gain remains 1.
    if (oversampling == 1)
        return;

    // Finds the longest reach of the phases between frames, leaving out the pass-through phase: 12
    // frames at 4x, 24 at 2x.
    for (size_t p = 1; p < filter.phases.size(); ++p)
        for (size_t t = 0; t < filter.phases[p].size(); ++t)
            if (filter.phases[p][t] != 0.0)
                span = std::max(span, static_cast<int>(t) + 1);
    const int last = span - 1;
    auto weight = [&](int phase, int t)
    { return filter.phases[static_cast<size_t>(phase)][static_cast<size_t>(t)]; };
    auto mirrors = [&](int a, int b)
    {
        // Tests whether phase `b` is phase `a` read backwards; a phase tested against itself must
        // be a palindrome.
        for (int t = 0; t < span; ++t)
            if (std::fabs(weight(a, t) - weight(b, last - t)) > 1e-12)
                return false;
        return true;
    };
    const int centre = oversampling / 2;
    bool folds = (oversampling == 4 && span == 2 * pairs4x && mirrors(centre, centre) && mirrors(1, 3)) ||
                 (oversampling == 2 && span == 2 * pairs2x && mirrors(centre, centre));
    // The first phase must pass a frame through unchanged: the sample peak holds those already.
    const auto& first = filter.phases[0];
    // Exact comparison works because `forRate` leaves dropped weights at 0.0 and the centre tap
    // comes out as 1.0.
    folds = folds && std::count(first.begin(), first.end(), 1.0) == 1 &&
            std::count(first.begin(), first.end(), 0.0) == static_cast<long>(first.size()) - 1;
    if (!folds)
        throw std::logic_error("the oversampling filter lost the symmetry its arithmetic relies on");

    double centreBound = 0.0, outerBound = 0.0;
    for (int i = 0; i < span / 2; ++i)
    {
        const auto m = static_cast<float>((weight(centre, i) + weight(centre, last - i)) / 2.0);
        middle[i] = Floats::all(m);
        centreBound += 2.0 * std::fabs(m);
        if (oversampling == 4)
        {
            const double newer1 = weight(1, i), newer3 = weight(3, i);
            const double older1 = weight(1, last - i), older3 = weight(3, last - i);
            // For mirrored phases these are half the sum and half the difference of the two
            // weights: 0.6 and 0.2 give s = 0.4 and d = 0.2, and s + d and s - d restore them.
            // Outputs of 0.5 and -0.3 likewise become 0.1 and 0.4, whose magnitudes add up to 0.5,
            // the larger one.
            const auto s = static_cast<float>((newer1 + newer3 + older1 + older3) / 4.0);
            const auto d = static_cast<float>((newer1 - newer3 - older1 + older3) / 4.0);
            outerSum[i] = Floats::all(s);
            outerDifference[i] = Floats::all(d);
            // |s (u + v)| + |d (u - v)| is at most (|s + d| + |s - d|) max(|u|, |v|).
            outerBound += std::fabs(double(s) + d) + std::fabs(double(s) - d);
        }
    }
    const double bound = std::max({1.0, centreBound, outerBound});
    // Single-precision sums of a dozen products stray by far less than this margin.
    boundGain = static_cast<float>(bound * 1.0001);
}
} // namespace meter
