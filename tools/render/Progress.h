#pragma once

#include <juce_core/juce_core.h>

// One line on stderr, rewritten in place while files render: how far, how long, how fast. Only
// on a terminal, so captured output (tests, CI, pipes) stays exactly the renderer's messages.
class Progress
{
public:
    Progress();

    bool isShown() const { return shown; }

    // `done` and `total` in seconds of audio; redraws at most a few times a second.
    void update(double done, double total);
    // Takes the line away so a message can be printed; the next update draws it again.
    void clear();
    // The final state, left on screen with a newline.
    void finish(double done, double total);

private:
    void draw(double done, double total);

    bool shown;
    juce::uint32 startMs, lastDrawMs = 0;
    size_t lastWidth = 0;
};
