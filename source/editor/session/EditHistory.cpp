#include "EditHistory.h"

void EditHistory::record(Step step, double joinWithinMs,
                         const std::function<juce::String(const Settings&, const Settings&)>& name)
{
    undone.clear();
    if (!done.empty() && step.control != none && done.back().control == step.control &&
        step.endMs - done.back().endMs <= joinWithinMs && done.back().after == step.before)
    {
        step.before = std::move(done.back().before);
        step.slotBefore = done.back().slotBefore;
        done.pop_back();
    }
    if (step.before == step.after && step.slotBefore == step.slotAfter)
        return;
    step.name = name(step.before, step.after);
    done.push_back(std::move(step));
    if (done.size() > limit)
        done.erase(done.begin());
}

const EditHistory::Step* EditHistory::undo()
{
    if (done.empty())
        return nullptr;
    undone.push_back(std::move(done.back()));
    done.pop_back();
    return &undone.back();
}

const EditHistory::Step* EditHistory::redo()
{
    if (undone.empty())
        return nullptr;
    done.push_back(std::move(undone.back()));
    undone.pop_back();
    return &done.back();
}
