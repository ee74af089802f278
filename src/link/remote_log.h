// The server's event log: the separate log viewer program, started through the registry (SetInfo
// 120), and the log query module of display mode 12, KrRemoteLogQuery.dll, hosted in the control's
// window. The module is loaded from the client library's folder on the first choice of the mode,
// told each login outcome, fed the server's log records, and unloaded at the control's close.
//
// Threads: opening, the login outcomes and the close come on the user-interface thread; the
// server's records on the client library's callback thread, and reach the module before the
// callback returns. One lock guards the loader and the module's object, and every call into the
// object holds it; the module never calls back from inside a call.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/poster.h"
#include "media/remote_log_link.h"
#include "platform/remotelog.h"
#include "win/guarded.h"
#include "win/library.h"

namespace link {

// The module's two entry points.
struct RemoteLogEntries {
    decltype(&remotelog::ReLQ_Create) create = nullptr;
    decltype(&remotelog::ReLQ_Destroy) destroy = nullptr;
};

// KrRemoteLogQuery.dll, counted as loaded only with both entry points.
class RemoteLogQueryLib {
  public:
    // Entries found elsewhere (tests).
    explicit RemoteLogQueryLib(RemoteLogEntries entries) noexcept : entries_(entries) {}
    // The module from the folder of the loaded client library; null when it or an entry is missing.
    static std::unique_ptr<RemoteLogQueryLib> Load();

    const RemoteLogEntries& Entries() const noexcept { return entries_; }

  private:
    win::Library library_;
    RemoteLogEntries entries_;
};

// The log viewer's registry key under HKEY_LOCAL_MACHINE, to which the page's text adds a sub-key.
inline constexpr wchar_t kViewerKey[] = L"Software\\Korvane\\EventDesk\\";
// The string values that may hold the viewer's path, "filepath_res1" to this number.
inline constexpr int kViewerPathValues = 5;
// The longest name of a registry key.
inline constexpr std::size_t kMaxSubKeyChars = 255;

// Whether the page's text can name a sub-key of the viewer's key: not empty, not longer than a key's
// name and without a NUL. The registry has no parent step, so whatever the text (a nested key
// included), the key opened lies under the viewer's key.
bool IsViewerSubKey(std::wstring_view text) noexcept;

// The first non-empty of the path values under `key`, in their order.
std::optional<std::wstring> ReadViewerPath(HKEY key);

class RemoteLogQueryHost final : public media::RemoteLogLink {
  public:
    struct Parts {
        // The module; null when it can't be loaded.
        std::function<std::unique_ptr<RemoteLogQueryLib>()> load;
        remotelog::CKrReLogQueryCallBack& callback;  // the control's, kept until it closes
        core::MessagePoster& poster;
        std::function<HWND()> window;           // the control's window
        std::function<void(bool)> showCaption;  // the caption label shown or hidden
        std::function<int32_t()> displayMode;
        // The message box that says the viewer is not installed.
        std::function<void()> showNotInstalled;
    };

    explicit RemoteLogQueryHost(Parts parts) : p_(std::move(parts)) {}
    ~RemoteLogQueryHost();
    RemoteLogQueryHost(const RemoteLogQueryHost&) = delete;
    RemoteLogQueryHost& operator=(const RemoteLogQueryHost&) = delete;

    // SetInfo 120: the viewer named by the sub-key `text` started with "/REMOTE"; false, after the
    // message box, when it is not registered or the shell could not start it.
    bool LaunchRemoteLogViewer(std::wstring_view text) noexcept;

    // media::RemoteLogLink: width 0 asks for 640 x 480.
    void OpenRemoteLogQuery(int32_t width, int32_t height) noexcept override;
    // The login-OK (true) and login-failure (false) message handlers; TRUE.
    BOOL NotifyRemoteLogQueryLogin(bool loggedIn) noexcept;
    // OnServerData's log records (client library's thread), in any display mode but 0.
    void ForwardToRemoteLogQuery(int source, const void* record) noexcept;
    // The control's window took a new size: in mode 12 the module's window is placed over all of it.
    void FollowControlSize(int32_t width, int32_t height) noexcept;
    // The control's teardown: the object destroyed, the module freed.
    void CloseRemoteLogQuery() noexcept;

    bool HasQuery() noexcept { return state_.Lock()->query != nullptr; }

  private:
    struct Loaded {
        std::unique_ptr<RemoteLogQueryLib> loader;
        remotelog::RemoteLogQuery* query = nullptr;
    };

    Parts p_;
    // The remote-log-query lock.
    win::Guarded<Loaded> state_;
};

}  // namespace link
