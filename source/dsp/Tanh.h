#pragma once

// The single-precision hyperbolic tangent of the sections, correctly rounded: each value is worked
// out in double precision as expm1(2|x|) / (expm1(2|x|) + 2) and rounded once to float. Our own
// arithmetic rather than the C library's, so every platform produces the same bits, and written for
// four values at a time, so a section that batches its tanh calls runs them in SIMD lanes.

// out[i] = tanh(in[i]) for i < count; in and out may be the same array.
void tanhBlock(const float* in, float* out, int count) noexcept;

// One value; the same bits as tanhBlock gives for it.
float tanhFloat(float x) noexcept;

#if TELLERAN_TANH_AVX2
// tanhBlock's values for in[0 .. n), n the largest multiple of 8 not above count, with AVX2
// instructions; returns n. Only for processors that have AVX2.
int tanhBlockAvx2(const float* in, float* out, int count) noexcept;
#endif
