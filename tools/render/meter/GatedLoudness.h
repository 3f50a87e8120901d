#pragma once

#include <array>
#include <optional>
#include <vector>

namespace meter
{
// Integrated loudness and loudness range from the weighted energy of each 100 ms of the signal,
// gated as libebur128 gates them: 400 ms blocks every 100 ms, absolute gate -70 LUFS, relative
// -10 LU; 3 s blocks every second from the third on, gated at -70 LUFS and -20 LU, the range
// running from their 10th to their 95th percentile.
class GatedLoudness
{
public:
    // `framesPer100ms`: the frames each sum below adds up.
    explicit GatedLoudness(unsigned long framesPer100ms);

    // The next 100 ms: the squares of its K-weighted frames, summed over frames and channels.
    void add(double energy);

    std::optional<double> integrated() const; // LUFS
    double range() const;                     // LU; 0 when no 3 s block passes the gates

private:
    static constexpr int shortTermLength = 30, momentaryLength = 4;

    double sumOfLast(int count) const;

    const double frames;
    std::array<double, shortTermLength> recent{}; // the last 3 s of sums, as a ring
    unsigned long long count = 0;                 // 100 ms sums so far
    std::vector<double> blocks;                   // mean squares of the 400 ms blocks above -70 LUFS
    std::vector<double> shortTerm;                // and of the 3 s blocks
};
} // namespace meter
