#pragma once

#include <cstdint>
#include <vector>

// Records what an audio thread must never do (allocate, free, lock) while a hosted plug-in's
// block runs. The C library's entry points are interposed in this program
// (RealtimeInterposition.cpp), so a loaded module's calls reach note() first; a call is kept only
// when the calling thread is inside a BlockScope and its stack passes through a watched module,
// which leaves out the host's own work around the plug-in. Nothing here allocates or locks while
// recording; the raw return addresses are named afterwards (FrameNames.h).
namespace rt_probe
{
enum class Call : std::uint8_t
{
    malloc,
    calloc,
    realloc,
    alignedAlloc,
    posixMemalign,
    memalign,
    free,
    mutexLock,
    mutexTrylock,
    rwlockRead,
    rwlockWrite
};

enum class Kind
{
    allocation,
    free,
    lock
};

Kind kindOf(Call call);
const char* nameOf(Call call);
const char* nameOf(Kind kind);

struct CodeRange
{
    std::uintptr_t begin = 0, end = 0;
};

constexpr int maxFrames = 64;
constexpr int maxRanges = 16;

// One distinct call chain: the frames from the interposed function's caller down to the
// outermost frame in a watched module (below that it is the host, the same for every call).
struct Chain
{
    Call call = Call::malloc;
    int depth = 0;
    void* frames[maxFrames] = {};
    void* hostCaller = nullptr; // the frame below the module, for context
    std::int64_t calls = 0;
    int blocks = 0; // blocks in which it happened
    int fewestInOneBlock = 0, mostInOneBlock = 0;
    // The block being counted: its serial number and the calls so far.
    int lastBlock = -1, inLastBlock = 0;
};

// True when this program's allocation and lock functions are the recording ones (not so in the
// sanitizer builds, whose runtimes own them).
bool interposed();

// Makes the first backtrace, which loads the unwinder (and allocates doing so), before anything
// is counted.
void warmUp();

// The modules whose calls count; set before blocks run, from the thread that starts them.
void watch(const std::vector<CodeRange>& ranges);

// Forgets every chain and block.
void reset();

// Marks the calling thread as running one plug-in block.
class BlockScope
{
public:
    BlockScope() noexcept;
    ~BlockScope();
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;
};

struct Recording
{
    std::vector<Chain> chains;
    int blocks = 0;
    std::int64_t unrecorded = 0; // calls that found the table of chains full
};

// A copy of what was recorded since the last reset; call outside any block.
Recording recorded();

// Called first by each interposed function.
void note(Call call) noexcept;
} // namespace rt_probe
