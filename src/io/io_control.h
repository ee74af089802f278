// The control's inputs and outputs on the page's side: the dispatch methods on the model (presence,
// counts, names), the enable masks and the output pins, the one-at-a-time hold of a server's outputs
// with its keep-alive and count-down, the notices the control link subscribes to (the monitor
// flags), the I/O status records and the events they raise, the I/O state handed to the viewer,
// and the I/O links to further servers.
//
// Threads: the dispatch methods, the timer share and the message handlers run on the user-interface
// thread; OnIOStatusRecord, OnOutputHoldReport and OnOutputHoldEnded on the client library's. A
// record's state is taken on the library's thread under the state lock and its events are fired,
// in the order of the records, on the user-interface thread from a queue of copies.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "core/client_library.h"
#include "core/events.h"
#include "core/poster.h"
#include "core/server_information.h"
#include "io/io_model.h"
#include "platform/info_code.h"
#include "platform/io_records.h"
#include "win/guarded.h"

namespace media {
class ViewerObjects;
}

namespace io {

// The monitor flags every control link starts with.
inline constexpr uint32_t kDefaultMonitorFlags = 0x27;
// The mask StartMonitor and IOStartEventDetect subscribe with, whatever the flags word holds.
inline constexpr uint32_t kAllMonitorFlags = 63;
// SetDVRInputActive and SetDVROutputActive need a server of this version.
inline constexpr int32_t kPinMaskVersion = 7100;
// I/O status records waiting for the user-interface thread; more than this and the newest are
// dropped (a page that has stopped reading must not make the control grow without end).
inline constexpr size_t kMaxQueuedRecords = 8192;

// The pin commands of the outputs, with the mode each one carries.
enum class PinAction { Press, Release, Reset, Trigger };

// The viewer library's I/O state of one module (VI_IO_STATUS).
struct ViewerIOStatus {
    int32_t module;
    uint32_t inputsEnabled;
    uint32_t outputsEnabled;
    uint32_t inputStates;
    uint32_t outputStates;
};
static_assert(sizeof(ViewerIOStatus) == 20);

// What a server last reported of the hold of its outputs: held by this control (granted) with the
// seconds left, or waited for with the seconds until it may be free.
struct OutputHold {
    bool granted = false;
    uint16_t seconds = 0;
};

// What the server reported of its own recording, I/O monitoring or schedule, for the remote
// configuration's pages: the state and the flag that lets the page's row be used.
struct ServerStateReport {
    enum class Kind { Recording, Monitoring, Schedule } kind;
    uint32_t cameras0to31 = 0;  // recording: one bit per camera
    uint32_t cameras32to63 = 0;
    bool active = false;  // monitoring, schedule
    int32_t enable = 0;
};
// The enable flags of the last reports; 0 until one arrives.
struct ServerStateEnables {
    int32_t recording = 0;
    int32_t monitoring = 0;
    int32_t schedule = 0;
};

class IOControl {
  public:
    struct Parts {
        core::ClientObject& client;
        core::ServerInformation& serverInfo;
        const std::atomic<int32_t>& serverIndex;    // the control link's; -1 before a connection
        const std::atomic<int32_t>& serverVersion;  // the server's
        const std::atomic<bool>& closing;           // the control closes: no further events
        std::function<bool()> deviceMode;
        std::function<int16_t()> currentCamera;
        std::function<bool()> hasIORight;  // the user's image-process and I/O right on the control link
        // A generic command with its block to the control link for the current camera; false when
        // it was not sent or the server refused it.
        std::function<bool(streamclient::InfoCode, void*)> sendBlock;
        std::function<void()> clearRefusal;  // before a link is opened: the last refusal forgotten
        // The image features changed (the stream-settings window told); on the library's thread.
        std::function<void()> imageFeaturesChanged;
        core::MessagePoster& poster;
        core::EventFirer& events;
        media::ViewerObjects* viewers = nullptr;  // the viewer display modes; none in tests without them
        // A record of pin enable masks or output states, for the I/O control dialog; on the
        // library's thread, after the record's state is taken.
        std::function<void(const streamclient::IOStatusRecord&)> dialogRecord;
        // The server closed the connection (on the library's thread): the I/O control dialog closes.
        std::function<void()> serverClosed;
        // A camera's state icon (motion, normal, video lost), on the library's thread.
        std::function<void(int camera, int image)> cameraIcon;
        // The output hold's count-down reached the user-interface thread (granted, seconds).
        std::function<void(bool granted, int32_t seconds)> holdTime;
        // A report of the server's recording, monitoring or schedule, for the remote
        // configuration's pages; on the library's thread, after the record's state is taken.
        std::function<void(const ServerStateReport&)> serverStateReport;
    };

    explicit IOControl(Parts parts);
    IOControl(const IOControl&) = delete;
    IOControl& operator=(const IOControl&) = delete;

    const IOModel& Model() const noexcept { return model_; }
    IOModel& Model() noexcept { return model_; }

    // Presence, counts and names (dispatch).
    bool InputDevice() { return model_.InputDevice(); }
    bool OutputDevice() { return model_.OutputDevice(); }
    int16_t GetModuleCnt();
    int16_t GetPinCnt(int16_t module);
    std::wstring GetOutPinName(int16_t module, int16_t pin);
    std::wstring GetInputPinName(int32_t module, int32_t pin);

    // Subscriptions (dispatch). The flags word only gains bits, also when the library refuses to
    // send it; the methods then answer false.
    bool QueryInputStates(bool enable);
    bool StartIODetect(bool detect);
    bool StartMotionDetect(bool detect);
    int32_t StartMonitor(int32_t index, bool enable);
    // 0 without a client object: nothing was subscribed.
    int32_t IOStartEventDetect(int32_t index, int32_t reserved);
    bool IOMonitor(bool) const noexcept { return true; }
    bool IOInputEnable(int16_t index);
    bool IOOutputEnable(int16_t index);
    // The connect sequence, after the control link is opened, and every front end that adds bits:
    // the word sent to the control link, or to link `index` (server mode only); false only when
    // the library refused it.
    bool AddMonitorFlags(uint32_t bits);
    bool SendMonitorFlags() { return SendMonitorFlags(p_.serverIndex); }
    bool SendMonitorFlags(int32_t index);
    // SetInfo 111: the extra notices (0x30) subscribed on link `index`.
    void SubscribeExtraNotices(int32_t index);
    uint32_t MonitorFlags() const noexcept { return monitorFlags_; }
    bool QueryInputStatesFlag() const noexcept { return queryInputStates_; }
    bool IONotification() const noexcept { return ioNotification_; }
    bool MotionNotification() const noexcept { return motionNotification_; }
    // The alarm settings dialog's OK: both switches stored; the motion bit and the input bits of
    // those switched on are added to the flags word, which is sent.
    void SetNotifications(bool motion, bool inputs);
    // The option menu over a server too old for alarm notification switches motion off.
    void ClearMotionNotification() noexcept { motionNotification_ = false; }

    // The output hold (dispatch): taken at the next tick of the timer, released at once; false
    // without an output device or when the library refused the subscription or the release.
    bool ActiveOUT();
    bool InActiveOUT();
    bool IsOutputHeld() const noexcept { return outputHeld_; }
    OutputHold LastOutputHold() { return *hold_.Lock(); }
    // Only tried: none when the lock is busy.
    std::optional<OutputHold> TryLastOutputHold();
    // The I/O control dialog's own hold: asked for or kept now, or given back (server mode).
    void RequestOutputControl();
    void ReleaseOutputControl();
    // A disconnect, while the control link is still up: a hold anyone of this control asked for
    // is given back, so that another client may take the outputs at once.
    void ReleaseForDisconnect();
    // The one-second timer's share: while held, the hold asked for or kept; records whose message
    // could not be posted are posted for again.
    void EverySecond();
    // The server's reports, on the library's thread.
    void OnOutputHoldReport(bool granted, int seconds) noexcept;
    void OnOutputHoldEnded() noexcept;
    // WM_OCX_OUTPUT_HOLD_TIME: the count-down shown, OutControlTime fired.
    LRESULT OnMsgOutputHoldTime(WPARAM granted, LPARAM seconds);
    // WM_OCX_OUTPUTS from the viewer: wParam 0 lets go, otherwise the viewer is given the I/O
    // state and the hold is taken.
    LRESULT OnMsgOutputs(WPARAM take, LPARAM);
    // Visual I/O holds the outputs too (server mode): on takes them; off, like the viewer's buttons
    // letting go, releases them only when neither still needs them.
    void SetVisualIOHold(bool on);
    bool ReleaseOutputIfUnheld();

    // The output pins (dispatch and the front ends). Out-of-range pins and refused commands fail.
    bool TriggerOutPin(int16_t module, int16_t pin);
    bool SendPinAction(PinAction action, int32_t module, int32_t pin);
    // SetInfo 52 with a whole mask block (the I/O settings); false when it was refused.
    bool SendIOActiveMask(streamclient::IOActiveMaskBlock& block) {
        return p_.sendBlock && p_.sendBlock(streamclient::InfoCode::SetIOActiveMask, &block);
    }
    // The callback sink's camera icons.
    void SetCameraIcon(int camera, int image) {
        if (p_.cameraIcon) p_.cameraIcon(camera, image);
    }
    // The enable masks: -1 for an old server, a module that is not one, a user without the right,
    // or a refused command; 0 when the server took it.
    int32_t SetDVRInputActive(int16_t module, int32_t mask, int32_t, int32_t);
    int32_t SetDVROutputActive(int16_t module, int32_t mask, int32_t, int32_t);

    // The I/O links to further servers (dispatch).
    int32_t IOConnect(const std::wstring& ip, int32_t commandPort, int32_t dataPort, const std::wstring& userName,
                      const std::wstring& password);
    int32_t IODisconnect(int32_t index);
    bool IODisconnectALL();
    bool IOCamPTZ(int32_t index, int32_t camera);
    int32_t IOGetPTZPresetCNT(int32_t index, int16_t camera);
    std::wstring IOGetPrsetName(int32_t index, int32_t camera, int32_t preset);
    int32_t IOGetVaildCam(int32_t index);
    std::wstring IOGetCamName(int32_t index, int32_t camera);
    int32_t IOGetModuleCnt(int32_t index);
    int32_t IOGetInPinCnt(int32_t index, int32_t module);
    int32_t IOGetOutPinCnt(int32_t index, int32_t module);
    std::wstring IOGetINPinName(int32_t index, int32_t module, int16_t pin);
    std::wstring IOGetOutPinName(int32_t index, int32_t module, int32_t pin);
    int32_t IOSetOutPin(int32_t index, int32_t module, int32_t pin);
    int32_t IOGetSVRVersion(int32_t index);

    // An I/O status record of link `source`, on the library's thread.
    void OnIOStatusRecord(int32_t source, const streamclient::IOStatusRecord& record) noexcept;
    // WM_OCX_IO_STATUS: the events of the records waiting, oldest first.
    LRESULT OnMsgIOStatus(WPARAM, LPARAM);

    // The I/O status of each module to the viewer, in its display modes, when the viewer takes
    // the outputs.
    void PassToViewer();
    // What the records left, for the dialogs, the panel and the stream options.
    std::array<uint16_t, kMaxModules> OutputStates();
    ViewerIOStatus ViewerStatus(int module);
    // Bit 0 defog on, bit 1 stabilizer on; 0 for a camera out of range.
    uint32_t ImageFeatures(int camera);
    bool IOMonitoringActive();
    bool ScheduleActive();
    ServerStateEnables LastServerStateEnables();

    // The server closed the connection; on the library's thread.
    void OnServerClosed() noexcept {
        if (p_.serverClosed) p_.serverClosed();
    }
    // At every disconnect: the hold let go of, the output states and the enable flags forgotten.
    void ResetAlarmState() noexcept;

  private:
    static constexpr int kMaxFeatureCameras = 64;
    struct State {
        std::array<uint16_t, kMaxModules> outputStates{};
        std::array<ViewerIOStatus, kMaxModules> viewer{};
        std::array<uint32_t, kMaxFeatureCameras> imageFeatures{};
        int32_t recordAdjustEnable = 0;
        bool ioMonitoring = false;
        int32_t ioRowEnable = 0;
        bool schedule = false;
        int32_t scheduleRowEnable = 0;
    };

    bool ServerMode() { return !p_.deviceMode(); }
    int32_t SetPinMasks(bool outputs, int16_t module, int32_t mask);
    struct Waiting;
    void PostForWaiting(Waiting& queue) noexcept;
    void Take(const streamclient::IOStatusRecord& record);
    void FireEvents(const streamclient::IOStatusRecord& record);
    void FirePins(core::EventId id, int modules, const uint16_t* words);
    template <typename Read>
    std::wstring LinkText(Read&& read);

    Parts p_;
    IOModel model_;
    std::atomic<uint32_t> monitorFlags_{kDefaultMonitorFlags};
    std::atomic<bool> queryInputStates_{false};
    std::atomic<bool> ioNotification_{false};
    std::atomic<bool> motionNotification_{false};
    std::atomic<bool> outputHeld_{false};
    std::atomic<bool> viewerHold_{false};  // the viewer's output buttons hold the outputs
    std::atomic<bool> dialogHold_{false};  // the I/O control dialog asked for the outputs
    std::atomic<bool> visualHold_{false};  // visual I/O holds them
    win::Guarded<OutputHold> hold_;
    win::Guarded<State> state_;
    struct Waiting {
        std::deque<streamclient::IOStatusRecord> records;
        bool posted = false;  // a WM_OCX_IO_STATUS is on its way
    };
    win::Guarded<Waiting> queue_;
};

}  // namespace io
