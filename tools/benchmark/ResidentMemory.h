#pragma once

// This process's memory as the kernel counts it (/proc/self/status), in megabytes (2^20 bytes);
// 0 where it cannot be read.
namespace resident_memory
{
double currentMegabytes(); // VmRSS
double peakMegabytes();    // VmHWM, the most resident at any moment so far
} // namespace resident_memory
