#pragma once

#include <juce_core/juce_core.h>

// The one machine-readable line telleran-window-cost prints and the benchmark reads back:
// "window_cost key=value key=\"text with spaces\" ...".
namespace window_cost_line
{
inline constexpr const char* tag = "window_cost";

juce::String format(const juce::StringPairArray& figures);

// The figures of the first tagged line in `output`; empty when there is none.
juce::StringPairArray parse(const juce::String& output);
} // namespace window_cost_line
