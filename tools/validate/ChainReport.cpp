/*
 * Turns the call chains of a recording into entries a person can read, and an entry into indented
 * text. reportedChains names each chain's frames, words its frequency, drops frames from the
 * middle of long chains and sorts the result; describe then lays out one entry. Frames run from
 * the call's site outwards throughout, and both the shortening and the "more frames" line depend
 * on that order.
 */
#include "ChainReport.h"

#include <algorithm>

namespace rt_probe
{
namespace
{
// Enough frames to see both the call's site and why it happened; the outermost module frame
// (where the host entered the plug-in) is always kept.
constexpr size_t shownFrames = 12;
// Template-heavy names run to hundreds of characters; the start says which function it is, and
// the offset after it stays.
constexpr size_t longestName = 160;

std::string shortened(const FrameName& frame)
{
    if (frame.function.size() <= longestName)
        return frame.text();
    auto cut = frame;
    // Keeps 157 characters and adds three dots, 160 in all. Only the copy is cut, so the entry
    // itself keeps the full name.
    cut.function = frame.function.substr(0, longestName - 3) + "...";
    return cut.text();
}

std::string frequencyOf(const Chain& chain, int blocksRun)
{
    const auto each =
        chain.fewestInOneBlock == chain.mostInOneBlock
            ? std::to_string(chain.mostInOneBlock)
            : std::to_string(chain.fewestInOneBlock) + " to " + std::to_string(chain.mostInOneBlock);
    // The order of the cases matters. One call in every block gives "1 per block", even if just
    // one block ran. 12 calls over 12 of 300 blocks give "in 12 of 300 blocks, 1 each", and 450
    // uneven calls give "450 in 300 of 300 blocks, 1 to 3 each".
    if (chain.blocks == blocksRun && chain.fewestInOneBlock == chain.mostInOneBlock)
        return each + " per block";
    if (chain.calls == 1)
        return "once in " + std::to_string(blocksRun) + " blocks";
    const auto where =
        "in " + std::to_string(chain.blocks) + " of " + std::to_string(blocksRun) + " blocks, ";
    if (chain.fewestInOneBlock == chain.mostInOneBlock)
        return where + each + " each";
    return std::to_string(chain.calls) + " " + where + each + " each";
}

// The chain's frames named, with the functions that jumped on instead of calling put back in
// where a frame's call instruction names a function other than the next one in.
std::vector<FrameName> framesOf(const Chain& chain, FrameNames& names)
{
    std::vector<FrameName> frames;
    std::string inner = nameOf(chain.call);
    for (int i = 0; i < chain.depth; ++i)
    {
        auto frame = names.nameOf(chain.frames[i]);
        // If A's call instruction names B but the next frame in is C, B jumped on to C and left no
        // frame. B is then added between them, giving C, B, A. Without a known callee nothing is
        // added.
        if (auto callee = names.calleeBefore(chain.frames[i]); callee && callee->function != inner)
        {
            callee->jumpedFrom = true;
            frames.push_back(*callee);
        }
        // Copied before the move below empties the frame; the next frame out is compared with it.
        inner = frame.function;
        frames.push_back(std::move(frame));
    }
    return frames;
}

int kindOrder(Kind kind)
{
    return kind == Kind::allocation ? 0 : kind == Kind::free ? 1 : 2;
}
} // namespace

std::vector<ReportedChain> reportedChains(const Recording& recording, FrameNames& names)
{
    std::vector<ReportedChain> reported;
    for (const auto& chain : recording.chains)
    {
        ReportedChain entry;
        entry.kind = kindOf(chain.call);
        entry.call = nameOf(chain.call);
        entry.frequency = frequencyOf(chain, recording.blocks);
        entry.calls = chain.calls;
        const auto frames = framesOf(chain, names);
        // Keeps the first 11 frames and the last. Of 20 frames, 12 are kept and 8 counted as
        // omitted; with 12 or fewer nothing is lost. Functions put back by framesOf count as
        // frames here.
        for (size_t i = 0; i < frames.size(); ++i)
            if (i + 1 < shownFrames || i + 1 == frames.size())
                entry.frames.push_back(frames[i]);
        entry.omitted = static_cast<int>(frames.size() - entry.frames.size());
        if (chain.hostCaller != nullptr)
            entry.hostCaller = names.nameOf(chain.hostCaller);
        reported.push_back(std::move(entry));
    }
    // Stable, so chains of the same kind with equal call counts stay in the order of the
    // recording.
    std::stable_sort(reported.begin(), reported.end(),
                     [](const ReportedChain& a, const ReportedChain& b)
                     {
                         if (a.kind != b.kind)
                             return kindOrder(a.kind) < kindOrder(b.kind);
                         return a.calls > b.calls;
                     });
    return reported;
}

std::string describe(const ReportedChain& chain)
{
    std::string text =
        std::string(nameOf(chain.kind)) + " (" + chain.call + "), " + chain.frequency + ":";
    size_t width = chain.hostCaller.module.size();
    for (const auto& frame : chain.frames)
        width = std::max(width, frame.module.size());

    const auto line = [&](const FrameName& frame, const char* mark)
    {
        text += "\n        " + frame.module + std::string(width - frame.module.size() + 2, ' ') + mark +
                shortened(frame);
    };
    for (size_t i = 0; i < chain.frames.size(); ++i)
    {
        // The gap always lies just before the last frame, as reportedChains drops frames nowhere
        // else.
        if (chain.omitted > 0 && i + 1 == chain.frames.size())
            text += "\n        ... " + std::to_string(chain.omitted) + " more frames ...";
        line(chain.frames[i], chain.frames[i].jumpedFrom ? "(jumped on) " : "");
    }
    if (!chain.hostCaller.module.empty())
        line(chain.hostCaller, "(host) ");
    return text;
}
} // namespace rt_probe
