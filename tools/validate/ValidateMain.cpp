// Loads one of our VST3 bundles the way a DAW does and runs the conformance checks on it. An
// application of its own, because only an application installs the X error handlers that opening
// the product's window on a bare X server needs; the checks run from initialise().
#include "Runner.h"
#include "cli/CommandLine.h"

#include <juce_gui_basics/juce_gui_basics.h>


namespace
{
// Not generated from the option list: parse() names the options again, so a new or renamed one has
// to be changed in both places.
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

const cli::Tool validateTool{"telleran-validate", usage};

// The lambdas fill in the options while cli::parse() runs; the checks below then look at the
// result as a whole. Relative bundle paths are taken from the working directory, and absolute ones
// are used as they are.
Expected<validate::Options> parse(const juce::StringArray& arguments)
{
    validate::Options options;
    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto parsed = cli::parse(
        arguments,
        {cli::flag("--list", [&] { options.list = true; }), cli::flag("--quick", [&] { options.quick = true; }),
         cli::value("--plugin", [&](const juce::String& v) { options.plugin = here.getChildFile(v); }),
         cli::value("--lv2", [&](const juce::String& v) { options.lv2 = here.getChildFile(v); }),
         cli::value("--only", [&](const juce::String& v) { options.only.add(v); }),
         cli::value("--skip", [&](const juce::String& v) { options.skip.add(v); }),
         cli::value("--seconds", [&](const juce::String& v) { options.seconds = v.getDoubleValue(); })});
    if (parsed.failed())
        return parsed;

    // Returns before the checks below, so --list works without --plugin.
    if (options.list)
        return options;
    if (options.plugin == juce::File())
        return juce::Result::fail("--plugin is required");
    // getDoubleValue() gives 0 for text that is not a number, so "--seconds ten" is refused here.
    // The negated form also refuses NaN.
    if (!(options.seconds > 0.0 && options.seconds <= 3600.0))
        return juce::Result::fail("--seconds must be above 0 and at most 3600");
    // Names from --only and --skip are checked together, so a misspelt one stops the run instead
    // of quietly selecting or skipping nothing.
    auto named = options.only;
    named.addArray(options.skip);
    if (const auto unknown = validate::unknownNames(named); !unknown.isEmpty())
        return juce::Result::fail("no check or group named " + unknown.joinIntoString(", ") + " (--list shows them)");
    return options;
}

// Help is looked for before parsing, so it is shown even when the other arguments are wrong. The
// value returned becomes the exit code.
int run(const juce::StringArray& arguments)
{
    if (cli::Tool::asksForHelp(arguments))
        return validateTool.help();

    const auto options = parse(arguments);
    if (!options)
        return validateTool.usageError(options.error());
    if (options->list)
    {
        validate::listChecks();
        return 0;
    }

    const bool display = !juce::Desktop::getInstance().isHeadless();
    return validate::runChecks(*options, display);
}

class ValidateApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "telleran-validate"; }
    const juce::String getApplicationVersion() override { return "1"; }
    // If this were false, JUCE would pass a second run's command line to the one already running
    // and end the second without any checks.
    bool moreThanOneInstanceAllowed() override { return true; }

    // All checks finish inside this call, before the application's own message loop starts, so
    // code that needs messages delivered must dispatch them itself. The return value is set before
    // quit(), which asks that loop to end.
    void initialise(const juce::String&) override
    {
        setApplicationReturnValue(run(getCommandLineParameterArray()));
        quit();
    }
    void shutdown() override {}
};
} // namespace

START_JUCE_APPLICATION(ValidateApplication)
