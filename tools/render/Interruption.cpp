#include "Interruption.h"

#include "cli/CommandLine.h"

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
    cli::reportFileSizeLimitAsFailedWrites();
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
