#pragma once

#include <cstdint>

// What the stroked line's kernels know of one segment as they find its rows' distances: the
// segment from a to b = a + (dx, dy), and the joins it bars or lets through beyond its ends.
namespace raster
{
struct StrokeSegment
{
    float dx, dy, perLength;      // b - a, and 1 / its squared length (0 for a point)
    float beforeX, beforeY;       // a less the point before it, where there is a join before a
    float beyondX, beyondY;       // the point after b less b, where there is a join beyond b
    bool joinBefore, joinBeyond;
    float none;                   // the squared distance that counts as out of reach
};

#if TELLERAN_RASTER_AVX2
// Call only where the processor has AVX2; each works in eights while eight remain and returns
// where it stopped, with the baseline's arithmetic lane for lane.
namespace avx2
{
// Lowers row[i] to the squared distance of the pixel whose centre lies (px0 + i, py) from a.
int segmentDistances(float* row, int end, float px0, float py, const StrokeSegment& s) noexcept;
// Coverage levels of a stroke reaching `half` from the line, from the pixels' squared distances.
int strokeCoverage(std::uint16_t* cover, const float* distances, int n, float half) noexcept;
} // namespace avx2
#endif
} // namespace raster
