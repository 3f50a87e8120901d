#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rt_probe
{
// The function symbols of one ELF file. A plug-in exports only its entry points, so the loader
// (dladdr) cannot name its inner functions; the file's full symbol table can, unless stripped.
class ElfSymbols
{
public:
    explicit ElfSymbols(const std::string& path);

    struct Function
    {
        std::string name; // mangled; empty when no symbol covers the address
        std::uintptr_t start = 0;
    };

    // The function covering `offset` (relative to the load address).
    Function functionAt(std::uintptr_t offset) const;

    struct Symbol
    {
        std::uintptr_t start, size;
        std::string name;
    };

private:
    std::vector<Symbol> symbols; // by start
};
} // namespace rt_probe
