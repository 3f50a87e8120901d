/*
 * Turns the process's arguments into UTF-aware strings, matches them against a table of options
 * and reports the outcome under the tool's name. parse() walks the list once and calls each
 * option's callback as it meets it, so callbacks that ran before an error keep their effect. The
 * reporting methods return the exit code, which lets a caller print and return in one statement.
 */
#include "CommandLine.h"

#include <algorithm>
#include <csignal>
#include <iostream>

#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace cli
{
juce::StringArray argumentsOf(int argc, char** argv)
{
    juce::StringArray arguments;
#if JUCE_WINDOWS
    // Windows hands main() its arguments in the system's code page, which loses any character
    // outside it (a preset or song named in another script); the wide command line keeps them all.
    int count = 0;
    // The array belongs to the caller and is freed in one piece with LocalFree; if the call fails,
    // the narrow arguments below are used.
    if (auto** wide = CommandLineToArgvW(GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            arguments.add(juce::String(wide[i]));
        LocalFree(wide);
        return arguments;
    }
#endif
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::String::fromUTF8(argv[i]));
    return arguments;
}

juce::Result parse(const juce::StringArray& arguments, const std::vector<Option>& options)
{
    const auto isOption = [](const juce::String& argument) { return argument.startsWith("-"); };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const Option& o) { return o.name == argument; });
        if (option == options.end())
            return juce::Result::fail("unknown option " + argument);

        if (option->takes == Option::Takes::nothing)
        {
            option->take({});
            continue;
        }
        // A value option accepts an argument that starts with a dash, so "-3" can be a value; a
        // list would take it for the next option.
        if (i + 1 >= arguments.size() || (option->takes == Option::Takes::list && isOption(arguments[i + 1])))
            return juce::Result::fail("missing value after " + argument);

        // The first item was checked above, so the loop only gathers the rest. It stops on the
        // last item, and the outer loop then steps onto the next option.
        option->take(arguments[++i]);
        if (option->takes == Option::Takes::list)
            while (i + 1 < arguments.size() && !isOption(arguments[i + 1]))
                option->take(arguments[++i]);
    }
    return juce::Result::ok();
}

void reportFileSizeLimitAsFailedWrites()
{
#ifdef SIGXFSZ
    // The signal's default action ends the process; once it is ignored, the write itself returns
    // an error.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool Tool::asksForHelp(const juce::StringArray& arguments)
{
    return arguments.contains("--help") || arguments.contains("-h");
}

int Tool::fail(const juce::String& message, int code) const
{
    std::cerr << name << ": " << message << std::endl;
    return code;
}

void Tool::warn(const juce::String& message) const
{
    std::cerr << name << ": warning: " << message << std::endl;
}

int Tool::usageError(const juce::String& message) const
{
    fail(message, exitUsage);
    std::cerr << "'" << name << " --help' lists the options." << std::endl;
    return exitUsage;
}

int Tool::help() const
{
    std::cout << usage;
    return 0;
}
} // namespace cli
