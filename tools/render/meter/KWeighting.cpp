/*
 * Computes the K-weighting's coefficients for a sample rate and loads them into a filter whose
 * state starts at silence. The shelf and the high pass are worked out as two second-order sections
 * and multiplied into one fourth-order filter, so that each frame costs a single recursion. The
 * stepping is inline in the header; what is left here runs once per meter or once per 100 ms.
 */
#include "KWeighting.h"

#include <cfloat>
#include <cmath>

namespace meter
{
KWeightingCoefficients KWeightingCoefficients::forRate(unsigned long sampleRate)
{
    constexpr double pi = 3.14159265358979323846;
    const double rate = static_cast<double>(sampleRate);

    // The high shelf, from the analogue prototype by the bilinear transform.
    double f0 = 1681.974450955533;
    const double gain = 3.999843853973347;
    double q = 0.7071752369554196;
    double k = std::tan(pi * f0 / rate);
    const double vh = std::pow(10.0, gain / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    const double pb[3] = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                          (vh - vb * k / q + k * k) / a0};
    const double pa[3] = {1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};

    // The high pass.
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(pi * f0 / rate);
    // A double zero at zero frequency, so a constant offset dies away. Unlike the shelf's
    // numerator it is not divided by the section's leading denominator term.
    const double rb[3] = {1.0, -2.0, 1.0};
    const double ra[3] = {1.0, 2.0 * (k * k - 1.0) / (1.0 + k / q + k * k),
                          (1.0 - k / q + k * k) / (1.0 + k / q + k * k)};

    // Cascading two sections multiplies their polynomials, so each coefficient gathers the
    // products whose delays add up to its index: `b[2]` takes 0+2, 1+1 and 2+0. `a[0]` comes out
    // as 1 * 1, which is why the constructor can leave it out.
    KWeightingCoefficients c;
    c.b[0] = pb[0] * rb[0];
    c.b[1] = pb[0] * rb[1] + pb[1] * rb[0];
    c.b[2] = pb[0] * rb[2] + pb[1] * rb[1] + pb[2] * rb[0];
    c.b[3] = pb[1] * rb[2] + pb[2] * rb[1];
    c.b[4] = pb[2] * rb[2];
    c.a[0] = pa[0] * ra[0];
    c.a[1] = pa[0] * ra[1] + pa[1] * ra[0];
    c.a[2] = pa[0] * ra[2] + pa[1] * ra[1] + pa[2] * ra[0];
    c.a[3] = pa[1] * ra[2] + pa[2] * ra[1];
    c.a[4] = pa[2] * ra[2];
    return c;
}

KWeighting::KWeighting(const KWeightingCoefficients& c)
    : b0(Doubles::all(c.b[0])), b1(Doubles::all(c.b[1])), b2(Doubles::all(c.b[2])), b3(Doubles::all(c.b[3])),
      b4(Doubles::all(c.b[4])), a1(Doubles::all(c.a[1])), a2(Doubles::all(c.a[2])), a3(Doubles::all(c.a[3])),
      a4(Doubles::all(c.a[4])), v1(Doubles::zero()), v2(Doubles::zero()), v3(Doubles::zero()),
      v4(Doubles::zero())
{
}

void KWeighting::flushDenormals()
{
    v1 = v1.flushed(DBL_MIN);
    v2 = v2.flushed(DBL_MIN);
    v3 = v3.flushed(DBL_MIN);
    v4 = v4.flushed(DBL_MIN);
}
} // namespace meter
