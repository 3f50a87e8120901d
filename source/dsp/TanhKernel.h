#pragma once

// The arithmetic of the sections' tanh, written once for any lane type. `Ops` supplies the lane
// operations (each an IEEE double operation per lane, never fused); every file that instantiates
// the kernel gives its own Ops in an unnamed namespace, so the instantiations never mix.
//
// tanh|x| = expm1(2|x|) / (expm1(2|x|) + 2), in double precision, rounded once to float by the
// caller, with the sign of x put back.
#include <initializer_list>

namespace tanh_kernel
{
// Beyond 10 the float result is 1.
constexpr double saturation = 10.0;
constexpr double inverseLn2 = 1.4426950408889634074;
// ln 2 split so that k * ln2High is exact for the k that occur here (0 to 29).
constexpr double ln2High = 6.93147180369123816490e-01;
constexpr double ln2Low = 1.90821492927058770002e-10;
// Adding this rounds to an integer held in the low mantissa bits.
constexpr double roundingShifter = 6755399441055744.0; // 1.5 * 2^52

// e^r - 1 on |r| <= ln2 / 2: Taylor terms to r^12, below 1e-15 relative.
constexpr double c2 = 1.0 / 2, c3 = 1.0 / 6, c4 = 1.0 / 24, c5 = 1.0 / 120, c6 = 1.0 / 720, c7 = 1.0 / 5040,
                 c8 = 1.0 / 40320, c9 = 1.0 / 362880, c10 = 1.0 / 3628800, c11 = 1.0 / 39916800,
                 c12 = 1.0 / 479001600;

template <typename Ops> inline typename Ops::Lanes tanhLanes(typename Ops::Lanes x)
{
    using L = typename Ops::Lanes;
    const L a = Ops::lowest(Ops::magnitude(x), Ops::splat(saturation));
    const L twoA = Ops::add(a, a);

    // 2|x| = k ln2 + r
    const L shifted = Ops::add(Ops::mul(twoA, Ops::splat(inverseLn2)), Ops::splat(roundingShifter));
    const L k = Ops::sub(shifted, Ops::splat(roundingShifter));
    const L r = Ops::sub(Ops::sub(twoA, Ops::mul(k, Ops::splat(ln2High))), Ops::mul(k, Ops::splat(ln2Low)));

    // q = e^r - 1, evaluated in two interleaved halves to shorten the dependency chain.
    const L r2 = Ops::mul(r, r);
    L even = Ops::splat(c12);
    for (double c : {c10, c8, c6, c4, c2})
        even = Ops::add(Ops::splat(c), Ops::mul(r2, even));
    L odd = Ops::splat(c11);
    for (double c : {c9, c7, c5, c3})
        odd = Ops::add(Ops::splat(c), Ops::mul(r2, odd));
    const L q = Ops::add(r, Ops::mul(r2, Ops::add(even, Ops::mul(r, odd))));

    // expm1(2|x|) = 2^k (1 + q) - 1, without cancellation when k is 0.
    const L scale = Ops::powerOfTwo(shifted);
    const L m = Ops::add(Ops::sub(scale, Ops::splat(1.0)), Ops::mul(scale, q));
    return Ops::withSignOf(Ops::div(m, Ops::add(m, Ops::splat(2.0))), x);
}
} // namespace tanh_kernel
