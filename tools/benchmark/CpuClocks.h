#pragma once

#include <pthread.h>

// CPU seconds the kernel has charged, for the window-cost tool: the calling thread, another thread
// of this process, or the whole process.
namespace cpu_clocks
{
double thisThread();
double ofThread(pthread_t thread);
double wholeProcess();
} // namespace cpu_clocks
