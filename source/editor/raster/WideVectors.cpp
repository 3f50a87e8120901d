/*
 * Decides at run time whether AVX2 kernels are used, combining a processor check with a switch;
 * builds without AVX2 always answer no.
 */
#include "editor/raster/WideVectors.h"

#include "editor/raster/Kernels.h"

#include <atomic>

namespace raster
{
namespace
{
std::atomic<bool> wideVectorsAllowed{true};
} // namespace

bool wideVectors() noexcept
{
#if TELLERAN_RASTER_AVX2
    // Chosen once from the processor.
    static const bool has = __builtin_cpu_supports("avx2");
    // Relaxed order suffices: the flag publishes no other data.
    return has && wideVectorsAllowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void allowWideVectors(bool allowed) noexcept
{
    wideVectorsAllowed.store(allowed, std::memory_order_relaxed);
}
} // namespace raster
