#pragma once

#include "common/Expected.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// One conformance check of a hosted bundle. Each group of checks lives in its own file and adds
// its checks to the list in the order they should run.
namespace validate
{
struct Options
{
    juce::File plugin, lv2;
    juce::StringArray only, skip;
    double seconds = 10.0;
    bool quick = false;
    bool list = false;
};

struct Outcome
{
    enum class Status
    {
        pass,
        fail,
        skip
    };
    Status status = Status::pass;
    juce::String detail;
};

// The rate and block size instances are loaded at (Context::load) and most checks run them at.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Lets the message thread deliver what is posted to it for `ms` milliseconds (window, timers).
void pumpMessages(int ms);

// What a check gets to work with: the options and a way to load fresh instances of the bundle.
class Context
{
public:
    Context(const Options& options, bool displayAvailable) : options(options), display(displayAvailable) {}

    const Options& options;
    bool hasDisplay() const { return display; }

    // A fresh instance, not yet prepared, or why the bundle cannot be loaded.
    Expected<std::unique_ptr<juce::AudioPluginInstance>> load() const;

private:
    bool display;
};

// Collects what went wrong; a check passes when nothing was recorded.
class Findings
{
public:
    void fail(const juce::String& what);
    void expect(bool condition, const juce::String& what)
    {
        if (!condition)
            fail(what);
    }
    bool failed() const { return count > 0; }
    Outcome outcome(const juce::String& passDetail) const;

private:
    juce::StringArray first;
    int count = 0;
};

class Check
{
public:
    virtual ~Check() = default;
    virtual juce::String name() const = 0;
    virtual Outcome run(Context& context) = 0;
    // A check that runs only when --only names it or its group, never in the default run.
    virtual bool onlyWhenNamed() const { return false; }
};

using CheckList = std::vector<std::unique_ptr<Check>>;

void addLifecycleChecks(CheckList&);
void addRateChecks(CheckList&);
void addSignalChecks(CheckList&);
void addAutomationChecks(CheckList&);
void addStateChecks(CheckList&);
void addThreadChecks(CheckList&);
void addBusChecks(CheckList&);
void addEditorChecks(CheckList&);
void addLv2Checks(CheckList&);
void addOversizedBlockChecks(CheckList&);
void addRealtimeChecks(CheckList&);

CheckList allChecks();

// Names the step a check is on, so a crash report can say where it happened.
void noteStep(const juce::String& step);
} // namespace validate
