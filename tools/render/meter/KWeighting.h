#pragma once

#include "Lanes.h"

namespace meter
{
// BS.1770's K-weighting (the high shelf, then the RLB high pass) as one fourth-order filter,
// its coefficients computed for the sample rate the way libebur128 computes them.
struct KWeightingCoefficients
{
    double b[5];
    double a[5]; // a[0] is 1

    static KWeightingCoefficients forRate(unsigned long sampleRate);
};

// The filter over two channels at once, one per lane, in direct form II as libebur128 runs it,
// adding up the squares of what it puts out.
class KWeighting
{
public:
    explicit KWeighting(const KWeightingCoefficients& coefficients);

    // Takes one frame {left, right}; returns its filtered square per lane added to `energy`.
    Doubles step(Doubles in, Doubles energy)
    {
        // The feedback from the newest state goes last, so that only one multiply and one
        // subtraction stand between a frame and the next.
        const Doubles older = in - a4 * v4 - a3 * v3 - a2 * v2;
        const Doubles past = b1 * v1 + b2 * v2 + b3 * v3 + b4 * v4;
        const Doubles v0 = older - a1 * v1;
        const Doubles out = b0 * v0 + past;
        v4 = v3;
        v3 = v2;
        v2 = v1;
        v1 = v0;
        return energy + out * out;
    }

    // Zeroes states decayed below the normal range, which some processors run slowly.
    void flushDenormals();

private:
    Doubles b0, b1, b2, b3, b4, a1, a2, a3, a4;
    Doubles v1, v2, v3, v4;
};
} // namespace meter
