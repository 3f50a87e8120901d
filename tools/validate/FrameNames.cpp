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
        return {"?", {}, reinterpret_cast<std::uintptr_t>(returnAddress)};
    if (place->function.name.empty())
        return {place->module, {}, place->offset + 1};
    // The offset of the return address, as a disassembly of the function shows the next
    // instruction after the call.
    return {place->module, demangled(place->function.name), place->offset + 1 - place->function.start};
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
                return FrameName{boundPlace->module, demangled(name), std::nullopt};
        return FrameName{place->module, demangled(name) + stubSuffix, std::nullopt};
    }
    return FrameName{place->module, demangled(name), std::nullopt};
}

std::string FrameName::qualifiedName() const
{
    // The parameter list opens at the first parenthesis outside template arguments; an operator
    // named with parentheses ("operator()") keeps its own pair.
    static const std::string anonymous = "(anonymous namespace)";
    int angles = 0;
    for (size_t i = 0; i < function.size(); ++i)
    {
        const char c = function[i];
        if (function.compare(i, anonymous.size(), anonymous) == 0)
            i += anonymous.size() - 1;
        else if (c == '<')
            ++angles;
        else if (c == '>' && angles > 0)
            --angles;
        else if (c == '(' && angles == 0)
        {
            if (function.compare(i, 2, "()") == 0 && i >= 8 && function.compare(i - 8, 8, "operator") == 0)
            {
                ++i;
                continue;
            }
            return function.substr(0, i);
        }
    }
    return function;
}

bool FrameName::isFunction(const std::string& name) const
{
    // A function template's instance is named with its arguments ("f<float>") and, demangled,
    // its return type ("void f<float>(int)"): the arguments go, the suffix match leaves the type.
    auto qualified = qualifiedName();
    if (!qualified.empty() && qualified.back() == '>')
    {
        int depth = 0;
        for (auto i = qualified.size(); i-- > 0;)
        {
            depth += qualified[i] == '>' ? 1 : qualified[i] == '<' ? -1 : 0;
            if (depth == 0)
            {
                qualified.resize(i);
                break;
            }
        }
    }
    return qualified == name || (qualified.size() > name.size() + 2 &&
                                 qualified.compare(qualified.size() - name.size() - 2, std::string::npos, "::" + name) == 0);
}

std::string FrameName::text() const
{
    if (!offset)
        return function;
    if (function.empty())
        return hex(*offset, module == "?" ? "0x%zx" : "+0x%zx");
    return function + hex(*offset, " +0x%zx");
}
} // namespace rt_probe
