#pragma once

#include "LoudnessMeter.h"

#include <ostream>
#include <vector>

enum class ReportFormat
{
    none,
    lines, // an aligned table for reading
    csv
};

// One rendered file: its input and its output as written (after matching, when asked for).
struct LoudnessRow
{
    juce::String input, output; // as the report names them
    Loudness in, out;
    std::optional<double> gain; // dB, the gain matching or the target applied
    bool ceilingHeld = false;   // the true-peak ceiling, not the target, set the gain
};

// Which gain the rows carry.
enum class GainColumn
{
    none,
    match,
    target
};

// A figure as the report writes it: two decimals, a sign before a difference or a gain.
juce::String reportNumber(double value, bool withSign = false);

// The rows in the order given, after a header. Values that cannot be a number read "silence",
// "too short" (integrated loudness under one 400 ms block) or "n/a" (a difference or a gain that
// was not taken). The table shows the gain when there is one, and for a target what held it: the
// "target" itself or the true-peak "ceiling"; CSV always has both gains' columns.
void printLoudnessReport(std::ostream& out, ReportFormat format, const std::vector<LoudnessRow>& rows,
                         GainColumn gain);
