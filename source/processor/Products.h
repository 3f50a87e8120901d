#pragma once

#include "ProductTable.h"
#include "processor/SectionTable.h"

#include <string_view>

// The row of the product built around `variant` (any negative variant is the full chain), from the
// product table the build generates from cmake/Products.cmake.
constexpr const ProductRow& productRowFor(int variant) noexcept
{
    for (const auto& row : productTable)
        if (isFullChain(row.variant) ? isFullChain(variant) : row.variant == variant)
            return row;
    return productTable[0];
}

// The product a user names: its whole name or its last words ("Orvask Telleran Body", "Body",
// "Zephane Master", "Master"), in any case; null when no product is named so.
constexpr const ProductRow* productNamed(std::string_view name) noexcept
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto sameText = [&](std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (lower(a[i]) != lower(b[i]))
                return false;
        return true;
    };
    if (name.empty())
        return nullptr;
    for (const auto& row : productTable)
    {
        const std::string_view full = row.name;
        if (sameText(full, name) ||
            (full.size() > name.size() && full[full.size() - name.size() - 1] == ' ' &&
             sameText(full.substr(full.size() - name.size()), name)))
            return &row;
    }
    return nullptr;
}

// The name a user may type for a product: its whole name without the words every product's name
// starts with, the maker's line ("Body", "Zephane Master").
constexpr std::string_view shortNameOf(const ProductRow& row) noexcept
{
    const std::string_view first = productTable[0].name;
    size_t common = first.size();
    for (const auto& other : productTable)
    {
        const std::string_view name = other.name;
        size_t same = 0;
        while (same < common && same < name.size() && name[same] == first[same])
            ++same;
        common = same;
    }
    while (common > 0 && first[common - 1] != ' ')
        --common;
    return std::string_view(row.name).substr(common);
}
