#include "link/remote_log.h"

#include <shellapi.h>

#include <algorithm>

#include "core/private_messages.h"
#include "platform/streamclient.h"
#include "win/handle.h"

namespace link {

namespace {

// The module's window when the mode is chosen without a size.
constexpr int32_t kDefaultWidth = 640;
constexpr int32_t kDefaultHeight = 480;
constexpr int32_t kRemoteLogMode = 12;
// A path value's room, in characters; a longer value is no path.
constexpr DWORD kPathChars = MAX_PATH;

}  // namespace

std::unique_ptr<RemoteLogQueryLib> RemoteLogQueryLib::Load() {
    const std::wstring client = win::ModulePath(::GetModuleHandleW(streamclient::kLibraryFile));
    const std::wstring_view folder = win::FolderOf(client);
    if (folder.empty()) return nullptr;
    auto loader = std::make_unique<RemoteLogQueryLib>(RemoteLogEntries{});
    loader->library_ = win::Library::LoadFrom(folder, remotelog::kLibraryFile);
    if (!loader->library_) {
        ::OutputDebugStringW(L"@@@@ Load KrRemoteLogQuery.dll Fail\n");
        return nullptr;
    }
    RemoteLogEntries& e = loader->entries_;
    if (!loader->library_.Require(win::Entry{"ReLQ_Create", &e.create}, win::Entry{"ReLQ_Destroy", &e.destroy}))
        return nullptr;
    return loader;
}

bool IsViewerSubKey(std::wstring_view text) noexcept {
    if (text.empty() || text.size() > kMaxSubKeyChars) return false;
    return text.find(L'\0') == std::wstring_view::npos;
}

std::optional<std::wstring> ReadViewerPath(HKEY key) {
    for (int n = 1; n <= kViewerPathValues; ++n) {
        const std::wstring name = L"filepath_res" + std::to_wstring(n);
        wchar_t path[kPathChars + 1] = {};
        DWORD type = 0;
        DWORD bytes = kPathChars * sizeof(wchar_t);
        if (::RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(path), &bytes) !=
            ERROR_SUCCESS)
            continue;
        if (type != REG_SZ && type != REG_EXPAND_SZ) continue;
        path[std::min<std::size_t>(bytes / sizeof(wchar_t), kPathChars)] = L'\0';  // a value may lack its terminator
        if (path[0] != L'\0') return std::wstring(path);
    }
    return std::nullopt;
}

RemoteLogQueryHost::~RemoteLogQueryHost() {
    CloseRemoteLogQuery();
}

bool RemoteLogQueryHost::LaunchRemoteLogViewer(std::wstring_view text) noexcept {
    try {
        std::optional<std::wstring> path;
        // The text names a sub-key of the viewer's own key.
        if (IsViewerSubKey(text)) {
            const std::wstring name = std::wstring(kViewerKey) + std::wstring(text);
            HKEY raw = nullptr;
            if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, KEY_QUERY_VALUE, &raw) == ERROR_SUCCESS) {
                win::UniqueKey key(raw);
                path = ReadViewerPath(key.Get());
            }
        }
        HWND owner = p_.window ? p_.window() : nullptr;
        // The shell's result counts: a viewer that did not start is reported as not started.
        if (path && reinterpret_cast<INT_PTR>(
                        ::ShellExecuteW(owner, L"open", path->c_str(), L"/REMOTE", nullptr, SW_SHOWNORMAL)) > 32)
            return true;
        if (p_.showNotInstalled) p_.showNotInstalled();
        return false;
    } catch (...) {
        return false;
    }
}

void RemoteLogQueryHost::OpenRemoteLogQuery(int32_t width, int32_t height) noexcept {
    try {
        auto state = state_.Lock();
        // A second opening changes nothing; a failed load leaves nothing, and the next tries again.
        if (state->loader) return;
        state->loader = p_.load ? p_.load() : nullptr;
        if (!state->loader) return;
        remotelog::RemoteLogQuery* query = state->loader->Entries().create();
        if (!query) return;  // the library stays loaded without an object
        state->query = query;
        query->Init();
        query->SetCallBack(&p_.callback);
        query->SetParent(p_.window ? p_.window() : nullptr, 1);
        if (width == 0) {
            width = kDefaultWidth;
            height = kDefaultHeight;
        }
        const RECT place{0, 0, width, height};
        query->Notify(remotelog::kNotifyPlace, 0, &place);
        p_.poster.Post(ombrix::WM_OCX_RELAYOUT, static_cast<WPARAM>(width), static_cast<LPARAM>(height));
        p_.poster.Post(ombrix::WM_OCX_GUI_WINDOW_SIZE, static_cast<WPARAM>(width), static_cast<LPARAM>(height));
        if (p_.showCaption) p_.showCaption(false);
    } catch (...) {
    }
}

BOOL RemoteLogQueryHost::NotifyRemoteLogQueryLogin(bool loggedIn) noexcept {
    try {
        auto state = state_.Lock();
        if (state->loader && state->query) state->query->Notify(remotelog::kNotifyLogin, loggedIn ? 1 : 0, nullptr);
    } catch (...) {
    }
    return TRUE;
}

void RemoteLogQueryHost::ForwardToRemoteLogQuery(int, const void* record) noexcept {
    if (!record || !p_.displayMode || p_.displayMode() == 0) return;
    try {
        auto state = state_.Lock();
        if (state->loader && state->query) state->query->Notify(remotelog::kNotifyServerData, 0, record);
    } catch (...) {
    }
}

void RemoteLogQueryHost::FollowControlSize(int32_t width, int32_t height) noexcept {
    // Only in its own mode: elsewhere the window is left where it was.
    if (!p_.displayMode || p_.displayMode() != kRemoteLogMode || width <= 0 || height <= 0) return;
    try {
        auto state = state_.Lock();
        const RECT place{0, 0, width, height};
        if (state->loader && state->query) state->query->Notify(remotelog::kNotifyPlace, 0, &place);
    } catch (...) {
    }
}

void RemoteLogQueryHost::CloseRemoteLogQuery() noexcept {
    try {
        auto state = state_.Lock();
        if (!state->loader) return;
        if (state->query) {
            state->query->Uninit();
            state->loader->Entries().destroy(state->query);
            state->query = nullptr;
        }
        state->loader.reset();
    } catch (...) {
    }
}

}  // namespace link
