// The PTZ command layer of one control: the methods that move the current camera, the speed they
// share, the route the device mode chooses, and on the server route the hold of the server's PTZ
// control with its keep-alive and the repeat thread that sends a held move again and again until
// its stop. Dispatch methods run on the user-interface thread; the request words are atomics that
// the repeat thread reads.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/client_library.h"
#include "core/connection_settings.h"
#include "core/events.h"
#include "core/poster.h"
#include "core/server_information.h"
#include "ptz/ptz_codes.h"
#include "win/guarded.h"
#include "win/handle.h"
#include "win/thread.h"

namespace ptz {

// What the protocol library says the selected dome has, for visual PTZ.
struct LocalPTZCaps {
    bool autoFunctions = false;
    bool presets = false;
    bool home = false;
    bool aux = false;
    bool autoFocus = false;
    int32_t presetCount = 0;
    std::vector<std::string> autoFunctionNames;
};

// The protocol route's host of the PTZ protocol library (the dome's serial bytes). All on the
// user-interface thread, except SendCommand, which the joystick's thread calls as well.
class LocalPTZ {
  public:
    virtual void SendCommand(LocalCode code, int32_t param, int32_t speed) noexcept = 0;
    // The library loaded and the camera's dome set up: the local protocol can be used. Tells the
    // user why not (a message box) and answers false otherwise.
    virtual bool CheckLocalPTZ() noexcept = 0;
    // Menu 7251, PTZControlX and SetInfo 105: the library's control dialog, at the point given or
    // at the cursor.
    virtual bool OpenLocalPTZPanel(const POINT* at) noexcept = 0;
    // SetInfo 116: the library's control dialog hidden.
    virtual void HideControlDlg() noexcept = 0;
    // Before the current camera changes: its dome stops and is let go of, at once.
    virtual void OnCameraChanging() noexcept { HideControlDlg(); }
    // Visual PTZ switched on: the library's answers copied into the current camera's capability
    // words and tour list.
    virtual void LoadLocalPTZCaps() noexcept = 0;
    // The library's answers for visual PTZ; nothing when no dome is selected.
    virtual LocalPTZCaps VisualPTZCaps() noexcept { return {}; }

  protected:
    ~LocalPTZ() = default;
};

// The front ends that hold the server's control while they are on; the last to let go releases it.
enum class Hold { VisualPTZ, Viewer, PanelPower };

// The server's last report on the hold: this client holds control (running) or waits for it.
struct HoldTime {
    bool running = false;
    uint16_t seconds = 0;
};

class PTZDriver {
  public:
    struct Parts {
        core::ClientObject& client;
        core::ServerInformation& serverInfo;
        const std::atomic<int32_t>& serverIndex;    // the control link's
        const std::atomic<int32_t>& serverVersion;  // the server's
        const win::UniqueHandle& wake;              // auto reset: the repeat thread has work
        const win::UniqueHandle& disconnected;      // manual reset: set at every disconnect
        std::function<core::DeviceMode()> deviceMode;
        std::function<int16_t()> currentCamera;
        std::function<std::wstring(std::wstring_view)> text;  // translated texts
        core::MessagePoster& poster;                          // the control's window
        core::EventFirer& events;
        std::function<void()> outputHoldCleared;  // at a disconnect, on the repeat thread
        LocalPTZ* local = nullptr;                // none: the protocol route sends nothing
    };

    explicit PTZDriver(Parts parts);
    PTZDriver(const PTZDriver&) = delete;
    PTZDriver& operator=(const PTZDriver&) = delete;
    ~PTZDriver();

    // Activation and release (dispatch).
    bool ActivePTZ();
    bool InActivePTZ();
    // Command 255 when the control is held on the server route; the flag cleared on either route.
    int32_t ReleasePTZ();
    // Command 0 while the control is held on the server route, unless the power-on option is set.
    int32_t PTZKeepAlive();
    // The server took control back (or a new activation): nothing is queued or held any more.
    void ResetPTZQueue() noexcept;
    void SetPowerOnOption(int32_t option) noexcept { powerOnOption_ = option; }
    int32_t PowerOnOption() const noexcept { return powerOnOption_; }

    // The moves (dispatch).
    bool PTZLeft() { return QueueMove(Move::Left); }
    bool PTZRight() { return QueueMove(Move::Right); }
    bool PTZUp() { return QueueMove(Move::Up); }
    bool PTZDown() { return QueueMove(Move::Down); }
    bool PTZZoomIn() { return QueueMove(Move::ZoomIn); }
    bool PTZZoomOut() { return QueueMove(Move::ZoomOut); }
    bool PTZFocusNear() { return QueueMove(Move::FocusNear); }
    bool PTZFocusFar() { return QueueMove(Move::FocusFar); }
    bool PTZLeftUp() { return QueueMove(Move::LeftUp); }
    bool PTZLeftDown() { return QueueMove(Move::LeftDown); }
    bool PTZRightUp() { return QueueMove(Move::RightUp); }
    bool PTZRightDown() { return QueueMove(Move::RightDown); }
    bool QueueMove(Move move);
    // Iris open or close, and move-to: server route only.
    bool PTZIris(bool open);
    bool PTZMoveTo(int32_t first, int32_t second);

    // Single commands (dispatch).
    bool PTZHome();
    bool PTZAutoFocus();
    bool PTZAux(int32_t iEnable);
    bool PTZAutoScan(int32_t iValue);
    bool PTZPreset(int16_t presetNum);
    bool PTZPresetSet(int32_t iPresetIndex, int32_t reserve);

    // Stops (dispatch, and the viewer's releases).
    bool PTZStop();
    bool ClearPTZflag() { return PTZStop(); }
    void PTZStopPanTilt();
    void PTZStopZoom();
    void PTZStopFocus();

    // The speed (dispatch, and the front ends' setters).
    bool PTZSpeed(int16_t speed);
    int16_t GetPTZSpeed();
    void SetPTZSpeedValue(int32_t value) noexcept;
    int32_t SetPTZSpeedFromGUI(int32_t value);
    void SetSource(Source source) noexcept { source_ = source; }

    // Cameras' PTZ (dispatch).
    bool PTZDevice(int16_t camIndex);
    int16_t GetPresetCnt(int16_t camIndex);
    std::wstring GetPresetName(int16_t presetNum);
    std::wstring GetPresetName2(int16_t camIndex, int16_t presetNum);

    // Any link of the client library by its index; the request state is left alone (dispatch).
    // TRUE when the library's answer (its low byte) is non-zero.
    bool IOPTZControl(int32_t iClientIndex, int32_t iCamNum, int32_t iSpeed, int32_t iPTZCmd, int32_t iPresetNum);
    bool IOPTZActive(int32_t iIndex, int32_t iCam);
    bool IOPTZRelease(int32_t index, int32_t iCam);

    // The front ends' codes. Each sets who asked and the speed as its own rule has it, then runs
    // the operation. The panel's messages (code in wParam, value in lParam) answer 0.
    LRESULT OnMsgPanelAction(WPARAM code, LPARAM value);
    LRESULT OnMsgPanelValue(WPARAM code, LPARAM value);
    // The viewer's on-screen buttons (codes 6 to 36; the output codes 2 to 5 and 37 are not PTZ's).
    void OnViewerPTZ(int32_t code, int32_t value);
    // The joystick: the server route's codes, a release adding 100, 1000 a move-to.
    int32_t OnPTZStickCommand(int32_t code, int32_t value, int32_t first, int32_t second);
    // The analytics panel's codes.
    int32_t OnPanelPTZCommand(int32_t code, int32_t value);

    // WM_OCX_ACTIVATE_PTZ: wParam non-zero activates, 0 releases.
    LRESULT OnMsgActivate(WPARAM activate, LPARAM);

    // The server's hold reports, from the client library's thread.
    void SetPTZWaitTime(bool running, uint16_t seconds);
    // WM_OCX_PTZ_HOLD_TIME: OnPTZTime with the report.
    LRESULT OnMsgHoldTime(WPARAM, LPARAM);
    HoldTime LastHoldTime() { return *holdTime_.Lock(); }

    // The holds of the front ends. Releasing one gives the control back when none is left.
    void SetHold(Hold hold, bool on) noexcept { holds_[static_cast<size_t>(hold)] = on; }
    bool IsHeld(Hold hold) const noexcept { return holds_[static_cast<size_t>(hold)]; }
    bool ReleasePTZIfUnheld();
    // A camera change or a disconnect: every hold goes, with the panel and visual PTZ.
    void ReleaseAllPTZHolds();

    // Every disconnect: the holds go, the control is released and the speed is the default again.
    void OnDisconnect();
    // The control opens (again): the repeat thread may start.
    void Open() noexcept { closing_ = false; }
    // The control closes: the repeat thread ends and is joined, and nothing starts it again until
    // Open. Before the client object goes.
    void Shutdown();

    bool IsActive() const noexcept { return active_ != 0; }
    int32_t RepeatCount() const noexcept { return repeatCount_; }
    Route CurrentRoute() const;
    // The protocol route's host, for the front ends that open or hide its dialog; may be null.
    LocalPTZ* Local() const noexcept { return p_.local; }

  private:
    int32_t Speed();
    int32_t MappedSpeed();
    // One server-route command for the current camera; the library's answer, 0 without a client.
    uint8_t SendServer(PTZCommand command, int32_t speed, int32_t param);
    uint8_t SendServer(int32_t camera, PTZCommand command, int32_t speed, int32_t param);
    // Command 100 for the camera of the queued move, on servers that know it. Under sends_.
    void EndMove(int32_t speed);
    void SendLocal(LocalCode code, int32_t param, int32_t speed) noexcept;
    void Queue(PTZCommand command);
    bool StartThread();
    void RepeatLoop() noexcept;
    // One pass: the queued move sent, and its end after a stop.
    void RepeatPass();

    Parts p_;
    // The request state: single words that the repeat thread reads.
    std::atomic<int32_t> active_{0};
    std::atomic<int32_t> repeatCount_{0};
    std::atomic<int32_t> queued_{0};
    std::atomic<int32_t> stopRequest_{0};
    std::atomic<int32_t> moveToFirst_{0};
    std::atomic<int32_t> moveToSecond_{0};
    std::atomic<int32_t> camera_{0};  // the camera the queued move is for
    std::atomic<Source> source_{Source::Panel};
    std::atomic<int32_t> powerOnOption_{0};
    win::Guarded<int32_t> speed_{std::in_place, kDefaultSpeed};
    // One server-route send of the request state at a time: a repeat pass tests the flag and sends
    // in one step, and the release and a new activation clear the queue and end its move in one.
    // Never held while waiting for anything but the client library's answer.
    std::mutex sends_;

    std::array<std::atomic<bool>, 3> holds_{};
    win::Guarded<HoldTime> holdTime_;

    std::atomic<bool> exit_{false};
    std::atomic<bool> closing_{false};
    win::Thread thread_;
};

}  // namespace ptz
