#pragma once

#include "processor/PyrelleFinish.h"

#include <array>

// The products a fuzz input may address: its first byte, modulo the count, is the index here.
inline constexpr std::array<int, 6> fuzzedVariants{-1, 0, 1, 2, 3, 4};
