/*
 * Draws a progress line on stderr and keeps rewriting it in place with carriage returns. update()
 * limits how often draw() runs, clear() blanks the line, and finish() draws once more whatever the
 * time since the last drawing. They share lastWidth, where 0 means that no line is on screen.
 */
#include "Progress.h"

#include <cstdio>
#include <iostream>

#if JUCE_WINDOWS
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{
bool stderrIsTerminal()
{
#if JUCE_WINDOWS
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

juce::String clock(double seconds)
{
    // 65 seconds read "1:05" and 3725 read "1:02:05"; the minutes get a leading zero only after
    // hours.
    const auto s = static_cast<int>(seconds);
    const auto minutesAndSeconds = juce::String(s / 60 % 60) + ":" + juce::String(s % 60).paddedLeft('0', 2);
    return s >= 3600 ? juce::String(s / 3600) + ":" + minutesAndSeconds.paddedLeft('0', 5)
                     : minutesAndSeconds;
}
} // namespace

Progress::Progress() : shown(stderrIsTerminal()), startMs(juce::Time::getMillisecondCounter()) {}

void Progress::update(double done, double total)
{
    const auto now = juce::Time::getMillisecondCounter();
    // With no line on screen it draws at once. The unsigned subtraction stays right when the
    // millisecond counter wraps round to 0.
    if (shown && (lastWidth == 0 || now - lastDrawMs >= 200))
        draw(done, total);
}

void Progress::clear()
{
    if (!shown || lastWidth == 0)
        return;
    // Spaces rather than an erase sequence: not every Windows console understands one.
    std::cerr << '\r' << std::string(lastWidth, ' ') << '\r' << std::flush;
    lastWidth = 0;
}

void Progress::finish(double done, double total)
{
    if (!shown)
        return;
    draw(done, total);
    std::cerr << std::endl;
    lastWidth = 0;
}

void Progress::draw(double done, double total)
{
    lastDrawMs = juce::Time::getMillisecondCounter();
    const double elapsed = (lastDrawMs - startMs) / 1000.0;
    // A total of zero counts as complete, which avoids dividing by it.
    const int percent = total > 0.0 ? juce::jlimit(0, 100, static_cast<int>(100.0 * done / total)) : 100;
    auto line = "Rendering " + juce::String(percent).paddedLeft(' ', 3) + "%, " + clock(elapsed) + " elapsed";
    if (elapsed > 0.0 && done > 0.0)
        line << ", " << juce::String(done / elapsed, 1) << "x real time";

    const auto text = line.toStdString();
    std::cerr << '\r' << text;
    // A shorter text would leave the end of the longer one standing, so spaces cover the rest.
    if (text.size() < lastWidth)
        std::cerr << std::string(lastWidth - text.size(), ' ');
    std::cerr << std::flush;
    lastWidth = std::max(lastWidth, text.size());
}
