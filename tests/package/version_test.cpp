// Every module of the install folder carries the product's version record, with the project's
// version in both its numbers and its texts; the control's says that it registers itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// OMBRIX_INSTALL names the install folder as a path of the build machine; Wine shows that
// machine's root as drive Z:.
fs::path InstallFolder() {
    wchar_t folder[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"OMBRIX_INSTALL", folder, MAX_PATH);
    std::wstring path = folder;
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::vector<fs::path> Modules() {
    std::vector<fs::path> modules;
    for (const auto& entry : fs::recursive_directory_iterator(InstallFolder())) {
        std::wstring extension = entry.path().extension().wstring();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::towlower);
        if (entry.is_regular_file() && (extension == L".dll" || extension == L".ocx")) modules.push_back(entry.path());
    }
    return modules;
}

class VersionRecord {
  public:
    explicit VersionRecord(const fs::path& file) {
        DWORD ignored = 0;
        DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
        if (size == 0) return;
        bytes_.resize(size);
        if (!::GetFileVersionInfoW(file.c_str(), 0, size, bytes_.data())) bytes_.clear();
    }

    const VS_FIXEDFILEINFO* Fixed() const {
        void* value = nullptr;
        UINT length = 0;
        if (bytes_.empty() || !::VerQueryValueW(bytes_.data(), L"\\", &value, &length) ||
            length < sizeof(VS_FIXEDFILEINFO))
            return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }

    // The text of `name` in the US English block; nothing when the record has no such value.
    std::optional<std::wstring> Text(const wchar_t* name) const {
        std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        if (bytes_.empty() || !::VerQueryValueW(bytes_.data(), key.c_str(), &value, &length)) return std::nullopt;
        const auto* text = static_cast<const wchar_t*>(value);
        return std::wstring(text, wcsnlen(text, length));
    }

  private:
    std::vector<BYTE> bytes_;
};

std::string Narrow(const fs::path& path) {
    return path.filename().string();
}

TEST(VersionRecords, EveryModuleCarriesTheProjectVersion) {
    const std::vector<fs::path> modules = Modules();
    auto has = [&modules](const wchar_t* name) {
        return std::any_of(modules.begin(), modules.end(), [name](const fs::path& p) { return p.filename() == name; });
    };
    ASSERT_TRUE(has(L"Ombrix_8300.ocx"));
    ASSERT_TRUE(has(L"StreamClient_8200.dll"));
    ASSERT_TRUE(has(L"DomeSetup.dll"));  // in the PTZ folder

    const std::wstring version = std::to_wstring(OMBRIX_VERSION_MAJOR) + L"." + std::to_wstring(OMBRIX_VERSION_MINOR) +
                                 L"." + std::to_wstring(OMBRIX_VERSION_PATCH) + L".0";
    const DWORD high = MAKELONG(OMBRIX_VERSION_MINOR, OMBRIX_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, OMBRIX_VERSION_PATCH);
    for (const fs::path& module : modules) {
        SCOPED_TRACE(Narrow(module));
        VersionRecord record(module);
        const VS_FIXEDFILEINFO* fixed = record.Fixed();
        ASSERT_NE(fixed, nullptr) << "no version record";
        EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
        EXPECT_EQ(fixed->dwFileVersionMS, high);
        EXPECT_EQ(fixed->dwFileVersionLS, low);
        EXPECT_EQ(fixed->dwProductVersionMS, high);
        EXPECT_EQ(fixed->dwProductVersionLS, low);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
        EXPECT_EQ(record.Text(L"FileVersion"), version);
        EXPECT_EQ(record.Text(L"ProductVersion"), version);
        EXPECT_EQ(record.Text(L"ProductName"), L"Ombrix");
        EXPECT_EQ(record.Text(L"OriginalFilename"), module.filename().wstring());
        EXPECT_FALSE(record.Text(L"CompanyName").value_or(L"").empty());
        EXPECT_FALSE(record.Text(L"LegalCopyright").value_or(L"").empty());
        EXPECT_FALSE(record.Text(L"FileDescription").value_or(L"").empty());
        // Installers register the modules that say so; only the control registers itself.
        EXPECT_EQ(record.Text(L"OLESelfRegister").has_value(), module.extension() == L".ocx");
    }
}

}  // namespace
