#include "CpuClocks.h"

#include <juce_core/juce_core.h>

#include <ctime>

namespace cpu_clocks
{
namespace
{
double read(clockid_t clock)
{
    timespec t{};
    if (clock_gettime(clock, &t) != 0)
        return 0.0;
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
} // namespace

double thisThread()
{
    return read(CLOCK_THREAD_CPUTIME_ID);
}

double ofThread(pthread_t thread)
{
    clockid_t clock{};
    return pthread_getcpuclockid(thread, &clock) == 0 ? read(clock) : 0.0;
}

double ofThreadId(pid_t thread)
{
    // The clock id Linux gives a thread's CPU time, as the C library forms it for
    // pthread_getcpuclockid: the negated id shifted by 3, per-thread, scheduler time.
    const auto clock = static_cast<clockid_t>((~static_cast<unsigned>(thread) << 3) | 6u);
    return read(clock);
}

std::vector<pid_t> threadIds()
{
    std::vector<pid_t> ids;
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
        ids.push_back(static_cast<pid_t>(task.getFileName().getIntValue()));
    return ids;
}

double wholeProcess()
{
    return read(CLOCK_PROCESS_CPUTIME_ID);
}
} // namespace cpu_clocks
