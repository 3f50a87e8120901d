#include "CpuClocks.h"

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

double wholeProcess()
{
    return read(CLOCK_PROCESS_CPUTIME_ID);
}
} // namespace cpu_clocks
