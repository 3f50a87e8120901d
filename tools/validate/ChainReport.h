#pragma once

#include "FrameNames.h"
#include "RealtimeProbe.h"

#include <string>
#include <vector>

namespace rt_probe
{
// One distinct call chain as a person reads it.
struct ReportedChain
{
    Kind kind = Kind::allocation;
    std::string call;      // the interposed function, "malloc"
    std::string frequency; // "1 per block", "in 12 of 300 blocks, 1 each", "once in 300 blocks"
    std::int64_t calls = 0;
    std::vector<FrameName> frames; // from the call's site outwards, shortened in the middle
    int omitted = 0;               // frames the shortening left out
    FrameName hostCaller;          // where the host entered the module
};

// Allocations first, then frees, then locks, the most frequent first within each.
std::vector<ReportedChain> reportedChains(const Recording& recording, FrameNames& names);

// The chain as indented lines: what and how often, then one line per frame.
std::string describe(const ReportedChain& chain);
} // namespace rt_probe
