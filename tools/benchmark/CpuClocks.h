#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <vector>

// CPU seconds the kernel has charged, for the window-cost tool: the calling thread, another thread
// of this process, or the whole process.
namespace cpu_clocks
{
double thisThread();
double ofThread(pthread_t thread);
double ofThreadId(pid_t thread); // a thread of this process by its kernel id
double wholeProcess();

// The kernel ids of this process's threads now.
std::vector<pid_t> threadIds();
} // namespace cpu_clocks
