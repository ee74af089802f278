// What the remote-configuration dialog and its pages need of the control. The control implements
// it; every call comes on the user-interface thread unless it says otherwise.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <unknwn.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/info_code.h"
#include "win/dialog.h"

namespace config {

class ConfigSite {
  public:
    // The language's texts, font and direction, for every dialog and page.
    virtual win::DialogLook Look() = 0;
    // The language text of a key ("IDS_...").
    virtual std::wstring Text(std::wstring_view key) = 0;
    // A message box over `owner` with the language text of `key`, an empty caption and the
    // right-to-left reading when the language needs it; the button pressed.
    virtual int ShowMessage(HWND owner, std::wstring_view key, UINT type) = 0;

    // SetInfo `code` to the current server and camera with `block` (nullptr: a code that carries no
    // bytes); true when the client library accepted it. The busy notice runs around it where SetInfo
    // runs it.
    virtual bool SendBlock(streamclient::InfoCode code, void* block) = 0;
    // GetInfo `code` for the current server into `block` as prefilled; true when it was answered.
    virtual bool Query(streamclient::InfoCode code, void* block) = 0;

    // The server's address as the control holds it (the IpAddress property reduced to its host).
    virtual std::wstring HostText() = 0;
    // The control's current camera (-1: none).
    virtual int32_t CurrentCamera() = 0;
    // The control's 16x16 image list (server 20, camera 19, connected 1, disconnected 10).
    virtual HIMAGELIST SmallImages() = 0;
    // The display mode (0: the control's own drawing).
    virtual int32_t DisplayMode() = 0;

    // The recording page.
    struct ServerCamera {
        int index;  // in the server's first camera list
        std::wstring name;
    };
    // The valid cameras of the server's first list, in order, read under the server-information
    // lock; none without a login's description (ListServerCameras reads them).
    virtual std::vector<ServerCamera> ServerCameras() = 0;

    // What the dialog itself needs to open, close and load its pages.
    // Device mode (single video servers and IP cameras) rather than server mode.
    virtual bool IsDeviceMode() noexcept = 0;
    // Any thread: the FixSize property, and the control's closing: either keeps the dialog open
    // when the stream ends.
    virtual bool FixSize() noexcept = 0;
    virtual bool IsClosing() noexcept = 0;
    // The client library's generic command `code` with `data` to the current server and camera,
    // outside SetInfo's table; true when the library accepted it.
    virtual bool SendCommand(streamclient::InfoCode code, void* data) = 0;
    // Any thread: the server reported a change of its configuration (WM_OCX_SERVER_CHANGE with
    // `word`).
    virtual void PostServerChange(uint32_t word) noexcept = 0;
    // The control's window, which owns the dialog; a reference that keeps the control alive while
    // the dialog runs modally (the page may release it meanwhile).
    virtual HWND ControlWindow() noexcept = 0;
    virtual IUnknown* KeepOwnerAlive() noexcept = 0;
    // The server's version, and whether the user may change the camera image settings.
    virtual int32_t ServerVersion() noexcept = 0;
    virtual bool HasCameraSettingsRight() noexcept = 0;

    // The firmware page.
    // The control's play state (0: not playing) and its device type.
    virtual int32_t PlayState() = 0;
    virtual int32_t DeviceType() = 0;
    // The control's disconnect step: ends the live connection or, while it records to a file, only
    // that recording.
    virtual void DisconnectStep() = 0;
    // The server's host as the connect sequence resolves it, and the CommandPort property.
    virtual std::wstring ResolvedHost() = 0;
    virtual int32_t CommandPort() = 0;
    // The connection's user name and password, decoded. The password is a secret: the caller
    // clears its copies once they are sent.
    virtual std::wstring DecodedUser() = 0;
    virtual std::wstring DecodedPassword() = 0;
    // The control's flags of the page: open (the dialog is then not closed from outside), and an
    // upgrade in progress (the server-change notice is then ignored).
    virtual void SetFirmwarePageOpen(bool open) = 0;
    virtual void SetUpgradeInProgress(bool on) = 0;
    // SetInfo 65 to the current server: the upgrade under way, if any, stops.
    virtual bool StopFirmwareUpgrade() = 0;

    // The dialog's server-mode load.
    // The enable flags of the server's last recording, monitoring and schedule reports (0 until one
    // arrives): whether the pages' rows may be used.
    struct ServerEnables {
        int32_t recording = 0;
        int32_t monitoring = 0;
        int32_t schedule = 0;
    };
    virtual ServerEnables LastServerEnables() = 0;

  protected:
    ~ConfigSite() = default;
};

}  // namespace config
