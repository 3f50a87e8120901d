// The audio path must never allocate: every operator new on the processing thread is counted
// while processBlock runs. The window's tick is held to the same.
#include "editor/ZephaneEditor.h"
#include "processor/SectionTable.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
// Both are per thread, so only work on the thread that raises the flag is counted; allocations
// made meanwhile by background threads do not disturb a result.
thread_local bool counting = false;
thread_local int allocations = 0;

void* allocate(std::size_t size)
{
    if (counting)
        ++allocations;
    // malloc may answer a zero-byte request with null, which here would look like running out of
    // memory, so zero becomes one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations;
    const auto align = static_cast<std::size_t>(alignment);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes
    // at alignment 64 become (100 + 63) / 64 * 64 = 128.
    if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would end the program, so a failed allocation
    // becomes the null that nothrow callers test for.
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
// free releases memory from both malloc and aligned_alloc, so the deletes below all do the same.
// Releases are not counted.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

namespace
{
// Returns how many allocations one block made. The MIDI buffer is built before the flag goes up,
// and the flag is down again before the caller's EXPECT, so neither setup nor gtest's own messages
// are counted.
int allocationsWhileProcessing(PyrelleFinish& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    allocations = 0;
    counting = true;
    processor.processBlock(buffer, midi);
    counting = false;
    return allocations;
}
} // namespace

// Guards the other tests: if the replaced operators were not in use, their zero counts would prove
// nothing.
TEST(AudioThread, TheHookSeesAllocations)
{
    counting = true;
    auto* p = new int(3);
    counting = false;
    delete p;
    EXPECT_EQ(allocations, 1);
}

TEST(AudioThread, ProcessBlockAllocatesNothingInAnyVariant)
{
    struct Case
    {
        int variant, channels, hostBlock;
    };
    // Host blocks of 2000 and 1500 samples are longer than the 512 given to harness::prepared, so
    // oversized blocks are covered too.
    const Case cases[] = {
        {bodySection, 2, 512},
        {bodySection, 1, 512},
        {bodySection, 2, 2000},
        {fullChainVariant, 2, 512},
        {fullChainVariant, 1, 1500},
        {1, 2, 512},
        {2, 2, 512},
        {3, 2, 512},
        {4, 2, 512},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "variant " << c.variant << ", " << c.channels << " channels, block " << c.hostBlock);
        auto processor = harness::prepared(c.variant, 48000.0, 512, c.channels);
        // Only continuous parameters whose range ends at 1 are raised; those with a step of 1, or
        // another end, keep their value.
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
                if (ranged->getNormalisableRange().end == 1.0f &&
                    ranged->getNormalisableRange().interval < 1.0f)
                    ranged->setValueNotifyingHost(0.7f);
        if (c.variant < 0)
            harness::set(*processor, "limiter_enabled", 1.0f);
        processor->getAnalysisFeed().active = true;

        auto buffer = harness::makeBuffer(c.channels, c.hostBlock,
                                          [](int ch, int i)
                                          { return 0.8f * std::sin(0.01f * static_cast<float>(i + ch)); });
        // There is no warm-up here: the first block after preparing must already allocate nothing.
        for (int block = 0; block < 4; ++block)
            EXPECT_EQ(allocationsWhileProcessing(*processor, buffer), 0) << "block " << block;

        // Moving every parameter between blocks, as automation does.
        harness::set(*processor, c.variant < 0 ? "out" : sectionTable[c.variant].enableId, 0.0f);
        // The parameter change itself is made outside the count; only the block that follows it is
        // measured.
        EXPECT_EQ(allocationsWhileProcessing(*processor, buffer), 0) << "after automation";
    }
}

// The window's tick, and its scenes drawing what the tick moved, allocate nothing either once the
// window is warm: they run 60 times a second on the host's message thread.
TEST(WindowTick, AWarmWindowsTickAndSceneDrawingAllocateNothing)
{
    for (const float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        auto processor = harness::prepared(fullChainVariant, 48000.0, 512, 2);
        for (const auto& section : sectionTable)
            harness::set(*processor, section.amountId, 0.7f);
        // Declared before the editor, which is given its address, so that it is destroyed later.
        std::atomic<float> reduction{0.0f};
        ZephaneEditor editor(*processor, processor->getParameterTree(), &reduction, &processor->getAnalysisFeed(),
                             fullChainVariant);
        // With the timer stopped, ticks come only from the direct timerCallback calls below.
        editor.stopTimer();
        double clock = 1.0e6;
        // The editor is handed this local clock, which each tick moves on by 1000 / 60, about 16.7
        // ms, whatever the machine's speed.
        editor.setTickEnvironment({[&clock] { return clock; }, [] { return true; }, {}});
        if (scale != 1.0f)
        {
            editor.setScaleFactor(scale);
            editor.createComponentSnapshot(editor.getLocalBounds(), true, scale);
        }

        auto& feed = processor->getAnalysisFeed();
        // Stands in for the audio side for one frame, then ticks and draws. Its 16 samples
        // continue in the scope ring where tick n - 1 stopped, and each counter moves after the
        // data it announces.
        const auto tickAndDraw = [&](int n) {
            const float wobble = 0.5f + 0.5f * std::sin(0.37f * (float)n);
            for (int i = 0; i < 16; ++i)
                feed.scope[(size_t)((n * 16 + i) % AnalysisFeed::scopeSize)].store(0.5f * wobble * std::sin(0.4f * (float)i));
            feed.scopeCount.fetch_add(16);
            feed.level.store(0.1f + 0.5f * wobble);
            feed.lowRms.store(0.3f * wobble);
            feed.highRms.store(0.1f * wobble);
            feed.beatPhase.store(std::fmod(0.033f * (float)n, 1.0f));
            feed.updateCount.fetch_add(1);
            reduction.store(0.3f * wobble);
            clock += 1000.0 / 60.0;
            editor.timerCallback();
            for (int s = 0; s < numSections; ++s)
                editor.getScene(s).pixels(editor.getSceneReading());
        };
        int n = 0;
        for (; n < 600; ++n) // warm: every film frame mixed, every scene drawn
            tickAndDraw(n);
        allocations = 0;
        counting = true;
        // n runs on from 600 to 719, so signal and clock continue from the warm-up without a jump.
        for (const int end = n + 120; n < end; ++n)
            tickAndDraw(n);
        counting = false;
        EXPECT_EQ(allocations, 0);
    }
}
