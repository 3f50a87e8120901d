#pragma once

#include "dsp/ChainSlots.h"

#include <cstdint>

// The five character sections. The row index is the single-section product variant and the
// editor's section index; `slot` is the section's place in the chain, which is a different order.
struct SectionInfo
{
    const char* displayName;
    const char* amountId;
    const char* enableId;
    std::int64_t slot;
};

inline constexpr int numSections = 5;

// The rows by name; a row is also the variant of that section's own product.
inline constexpr int bodySection = 0, tapeSection = 1, sheenSection = 2, attackSection = 3, densitySection = 4;
inline constexpr int fullChainVariant = -1;

inline constexpr SectionInfo sectionTable[numSections] = {
    {"Body", "weight", "body_enabled", 1},       {"Tape", "heat", "tape_enabled", 3},
    {"Sheen", "air", "sheen_enabled", 4},        {"Attack", "punch", "attack_enabled", 5},
    {"Density", "ignite", "density_enabled", 2},
};

inline constexpr const char* slotParameterIds[numChainSlots] = {"in",  "weight", "ignite", "heat",
                                                                "air", "punch",  "out"};

inline constexpr const char* slotDisplayNames[numChainSlots] = {"Input (dB)", "Body",   "Density",    "Tape",
                                                                "Sheen",      "Attack", "Output (dB)"};

inline constexpr const char* switchNameSuffix = " Enabled";

inline constexpr const char* limiterEnabledId = "limiter_enabled";
inline constexpr const char* limiterThresholdId = "limiter_threshold";
inline constexpr const char* limiterReleaseId = "limiter_release";

// The unit of a parameter's value, for tools that print ranges; hosts are shown none (the framework's
// default). Amounts, switches and the limiter's release (a control on the limiter's own scale) have
// none.
struct ParameterUnit
{
    const char* id;
    const char* unit;
};
inline constexpr ParameterUnit parameterUnits[] = {{slotParameterIds[inputGainSlot], "dB"},
                                                   {slotParameterIds[outputGainSlot], "dB"},
                                                   {limiterThresholdId, "dB"}};

// Dial captions, indexed 0 input, 1 output, 2 + section row.
inline constexpr const char* sectionCaptions[7] = {"INPUT", "OUTPUT", "BODY",   "TAPE",
                                                   "SHEEN", "ATTACK", "DENSITY"};

inline constexpr bool isFullChain(int variant) noexcept
{
    return variant < 0;
}

// The five sections appear in three orders: the table row (the product variant and the editor's
// section index), the chain slot (processing order, 1 to 5) and the editor's dial index (2 to 6,
// after the input and output dials). These are the only conversions between them.
inline constexpr int inputDial = 0, outputDial = 1;
inline constexpr int firstSectionDial = 2;
inline constexpr int numDials = firstSectionDial + numSections;

constexpr int slotOfSection(int row) noexcept
{
    return static_cast<int>(sectionTable[row].slot);
}

// -1 for a slot that holds no section (the gains).
constexpr int sectionOfSlot(int slot) noexcept
{
    for (int row = 0; row < numSections; ++row)
        if (sectionTable[row].slot == slot)
            return row;
    return -1;
}

constexpr int dialOfSection(int row) noexcept
{
    return firstSectionDial + row;
}

// -1 for the input and output dials.
constexpr int sectionOfDial(int dial) noexcept
{
    return dial >= firstSectionDial ? dial - firstSectionDial : -1;
}
