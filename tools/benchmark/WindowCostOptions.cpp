/*
 * Turns the command line into checked options or an error message that the caller shows as a usage
 * error. Flags and the plug-in path are stored as they are read, while the scale and the numbers
 * stay text until the whole line has parsed, and are then checked and converted. Rules about
 * combinations come last because they need the final values. The first failure ends the parse.
 */
#include "WindowCostOptions.h"

Expected<WindowCostOptions> WindowCostOptions::parse(const juce::StringArray& arguments)
{
    WindowCostOptions options;
    juce::String scale = "1";
    juce::StringPairArray numbers; // as given, checked below
    // The name is captured by value because the callback runs after this lambda has returned.
    const auto number = [&](const char* name) {
        return cli::value(name, [&numbers, name](const juce::String& v) { numbers.set(name, v); });
    };
    // A relative bundle path is resolved against the current directory.
    const auto parsed = cli::parse(
        arguments,
        {cli::value("--plugin",
                    [&](const juce::String& v) { options.plugin = juce::File::getCurrentWorkingDirectory().getChildFile(v); }),
         cli::value("--scale", [&](const juce::String& v) { scale = v; }), number("--seconds"), number("--warmup"),
         number("--open-after"), cli::flag("--silent", [&] { options.silent = true; }),
         cli::flag("--first-open-only", [&] { options.firstOpenOnly = true; }),
         cli::flag("--no-window", [&] { options.noWindow = true; })});
    if (parsed.failed())
        return parsed;

    // Compared as text, so "2.0" is refused too.
    if (scale != "1" && scale != "2")
        return juce::Result::fail("--scale takes 1 or 2");
    options.scale = scale.getIntValue();
    struct Range
    {
        const char* name;
        double low, high;
        // Bound to the field in options, so writing through it in the loop below sets the result.
        double& out;
    };
    for (const auto& r : {Range{"--seconds", 0.1, 3600.0, options.seconds}, Range{"--warmup", 0.0, 600.0, options.warmup},
                          Range{"--open-after", 0.0, 600.0, options.openAfter}})
    {
        // An option that was not given keeps its default.
        if (!numbers.containsKey(r.name))
            continue;
        const auto text = numbers[r.name];
        // getDoubleValue() reads a leading number and ignores what follows, so "10s" would pass as
        // 10 without the character check, which also refuses signs and exponents. Both bounds are
        // included: 0.1 is accepted for --seconds, 0 is not.
        if (!text.containsOnly("0123456789.") || text.getDoubleValue() < r.low || text.getDoubleValue() > r.high)
            return juce::Result::fail(juce::String(r.name) + " takes a number from " + juce::String(r.low) + " to " +
                                      juce::String(r.high));
        r.out = text.getDoubleValue();
    }

    if (options.plugin == juce::File())
        return juce::Result::fail("--plugin <VST3 bundle> is required");
    // Tests the value and not its presence, so an explicit --scale 1 is accepted with --no-window.
    if (options.noWindow && (options.firstOpenOnly || options.scale != 1))
        return juce::Result::fail("--no-window opens no window, so --first-open-only and --scale do not apply");
    return options;
}

const char* WindowCostOptions::usage()
{
    return "usage: telleran-window-cost --plugin <VST3 bundle> [--scale 1|2] [--seconds 10] [--warmup 3]\n"
           "                            [--silent] [--first-open-only] [--open-after 1] [--no-window]\n"
           "Hosts the bundle as a DAW does, plays the demo programme through it in real time (120 BPM\n"
           "transport) and opens its window. After --warmup seconds it measures, over --seconds, the CPU\n"
           "the message thread spends (timer, painting, blitting) as a percentage of one core, the audio\n"
           "thread's, and the resident memory at the end. Every run also times the first opening of the\n"
           "window.\n"
           "  --scale 2          the host asks for content scale 2 (the full chain becomes 2400 x 800)\n"
           "  --silent           silence with the transport stopped: a settled, silent window\n"
           "  --first-open-only  the first opening and the median of 5 closings and reopenings\n"
           "  --open-after S     seconds between loading and the first opening (default 1, as a user\n"
           "                     opens a window a moment after inserting the plug-in; 0: at once)\n"
           "  --no-window        load and play, and measure after --warmup seconds, the threads the plug-in\n"
           "                     started among the others; resident memory after loading and at the end\n"
           "Prints one 'window_cost key=value ...' line and one line for people. Exits 1 when the bundle\n"
           "does not load, 2 when the options are wrong, 3 when its window does not open, 77 without a\n"
           "display.\n";
}
