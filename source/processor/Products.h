#pragma once

#include "ProductTable.h"
#include "processor/SectionTable.h"

// The row of the product built around `variant` (any negative variant is the full chain), from the
// product table the build generates from cmake/Products.cmake.
constexpr const ProductRow& productRowFor(int variant) noexcept
{
    for (const auto& row : productTable)
        if (isFullChain(row.variant) ? isFullChain(variant) : row.variant == variant)
            return row;
    return productTable[0];
}
