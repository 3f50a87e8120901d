#pragma once

#include "RealtimeProbe.h"

#include <string>
#include <vector>

namespace rt_probe
{
// The executable code of the shared objects loaded into this process from files inside `folder`
// (a plug-in bundle); empty when none is loaded from there.
std::vector<CodeRange> codeLoadedFrom(const std::string& folder);

// The code of the shared object that holds `address`.
std::vector<CodeRange> codeOfModuleHolding(const void* address);
} // namespace rt_probe
