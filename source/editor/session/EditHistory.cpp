/*
 * Keeps undo and redo as two stacks of steps. record adds to the first and empties the second,
 * while undo and redo shift one step across and hand it to the caller, who applies its settings.
 */
#include "EditHistory.h"

void EditHistory::record(Step step, double joinWithinMs,
                         const std::function<juce::String(const Settings&, const Settings&)>& name)
{
    undone.clear();
    // The settings must also meet end to end: if something else changed the setting in between,
    // joining would hide that change inside this step.
    if (!done.empty() && step.control != none && done.back().control == step.control &&
        step.endMs - done.back().endMs <= joinWithinMs && done.back().after == step.before)
    {
        step.before = std::move(done.back().before);
        step.slotBefore = done.back().slotBefore;
        done.pop_back();
    }
    // Tested after joining, so a move from 0.2 to 0.7 and quickly back to 0.2 becomes 0.2 to 0.2
    // and leaves no step at all.
    if (step.before == step.after && step.slotBefore == step.slotAfter)
        return;
    step.name = name(step.before, step.after);
    done.push_back(std::move(step));
    if (done.size() > limit)
        done.erase(done.begin());
}

namespace
{
// The last step of `from` moved onto `to`; null when `from` has none.
const EditHistory::Step* moveLast(std::vector<EditHistory::Step>& from, std::vector<EditHistory::Step>& to)
{
    if (from.empty())
        return nullptr;
    to.push_back(std::move(from.back()));
    from.pop_back();
    // Points into the vector, so it holds only until the history next changes.
    return &to.back();
}
} // namespace

const EditHistory::Step* EditHistory::undo()
{
    return moveLast(done, undone);
}

const EditHistory::Step* EditHistory::redo()
{
    return moveLast(undone, done);
}
