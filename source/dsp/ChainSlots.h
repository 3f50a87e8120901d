#pragma once

// Places in the chain, in processing order. Slot 6 + s holds the on/off switch of section slot s.
enum ChainSlot
{
    inputGainSlot = 0,
    bodySlot = 1,
    densitySlot = 2,
    tapeSlot = 3,
    sheenSlot = 4,
    attackSlot = 5,
    outputGainSlot = 6,
};

inline constexpr int numChainSlots = 7;
inline constexpr int numSlotValues = 12;

// Where the on/off switch of section slot 1..5 sits among the slot values.
constexpr int switchIndexOfSlot(int slot) noexcept
{
    return outputGainSlot + slot;
}
