#pragma once

#include "cli/CommandLine.h"
#include "common/Expected.h"

#include <juce_core/juce_core.h>

// What one run of telleran-window-cost measures; one case per process, since the first opening
// of a window in a process is one of the figures.
struct WindowCostOptions
{
    juce::File plugin;
    int scale = 1;
    double seconds = 10.0;
    double warmup = 3.0;
    bool silent = false;        // silence through a stopped transport instead of music
    bool firstOpenOnly = false; // the first opening and reopenings, no CPU measurement
    bool noWindow = false;      // load and play, never open a window
    double openAfter = 1.0;     // seconds between loading and the first opening

    // The options from the command line, or why they make no sense.
    static Expected<WindowCostOptions> parse(const juce::StringArray& arguments);
    static const char* usage();
};

// How the tool reports on stderr.
inline const cli::Tool windowCostTool{"telleran-window-cost", WindowCostOptions::usage()};
