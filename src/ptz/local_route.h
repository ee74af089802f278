// The protocol route of one control (device mode): the checks of the camera's PTZ setup and serial
// settings, the host of the PTZ protocol library for it, the output queue that carries the
// library's bytes to the camera's RS-485 port through the server, the library's control and OSD
// dialogs, and the library's answers copied into the camera's PTZ capabilities.
//
// Threads: everything on the user-interface thread, except SendCommand (also the joystick's
// thread) and the host's callbacks, which only queue bytes (under the queue's lock, then a posted
// WM_OCX_SERIAL_DATA_QUEUED) or carry one serial transaction. No lock is held across a call into the
// library.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/client_library.h"
#include "core/install.h"
#include "core/poster.h"
#include "core/server_information.h"
#include "platform/info_code.h"
#include "platform/ptz_records.h"
#include "platform/server_info.h"
#include "ptz/ptz_control.h"
#include "ptz/ptz_driver.h"
#include "win/guarded.h"

namespace ptz {

class LocalRoute final : public LocalPTZ, public HostOwner {
  public:
    struct Parts {
        core::ClientObject& client;
        core::ServerInformation& serverInfo;
        const std::atomic<int32_t>& serverIndex;  // the control link's
        core::MessagePoster& poster;              // the control's window
        const core::InstallFolders& folders;
        std::function<int16_t()> currentCamera;
        std::function<int32_t()> deviceType;  // the device's product kind
        // A play state and a usable connection: the dialogs may open from SetInfo 105 and at login.
        std::function<bool()> sessionReady;
        std::function<bool()> osdDisplayMode;  // display mode 13
        // SetInfo with a block (45, 47, 192): true when the answer's value word is non-zero.
        std::function<bool(streamclient::InfoCode, void*)> sendBlock;
        std::function<std::wstring(std::wstring_view)> text;  // translated texts
        bool rightToLeft = false;
        std::function<HWND()> window;  // the control's window
        // The OSD editor of display mode 13: its window, a child of the control's (null when there
        // is no editor), and the library's OSD dialog taken into it.
        std::function<HWND()> showOSDConfig;
        std::function<bool(HWND)> takeOSDDialog;
    };

    // The most frames the queue holds; the oldest go first when more come before they are sent.
    static constexpr size_t kMaxQueuedFrames = 256;
    static constexpr int32_t kViscaDeviceType = 4007;  // its port carries replies
    static constexpr int kMaxTours = 64;

    explicit LocalRoute(Parts parts);
    LocalRoute(const LocalRoute&) = delete;
    LocalRoute& operator=(const LocalRoute&) = delete;
    ~LocalRoute();

    // LocalPTZ
    void SendCommand(LocalCode code, int32_t param, int32_t speed) noexcept override;
    bool CheckLocalPTZ() noexcept override;
    // At a point (SetInfo 105), only with a play state and a usable connection; else at the
    // cursor (menu 7251, PTZControlX).
    bool OpenLocalPTZPanel(const POINT* at) noexcept override;
    void HideControlDlg() noexcept override { host_.HideControlDlg(); }
    // The dome of the camera being left stops and is forgotten, with its dialogs, and the bytes for
    // it are sent at once.
    void OnCameraChanging() noexcept override;
    void LoadLocalPTZCaps() noexcept override;
    LocalPTZCaps VisualPTZCaps() noexcept override;

    // The library loaded (again) for the camera and its dome selected; false, with
    // WM_OCX_PTZ_LIBRARY_FAILED posted, when the library can't be loaded.
    bool StartLocalPTZ(const streamclient::PTZSerialSettings& serial, const streamclient::PTZCameraSetup& setup);
    bool OpenLocalPTZPanelAt(POINT at) noexcept { return OpenLocalPTZPanel(&at); }
    // The server PTZ settings of all cameras replaced (SetInfo 192).
    bool SendPTZSettingsBlock(const streamclient::PTZSettingsBlock& block) noexcept override;
    // Every disconnect, before the link goes: the dome stops, the library lets go of it and closes
    // its dialogs, the stops are sent at once and nothing is left queued for the next login.
    void Release() noexcept;
    // The teardown: bytes still queued are dropped.
    void ClearQueue() noexcept;

    // WM_OCX_SERIAL_DATA_QUEUED: the queued bytes written to the camera's port, once the port's
    // settings are the setup's. Bytes that can't go yet stay queued.
    LRESULT OnSendSerialData(WPARAM, LPARAM);
    // WM_OCX_OPEN_PTZ_OSD, posted at login in display mode 13: the library's OSD dialog in the OSD
    // editor, tried once per login, when the camera plays.
    LRESULT OnOpenPTZAndOSD(WPARAM, LPARAM);

    CPTZControl& Host() noexcept { return host_; }
    // The owner for another host of the control (the server PTZ setup dialog's): its bytes,
    // transactions and settings block travel the same way.
    HostOwner& Owner() noexcept { return *this; }
    size_t QueuedFrames() { return queue_.Lock()->size(); }

  private:
    // HostOwner
    bool QueueSerialData(std::span<const std::span<const uint8_t>> frames) noexcept override;
    bool TransactSerial(streamclient::RS485Request& request) noexcept override;
    bool SerialRepliesExpected() noexcept override;
    HWND OwnerWindow() noexcept override { return p_.window ? p_.window() : nullptr; }

    // The camera's setup read, its serial settings pushed to the server when they differ; the
    // user told why not (and nothing) when that fails or PTZ is not set up.
    std::optional<streamclient::PTZCameraSetup> CheckedSetup();
    // The host loaded for the current camera with its capability word, owner and folders.
    bool LoadHost();
    // The server's settings block, and whether it could be read.
    bool ReadSettingsBlock(streamclient::PTZSettingsBlock& block);
    bool OpenPanel(const POINT* at);
    void SendQueued();
    // The camera's port set as `wanted` has it (none: as it is); false when it can't be read or
    // set.
    bool PortSetAs(const std::optional<streamclient::PTZSerialSettings>& wanted);
    // The disconnect's and the camera change's end of the dome.
    void LetGoOfDome() noexcept;
    bool OpenWithOSD();
    template <typename Block>
    bool Read(streamclient::InfoCode code, Block& block);
    uint32_t CapabilityWord();
    bool CameraFlag();
    void Message(std::wstring_view key);

    Parts p_;
    // Written on the user-interface thread; the transactions read the dome name.
    struct Expected {
        int32_t camera = -1;  // the camera whose setup was checked last, -1 when none
        std::optional<streamclient::PTZSerialSettings> serial;
        std::string domeName;
    };
    win::Guarded<Expected> expected_;
    // One write to the camera's port, with the camera and the port's settings it was made for.
    struct Frame {
        int32_t camera = -1;
        std::optional<streamclient::PTZSerialSettings> serial;
        std::vector<uint8_t> bytes;
    };
    win::Guarded<std::deque<Frame>> queue_;
    bool osdDone_ = false;
    // Tour names for the camera records that came without room for them, one list per camera.
    using TourNames = std::array<char, kMaxTours * streamclient::kTourNameBytes>;
    std::map<int32_t, TourNames> tourNames_;
    // After the queue: the dialogs' last bytes are queued while the host goes.
    CPTZControl host_;
};

}  // namespace ptz
