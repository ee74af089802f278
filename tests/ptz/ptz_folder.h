// A PTZ folder of a test's own, with a protocol library and the dome files of the install folder.
#pragma once

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace ptztest {

namespace fs = std::filesystem;

inline fs::path ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path();
}

// OMBRIX_INSTALL names the install folder as a path of the build machine; Wine shows that
// machine's root as drive Z:.
inline fs::path InstallFolder() {
    wchar_t folder[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"OMBRIX_INSTALL", folder, MAX_PATH);
    std::wstring path = folder;
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// A PTZ folder of the test's own: the library beside the program as `library`, and the dome files.
class PtzFolder {
  public:
    explicit PtzFolder(const wchar_t* library = L"DomeSetup.dll") {
        path_ = fs::temp_directory_path() /
                (L"ombrix-ptz-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++count_));
        fs::remove_all(path_);
        fs::create_directories(path_);
        fs::copy_file(ProgramFolder() / library, path_ / L"DomeSetup.dll");
        fs::copy(InstallFolder() / L"PTZ" / L"PTZSetup_new", path_ / L"PTZSetup_new", fs::copy_options::recursive);
    }
    ~PtzFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::wstring Path() const { return path_.wstring(); }

  private:
    static inline int count_ = 0;
    fs::path path_;
};

}  // namespace ptztest
