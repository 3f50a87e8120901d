// telleran-window-cost: what a product's window costs a host, one case per process. An
// application rather than a console program, because opening a window under a bare X server needs
// the error handlers the framework installs for applications.
#include "WindowCostOptions.h"
#include "WindowCostRun.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
constexpr int noDisplay = 77;

bool displayReachable()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0' &&
           juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace

class WindowCostApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "telleran-window-cost"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String&) override
    {
        const auto arguments = getCommandLineParameterArray();
        if (cli::Tool::asksForHelp(arguments))
        {
            finish(windowCostTool.help());
            return;
        }

        const auto options = WindowCostOptions::parse(arguments);
        if (!options)
        {
            finish(windowCostTool.usageError(options.error()));
            return;
        }
        if (!options->noWindow && !displayReachable())
        {
            finish(windowCostTool.fail("no X display to open the window on; run it under\n"
                                       "  xvfb-run -a -s \"-screen 0 2560x1440x24\" telleran-window-cost ...",
                                       noDisplay));
            return;
        }
        run = std::make_unique<WindowCostRun>(*options, [this](int code) { finish(code); });
    }

    void shutdown() override { run.reset(); }

private:
    void finish(int exitCode)
    {
        setApplicationReturnValue(exitCode);
        quit();
    }

    std::unique_ptr<WindowCostRun> run;
};

START_JUCE_APPLICATION(WindowCostApplication)
