#pragma once

// Ctrl-C and SIGTERM while the renderer works: noted, so that the render stops at its next block
// and removes what it had not finished, rather than leaving half-written files behind.
namespace interruption
{
void catchSignals();
bool requested();
int exitCode(); // the shell's convention: 128 + the signal
} // namespace interruption
