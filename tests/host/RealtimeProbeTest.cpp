// The conformance tool's audio-thread probe on a stand-in module loaded as a host loads a
// plug-in: what the module does inside a block is counted with its call chain, and nothing else.
#include "RealtimeProbe.h"
#include "ChainReport.h"
#include "LoadedModule.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
using Entry = void (*)();

// Each test starts with the probe watching the loaded module's code and an empty record, and ends
// with nothing watched, so calls made by one test can't be counted in the next.
class RealtimeProbe : public testing::Test
{
protected:
    // RTLD_NOW binds the module's symbols at load, so no lazy binding runs inside a measured
    // block. RTLD_LOCAL keeps them out of the global scope, which is why entry() asks this handle
    // for them.
    static void SetUpTestSuite() { module = ::dlopen(TELLERAN_RT_PROBE_FIXTURE, RTLD_NOW | RTLD_LOCAL); }

    void SetUp() override
    {
        ASSERT_NE(module, nullptr) << ::dlerror();
        rt_probe::warmUp();
        // The address of fixture_lock serves only to find the module that holds it; the function
        // isn't called here.
        rt_probe::watch(rt_probe::codeOfModuleHolding(reinterpret_cast<void*>(entry("fixture_lock"))));
        rt_probe::reset();
    }
    void TearDown() override
    {
        rt_probe::watch({});
        rt_probe::reset();
    }

    static Entry entry(const char* name) { return reinterpret_cast<Entry>(::dlsym(module, name)); }

    static std::vector<rt_probe::ReportedChain> chains()
    {
        rt_probe::FrameNames names;
        return rt_probe::reportedChains(rt_probe::recorded(), names);
    }

    static void* module;
};
void* RealtimeProbe::module = nullptr;

// One matching frame anywhere in the chain is enough. The innermost can't be required: under
// newAndDelete, malloc is reached through operator new in another library.
bool names(const rt_probe::ReportedChain& chain, const std::string& function)
{
    for (const auto& frame : chain.frames)
        if (frame.isFunction(function))
            return true;
    return false;
}

struct ModuleCall
{
    const char* entry;
    int allocations, frees, locks;
    const char* function; // a function of the module the chain must name
};
// Unlocking isn't a lock: fixture_lock and fixture_lock_by_jump both take a mutex and release it,
// yet expect 1.
constexpr ModuleCall moduleCalls[] = {
    {"fixture_new_delete", 1, 1, 0, "newAndDelete"}, // operator new in another library calls malloc
    {"fixture_malloc_free", 1, 1, 0, "mallocAndFree"},
    {"fixture_lock", 0, 0, 1, "lockMutex"},
    {"fixture_read_lock", 0, 0, 1, "readLock"},
    {"fixture_lock_by_jump", 0, 0, 1, "lockByJump"}, // no frame of its own
};

TEST_F(RealtimeProbe, CountsWhatTheModuleDoesInABlockWithItsChain)
{
    for (const auto& call : moduleCalls)
    {
        SCOPED_TRACE(call.entry);
        rt_probe::reset();
        // Looked up before the block opens, so that the block holds nothing but the call itself.
        const auto run = entry(call.entry);
        ASSERT_NE(run, nullptr);
        {
            const rt_probe::BlockScope block;
            run();
        }

        int counts[3] = {};
        for (const auto& chain : chains())
        {
            // Chains of the same kind add up here, so a call split over two chains still gives the
            // right total. Kind is the index, so its values must stay within 0 to 2.
            counts[static_cast<int>(chain.kind)] += static_cast<int>(chain.calls);
            EXPECT_TRUE(names(chain, call.function)) << rt_probe::describe(chain);
            EXPECT_EQ(chain.frequency, "1 per block");
            // Frames run from the innermost call to the module's entry point, and hostCaller is
            // what called that. The probe and the caller are both in the test's program, so equal
            // modules here mean a frame of the probe.
            EXPECT_NE(chain.frames.front().module, chain.hostCaller.module)
                << "the probe's own frames shown";
            EXPECT_EQ(chain.frames.back().module, "libtelleran_rt_probe_fixture.so");
            EXPECT_NE(chain.hostCaller.module, chain.frames.back().module)
                << "the chain runs past the module";
        }
        EXPECT_EQ(counts[static_cast<int>(rt_probe::Kind::allocation)], call.allocations);
        EXPECT_EQ(counts[static_cast<int>(rt_probe::Kind::free)], call.frees);
        EXPECT_EQ(counts[static_cast<int>(rt_probe::Kind::lock)], call.locks);
    }
}

TEST_F(RealtimeProbe, CountsNothingOutsideABlockOrOutsideTheModule)
{
    entry("fixture_new_delete")();
    entry("fixture_lock")();
    {
        const rt_probe::BlockScope block;
        // The volatile pointer keeps the compiler from dropping the malloc and free as a pair
        // without effect. They run inside a block but come from the test, not from the watched
        // module.
        void* volatile own = std::malloc(32);
        std::free(own);
    }
    for (const auto& chain : chains())
        ADD_FAILURE() << rt_probe::describe(chain);
}

struct Pattern
{
    std::vector<int> callsPerBlock;
    const char* frequency;
};

TEST_F(RealtimeProbe, SaysHowOftenPerBlock)
{
    // Blocks without a call count too: {3, 0, 1} is 4 calls, in 2 of 3 blocks, with 1 to 3 in
    // those that had some.
    const Pattern patterns[] = {
        {{2, 2, 2}, "2 per block"},
        {{0, 1, 0}, "once in 3 blocks"},
        {{1, 0, 1}, "in 2 of 3 blocks, 1 each"},
        {{1, 3, 2}, "6 in 3 of 3 blocks, 1 to 3 each"},
        {{3, 0, 1}, "4 in 2 of 3 blocks, 1 to 3 each"},
    };
    for (const auto& pattern : patterns)
    {
        SCOPED_TRACE(pattern.frequency);
        rt_probe::reset();
        for (int calls : pattern.callsPerBlock)
        {
            const rt_probe::BlockScope block;
            for (int i = 0; i < calls; ++i)
                entry("fixture_lock")();
        }
        const auto found = chains();
        // The same lock reached by the same path folds into one chain, however many blocks it came
        // in.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].frequency, pattern.frequency);
    }
}
} // namespace

TEST(FrameName, NamesAFunctionByItsClassAndNameInWhateverNamespace)
{
    // The name must match whole parts of the qualified name: run doesn't match runPiece, nor
    // JuceVST3Component the end of OtherJuceVST3Component. Return type, arguments and template
    // arguments are left out, even where they hold parentheses of their own.
    const struct
    {
        const char* function;
        const char* name;
        bool is;
    } cases[] = {
        {"juce::JuceVST3Component::processAudio(Steinberg::Vst::ProcessData&)", "JuceVST3Component::processAudio", true},
        {"void juce::JuceVST3Component::processAudio<float>(Steinberg::Vst::ProcessData&)",
         "JuceVST3Component::processAudio", true},
        {"juce::lv2_client::LV2PluginInstance::runPiece(unsigned int, unsigned int, bool)", "LV2PluginInstance::run", false},
        {"juce::lv2_client::LV2PluginInstance::runPiece(unsigned int, unsigned int, bool)", "LV2PluginInstance::runPiece", true},
        {"juce::OtherJuceVST3Component::processAudio()", "JuceVST3Component::processAudio", false},
        {"(anonymous namespace)::lockMutex()", "lockMutex", true},
        {"std::function<void (int)>::operator()(int) const", "operator()", true},
        {"juce::Array<juce::String (*)()>::add(int)", "add", true},
        {"", "run", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ((rt_probe::FrameName{"lib.so", c.function, 0x2d}.isFunction(c.name)), c.is) << c.function << " / " << c.name;
}

TEST(FrameName, ReadsAsFunctionAndOffset)
{
    // A plus sign marks an offset. With the module unknown ("?") the number stands alone, and
    // without an offset the name does.
    const struct
    {
        rt_probe::FrameName frame;
        const char* text;
    } cases[] = {
        {{"lib.so", "f(int)", 0x2d}, "f(int) +0x2d"},
        {{"lib.so", "", 0x1c40}, "+0x1c40"},
        {{"?", "", 0x7f00}, "0x7f00"},
        {{"lib.so", "malloc", std::nullopt}, "malloc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.frame.text(), c.text);
}
