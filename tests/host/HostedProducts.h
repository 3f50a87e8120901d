#pragma once

#include "ProductBundles.h"
#include "processor/Products.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// What a host must see of each product, in the order of the product table.
namespace hosted
{
struct Parameter
{
    const char* id;
    const char* name;
    const char* defaultText;
};

struct Product
{
    const char* name;
    int variant;
    const char* stateTag;
    std::vector<Parameter> parameters; // without the wrapper's bypass
    // A settled constant through the product and what its section makes of it.
    const char* amountId;
    float constant, expected;
};

inline float body(float c)
{
    return c + 0.48f * std::tanh(3.0f * c);
}

inline const std::vector<Product>& products()
{
    static const std::vector<Product> table{
        {productRowFor(0).name,
         0,
         "KqBody",
         {{"weight", "Body", "0.000"}, {"body_enabled", "Body Enabled", "On"}},
         "weight",
         0.1f,
         body(0.1f)},
        {productRowFor(1).name,
         1,
         "KqTape",
         {{"heat", "Tape", "0.000"}, {"tape_enabled", "Tape Enabled", "On"}},
         "heat",
         0.5f,
         0.83243f * std::tanh(1.85f * 0.5f)},
        {productRowFor(2).name,
         2,
         "KqSheen",
         {{"air", "Sheen", "0.000"}, {"sheen_enabled", "Sheen Enabled", "On"}},
         "air",
         0.2f,
         0.184f},
        {productRowFor(3).name,
         3,
         "KqAttack",
         {{"punch", "Attack", "0.000"}, {"attack_enabled", "Attack Enabled", "On"}},
         "punch",
         0.1f,
         0.1016f * std::pow(10.0f, -1.15f / 20.0f)},
        {productRowFor(4).name,
         4,
         "KqDensity",
         {{"ignite", "Density", "0.000"}, {"density_enabled", "Density Enabled", "On"}},
         "ignite",
         1e-4f,
         1.80612e-4f},
        {productRowFor(-1).name,
         -1,
         "PyrelleFinish",
         {{"in", "Input (dB)", "0.000"},
          {"weight", "Body", "0.000"},
          {"ignite", "Density", "0.000"},
          {"heat", "Tape", "0.000"},
          {"air", "Sheen", "0.000"},
          {"punch", "Attack", "0.000"},
          {"out", "Output (dB)", "0.000"},
          {"body_enabled", "Body Enabled", "On"},
          {"density_enabled", "Density Enabled", "On"},
          {"tape_enabled", "Tape Enabled", "On"},
          {"sheen_enabled", "Sheen Enabled", "On"},
          {"attack_enabled", "Attack Enabled", "On"},
          {"limiter_enabled", "Limiter Enabled", "Off"},
          {"limiter_threshold", "Limiter Threshold", "-2.00"},
          {"limiter_release", "Limiter Release", "100"}},
         "weight",
         0.1f,
         body(0.1f)},
    };
    return table;
}

// A product-parameterised test's name: the last word of the product's name ("Body", "Master").
inline std::string testNameOf(const testing::TestParamInfo<size_t>& info)
{
    return juce::String(products()[info.param].name).fromLastOccurrenceOf(" ", false, false).toStdString();
}

inline juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes;
}

// Starts a tool. Under Wine a process now and then fails to start at all while the machine is busy
// (CI saw it once in hundreds of runs), which says nothing about the tool, so a start is tried
// again before the test reports it.
inline bool startTool(juce::ChildProcess& process, const juce::StringArray& command,
                      int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (process.start(command, streams))
            return true;
        juce::Thread::sleep(250);
    }
    return false;
}

// All a child process printed. On Windows the framework stops reading when it finds the pipe empty and
// the process gone, which can happen between the child's last write and its exit, so the pipe is read
// again once the process has ended.
inline juce::String outputOf(juce::ChildProcess& process, int timeoutMs = 60000)
{
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(timeoutMs);
    return output + process.readAllProcessOutput();
}

// The lines a tool printed, each table cell parted from the next by one space.
inline juce::StringArray tableLines(const juce::String& output)
{
    juce::StringArray lines;
    for (auto line : juce::StringArray::fromLines(output))
    {
        while (line.contains("  "))
            line = line.replace("  ", " ");
        lines.add(line.trim());
    }
    return lines;
}

#if !JUCE_WINDOWS
// A tool run under a shell's limit on a file's size (blocks of 512 bytes), as a full disk would stop
// its writes: everything it printed, then "exit N".
inline juce::String runWithFileSizeLimit(const juce::File& tool, const juce::StringArray& arguments, int blocks)
{
    juce::StringArray command{"/bin/sh", "-c",
                              "trap '' XFSZ; ulimit -f " + juce::String(blocks) + "; exec \"$0\" \"$@\"",
                              tool.getFullPathName()};
    command.addArray(arguments);
    juce::ChildProcess process;
    if (!startTool(process, command))
        return "cannot start " + tool.getFullPathName();
    const auto output = outputOf(process);
    return output + "\nexit " + juce::String(process.getExitCode());
}
#endif

inline juce::File bundleOf(size_t index)
{
    return juce::File(productBundles[index]);
}
} // namespace hosted
