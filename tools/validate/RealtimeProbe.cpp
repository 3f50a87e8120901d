#include "RealtimeProbe.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <execinfo.h>
#include <iterator>

namespace rt_probe
{
namespace
{
struct CallInfo
{
    Call call;
    Kind kind;
    const char* name;
};
constexpr CallInfo callTable[] = {
    {Call::malloc, Kind::allocation, "malloc"},
    {Call::calloc, Kind::allocation, "calloc"},
    {Call::realloc, Kind::allocation, "realloc"},
    {Call::alignedAlloc, Kind::allocation, "aligned_alloc"},
    {Call::posixMemalign, Kind::allocation, "posix_memalign"},
    {Call::memalign, Kind::allocation, "memalign"},
    {Call::free, Kind::free, "free"},
    {Call::mutexLock, Kind::lock, "pthread_mutex_lock"},
    {Call::mutexTrylock, Kind::lock, "pthread_mutex_trylock"},
    {Call::rwlockRead, Kind::lock, "pthread_rwlock_rdlock"},
    {Call::rwlockWrite, Kind::lock, "pthread_rwlock_wrlock"},
};

constexpr bool inEnumOrder()
{
    for (size_t i = 0; i < std::size(callTable); ++i)
        if (static_cast<size_t>(callTable[i].call) != i)
            return false;
    return true;
}
static_assert(inEnumOrder(), "callTable is indexed by Call");

const CallInfo& infoOf(Call call)
{
    return callTable[static_cast<size_t>(call)];
}

// The first two frames a backtrace taken in note() returns are note() and the interposed function.
constexpr int ownFrames = 2;

// Enough for every distinct chain a product has shown many times over; a full table is reported.
constexpr int maxChains = 512;

// The program's own thread-local storage, reached without a call that could allocate.
#define TELLERAN_STATIC_TLS __attribute__((tls_model("initial-exec"))) thread_local
TELLERAN_STATIC_TLS bool inBlock = false;
// Set while note() works, so the unwinder's own locks (and any allocation it makes) pass through.
TELLERAN_STATIC_TLS bool busy = false;
TELLERAN_STATIC_TLS void* scratch[maxFrames];

std::atomic<bool> seen{false};

CodeRange ranges[maxRanges];
std::atomic<int> rangeCount{0};

// Only one audio thread runs blocks at a time; the flag keeps the table whole if two ever do.
std::atomic_flag tableBusy = ATOMIC_FLAG_INIT;
Chain table[maxChains];
int used = 0;
std::int64_t unrecorded = 0;
std::atomic<int> blockSerial{0};

class TableAccess
{
public:
    TableAccess()
    {
        while (tableBusy.test_and_set(std::memory_order_acquire))
        {
        }
    }
    ~TableAccess() { tableBusy.clear(std::memory_order_release); }
};

bool watched(const void* returnAddress)
{
    // One byte back lands inside the call instruction, which belongs to the caller.
    const auto at = reinterpret_cast<std::uintptr_t>(returnAddress) - 1;
    const int count = rangeCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        if (at >= ranges[i].begin && at < ranges[i].end)
            return true;
    return false;
}

void closeBlock(Chain& chain)
{
    if (chain.inLastBlock == 0)
        return;
    chain.fewestInOneBlock =
        chain.blocks == 1 ? chain.inLastBlock : std::min(chain.fewestInOneBlock, chain.inLastBlock);
    chain.mostInOneBlock = std::max(chain.mostInOneBlock, chain.inLastBlock);
}

Chain* find(Call call, void* const* frames, int depth)
{
    for (int i = 0; i < used; ++i)
        if (table[i].call == call && table[i].depth == depth &&
            std::equal(frames, frames + depth, table[i].frames))
            return &table[i];
    return nullptr;
}

void record(Call call, void* const* frames, int depth, void* hostCaller)
{
    const TableAccess access;
    auto* chain = find(call, frames, depth);
    if (chain == nullptr)
    {
        if (used == maxChains)
        {
            ++unrecorded;
            return;
        }
        chain = &table[used++];
        *chain = Chain{};
        chain->call = call;
        chain->depth = depth;
        std::copy(frames, frames + depth, chain->frames);
        chain->hostCaller = hostCaller;
    }

    const int block = blockSerial.load(std::memory_order_relaxed);
    if (chain->lastBlock != block)
    {
        closeBlock(*chain);
        chain->lastBlock = block;
        chain->inLastBlock = 0;
        ++chain->blocks;
    }
    ++chain->inLastBlock;
    ++chain->calls;
}
} // namespace

Kind kindOf(Call call)
{
    return infoOf(call).kind;
}

const char* nameOf(Call call)
{
    return infoOf(call).name;
}

const char* nameOf(Kind kind)
{
    switch (kind)
    {
        case Kind::allocation:
            return "allocation";
        case Kind::free:
            return "free";
        case Kind::lock:
            return "lock";
    }
    return "";
}

bool interposed()
{
    return seen.load(std::memory_order_relaxed);
}

void warmUp()
{
    void* frames[4];
    ::backtrace(frames, static_cast<int>(std::size(frames)));
}

void watch(const std::vector<CodeRange>& watchedRanges)
{
    const int count = std::min(static_cast<int>(watchedRanges.size()), maxRanges);
    rangeCount.store(0, std::memory_order_release);
    std::copy(watchedRanges.begin(), watchedRanges.begin() + count, ranges);
    rangeCount.store(count, std::memory_order_release);
}

void reset()
{
    const TableAccess access;
    used = 0;
    unrecorded = 0;
    blockSerial.store(0, std::memory_order_relaxed);
}

BlockScope::BlockScope() noexcept
{
    blockSerial.fetch_add(1, std::memory_order_relaxed);
    inBlock = true;
}

BlockScope::~BlockScope()
{
    inBlock = false;
}

Recording recorded()
{
    Recording recording;
    {
        const TableAccess access;
        recording.chains.assign(table, table + used);
        recording.blocks = blockSerial.load(std::memory_order_relaxed);
        recording.unrecorded = unrecorded;
    }
    for (auto& chain : recording.chains)
    {
        closeBlock(chain);
        chain.inLastBlock = 0;
    }
    return recording;
}

__attribute__((noinline)) void note(Call call) noexcept
{
    if (!seen.load(std::memory_order_relaxed))
        seen.store(true, std::memory_order_relaxed);
    if (!inBlock || busy)
        return;
    busy = true;
    const int depth = ::backtrace(scratch, maxFrames);
    // Below the outermost frame in a watched module lies the host, which calls the plug-in the
    // same way every time; a chain ends there.
    int outermost = -1;
    for (int i = depth - 1; i >= ownFrames && outermost < 0; --i)
        if (watched(scratch[i]))
            outermost = i;
    if (outermost >= 0)
        record(call, scratch + ownFrames, outermost + 1 - ownFrames,
               outermost + 1 < depth ? scratch[outermost + 1] : nullptr);
    busy = false;
}
} // namespace rt_probe
