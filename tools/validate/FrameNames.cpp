#include "FrameNames.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>

namespace rt_probe
{
namespace
{
std::string demangled(const std::string& name)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (readable == nullptr)
        return name;
    std::string result(readable);
    std::free(readable);
    return result;
}

std::string fileName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string hex(std::uintptr_t value, const char* format)
{
    char text[32];
    std::snprintf(text, sizeof(text), format, static_cast<size_t>(value));
    return text;
}

constexpr unsigned char callOpcode = 0xe8; // call with a 32-bit displacement
constexpr int callLength = 5;
constexpr const char* stubSuffix = "@plt";
} // namespace

std::optional<FrameNames::Place> FrameNames::placeOf(const void* address)
{
    Dl_info info{};
    link_map* module = nullptr;
    if (::dladdr1(address, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 ||
        module == nullptr)
        return std::nullopt;

    // The loader names the program itself with an empty path.
    const bool program = module->l_name == nullptr || module->l_name[0] == '\0';
    Place place;
    place.path = program ? "/proc/self/exe" : module->l_name;
    place.module = program ? program_invocation_short_name : fileName(place.path);
    auto& symbols = modules[place.path];
    if (symbols == nullptr)
        symbols = std::make_unique<ElfSymbols>(place.path);
    place.offset = reinterpret_cast<std::uintptr_t>(address) - module->l_addr;
    place.function = symbols->functionAt(place.offset);
    if (place.function.name.empty() && info.dli_sname != nullptr)
        place.function = {info.dli_sname, reinterpret_cast<std::uintptr_t>(info.dli_saddr) - module->l_addr};
    return place;
}

FrameName FrameNames::nameOf(const void* returnAddress)
{
    // One byte back lands inside the call instruction, which belongs to the caller.
    const auto place = placeOf(static_cast<const char*>(returnAddress) - 1);
    if (!place)
        return {"?", hex(reinterpret_cast<std::uintptr_t>(returnAddress), "0x%zx")};
    if (place->function.name.empty())
        return {place->module, hex(place->offset + 1, "+0x%zx")};
    // The offset of the return address, as a disassembly of the function shows the next
    // instruction after the call.
    return {place->module,
            demangled(place->function.name) + hex(place->offset + 1 - place->function.start, " +0x%zx")};
}

std::optional<FrameName> FrameNames::calleeBefore(const void* returnAddress)
{
    const auto* call = static_cast<const unsigned char*>(returnAddress) - callLength;
    if (call[0] != callOpcode)
        return std::nullopt;
    std::int32_t displacement = 0;
    std::memcpy(&displacement, call + 1, sizeof(displacement));
    const auto* target = static_cast<const char*>(returnAddress) + displacement;

    // Bytes that only look like a call rarely land exactly on the start of a named function.
    const auto place = placeOf(target);
    if (!place || place->function.name.empty() || place->function.start != place->offset)
        return std::nullopt;
    auto name = place->function.name;
    if (name.size() > std::strlen(stubSuffix) && name.compare(name.size() - 4, 4, stubSuffix) == 0)
    {
        // The stub leads to whichever module the loader bound the name to.
        name.resize(name.size() - 4);
        Dl_info bound{};
        if (void* destination = ::dlsym(RTLD_DEFAULT, name.c_str());
            destination != nullptr && ::dladdr(destination, &bound) != 0)
            if (const auto boundPlace = placeOf(destination))
                return FrameName{boundPlace->module, demangled(name)};
        return FrameName{place->module, demangled(name) + stubSuffix};
    }
    return FrameName{place->module, demangled(name)};
}
} // namespace rt_probe
