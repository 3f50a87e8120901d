// What a Windows host and Explorer read from a product's module file before any instance exists:
// the bundle's layout, the three entry points and the version resource.
#include "../host/HostedProducts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <vector>

namespace
{
// Checks each product's built module as a file on disk, with the test parameter serving as an
// index into the product list. The index leads to the bundle, and from there to the module inside
// it, which carries the same file name as the bundle. One test checks that layout, one loads the
// module to look up its exports, and one reads the version data through a helper that copies the
// resource into memory.
juce::File moduleOf(size_t index)
{
    const auto bundle = hosted::bundleOf(index);
    return bundle.getChildFile("Contents").getChildFile("x86_64-win").getChildFile(bundle.getFileName());
}

struct VersionResource
{
    // Owns the data that find() points into, so those pointers last only as long as this object.
    // Empty means the resource was absent or could not be read.
    std::vector<char> bytes;

    explicit VersionResource(const juce::File& module)
    {
        const auto path = module.getFullPathName().toWideCharPointer();
        DWORD ignored = 0;
        if (const auto size = GetFileVersionInfoSizeW(path, &ignored); size > 0)
        {
            bytes.resize(size);
            if (!GetFileVersionInfoW(path, 0, size, bytes.data()))
                bytes.clear();
        }
    }

    template <typename T> const T* find(const wchar_t* key) const
    {
        void* value = nullptr;
        UINT length = 0;
        // For strings the length counts characters, not bytes, hence the halved size: a single
        // wchar_t is 2 bytes but has length 1.
        if (bytes.empty() || !VerQueryValueW(bytes.data(), key, &value, &length) || length < sizeof(T) / 2)
            return nullptr;
        return static_cast<const T*>(value);
    }

    std::optional<juce::String> text(const juce::String& name) const
    {
        // The block name is the language and code page in hex, the same pair the test checks under
        // Translation; strings filed under another pair are not found.
        const auto key = "\\StringFileInfo\\040904E4\\" + name;
        if (const auto* value = find<wchar_t>(key.toWideCharPointer()))
            return juce::String(value);
        return std::nullopt;
    }
};

struct ModuleFile : testing::TestWithParam<size_t>
{
    const hosted::Product& product() const { return hosted::products()[GetParam()]; }
};

std::string nameOf(const testing::TestParamInfo<size_t>& info)
{
    // Keeps the last word of the product name, since a test name may not contain spaces. Those
    // last words must differ between products, because test names must be unique.
    return juce::String(hosted::products()[info.param].name).fromLastOccurrenceOf(" ", false, false).toStdString();
}
} // namespace

TEST_P(ModuleFile, SitsInTheBundleUnderTheProductsName)
{
    const auto bundle = hosted::bundleOf(GetParam());
    EXPECT_EQ(bundle.getFileName(), juce::String(product().name) + ".vst3");
    EXPECT_TRUE(bundle.isDirectory());
    EXPECT_TRUE(moduleOf(GetParam()).existsAsFile()) << moduleOf(GetParam()).getFullPathName();
}

TEST_P(ModuleFile, ExportsTheThreeEntryPoints)
{
    const auto module = LoadLibraryW(moduleOf(GetParam()).getFullPathName().toWideCharPointer());
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    // EXPECT rather than ASSERT, so each missing export is reported and the module is still
    // released.
    for (const auto* entry : {"GetPluginFactory", "InitDll", "ExitDll"})
        EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(module, entry)), nullptr) << entry;
    FreeLibrary(module);
}

TEST_P(ModuleFile, CarriesTheVersionResource)
{
    const VersionResource resource(moduleOf(GetParam()));
    ASSERT_FALSE(resource.bytes.empty()) << "no version resource";

    const auto* fixed = resource.find<VS_FIXEDFILEINFO>(L"\\");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // The major number sits in the high 16 bits and the minor in the low: 0x00010000 is 1 and 0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u) << "1.0";
    EXPECT_EQ(fixed->dwFileVersionLS, 0u) << ".0.0";
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);

    // US English, Windows-1252.
    const auto* translation = resource.find<WORD>(L"\\VarFileInfo\\Translation");
    ASSERT_NE(translation, nullptr);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04E4);

    const struct
    {
        const char* name;
        juce::String expected;
    } texts[] = {
        {"CompanyName", "Orvask"},
        {"FileDescription", product().name},
        {"ProductName", product().name},
        {"FileVersion", "1.0"},
        {"ProductVersion", "1.0"},
    };
    for (const auto& [name, expected] : texts)
    {
        const auto value = resource.text(name);
        // Must stop here on a missing string, as the next line dereferences the value.
        ASSERT_TRUE(value.has_value()) << name;
        EXPECT_EQ(*value, expected) << name;
    }
}

// The end is exclusive, so indices run from 0 to size - 1 and a product added to the list is
// covered without a change here.
INSTANTIATE_TEST_SUITE_P(EveryProduct, ModuleFile, testing::Range<size_t>(0, hosted::products().size()), nameOf);
