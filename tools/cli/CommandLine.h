#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// How every tool here reads its command line and says how it ended.
namespace cli
{
inline constexpr int exitFailure = 1; // the work failed: a file, a plug-in, a check
inline constexpr int exitUsage = 2;   // the command line is wrong; nothing was done

// One option and what to do with it: a flag takes nothing, a value option the next argument, a
// list option every argument up to the next option (at least one).
struct Option
{
    enum class Takes
    {
        nothing,
        value,
        list
    };

    juce::String name;
    Takes takes;
    std::function<void(const juce::String& value)> take;
};

inline Option flag(juce::String name, std::function<void()> set)
{
    return {std::move(name), Option::Takes::nothing, [set = std::move(set)](const juce::String&) { set(); }};
}
inline Option value(juce::String name, std::function<void(const juce::String&)> take)
{
    return {std::move(name), Option::Takes::value, std::move(take)};
}
inline Option list(juce::String name, std::function<void(const juce::String&)> takeEach)
{
    return {std::move(name), Option::Takes::list, std::move(takeEach)};
}

// The arguments after the program's name.
juce::StringArray argumentsOf(int argc, char** argv);

// Hands each argument to its option, in order; fails on an unknown option or a missing value.
juce::Result parse(const juce::StringArray& arguments, const std::vector<Option>& options);

// Past a file-size limit (a shell's ulimit -f) a write fails, and the tool says so, instead of the
// system ending the process with a half-written file.
void reportFileSizeLimitAsFailedWrites();

// A tool's name and usage text, and the way it reports on stderr.
struct Tool
{
    const char* name;
    const char* usage;

    // "--help" or "-h" among the arguments.
    static bool asksForHelp(const juce::StringArray& arguments);

    // "<name>: <message>" on stderr; returns `code`.
    int fail(const juce::String& message, int code = exitFailure) const;
    void warn(const juce::String& message) const;

    // What is wrong with the command line, and where the options are told, on stderr; returns
    // exitUsage.
    int usageError(const juce::String& message) const;

    // The usage text on stdout; returns 0.
    int help() const;
};
} // namespace cli
