// The factory preset table against the products it describes: the generator and the renderer
// find a product's presets by its name and set them by parameter id.
#include "processor/FactoryPresets.h"
#include "processor/ParameterLayout.h"
#include "processor/PyrelleFinish.h"

#include <gtest/gtest.h>

#include <set>

TEST(FactoryPresetTable, EveryProductHasNamedPresetsOfItsOwnParametersWithinRange)
{
    for (const int variant : {fullChainVariant, bodySection, tapeSection, sheenSection, attackSection, densitySection})
    {
        const auto* product = presetsOfVariant(variant);
        ASSERT_NE(product, nullptr) << variant;
        EXPECT_EQ(juce::String(product->productName), productNameFor(variant));
        EXPECT_GE(product->count, isFullChain(variant) ? 10 : 3) << product->productName;

        PyrelleFinish processor(variant);
        std::set<juce::String> names;
        for (int i = 0; i < product->count; ++i)
        {
            const auto& preset = product->presets[i];
            const juce::String name(preset.name);
            EXPECT_TRUE(names.insert(name.toLowerCase()).second) << "two presets named " << name;
            // The name is also the preset's file name on every system.
            EXPECT_TRUE(name.isNotEmpty() && !name.containsAnyOf("/\\:*?\"<>|") && name.trim() == name) << name;
            EXPECT_TRUE(juce::String(preset.description).isNotEmpty()) << name;

            for (const auto& value : preset.values)
            {
                if (value.parameterId == nullptr)
                    continue;
                const auto* parameter = processor.getParameterTree().getParameter(value.parameterId);
                ASSERT_NE(parameter, nullptr) << name << ": " << value.parameterId;
                const auto& range = parameter->getNormalisableRange();
                EXPECT_TRUE(value.value >= range.start && value.value <= range.end) << name << ": " << value.parameterId;
                // A value between steps would be saved as the nearer step, not as the table says.
                EXPECT_NEAR(range.snapToLegalValue(value.value), value.value, 1e-4f) << name << ": " << value.parameterId;
            }
        }
    }
}
