#pragma once

#include "ElfSymbols.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rt_probe
{
struct FrameName
{
    std::string module;   // the file's name, without its folder; "?" when no module holds the place
    std::string function; // demangled; empty where the module has no name for the place
    // Where the call returns to: into `function`, which tells apart two calls in one function and,
    // in an optimised build, where a function inlined into it made the call; into the module when
    // it has no name there (the address itself when no module holds it). A function named from a
    // call instruction has none.
    std::optional<std::uintptr_t> offset;
    // A function that ended in a jump to the next one instead of a call, so it has no frame on
    // the stack (operator delete jumping to free); found from the call instruction before.
    bool jumpedFrom = false;

    // The function's name without its parameters ("juce::Foo::bar" for "juce::Foo::bar(int) const").
    std::string qualifiedName() const;
    // Whether this is the function `name` ("Foo::bar", "bar") in whatever namespace or class holds it.
    bool isFunction(const std::string& name) const;
    // As a person reads it: "f(int) +0x2d", "+0x1c40" in a nameless place, or "f(int)".
    std::string text() const;
};

// Names return addresses after the fact (it reads files and allocates), keeping each module's
// symbol table for the next address.
class FrameNames
{
public:
    FrameName nameOf(const void* returnAddress);

    // The function the call instruction before `returnAddress` calls, when it is a direct call to
    // a named function (through its linkage stub, the function the stub leads to); offset-free.
    std::optional<FrameName> calleeBefore(const void* returnAddress);

private:
    struct Place
    {
        std::string path, module;
        ElfSymbols::Function function;
        std::uintptr_t offset = 0;
    };
    std::optional<Place> placeOf(const void* address);

    std::map<std::string, std::unique_ptr<ElfSymbols>> modules;
};
} // namespace rt_probe
