// The online update of the viewer display modes: the viewer's update window asks for a check and a
// start, the update library does the work, and the control sits between them. It keeps the update
// server's descriptor (the page's, or the installation's default) and the request the page
// describes with SetUpdateInfo, loads the library on the first request (again after a failed
// load), and hands what the library reports back to the viewer.
//
// Threads: the page and the viewer call on the user-interface thread; the library reports on a
// worker of its own, and the callback only hands the report to the viewer. One lock serialises the
// binder's creation, every call into the library and the teardown; the library is shared by the
// controls of the process, and a control stops or clears it only while the work is its own.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "media/viewer_link.h"
#include "platform/updater.h"

namespace media {

// The library's entry points; CheckUpdates is required, the others may be missing.
struct UpdaterEntries {
    updater::CheckUpdatesFn checkUpdates = nullptr;
    updater::StartUpdateFn startUpdate = nullptr;
    updater::SetLogFileFn setLogFile = nullptr;
    updater::SetCallbackFn setCallback = nullptr;
    updater::GetMultiLangStrFn getMultiLangStr = nullptr;
    updater::StopFn stop = nullptr;
    updater::ReservedCallFn reservedCall = nullptr;
};

// KorUpdaterDll.dll from `folder`: its entry points, or nothing when the file can't be loaded or
// lacks KorUpdt_CheckUpdates (the library is then freed). A loaded library stays loaded for the
// process's life: a report of its worker may still be on its way out of it.
std::optional<UpdaterEntries> LoadUpdaterLibrary(std::wstring_view folder);

// The library binder: made on the first request that loads the library, deleted at teardown.
class COnlineUpdate {
  public:
    explicit COnlineUpdate(const UpdaterEntries& entries) noexcept : entries_(entries) {}
    const UpdaterEntries& Entries() const noexcept { return entries_; }

  private:
    UpdaterEntries entries_;
};

class COnlineUpdateCallback;

class OnlineUpdate {
  public:
    struct Parts {
        ViewerLink& viewer;
        // The library's entry points, or nothing when it can't be loaded.
        std::function<std::optional<UpdaterEntries>()> load;
        // The install folder without a trailing backslash.
        std::wstring installFolder;
        // The installation's update server and account word.
        std::wstring defaultHost;
        std::wstring defaultAccount;
        // A host name looked up, as the link resolves a server's name.
        std::function<std::wstring(std::wstring_view)> resolve;
    };

    explicit OnlineUpdate(Parts parts);
    ~OnlineUpdate();
    OnlineUpdate(const OnlineUpdate&) = delete;
    OnlineUpdate& operator=(const OnlineUpdate&) = delete;

    // SetUpdateInfo: fills the request (Resver2 is ignored); TRUE.
    bool SetUpdateInfo(int32_t type, const std::wstring& name, int32_t serverFirmwareVersion,
                       const std::wstring& serverFirmware, int32_t controlVersion, int32_t resver1, int32_t resver2);
    // SetInfo 159, 160, 161: the page's descriptor, made zeroed by the first of them. A text too
    // long for its field leaves the field as it was (a cut host is another server).
    void SetServer(std::wstring_view host, int32_t port);
    void SetUser(std::wstring_view user);
    void SetPassword(std::wstring_view password);

    // A viewer display mode with the update window was entered: the viewer's SetInfo 51 with 1
    // and the page's descriptor, or 0 and the default one.
    void SendDescriptor();
    // The viewer's callback codes 51 (check with the descriptor, or stop) and 52 (start with the
    // viewer's block, or stop). FALSE when the library can't be loaded or the flag means nothing.
    BOOL OnViewerOnlineUpdate(int flag, const void* descriptor);
    BOOL OnViewerStartUpdate(int flag, const void* data);

    // The library's reports, from its worker: to the viewer, when it exists.
    void OnReport(const void* data) noexcept;
    void OnProgress(const void* data) noexcept;

    // The close of the control's window: a check or download under way ends, then the binder and
    // the callback go. A later request loads them again.
    void Shutdown() noexcept;

    // For the tests.
    const updater::OnlineUpdateRequest& Request() const noexcept { return request_; }
    updater::UpdateServerDescriptor DefaultDescriptor() const;

  private:
    // Under the lock: the binder made and the library loaded when there is none yet.
    bool CreateUpdater();
    // Under the lock, with a binder: this control's callback registered, then `call` made with the
    // library's entry points, as one step for the process.
    template <class Call>
    void AskForWork(Call call);
    // Under the lock: the library stopped (and, with `release`, its callback cleared) when the work
    // it does is this control's.
    void StopOwnWork(bool release) noexcept;
    updater::UpdateServerDescriptor& PageDescriptor();

    Parts p_;
    updater::OnlineUpdateRequest request_{};
    std::mutex lock_;  // the online-update lock
    std::unique_ptr<COnlineUpdate> binder_;
    std::unique_ptr<COnlineUpdateCallback> callback_;
    // The page's descriptor, user-interface thread only; it holds a password.
    std::unique_ptr<updater::UpdateServerDescriptor> descriptor_;
};

// The callback object the library reports through; it holds its owner.
class COnlineUpdateCallback final : public updater::CKorUpdaterCallback {
  public:
    explicit COnlineUpdateCallback(OnlineUpdate& owner) noexcept : owner_(owner) {}
    void OnReport(const void* data) noexcept override { owner_.OnReport(data); }
    void OnProgress(const void* data) noexcept override { owner_.OnProgress(data); }

  private:
    OnlineUpdate& owner_;
};

}  // namespace media
