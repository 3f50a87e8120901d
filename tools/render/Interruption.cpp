#include "Interruption.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t caught = 0;

extern "C" void note(int signal)
{
    caught = signal;
    // A second one ends the process at once, for a user who will not wait for the clean-up.
    std::signal(signal, SIG_DFL);
}
} // namespace

namespace interruption
{
void catchSignals()
{
    std::signal(SIGINT, note);
    std::signal(SIGTERM, note);
#ifdef SIGXFSZ
    // Past a file-size limit a write then fails, and is reported, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool requested()
{
    return caught != 0;
}

int exitCode()
{
    return 128 + static_cast<int>(caught);
}
} // namespace interruption
