#include "win/library.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "win/window.h"

namespace win {

namespace {

// Failed loads go to the debugger output, marked so that they stand out among a host's messages.
void Trace(const std::wstring& text) {
    ::OutputDebugStringW((L"@@@@ " + text + L"\n").c_str());
}

// The libraries kept loaded, each with a reference of its own.
struct Kept {
    std::mutex lock;
    std::vector<HMODULE> modules;
};
Kept& KeptLibraries() {
    static Kept kept;
    return kept;
}

}  // namespace

std::wstring ModulePath(HMODULE module) {
    // The call cuts a long path to the buffer and says so only by filling the buffer completely.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = ::GetModuleFileNameW(module, buffer.data(), size);
        if (length == 0) return {};
        if (length < size) return std::wstring(buffer.data(), length);
        if (size >= 32768) return {};  // the longest path the system has
        buffer.resize(size * 2);
    }
}

std::wstring_view FolderOf(std::wstring_view path) noexcept {
    const auto last = path.rfind(L'\\');
    return last == std::wstring_view::npos ? std::wstring_view() : path.substr(0, last);
}

Library Library::Load(std::wstring_view fileName) {
    const std::wstring ownPath = ModulePath(ThisModule());
    return LoadFrom(FolderOf(ownPath), fileName);
}

Library Library::LoadFrom(std::wstring_view folder, std::wstring_view fileName) {
    Library library;
    if (folder.empty() || fileName.empty()) {
        Trace(L"no folder to load " + std::wstring(fileName) + L" from");
        return library;
    }
    std::wstring path(folder);
    path += L'\\';
    path += fileName;
    library.module_.Reset(::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!library.module_) {
        const DWORD error = ::GetLastError();
        Trace(L"cannot load " + path + L" (error " + std::to_wstring(error) + L")");
        return library;
    }
    library.path_ = ModulePath(library.module_.Get());
    return library;
}

void Library::Free() noexcept {
    module_.Reset();
    path_.clear();
}

void Library::Keep() noexcept {
    if (!module_) return;
    try {
        Kept& kept = KeptLibraries();
        std::lock_guard guard(kept.lock);
        if (std::find(kept.modules.begin(), kept.modules.end(), module_.Get()) != kept.modules.end()) return;
        HMODULE extra = nullptr;
        if (::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(module_.Get()),
                                 &extra))
            kept.modules.push_back(extra);
    } catch (...) {
        // Not kept: the library is freed with its last user, as any other.
    }
}

void ReleaseKeptLibraries() noexcept {
    std::vector<HMODULE> modules;
    {
        Kept& kept = KeptLibraries();
        std::lock_guard guard(kept.lock);
        modules.swap(kept.modules);
    }
    for (HMODULE module : modules)
        ::FreeLibrary(module);
}

void Library::ReportMissing(const char* name) const noexcept {
    try {
        Trace(path_ + L" lacks the entry point " + std::wstring(name, name + std::char_traits<char>::length(name)));
    } catch (...) {
        // Only a diagnostic is lost.
    }
}

}  // namespace win
