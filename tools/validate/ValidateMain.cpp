// Loads one of our VST3 bundles the way a DAW does and runs the conformance checks on it. An
// application of its own, because only an application installs the X error handlers that opening
// the product's window on a bare X server needs; the checks run from initialise().
#include "Runner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
constexpr const char* usage = R"(usage: telleran-validate --plugin BUNDLE [options]

  --plugin PATH   the .vst3 bundle to check (required unless --list)
  --lv2 PATH      the same product's .lv2 bundle, for the LV2 checks (skipped without it)
  --only NAME     run only this check, or every check of this group (repeatable); the rt
                  group (the audio thread allocating, freeing or locking) runs only when named
  --skip NAME     leave out this check, or every check of this group (repeatable)
  --list          print the names of the checks and exit
  --seconds S     seconds of audio for the threads check (default 10)
  --quick         fewer rates, blocks and repetitions, for a fast run

Prints one line per check (PASS, FAIL or SKIP, its name, a short detail) and exits with 1 when
any check failed, 2 when the options are wrong.
)";

constexpr int exitUsage = 2;

bool parse(const juce::StringArray& args, validate::Options& options, juce::String& error)
{
    const juce::StringArray valueOptions{"--plugin", "--lv2", "--only", "--skip", "--seconds"};
    const auto here = juce::File::getCurrentWorkingDirectory();
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (arg == "--list" || arg == "--quick")
        {
            (arg == "--list" ? options.list : options.quick) = true;
            continue;
        }
        if (!valueOptions.contains(arg))
            return (error = "unknown option " + arg), false;
        if (i + 1 >= args.size())
            return (error = "missing value after " + arg), false;

        const auto& value = args[++i];
        if (arg == "--plugin")
            options.plugin = here.getChildFile(value);
        else if (arg == "--lv2")
            options.lv2 = here.getChildFile(value);
        else if (arg == "--only")
            options.only.add(value);
        else if (arg == "--skip")
            options.skip.add(value);
        else if (arg == "--seconds")
            options.seconds = value.getDoubleValue();
    }

    if (options.list)
        return true;
    if (options.plugin == juce::File())
        return (error = "--plugin is required"), false;
    if (!(options.seconds > 0.0 && options.seconds <= 3600.0))
        return (error = "--seconds must be above 0 and at most 3600"), false;
    auto named = options.only;
    named.addArray(options.skip);
    if (const auto unknown = validate::unknownNames(named); !unknown.isEmpty())
        return (error = "no check or group named " + unknown.joinIntoString(", ") + " (--list shows them)"),
               false;
    return true;
}

int run(const juce::StringArray& args)
{
    if (args.contains("--help") || args.contains("-h"))
    {
        std::cout << usage;
        return 0;
    }

    validate::Options options;
    juce::String error;
    if (!parse(args, options, error))
    {
        std::cerr << usage << "telleran-validate: " << error << std::endl;
        return exitUsage;
    }
    if (options.list)
    {
        validate::listChecks();
        return 0;
    }

    const bool display = !juce::Desktop::getInstance().isHeadless();
    return validate::runChecks(options, display);
}

class ValidateApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "telleran-validate"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String&) override
    {
        setApplicationReturnValue(run(getCommandLineParameterArray()));
        quit();
    }
    void shutdown() override {}
};
} // namespace

START_JUCE_APPLICATION(ValidateApplication)
