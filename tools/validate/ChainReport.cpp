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

std::string shortened(const std::string& function)
{
    const auto offsetAt = function.rfind(" +0x");
    const auto name = function.substr(0, offsetAt);
    const auto offset = offsetAt == std::string::npos ? std::string() : function.substr(offsetAt);
    return name.size() > longestName ? name.substr(0, longestName - 3) + "..." + offset : function;
}

std::string frequencyOf(const Chain& chain, int blocksRun)
{
    const auto each =
        chain.fewestInOneBlock == chain.mostInOneBlock
            ? std::to_string(chain.mostInOneBlock)
            : std::to_string(chain.fewestInOneBlock) + " to " + std::to_string(chain.mostInOneBlock);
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

std::string withoutOffset(const std::string& function)
{
    return function.substr(0, function.rfind(" +0x"));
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
        if (auto callee = names.calleeBefore(chain.frames[i]); callee && callee->function != inner)
        {
            callee->jumpedFrom = true;
            frames.push_back(*callee);
        }
        inner = withoutOffset(frame.function);
        frames.push_back(std::move(frame));
    }
    return frames;
}

int kindOrder(Kind kind)
{
    return kind == Kind::allocation ? 0 : kind == Kind::free ? 1 : 2;
}
} // namespace

std::vector<Finding> findingsOf(const Recording& recording, FrameNames& names)
{
    std::vector<Finding> findings;
    for (const auto& chain : recording.chains)
    {
        Finding finding;
        finding.kind = kindOf(chain.call);
        finding.call = nameOf(chain.call);
        finding.frequency = frequencyOf(chain, recording.blocks);
        finding.calls = chain.calls;
        const auto frames = framesOf(chain, names);
        for (size_t i = 0; i < frames.size(); ++i)
            if (i + 1 < shownFrames || i + 1 == frames.size())
                finding.frames.push_back(frames[i]);
        finding.omitted = static_cast<int>(frames.size() - finding.frames.size());
        if (chain.hostCaller != nullptr)
            finding.hostCaller = names.nameOf(chain.hostCaller);
        findings.push_back(std::move(finding));
    }
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b)
                     {
                         if (a.kind != b.kind)
                             return kindOrder(a.kind) < kindOrder(b.kind);
                         return a.calls > b.calls;
                     });
    return findings;
}

std::string describe(const Finding& finding)
{
    std::string text =
        std::string(nameOf(finding.kind)) + " (" + finding.call + "), " + finding.frequency + ":";
    size_t width = finding.hostCaller.module.size();
    for (const auto& frame : finding.frames)
        width = std::max(width, frame.module.size());

    const auto line = [&](const FrameName& frame, const char* mark)
    {
        text += "\n        " + frame.module + std::string(width - frame.module.size() + 2, ' ') + mark +
                shortened(frame.function);
    };
    for (size_t i = 0; i < finding.frames.size(); ++i)
    {
        if (finding.omitted > 0 && i + 1 == finding.frames.size())
            text += "\n        ... " + std::to_string(finding.omitted) + " more frames ...";
        line(finding.frames[i], finding.frames[i].jumpedFrom ? "(jumped on) " : "");
    }
    if (!finding.hostCaller.module.empty())
        line(finding.hostCaller, "(host) ");
    return text;
}
} // namespace rt_probe
