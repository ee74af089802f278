// CVSPtzDlg: the server PTZ setup dialog, which the control shows in place of its video in the
// server PTZ setup mode: a tab per valid camera over the setup page, and a status text. It owns its
// own protocol library host, loaded only to tell that the PTZ files are installed, and saves the
// page's records and settings block through its site.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ptz_records.h"
#include "platform/server_info.h"
#include "ptz/ptz_control.h"
#include "ptz/setup_page.h"
#include "win/dialog.h"

namespace ptz {

// Posted to the dialog: wParam 1 when the server is reached, 0 when it is not (or a save failed).
inline constexpr UINT WM_VSPTZ_CONNECT_STATE = 0x00D0;

// What the dialog takes from the server information at a login: the server's type and the valid
// cameras below its camera count (at most the page's 64), in order.
struct SetupCameras {
    int32_t serverType = 0;
    std::vector<int> valid;
};
SetupCameras ReadSetupCameras(const streamclient::ServerInfo& info);

// The text of camera `camera`'s tab: "Camera(3)" for index 2, with the translated word.
std::wstring CameraTabText(std::wstring_view cameraWord, int camera);

// What the dialog asks of the control.
class SetupDialogSite {
  public:
    // SetInfo 48: camera `camera`'s record; true when the server took it.
    virtual bool SendCameraSetup(int camera, const streamclient::PTZCameraSetup& setup) = 0;
    // SetInfo 45 for the control's current camera: the port's settings.
    virtual bool SendSerialSettings(const streamclient::PTZSerialSettings& serial) = 0;
    // SetInfo 192: the settings block of all cameras.
    virtual bool SendSettingsBlock(const streamclient::PTZSettingsBlock& block) = 0;
    // Where the protocol library and the dome files lie, and the library's pictures.
    virtual std::wstring PTZFolder() = 0;
    virtual std::wstring PTZResourceFolder() = 0;
    // What the dialog's library host carries bytes through.
    virtual HostOwner* LibraryOwner() = 0;
    // A new reference to the control, held while a modal loop of the dialog runs.
    virtual win::ComPtr<IUnknown> KeepControlAlive() noexcept = 0;

  protected:
    ~SetupDialogSite() = default;
};

class CVSPtzDlg final : public win::Dialog, private SetupPageOwner {
  public:
    CVSPtzDlg(SetupDialogSite& site, win::DialogLook look);
    ~CVSPtzDlg() override;

    // True when the protocol library was found and initialised when the dialog was made.
    bool IsPanelLoaded() const noexcept { return loaded_; }

    void SetServerType(int32_t type) noexcept;
    void SetCameraSetup(int camera, const streamclient::PTZCameraSetup& setup) noexcept;
    void SetConfigBlock(const streamclient::PTZSettingsBlock& block, bool read);
    // The tabs of the valid cameras, the selected one's record shown; the dialog brought to the top.
    void SetCameraTabs(const SetupCameras& cameras);
    void SelectCameraTab();
    // At each login, after the records: the dome list read again and the connection marked.
    void OnServerConnected();
    // At a login whose records could not all be read: no tabs, no records, nothing to save, and
    // the dialog shows the server as not reached.
    void OnFillFailed();
    void RefreshPanel();

    // The dialog's Save (its own button and the page's): every valid camera's record.
    void OnSave() override;
    bool SendConfigBlock() override;
    win::ComPtr<IUnknown> KeepAlive() noexcept override { return site_.KeepControlAlive(); }

    CSetupPTZ& Page() noexcept { return *page_; }
    int TabCount() const noexcept;

  private:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void CreateSetupPanel();
    void PlacePanel();
    void OnConnectState(bool connected);

    SetupDialogSite& site_;
    std::unique_ptr<CPTZControl> host_;
    std::unique_ptr<CSetupPTZ> page_;
    bool loaded_ = false;
    SetupCameras cameras_;
};

}  // namespace ptz
