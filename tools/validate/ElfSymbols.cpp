/*
 * Turns an ELF file's symbol tables into a list of functions sorted by start address and looks
 * addresses up in it. The constructor does all the file work: it maps the file, checks the header,
 * picks a symbol table, copies the function names out, adds an entry for each named linkage stub
 * and sorts. The mapping ends with the constructor, so the list holds copies and no pointers into
 * the file. A file that cannot be mapped or has another layout leaves the list empty, and lookups
 * then return an empty name.
 */
#include "ElfSymbols.h"

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt_probe
{
namespace
{
// The file mapped for reading while its tables are copied out.
class MappedFile
{
public:
    // Any failure leaves `data` null and `size` 0, which makes at() return null for every request,
    // so callers need no separate test for a failed open.
    explicit MappedFile(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat info = {};
        // mmap refuses a length of zero, so an empty file is treated like one that did not open.
        if (::fstat(fd, &info) == 0 && info.st_size > 0)
        {
            void* mapped = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED)
            {
                data = static_cast<const char*>(mapped);
                size = static_cast<size_t>(info.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile()
    {
        if (data != nullptr)
            ::munmap(const_cast<char*>(data), size);
    }
    // A copy would unmap the same range a second time.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // A pointer to `count` objects at `offset`, or null when they do not lie inside the file.
    template <typename T> const T* at(std::uint64_t offset, std::uint64_t count = 1) const
    {
        // The offset is tested first so that `size - offset` cannot wrap, and dividing the
        // remainder avoids the overflow that `count * sizeof(T)` could have. With size 100, offset
        // 40 and 24-byte objects, 60 / 24 gives 2: a count of 2 passes, 3 does not.
        if (data == nullptr || offset > size || count > (size - offset) / sizeof(T))
            return nullptr;
        return reinterpret_cast<const T*>(data + offset);
    }

private:
    const char* data = nullptr;
    size_t size = 0;
};

// The first section of this type whose link is a valid section index. The result points into the
// mapping and must not outlive `file`.
const Elf64_Shdr* section(const MappedFile& file, const Elf64_Ehdr& header, unsigned type)
{
    const auto* sections = file.at<Elf64_Shdr>(header.e_shoff, header.e_shnum);
    if (sections == nullptr)
        return nullptr;
    for (unsigned i = 0; i < header.e_shnum; ++i)
        if (sections[i].sh_type == type && sections[i].sh_link < header.e_shnum)
            return &sections[i];
    return nullptr;
}

const Elf64_Shdr* namedSection(const MappedFile& file, const Elf64_Ehdr& header, const char* name)
{
    const auto* sections = file.at<Elf64_Shdr>(header.e_shoff, header.e_shnum);
    if (sections == nullptr || header.e_shstrndx >= header.e_shnum)
        return nullptr;
    const auto& names = sections[header.e_shstrndx];
    // The terminating zero is compared too, so looking for ".plt" does not stop at ".plt.sec".
    const auto length = std::strlen(name) + 1;
    for (unsigned i = 0; i < header.e_shnum; ++i)
        if (sections[i].sh_name < names.sh_size)
            if (const auto* text = file.at<char>(names.sh_offset + sections[i].sh_name, length))
                if (std::memcmp(text, name, length) == 0)
                    return &sections[i];
    return nullptr;
}

const Elf64_Shdr* linked(const MappedFile& file, const Elf64_Ehdr& header, const Elf64_Shdr& from)
{
    return from.sh_link < header.e_shnum
               ? file.at<Elf64_Shdr>(header.e_shoff + from.sh_link * sizeof(Elf64_Shdr))
               : nullptr;
}

// A symbol's name from a string table, or null when it does not lie inside it.
const char* nameIn(const MappedFile& file, const Elf64_Shdr& strings, std::uint32_t offset, size_t& length)
{
    // This also keeps the subtraction below from wrapping.
    if (offset >= strings.sh_size)
        return nullptr;
    const char* name = file.at<char>(strings.sh_offset + offset, strings.sh_size - offset);
    // A name without a terminator ends where the table ends. `length` is written only on success,
    // so callers set it to 0 first.
    if (name != nullptr)
        length = ::strnlen(name, strings.sh_size - offset);
    return name;
}

// A call to another module's function goes through a stub in the procedure linkage table, one
// per relocation in .rela.plt, in its order: named "function@plt" as a disassembly names them.
void addLinkageStubs(const MappedFile& file, const Elf64_Ehdr& header,
                     std::vector<ElfSymbols::Symbol>& symbols)
{
    constexpr std::uintptr_t stubSize = 16;
    const auto* relocations = namedSection(file, header, ".rela.plt");
    // With indirect-branch tracking the stubs called are in .plt.sec; otherwise .plt, whose
    // first entry is the resolver's.
    const auto* separate = namedSection(file, header, ".plt.sec");
    const auto* stubs = separate != nullptr ? separate : namedSection(file, header, ".plt");
    // The entry size has to match because the table is indexed as an array of Elf64_Rela below.
    if (relocations == nullptr || stubs == nullptr || relocations->sh_entsize != sizeof(Elf64_Rela))
        return;
    // Two links lead to the names: the relocations point to the dynamic symbol table, and that to
    // its string table.
    const auto* dynamicSymbols = linked(file, header, *relocations);
    const auto* dynamicNames = dynamicSymbols != nullptr ? linked(file, header, *dynamicSymbols) : nullptr;
    if (dynamicNames == nullptr || dynamicSymbols->sh_entsize != sizeof(Elf64_Sym))
        return;
    const auto count = relocations->sh_size / sizeof(Elf64_Rela);
    const auto* entries = file.at<Elf64_Rela>(relocations->sh_offset, count);
    const auto symbolCount = dynamicSymbols->sh_size / sizeof(Elf64_Sym);
    const auto* targets = file.at<Elf64_Sym>(dynamicSymbols->sh_offset, symbolCount);
    if (entries == nullptr || targets == nullptr)
        return;

    // With .plt at 0x1020, relocation 0 has its stub at 0x1030 and relocation 2 at 0x1050; with
    // .plt.sec at 0x1100, relocation 0 is at 0x1100 itself.
    const std::uintptr_t first = stubs->sh_addr + (separate != nullptr ? 0 : stubSize);
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const auto index = ELF64_R_SYM(entries[i].r_info);
        size_t length = 0;
        const char* name =
            index < symbolCount ? nameIn(file, *dynamicNames, targets[index].st_name, length) : nullptr;
        // A relocation without a symbol name gets no entry, but `i` still counts it, so the stubs
        // after it keep their right addresses.
        if (name != nullptr && length > 0)
            symbols.push_back({first + i * stubSize, stubSize, std::string(name, length) + "@plt"});
    }
}
} // namespace

ElfSymbols::ElfSymbols(const std::string& path)
{
    const MappedFile file(path);
    const auto* header = file.at<Elf64_Ehdr>(0);
    // Everything after this reads the 64-bit structures, so the class and the section header size
    // are settled before any offset from the header is used.
    if (header == nullptr || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_shentsize != sizeof(Elf64_Shdr))
        return;

    // The full table when the file still has it, otherwise what the loader sees.
    const auto* table = section(file, *header, SHT_SYMTAB);
    if (table == nullptr)
        table = section(file, *header, SHT_DYNSYM);
    if (table == nullptr || table->sh_entsize != sizeof(Elf64_Sym))
        return;
    const auto* strings = linked(file, *header, *table);
    const auto count = table->sh_size / sizeof(Elf64_Sym);
    const auto* entries = file.at<Elf64_Sym>(table->sh_offset, count);
    if (strings == nullptr || entries == nullptr)
        return;

    for (std::uint64_t i = 0; i < count; ++i)
    {
        const auto& entry = entries[i];
        const auto type = ELF64_ST_TYPE(entry.st_info);
        size_t length = 0;
        const char* name = nameIn(file, *strings, entry.st_name, length);
        // A value of 0 marks a function imported from another module, which has no code here; its
        // stub is added below instead.
        if ((type == STT_FUNC || type == STT_GNU_IFUNC) && entry.st_value != 0 && name != nullptr)
            symbols.push_back({entry.st_value, entry.st_size, std::string(name, length)});
    }
    // The stubs are appended out of order, so this has to come before the sort.
    addLinkageStubs(file, *header, symbols);
    std::sort(symbols.begin(), symbols.end(),
              [](const Symbol& a, const Symbol& b) { return a.start < b.start; });
}

ElfSymbols::Function ElfSymbols::functionAt(std::uintptr_t offset) const
{
    // Finds the first symbol that starts after `offset`; the one before it is the nearest start at
    // or below.
    auto after = std::upper_bound(symbols.begin(), symbols.end(), offset,
                                  [](std::uintptr_t value, const Symbol& s) { return value < s.start; });
    // Aliases share a start; any of them names the code, and the search lands on the last.
    while (after != symbols.begin())
    {
        const auto& candidate = *std::prev(after);
        // A symbol of size 0 counts as one byte long, so it still matches its own start address.
        if (offset < candidate.start + std::max<std::uintptr_t>(candidate.size, 1))
            return {candidate.name, candidate.start};
        // Only symbols sharing that nearest start are tried. With aliases at 0x100 of sizes 0x40
        // and 0, offset 0x120 misses the empty one if it sorts last, and one step back finds the
        // other. The test for begin() comes first because stepping back two needs two elements.
        if (std::prev(after) == symbols.begin() || std::prev(after, 2)->start != candidate.start)
            break;
        --after;
    }
    return {};
}
} // namespace rt_probe
