// The audio path must never allocate: every operator new on the processing thread is counted
// while processBlock runs.
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local int allocations = 0;

void* allocate(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations;
    const auto align = static_cast<std::size_t>(alignment);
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
        for (int block = 0; block < 4; ++block)
            EXPECT_EQ(allocationsWhileProcessing(*processor, buffer), 0) << "block " << block;

        // Moving every parameter between blocks, as automation does.
        harness::set(*processor, c.variant < 0 ? "out" : sectionTable[c.variant].enableId, 0.0f);
        EXPECT_EQ(allocationsWhileProcessing(*processor, buffer), 0) << "after automation";
    }
}
