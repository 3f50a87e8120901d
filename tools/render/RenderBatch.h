#pragma once

#include "LoudnessReport.h"
#include "PresetOption.h"
#include "cli/CommandLine.h"
#include "files/OutputFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// A file to render, and where to.
struct RenderRequest
{
    juce::File input;
    juce::File output; // none: next to the input, named after the product
    juce::File before; // the demo's unprocessed file (the input), to name in the report
};

// The product every file goes through, as the user asked for it.
struct ProductSetup
{
    juce::File bundle;
    PresetChoice preset; // first, then the settings on top
    juce::StringArray settings;
    double loadRate;
    int block;
};

// What is measured and done about loudness.
struct LoudnessOptions
{
    ReportFormat report = ReportFormat::none;
    bool match = false;            // each output brought to its input's integrated loudness
    std::optional<double> target;  // or to this integrated loudness, LUFS
    double ceiling = -1.0;         // dBTP: the target's gain stops where the true peak reaches it

    bool scales() const { return match || target.has_value(); }
};

// The files written.
struct OutputOptions
{
    const OutputFormat* format = &outputFormats[0];
    bool dither = true; // for integer formats
};

// Renders each request through an instance of its own, as many at once as the machine has cores,
// reporting each outcome as it comes and the loudness report, in the requests' order, at the end;
// returns the exit code (cli::exitFailure if any file failed, 128 + the signal once interrupted:
// then no unfinished file is left behind). `firstInstance`, already set up, serves
// the first file. Call on the message thread: instances are made, prepared and released there,
// and only their blocks run on worker threads.
int renderAll(const std::vector<RenderRequest>& requests, const ProductSetup& product,
              const LoudnessOptions& loudness, const OutputOptions& output,
              std::unique_ptr<juce::AudioPluginInstance> firstInstance);

// How the renderer reports on stderr (its messages' prefix).
extern const cli::Tool renderTool;
