#include "Runner.h"

#include "cli/CommandLine.h"
#include "host/PluginHost.h"

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <iostream>
#include <unistd.h>

namespace validate
{
namespace
{
constexpr size_t nameWidth = 30;

// Written before each check and step, read only by the crash handler.
char currentCheck[128] = "";
char currentStep[256] = "";

void copyInto(char* target, size_t size, const juce::String& text)
{
    std::strncpy(target, text.toRawUTF8(), size - 1);
    target[size - 1] = '\0';
}

void writeText(const char* text)
{
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, text, std::strlen(text));
}

// A crash inside the plug-in still names the failing check on stdout before the process dies.
void onCrash(int signalNumber)
{
    char number[3] = {char('0' + signalNumber / 10 % 10), char('0' + signalNumber % 10), '\0'};
    writeText("FAIL  ");
    writeText(currentCheck);
    for (auto n = std::strlen(currentCheck); n < nameWidth; ++n)
        writeText(" ");
    writeText("  crashed (signal ");
    writeText(number);
    writeText(") during: ");
    writeText(currentStep);
    writeText("\n");
    // Where it crashed, as module and offset: a crash seen once in CI can then be placed with
    // addr2line on the same build.
    void* frames[48];
    backtrace_symbols_fd(frames, backtrace(frames, 48), STDOUT_FILENO);
    // A crash is a failed check: the exit status says so, as for any other failure.
    ::_exit(cli::exitFailure);
}

void installCrashReport()
{
    // The unwinder loads its library on first use; that must not happen inside the handler.
    void* frame = nullptr;
    backtrace(&frame, 1);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(s, onCrash);
}

bool names(const juce::StringArray& list, const Check& check)
{
    const auto name = check.name();
    return list.contains(name) || list.contains(name.upToFirstOccurrenceOf(".", false, false));
}

bool selected(const Check& check, const Options& options)
{
    const bool named = options.only.isEmpty() ? !check.onlyWhenNamed() : names(options.only, check);
    return named && !names(options.skip, check);
}

void print(const char* status, const juce::String& name, const juce::String& detail)
{
    std::cout << status << "  " << name.paddedRight(' ', static_cast<int>(nameWidth)) << "  " << detail
              << std::endl;
}
} // namespace

void noteStep(const juce::String& step)
{
    copyInto(currentStep, sizeof(currentStep), step);
}

Expected<std::unique_ptr<juce::AudioPluginInstance>> Context::load() const
{
    return plugin_host::load(options.plugin, rate, blockSize);
}

void pumpMessages(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

void Findings::fail(const juce::String& what)
{
    // The first few failures say enough; the count tells how widespread the fault is.
    if (count++ < 4)
        first.add(what);
}

Outcome Findings::outcome(const juce::String& passDetail) const
{
    if (count == 0)
        return {Outcome::Status::pass, passDetail};
    auto detail = first.joinIntoString("; ");
    if (count > first.size())
        detail << " (" << count << " failures in all)";
    return {Outcome::Status::fail, detail};
}

CheckList allChecks()
{
    CheckList checks;
    addLifecycleChecks(checks);
    addRateChecks(checks);
    addSignalChecks(checks);
    addAutomationChecks(checks);
    addStateChecks(checks);
    addThreadChecks(checks);
    addBusChecks(checks);
    addEditorChecks(checks);
    addLv2Checks(checks);
    addOversizedBlockChecks(checks);
    addRealtimeChecks(checks);
    return checks;
}

juce::StringArray unknownNames(const juce::StringArray& only)
{
    juce::StringArray known;
    for (const auto& check : allChecks())
    {
        known.add(check->name());
        known.addIfNotAlreadyThere(check->name().upToFirstOccurrenceOf(".", false, false));
    }
    juce::StringArray unknown;
    for (const auto& name : only)
        if (!known.contains(name))
            unknown.add(name);
    return unknown;
}

void listChecks()
{
    for (const auto& check : allChecks())
        std::cout << check->name() << std::endl;
}

int runChecks(const Options& options, bool displayAvailable)
{
    installCrashReport();
    Context context(options, displayAvailable);
    {
        // Every check loads the bundle; one that cannot be loaded is one failure, not thirty.
        copyInto(currentCheck, sizeof(currentCheck), "load");
        if (const auto loaded = context.load(); !loaded)
        {
            print("FAIL", "load", loaded.error());
            return cli::exitFailure;
        }
    }
    int passed = 0, failed = 0, skipped = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (const auto& check : allChecks())
    {
        if (!selected(*check, options))
            continue;
        copyInto(currentCheck, sizeof(currentCheck), check->name());
        noteStep("start");

        Outcome outcome;
        try
        {
            outcome = check->run(context);
        }
        catch (const std::exception& e)
        {
            outcome = {Outcome::Status::fail, juce::String("exception escaped: ") + e.what()};
        }

        switch (outcome.status)
        {
            case Outcome::Status::pass:
                ++passed;
                print("PASS", check->name(), outcome.detail);
                break;
            case Outcome::Status::fail:
                ++failed;
                print("FAIL", check->name(), outcome.detail);
                break;
            case Outcome::Status::skip:
                ++skipped;
                print("SKIP", check->name(), outcome.detail);
                break;
        }
    }

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    std::cout << passed << " passed, " << failed << " failed, " << skipped << " skipped in "
              << juce::String(seconds, 1) << " s" << std::endl;
    return failed == 0 ? 0 : cli::exitFailure;
}
} // namespace validate
