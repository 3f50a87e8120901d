#pragma once

#include "RealtimePlayer.h"
#include "WindowCostOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <sys/types.h>

// One measured case of telleran-window-cost, driven from the application's own message loop:
// load and play, open the window, wait, measure, print, then call `finished` with the exit code.
// The steps are timer callbacks rather than nested dispatch loops, because the framework's nested
// loop polls every millisecond and that polling would be charged to the message thread.
class WindowCostRun : private juce::Timer
{
public:
    WindowCostRun(WindowCostOptions options, std::function<void(int exitCode)> finished);
    ~WindowCostRun() override;

private:
    struct Clocks
    {
        std::chrono::steady_clock::time_point wall;
        double message = 0.0, audio = 0.0, process = 0.0;
        double host = 0.0; // the threads the process had before the bundle loaded, the message thread among them
    };

    void start();
    void measure();
    juce::Result load();
    void openFirst();
    bool openWindow(double& wallMs, double& cpuMs);
    void reopen(int cyclesLeft);
    Clocks readClocks();
    void measureFrom(const Clocks& start);
    void report(int exitCode);
    void after(double seconds, std::function<void()> step);
    void timerCallback() override;

    const WindowCostOptions options;
    std::function<void(int)> finished;
    std::function<void()> nextStep;
    std::chrono::steady_clock::time_point stepDue;

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioBuffer<float> programme;
    std::unique_ptr<RealtimePlayer> player;
    std::unique_ptr<juce::AudioProcessorEditor> window;

    std::vector<pid_t> hostThreads;
    std::vector<double> reopenMs;
    juce::StringPairArray figures;
};
