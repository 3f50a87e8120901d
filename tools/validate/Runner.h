#pragma once

#include "Check.h"

namespace validate
{
// Runs the selected checks in order, one line each on stdout; 0 when none failed.
int runChecks(const Options& options, bool displayAvailable);
void listChecks();
// The names in `only` that are neither a check nor a group of checks.
juce::StringArray unknownNames(const juce::StringArray& only);
} // namespace validate
