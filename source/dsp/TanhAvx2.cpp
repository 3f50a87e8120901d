// The sections' tanh eight values at a time with AVX2. This file alone is compiled for AVX2 and
// runs only where the processor has it (Tanh.cpp checks); everything in it is file-local, so no
// AVX2 code can stand in for a function the rest of the program shares.
#include "Tanh.h"
#include "TanhKernel.h"

#include <immintrin.h>

namespace
{
struct Ops
{
    using Lanes = __m256d;
    static Lanes splat(double v) { return _mm256_set1_pd(v); }
    static Lanes add(Lanes a, Lanes b) { return _mm256_add_pd(a, b); }
    static Lanes sub(Lanes a, Lanes b) { return _mm256_sub_pd(a, b); }
    static Lanes mul(Lanes a, Lanes b) { return _mm256_mul_pd(a, b); }
    static Lanes div(Lanes a, Lanes b) { return _mm256_div_pd(a, b); }
    static Lanes lowest(Lanes a, Lanes b) { return _mm256_min_pd(a, b); } // b when a is NaN
    static Lanes magnitude(Lanes a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    static Lanes withSignOf(Lanes a, Lanes s) { return _mm256_or_pd(a, _mm256_and_pd(_mm256_set1_pd(-0.0), s)); }
    static Lanes powerOfTwo(Lanes shifted)
    {
        const __m256i k = _mm256_sub_epi64(_mm256_castpd_si256(shifted),
                                           _mm256_castpd_si256(_mm256_set1_pd(tanh_kernel::roundingShifter)));
        return _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_add_epi64(k, _mm256_set1_epi64x(1023)), 52));
    }
};
} // namespace

int tanhBlockAvx2(const float* in, float* out, int count) noexcept
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const __m256 x = _mm256_loadu_ps(in + i);
        const __m256d low = tanh_kernel::tanhLanes<Ops>(_mm256_cvtps_pd(_mm256_castps256_ps128(x)));
        const __m256d high = tanh_kernel::tanhLanes<Ops>(_mm256_cvtps_pd(_mm256_extractf128_ps(x, 1)));
        _mm256_storeu_ps(out + i, _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low)));
    }
    return i;
}
