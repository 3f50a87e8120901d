#include "WindowCostOptions.h"

std::optional<WindowCostOptions> WindowCostOptions::parse(const juce::StringArray& arguments, juce::String& error)
{
    WindowCostOptions options;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        auto number = [&](double low, double high, double& out) {
            if (!hasValue || !arguments[i + 1].containsOnly("0123456789.") ||
                arguments[i + 1].getDoubleValue() < low || arguments[i + 1].getDoubleValue() > high)
            {
                error = argument + " takes a number from " + juce::String(low) + " to " + juce::String(high);
                return false;
            }
            out = arguments[++i].getDoubleValue();
            return true;
        };

        if (argument == "--plugin" && hasValue)
            options.plugin = juce::File::getCurrentWorkingDirectory().getChildFile(arguments[++i]);
        else if (argument == "--scale")
        {
            if (!hasValue || (arguments[i + 1] != "1" && arguments[i + 1] != "2"))
            {
                error = "--scale takes 1 or 2";
                return std::nullopt;
            }
            options.scale = arguments[++i].getIntValue();
        }
        else if (argument == "--seconds")
        {
            if (!number(0.1, 3600.0, options.seconds))
                return std::nullopt;
        }
        else if (argument == "--warmup")
        {
            if (!number(0.0, 600.0, options.warmup))
                return std::nullopt;
        }
        else if (argument == "--open-after")
        {
            if (!number(0.0, 600.0, options.openAfter))
                return std::nullopt;
        }
        else if (argument == "--silent")
            options.silent = true;
        else if (argument == "--first-open-only")
            options.firstOpenOnly = true;
        else if (argument == "--no-window")
            options.noWindow = true;
        else
        {
            error = "unknown option or missing value: " + argument;
            return std::nullopt;
        }
    }

    if (options.plugin == juce::File())
        error = "--plugin <VST3 bundle> is required";
    else if (options.noWindow && (options.firstOpenOnly || options.scale != 1))
        error = "--no-window opens no window, so --first-open-only and --scale do not apply";
    return error.isEmpty() ? std::optional<WindowCostOptions>(options) : std::nullopt;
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
           "  --no-window        load and play for --seconds (no warm-up); resident memory after loading and\n"
           "                     at the end\n"
           "Prints one 'window_cost key=value ...' line and one line for people. Exits 2 when the bundle\n"
           "does not load, 3 when its window does not open, 77 without a display.\n";
}
