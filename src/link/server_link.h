// The server link of one control: the connect sequence and the server-type probe, the callback
// sink and the handlers that turn its messages into host events, the status-notice thread, the
// one-second timer's watchdog and count-down, the device mode, and the disconnect and teardown.
// It runs on the user-interface thread but for the sink and the notice thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/client_library.h"
#include "core/connection_settings.h"
#include "core/connection_status.h"
#include "core/events.h"
#include "core/poster.h"
#include "core/properties.h"
#include "core/server_information.h"
#include "core/settings.h"
#include "core/status_line.h"
#include "link/callback_relay.h"
#include "link/callback_sink.h"
#include "link/host_callback.h"
#include "link/link_state.h"
#include "link/probe.h"
#include "link/status_notice.h"
#include "link/watchdog.h"
#include "login/login_site.h"
#include "media/audio.h"
#include "media/frame_queue.h"
#include "media/image_size.h"
#include "media/presenter.h"
#include "media/rate_meter.h"
#include "win/guarded.h"
#include "win/handle.h"

namespace link {

// The device kinds that SetCntDeviceType takes: the type stored and the parameter of the
// device-type command. Nothing for a kind it does not know.
struct DeviceTypeRow {
    int32_t type;
    int32_t commandParam;
};
std::optional<DeviceTypeRow> DeviceTypeOf(int16_t iType) noexcept;

// The id of the control's one-second timer.
inline constexpr UINT_PTR kTimerId = 1;
// The version the control reports to the page beside the server's, when they do not match.
inline constexpr int32_t kControlVersion = 8330;

class ServerLink final : private TimerActions, private login::LoginSite {
  public:
    struct Parts {
        core::ClientObject& client;
        const core::InstallSettings& install;
        win::Guarded<core::ConnectionSettings>& connection;
        core::ControlProperties& properties;
        core::ConnectionStatus& status;
        core::ServerInformation& serverInfo;
        HostCallback& hostCallback;
        core::MessagePoster& poster;
        core::EventFirer& events;
        core::StatusStore& statusLines;
        core::AlarmNotice& statusLineNotice;
        media::CBufferControl& frames;
        media::CCalculateRate& rates;
        media::AudioChannel& audio;
        media::ImageSize& imageSize;
        media::VideoFormat& videoFormat;
        const win::UniqueHandle& statusEvent;
        const win::UniqueHandle& streamStopped;
        const win::UniqueHandle& ptzReset;
        const win::UniqueHandle& ptzWake;
        std::atomic<bool>& closing;
        media::FrameSnapshots* snapshots = nullptr;       // file snapshots and grabbed frames
        media::AviRecorder* recorder = nullptr;           // the local recording
        media::ViewerObjects* viewers = nullptr;          // the viewer display modes
        media::StreamSettings* streamSettings = nullptr;  // the volume popup and the stream-settings window
        media::MulticastRelay* multicast = nullptr;       // the multicast relay
        ptz::PTZDriver* ptz = nullptr;                    // the PTZ command layer
        ptz::ServerPTZSetup* ptzSetup = nullptr;          // the server PTZ setup mode
        io::IOControl* io = nullptr;                      // the inputs and outputs
        io::AlarmNotifier* alarms = nullptr;              // alarm notification
        detect::DetectionSink* detection = nullptr;       // the detection-editing mode
        ServerEvents* serverEvents = nullptr;             // the server-event relay
        RemoteConfigSink* remoteConfig = nullptr;         // the remote-configuration dialog
        RemoteLogQueryHost* remoteLog = nullptr;          // the log query of display mode 12
    };
    // What the control's windows do for the link.
    struct Hooks {
        std::function<void()> presentFrame;       // on the notice thread: the newest frame to the screen
        std::function<void(bool)> setVideoShown;  // on the notice thread
        std::function<void()> hideCameraTip;
        std::function<void(int, int)> resizeControl;
        std::function<int()> currentQuality;    // on the library's thread
        std::function<bool()> visualIOOn;       // on the library's thread
        std::function<void()> afterDisconnect;  // the stream switches and menus start over
        // While the control link is still up: the dialogs that act on this server end, and what
        // they hold is given back to it, not to the next server.
        std::function<void()> closeServerDialogs;
        // Between the end of the control link and the stream's: the PTZ holds let go of, their
        // release sent over the stream link.
        std::function<void()> releasePTZ;
        // The other features' share of the one-second timer: the keep-alives of what the control
        // holds, before the watchdog and the guest limit may disconnect; the rest after them.
        std::function<void()> keepAlive;
        std::function<void()> everySecond;
        std::function<void()> controlLinkOpened;  // server mode: the control link's index is known
        // After each login, on the library's thread: the stored blocks a feature reads from a device.
        std::function<void()> loggedIn;
        // At the login to a server whose stream options always carry bit 16, on the library's thread.
        std::function<void()> clearStreamOptionFlag;
        // Shows the login dialog modally; true when the user logged the control in through it.
        std::function<bool()> logIn;
    };

    ServerLink(Parts parts, Hooks hooks);
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;
    ~ServerLink();

    // When the control's window is made, after the client object: registers the sink, starts the
    // status-notice thread and the one-second timer on `window`. After a teardown it starts over
    // with the client object made for the new window.
    void Start(HWND window, NoticeTexts texts);
    // The teardown, once per Start; later calls return at once.
    bool Shutdown();
    // FixSize changed: the notices move between the caption's lines.
    void SetFixSize(bool fixSize) noexcept { fixSize_ = fixSize; }

    LinkState& State() noexcept { return state_; }
    // What the login dialogs are handed.
    login::LoginSite& Site() noexcept { return *this; }
    WebCallBack& Sink() noexcept { return sink_; }

    // Connecting (dispatch).
    bool Connect();
    bool PlayX();
    bool SetMagicNum(int32_t magic);
    bool LoginByGuid(const std::wstring& guid, int32_t reserved1, int32_t reserved2);
    // 0: the user must log in first and nothing was started; 1: a connection was started.
    int StartConnect() override;

    // Stopping (dispatch).
    bool Disconnect();
    bool StopX();
    bool DisconnectCore();
    // The device reboots on the command; the control stops at once.
    int32_t SendVSRebootCMD(int32_t index, int32_t reserved);

    // Connection state (dispatch).
    bool IsLogin();
    bool IsPlay() const noexcept { return p_.status.IsPlay(); }
    int16_t GetCurCam();
    int32_t GetCountDownTime() const noexcept { return state_.guestCountDown; }
    // Each decoded frame goes to the page: DataCallback, and a picture with OnGetPicture.
    bool StartGrapImage(bool enable) noexcept {
        state_.pictureGrab = enable;
        return true;
    }
    int32_t SetDelayTick(int16_t tick);

    // Server information (dispatch).
    std::wstring GetCamName(int32_t index);
    int32_t GetCamCount() { return p_.serverInfo.GetCamCount(); }
    int32_t GetValidAudio() { return static_cast<int32_t>(p_.serverInfo.GetValidAudioMask()); }
    int32_t GetCameraDeviceType(int32_t index, int32_t camera, int32_t reserved);

    // Device mode (dispatch).
    bool SetCntDeviceType(int16_t iType) override;
    int32_t GetSVRType();

    // The one-second timer.
    void OnTimer();

    // Private messages (message_table.cpp binds them).
    LRESULT OnConnectMessage(WPARAM, LPARAM);
    LRESULT OnDisconnectMessage(WPARAM, LPARAM);
    LRESULT OnPlayMessage(WPARAM, LPARAM);
    LRESULT OnPlayError(WPARAM, LPARAM);
    LRESULT OnStopError(WPARAM, LPARAM);
    LRESULT OnChangeCamOk(WPARAM, LPARAM);
    LRESULT OnChangeCamErr(WPARAM, LPARAM);
    LRESULT OnCntConnect(WPARAM, LPARAM);
    LRESULT OnServerClose(WPARAM, LPARAM);
    LRESULT OnThreadExit(WPARAM, LPARAM);
    LRESULT OnUpdateTitle(WPARAM, LPARAM);
    LRESULT OnVideoLost(WPARAM, LPARAM);
    LRESULT OnReleasePtz(WPARAM, LPARAM);
    LRESULT OnTooManyUsers(WPARAM, LPARAM);
    LRESULT OnSvrCamMotion(WPARAM, LPARAM);
    LRESULT OnCamMotionStatus(WPARAM, LPARAM);
    LRESULT OnMotion(WPARAM, LPARAM);
    LRESULT OnDiskFull(WPARAM, LPARAM);
    LRESULT OnIoEvent(WPARAM, LPARAM);
    LRESULT OnChangeCameraRequest(WPARAM, LPARAM);
    LRESULT OnGuiWindowSize(WPARAM, LPARAM);
    LRESULT OnDataCallback(WPARAM, LPARAM);
    LRESULT OnLoginOk(WPARAM, LPARAM);
    LRESULT OnLoginFail(WPARAM, LPARAM);
    LRESULT OnCurrentImageSize(WPARAM, LPARAM);
    LRESULT OnVideoCodecChanged(WPARAM codec, LPARAM);
    LRESULT OnInvalidVersion(WPARAM, LPARAM);
    LRESULT OnNewPasswordNeeded(WPARAM, LPARAM);
    LRESULT OnRelayedData(WPARAM, LPARAM);
    LRESULT OnProbeDone(WPARAM, LPARAM);
    LRESULT OnSvrNotSupport(WPARAM, LPARAM);
    LRESULT OnDisconnectRequest(WPARAM, LPARAM);
    LRESULT OnClientDisconnect(WPARAM, LPARAM);
    LRESULT OnStop(WPARAM, LPARAM);
    LRESULT OnCameraNotReady(WPARAM, LPARAM);
    LRESULT OnNetworkChanged(WPARAM, LPARAM);
    LRESULT OnServerChange(WPARAM, LPARAM);
    LRESULT OnOldServer(WPARAM, LPARAM);
    LRESULT OnDisconnectNotice(WPARAM, LPARAM);
    LRESULT OnPtzLibraryFailed(WPARAM, LPARAM);

  private:
    // login::LoginSite
    std::wstring ResolveHost(std::wstring_view address) override;
    bool CheckServerVersion(int32_t version) override;
    void SetPlayState(bool playing) override;
    void DisconnectForSwitch(DWORD timeoutMs) override;
    bool IsClosing() const noexcept override { return p_.closing; }

    // TimerActions
    // A page's handler of the count-down may have closed the control meanwhile.
    void DropStream() override {
        if (!p_.closing) DisconnectCore();
    }
    void ShowReconnecting() override;
    void Reconnect() override { StartConnect(); }
    void RestartRateWindows() override;
    void FireCountDown(int32_t seconds) override;
    void GuestTimedOut() override;

    template <typename... A>
    void Fire(core::EventId id, A&&... args) {
        if (!p_.closing) p_.events.Fire(id, std::forward<A>(args)...);
    }
    // The connect sequence from the opening of the links on; after the probe, when there is one.
    void OpenLinks();
    void ShowNotice(const std::wstring& text, core::Colour fixColour, core::Colour otherColour);
    streamclient::WebCamClient* Client() const noexcept { return p_.client.get(); }
    // Tells the viewer one id in a viewer display mode; false in the own display mode.
    bool TellViewer(viewpane::ViewerInfo id, int value = 0) noexcept {
        return p_.viewers && p_.viewers->Tell(id, value);
    }
    bool InViewerMode() const noexcept { return p_.viewers && p_.viewers->IsGUIMode(); }

    Parts p_;
    Hooks hooks_;
    LinkState state_;
    CallbackRelay relay_;
    WebCallBack sink_;
    std::optional<StatusNoticeThread> statusThread_;
    NoticeTexts texts_;
    ReconnectWatchdog watchdog_;
    ConnectingNotice connectingNotice_;
    SYSTEMTIME previousFrameTime_{};
    std::atomic<bool> fixSize_{false};
    HWND window_ = nullptr;
    ProbeWorker probe_;
    // Counts the connects and disconnects: a connect waiting for its probe goes on only while no
    // other has come meanwhile.
    std::atomic<uint32_t> connectAttempt_{0};
    bool shutDown_ = false;
};

}  // namespace link
