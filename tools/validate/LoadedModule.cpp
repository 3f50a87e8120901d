/*
 * Finds the address ranges of executable code in the modules loaded into the process, chosen by
 * folder or by an address inside one. Both public functions pass a test to executableSegments,
 * which walks the loader's list and collects ranges from the modules that pass. The result is a
 * snapshot and does not follow later loading or unloading.
 */
#include "LoadedModule.h"

#include <dlfcn.h>
#include <filesystem>
#include <link.h>

namespace rt_probe
{
namespace
{
template <typename Wanted> std::vector<CodeRange> executableSegments(Wanted wanted)
{
    struct Search
    {
        Wanted& wanted;
        std::vector<CodeRange> ranges;
    } search{wanted, {}};

    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data)
        {
            auto& s = *static_cast<Search*>(data);
            // Returning 0 moves on to the next module; any other value would end the walk.
            if (!s.wanted(*info))
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0)
                {
                    // Segment addresses in the file are relative to where the module was loaded.
                    const auto begin = static_cast<std::uintptr_t>(info->dlpi_addr + segment.p_vaddr);
                    s.ranges.push_back({begin, begin + segment.p_memsz});
                }
            }
            return 0;
        },
        &search);
    return search.ranges;
}

// Paths compared after resolving links and relative parts, as the loader may have been given
// either form.
std::string canonical(const std::string& path)
{
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}
} // namespace

std::vector<CodeRange> codeLoadedFrom(const std::string& folder)
{
    // The slash keeps "/a/plug" from matching "/a/plugins/x.so".
    const auto prefix = canonical(folder) + "/";
    return executableSegments([&](const dl_phdr_info& info)
                              { return canonical(info.dlpi_name).rfind(prefix, 0) == 0; });
}

std::vector<CodeRange> codeOfModuleHolding(const void* address)
{
    Dl_info symbol{};
    link_map* module = nullptr;
    if (::dladdr1(address, &symbol, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 ||
        module == nullptr)
        return {};
    // The load address identifies the module in the walk, so no paths need comparing.
    const auto base = module->l_addr;
    return executableSegments([base](const dl_phdr_info& info) { return info.dlpi_addr == base; });
}
} // namespace rt_probe
