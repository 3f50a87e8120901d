#pragma once

#include "Settings.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

// The window's moves, to step back and forward through: each a complete setting before and after,
// with the move's name ("Tape amount", "Sheen off"). Host automation never enters it: only what the
// window does is recorded.
class EditHistory
{
public:
    // Which control a move belongs to: moves of the same control that follow each other within a
    // double-click's time are one step (a double-click is two clicks and a return to the default).
    // `none` never joins another.
    static constexpr int none = -1;

    struct Step
    {
        juce::String name;
        Settings before, after;
        int control = none;
        double endMs = 0.0;
        int slotBefore = 0, slotAfter = 0; // the compared setting in use (A 0, B 1)
    };

    // A finished move, named by `name` from the setting before and after (after it has joined the
    // step before it, if it does); one that changed nothing is not kept. Forgets what could be redone.
    void record(Step step, double joinWithinMs,
                const std::function<juce::String(const Settings&, const Settings&)>& name);

    bool canUndo() const { return !done.empty(); }
    bool canRedo() const { return !undone.empty(); }
    juce::String undoName() const { return canUndo() ? done.back().name : juce::String(); }
    juce::String redoName() const { return canRedo() ? undone.back().name : juce::String(); }

    // The step to go back over (or forward over again), moved across; null when there is none.
    const Step* undo();
    const Step* redo();

    static constexpr size_t limit = 200; // steps kept; the oldest go first

private:
    std::vector<Step> done, undone;
};
