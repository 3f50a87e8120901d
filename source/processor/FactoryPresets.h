#pragma once

#include "Products.h"
#include "SectionTable.h"

// The factory presets every product ships, as preset files hosts read on their own (VST3 and
// LV2), made from this table at build time. The plug-in itself keeps its one program, "Default".
//
// Values are in each parameter's own units (gains in dB, amounts 0 to 1, switches 0 or 1, the
// limiter's threshold in dB and its release on the limiter's own scale); a parameter a preset does not name is at its
// default. Each set was chosen from the sections' measured curves and the renderer's loudness
// report on the demo programme; the README's preset table gives what each adds there. The limiter
// makes up its threshold, so a preset with it on is that much louder, and clips what would pass
// full scale.
struct PresetValue
{
    const char* parameterId;
    float value;
};

inline constexpr int maxPresetValues = 14;

struct FactoryPreset
{
    const char* name;
    const char* description;
    PresetValue values[maxPresetValues];
};

struct ProductPresets
{
    const char* productName; // as the product reports itself to a host
    int variant;
    const FactoryPreset* presets;
    int count;
};

namespace factory_presets
{
inline constexpr FactoryPreset fullChain[] = {
    {"Gentle Glue", "a touch of every section, and the limiter's 1 dB of make-up gain with a clip at full scale",
     {{"weight", 0.2f}, {"ignite", 0.2f}, {"heat", 0.15f}, {"air", 0.15f}, {"punch", 0.1f},
      {"limiter_enabled", 1}, {"limiter_threshold", -1.0f}}},
    {"Warm Master", "fuller low end and tape warmth, the top left alone",
     {{"weight", 0.4f}, {"heat", 0.35f}, {"ignite", 0.1f}, {"limiter_enabled", 1}, {"limiter_threshold", -1.0f}}},
    {"Bright and Open", "air and presence on top, a little snap, no extra weight",
     {{"air", 0.5f}, {"punch", 0.2f}, {"ignite", 0.15f}, {"limiter_enabled", 1}, {"limiter_threshold", -1.0f}}},
    {"Punchy Drums", "lifts hits and gives kicks body; for a drum bus",
     {{"weight", 0.3f}, {"heat", 0.2f}, {"punch", 0.6f}, {"limiter_enabled", 1}, {"limiter_threshold", -1.0f},
      {"limiter_release", 50.0f}}},
    {"Tape Warmth", "the tape stage driven with a little body: rounder, softer edges",
     {{"weight", 0.2f}, {"heat", 0.6f}}},
    {"Vocal Presence", "brings a voice forward: presence, detail and a little snap, no low end added",
     {{"ignite", 0.3f}, {"air", 0.4f}, {"punch", 0.15f}, {"body_enabled", 0}}},
    {"Bass Weight", "a heavier, saturated low end for bass or a thin mix",
     {{"weight", 0.75f}, {"heat", 0.2f}}},
    {"Dense and Loud", "driven in, dense and saturated, its peaks clipped at full scale by the limiter: a loud master",
     {{"in", 4.0f}, {"weight", 0.3f}, {"ignite", 0.5f}, {"heat", 0.4f}, {"air", 0.2f},
      {"limiter_enabled", 1}, {"limiter_threshold", -1.0f}, {"limiter_release", 60.0f}}},
    {"Transient Snap", "the attack stage alone, sharper edges and nothing else; 3 dB down so its peaks stay below full scale",
     {{"punch", 0.6f}, {"out", -3.0f}}},
    {"Lo-Fi Crush", "everything driven hard and the output pulled back: a saturated effect",
     {{"in", 6.0f}, {"weight", 0.5f}, {"ignite", 0.8f}, {"heat", 1.0f}, {"out", -6.0f}}},
    {"Clean Limiter", "the limiter alone: 1 dB of make-up gain, and whatever would pass full scale clipped there",
     {{"limiter_enabled", 1}, {"limiter_threshold", -1.0f}}},
    {"Balanced Finish", "every section a quarter of the way and 2 dB of the limiter's make-up gain: fuller, denser and brighter at once",
     {{"weight", 0.25f}, {"ignite", 0.25f}, {"heat", 0.25f}, {"air", 0.2f}, {"punch", 0.15f},
      {"limiter_enabled", 1}, {"limiter_threshold", -2.0f}, {"limiter_release", 150.0f}}},
};

inline constexpr FactoryPreset body[] = {
    {"Subtle Weight", "a little more low end, hardly heard as an effect", {{"weight", 0.25f}}},
    {"Full Low End", "a clearly fuller, warmer bottom", {{"weight", 0.5f}}},
    {"Heavy Bottom", "a big, saturated low end for bass and thin sources", {{"weight", 0.85f}}},
};

inline constexpr FactoryPreset tape[] = {
    {"Light Saturation", "raises quiet detail and rounds peaks gently", {{"heat", 0.2f}}},
    {"Warm Tape", "audible warmth and softer edges", {{"heat", 0.45f}}},
    {"Hot Tape", "driven hard: thick and compressed", {{"heat", 0.8f}}},
};

inline constexpr FactoryPreset sheen[] = {
    {"Soft Air", "a little air on top", {{"air", 0.2f}}},
    {"Clear Presence", "presence and air: brings a source forward", {{"air", 0.45f}}},
    {"Bright Sheen", "a strong, saturated top for dull material", {{"air", 0.75f}}},
};

inline constexpr FactoryPreset attack[] = {
    {"Gentle Snap", "slightly sharper transients", {{"punch", 0.25f}}},
    {"Punchy", "clearly lifted hits for drums and plucks", {{"punch", 0.5f}}},
    {"Hard Hits", "strong transients, the steady part pulled back", {{"punch", 0.85f}}},
};

inline constexpr FactoryPreset density[] = {
    {"Detail Lift", "raises low-level detail a little", {{"ignite", 0.25f}}},
    {"Dense", "quiet parts brought up, loud ones left: a denser sound", {{"ignite", 0.5f}}},
    {"Thick Wall", "heavy density and top emphasis", {{"ignite", 0.85f}}},
};

template <int N>
constexpr ProductPresets of(int variant, const FactoryPreset (&presets)[N]) noexcept
{
    return {productRowFor(variant).name, variant, presets, N};
}
} // namespace factory_presets

// Every product's presets, in the product table's order.
inline constexpr ProductPresets productPresets[] = {
    factory_presets::of(bodySection, factory_presets::body),
    factory_presets::of(tapeSection, factory_presets::tape),
    factory_presets::of(sheenSection, factory_presets::sheen),
    factory_presets::of(attackSection, factory_presets::attack),
    factory_presets::of(densitySection, factory_presets::density),
    factory_presets::of(fullChainVariant, factory_presets::fullChain),
};

constexpr const ProductPresets* presetsOfVariant(int variant) noexcept
{
    for (const auto& product : productPresets)
        if (product.variant == variant)
            return &product;
    return nullptr;
}
