#include "core/crash_dump.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace core {

namespace {

std::optional<int32_t> ReadInteger(const std::wstring& path, const wchar_t* key) {
    // Room for more than any 32-bit number, so that a longer value is seen as such and not cut.
    wchar_t text[24] = {};
    const DWORD length =
        ::GetPrivateProfileStringW(crashkeep::kConfigSection, key, L"", text, std::size(text), path.c_str());
    if (length == 0 || length >= std::size(text) - 1) return std::nullopt;
    char narrow[24] = {};
    for (DWORD i = 0; i < length; ++i) {
        if (text[i] > 0x7F) return std::nullopt;
        narrow[i] = static_cast<char>(text[i]);
    }
    const char* first = narrow[0] == '+' ? narrow + 1 : narrow;
    const char* last = narrow + length;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace

CrashDumpOptions ReadCrashDumpOptions(std::wstring_view installFolder) {
    CrashDumpOptions options;
    // Without a folder the bare file name would be looked for in the Windows folder.
    if (installFolder.empty()) return options;
    const std::wstring path = std::wstring(installFolder) + L"\\" + kCrashDumpSettingsFile;
    options.enabled = ReadInteger(path, crashkeep::kEnableKey).value_or(0) != 0;
    options.type = ReadInteger(path, crashkeep::kTypeKey).value_or(0);
    options.showMessage = ReadInteger(path, crashkeep::kShowMessageKey).value_or(0) != 0;
    return options;
}

std::wstring CrashDumpPath(std::wstring_view installFolder, const SYSTEMTIME& t) {
    wchar_t name[32];
    std::swprintf(name, std::size(name), L"%04d%02d%02d%02d%02d%02d_OCX.dmp", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    return std::wstring(installFolder) + L"\\" + kCrashDumpFolder + L"\\" + name;
}

std::optional<crashkeep::CrashDumpSettings> MakeCrashDumpSettings(const CrashDumpOptions& options,
                                                                  std::wstring_view dumpPath) noexcept {
    if (dumpPath.empty() || dumpPath.size() >= crashkeep::kDumpPathChars) return std::nullopt;
    crashkeep::CrashDumpSettings settings;  // the start values
    settings.format = crashkeep::kSettingsFormat;
    settings.showMessage = options.showMessage ? 1 : 0;
    settings.dumpType = options.type;
    std::memset(settings.dumpPath, 0, sizeof settings.dumpPath);
    std::memcpy(settings.dumpPath, dumpPath.data(), dumpPath.size() * sizeof(wchar_t));
    return settings;
}

bool CrashDumpLoader::LoadLibrary(std::wstring_view folder) {
    if (library_) return true;
    library_ = win::Library::LoadFrom(folder, crashkeep::kLibraryFile);
    if (!library_) {
        ::OutputDebugStringW(L"@@@@ Load CrashKeep.dll Fail\n");
        return false;
    }
    // Looked up quietly: only a failed load is reported.
    loadConfig_ = library_.Find<decltype(loadConfig_)>("LoadCrashKeepConfigA");
    register_ = library_.Find<decltype(register_)>("RegisterExceptionFilter");
    unregister_ = library_.Find<decltype(unregister_)>("UnregisterExceptionFilter");
    if (loadConfig_ && register_ && unregister_) return true;
    Unload();
    return false;
}

bool CrashDumpLoader::Register(const crashkeep::CrashDumpSettings& settings) noexcept {
    if (!register_ || registration_ != 0) return false;
    registration_ = register_(&settings);
    return registration_ != 0;
}

void CrashDumpLoader::Unload() noexcept {
    if (registration_ != 0 && unregister_) unregister_(registration_);
    registration_ = 0;
    loadConfig_ = nullptr;
    register_ = nullptr;
    unregister_ = nullptr;
    library_.Free();
}

BOOL InitCrashDump(std::unique_ptr<CrashDumpLoader>& loader, std::wstring_view installFolder) noexcept {
    try {
        const CrashDumpOptions options = ReadCrashDumpOptions(installFolder);
        if (!options.enabled) return FALSE;
        if (!loader) loader = std::make_unique<CrashDumpLoader>();
        if (loader->IsRegistered()) return TRUE;
        if (installFolder.empty() || !loader->LoadLibrary(installFolder)) return FALSE;

        const std::wstring folder = std::wstring(installFolder) + L"\\" + kCrashDumpFolder;
        ::CreateDirectoryW(folder.c_str(), nullptr);  // an existing folder is fine
        SYSTEMTIME now{};
        ::GetLocalTime(&now);
        const auto settings = MakeCrashDumpSettings(options, CrashDumpPath(installFolder, now));
        if (!settings) return FALSE;
        return loader->Register(*settings) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

}  // namespace core
