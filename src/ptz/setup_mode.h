// The server PTZ setup mode of a control: SetVSPtzMode puts the setup dialog in place of the video,
// each login fills it with the server's records, and its saves go to the server. The link calls
// PostFillVSPtzDlg and NotifyVSPtzDlgDisconnected from the client library's threads; everything
// else runs on the user-interface thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/client_library.h"
#include "core/poster.h"
#include "core/server_information.h"
#include "platform/info_code.h"
#include "ptz/setup_dialog.h"
#include "win/dialog.h"
#include "win/dispatch.h"

namespace ptz {

// The size the control asks its host for while it shows the setup dialog, in pixels.
inline constexpr SIZE kSetupDialogSize{446, 330};

class ServerPTZSetup final : private SetupDialogSite, private HostOwner {
  public:
    struct Setup {
        const core::ClientObject& client;
        core::ServerInformation& serverInfo;
        const std::atomic<int32_t>& serverIndex;  // the control link's
        core::MessagePoster& poster;
        std::function<HWND()> window;  // the control's
        std::function<int()> currentCamera;
        // A SetInfo block code with its block, as SetInfo routes it; true when the server took it.
        std::function<bool(streamclient::InfoCode code, int32_t camera, void* block)> sendBlock;
        std::function<void()> hideVideo;
        std::function<void(int width, int height)> requestSize;
        std::function<std::wstring()> ptzFolder;
        std::function<std::wstring()> ptzResourceFolder;
        win::DialogLook look;
        // A new reference to the control (or null): a modal loop of the dialog holds it.
        std::function<IUnknown*()> keepAlive;
    };

    explicit ServerPTZSetup(Setup setup);
    ~ServerPTZSetup();
    ServerPTZSetup(const ServerPTZSetup&) = delete;
    ServerPTZSetup& operator=(const ServerPTZSetup&) = delete;

    // Dispatch: the mode, and the dialog made; TRUE.
    bool SetVSPtzMode(int32_t mode, const win::dispatch::RawVariant& reserved);
    // The dialog made once for the control's window, shown when the protocol library is there;
    // without it WM_OCX_PTZ_FILES_MISSING is posted and the answer is false.
    bool CreateVSPtzDlg();
    // With the control's window.
    void DestroyVSPtzDlg() noexcept;

    bool IsOn() const noexcept { return mode_.load() != 0; }
    // Any thread. At a login in the mode: the fill posted (WM_OCX_FILL_VSPTZ_DLG).
    void PostFillVSPtzDlg() noexcept;
    // Any thread. In the mode, when the server can't be reached: the dialog told.
    void NotifyVSPtzDlgDisconnected() noexcept;
    // WM_OCX_FILL_VSPTZ_DLG: the records of the valid cameras and the settings block read.
    LRESULT OnFillVSPtzDlg(WPARAM, LPARAM);
    // With the control's caption refresh.
    void RefreshPanel();

    // For tests and the screenshots.
    CVSPtzDlg* Dialog() noexcept { return dialog_.get(); }

  private:
    // SetupDialogSite
    bool SendCameraSetup(int camera, const streamclient::PTZCameraSetup& setup) override;
    bool SendSerialSettings(const streamclient::PTZSerialSettings& serial) override;
    bool SendSettingsBlock(const streamclient::PTZSettingsBlock& block) override;
    std::wstring PTZFolder() override { return s_.ptzFolder ? s_.ptzFolder() : std::wstring(); }
    std::wstring PTZResourceFolder() override { return s_.ptzResourceFolder ? s_.ptzResourceFolder() : std::wstring(); }
    HostOwner* LibraryOwner() override { return this; }
    win::ComPtr<IUnknown> KeepControlAlive() noexcept override {
        return win::ComPtr<IUnknown>::Attach(s_.keepAlive ? s_.keepAlive() : nullptr);
    }

    // HostOwner: the dialog's library host selects no dome, so it has no bytes to carry.
    bool QueueSerialData(std::span<const std::span<const uint8_t>>) noexcept override { return false; }
    bool TransactSerial(streamclient::RS485Request&) noexcept override { return false; }
    bool SerialRepliesExpected() noexcept override { return false; }
    bool SendPTZSettingsBlock(const streamclient::PTZSettingsBlock& block) noexcept override;
    HWND OwnerWindow() noexcept override { return s_.window ? s_.window() : nullptr; }

    // A generic command's read of camera `camera`'s record into `out`; false when it failed.
    bool Read(streamclient::InfoCode code, int camera, void* out);

    Setup s_;
    std::atomic<int32_t> mode_{0};
    std::unique_ptr<CVSPtzDlg> dialog_;  // user-interface thread only
    // A dialog whose page ran the preset dialog's loop when the control's window went: kept until
    // the control goes, since that loop returns into it.
    std::unique_ptr<CVSPtzDlg> retired_;
    std::atomic<HWND> dialogWindow_{nullptr};  // what other threads post to
};

}  // namespace ptz
