// WebCallBack: the sink through which the client library reports to one control. Every slot runs
// on a thread of the library's. A slot translates what it is told, stores it under the lock of the
// group it touches, queues frames, wakes the status-notice thread and posts private messages; the
// user-interface thread then fires the host events. The slot never fires an event itself: what the
// page must see of a library buffer is copied and relayed (CallbackRelay).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "core/connection_settings.h"
#include "core/connection_status.h"
#include "core/poster.h"
#include "core/server_information.h"
#include "core/status_line.h"
#include "detect/detection_sink.h"
#include "io/alarm_notifier.h"
#include "io/io_control.h"
#include "link/callback_relay.h"
#include "link/host_callback.h"
#include "link/link_state.h"
#include "link/remote_config_sink.h"
#include "link/remote_log.h"
#include "link/server_events.h"
#include "media/audio.h"
#include "media/frame_queue.h"
#include "media/image_size.h"
#include "media/multicast.h"
#include "media/presenter.h"
#include "media/recorder.h"
#include "media/rate_meter.h"
#include "media/snapshots.h"
#include "media/viewers.h"
#include "media/stream_settings.h"
#include "platform/streamclient.h"
#include "ptz/ptz_driver.h"
#include "ptz/setup_mode.h"
#include "win/guarded.h"
#include "win/handle.h"

namespace link {

// The client library's status codes, as OnStatus reports them.
using ClientStatus = streamclient::ClientStatus;

// What a client status does that a table can say: a status to store, whether it is shown (the
// status event set), and up to three messages to post, in order. The codes that do more are
// handled in code.
struct StatusRow {
    ClientStatus client;
    std::optional<core::StatusCode> status;
    bool withValue;  // false: only the code is stored, the value kept
    ombrix::PrivateMessage posts[3];
};
std::optional<StatusRow> PlainStatusRow(ClientStatus client) noexcept;

// WM_OCX_LOGIN_FAIL's wParam when the login that was lost was to a server chosen from the server
// list: the page's DisablePWD, which the switch set, no longer holds, and the next connect asks
// for a login.
inline constexpr WPARAM kLoginFailAfterSwitch = 1;

// The server type whose login clears the stream-option flag: its stream options always carry bit 16.
inline constexpr int32_t kServerTypeNoStreamOption = 62;

// The video-lost frames and camera-not-ready frames: the library marks them by their year.
inline constexpr WORD kVideoLostYear = 0xFFFF;
inline constexpr WORD kCameraNotReadyYear = 0;

class WebCallBack final : public streamclient::CClientCallBack {
  public:
    struct Parts {
        LinkState& state;
        core::ConnectionStatus& status;
        core::ServerInformation& serverInfo;
        HostCallback& hostCallback;  // handed the server description at each login
        win::Guarded<core::ConnectionSettings>& connection;
        core::MessagePoster& poster;
        CallbackRelay& relay;
        media::CBufferControl& frames;
        media::CCalculateRate& rates;
        media::AudioChannel& audio;  // the level buffers and the listened bytes
        media::ImageSize& imageSize;
        media::VideoFormat& videoFormat;
        core::AlarmNotice& statusLineNotice;
        const win::UniqueHandle& streamStopped;  // set when a stream has stopped
        // The quality last asked for, 0 (best) to 2; read on the library's thread.
        std::function<int()> currentQuality;
        // Whether visual I/O is on, which a loss of video leaves on; read on the library's thread.
        std::function<bool()> visualIOOn;
        // File snapshots and the frames grabbed for OnGetPicture; none in tests that need neither.
        media::FrameSnapshots* snapshots = nullptr;
        // The local recording; none in tests that do not record.
        media::AviRecorder* recorder = nullptr;
        // The viewer display modes; none in tests of the own display.
        media::ViewerObjects* viewers = nullptr;
        // The volume popup and the stream-settings window, told when the audio ends and hidden when
        // the stream does; none in tests that have neither.
        media::StreamSettings* streamSettings = nullptr;
        // The multicast relay; none in tests that do not relay.
        media::MulticastRelay* multicast = nullptr;
        // The PTZ command layer, told of the server's hold reports; none in tests without PTZ.
        ptz::PTZDriver* ptz = nullptr;
        // The server PTZ setup mode: filled at each login, told when the server can't be
        // reached; the stream is not played while it is on. None in tests without it.
        ptz::ServerPTZSetup* ptzSetup = nullptr;
        // The inputs and outputs: the I/O status records and the output hold's reports; none in
        // tests without them.
        io::IOControl* io = nullptr;
        io::AlarmNotifier* alarms = nullptr;  // the input alarms and motion reports
        // The detection-editing mode: the format, the frames and the link's state; none in tests
        // without it.
        detect::DetectionSink* detection = nullptr;
        // After each login, before the control is told of it: the stored blocks features read.
        std::function<void()> loggedIn;
        // The server-event relay: remote events, auxiliary data and I/O status records for the
        // page; none in tests without it.
        ServerEvents* serverEvents = nullptr;
        // The remote-configuration dialog: closed when the stream ends, its server data, the
        // camera page's video-present flag. None in tests without it.
        RemoteConfigSink* remoteConfig = nullptr;
        // The log query of display mode 12: the server's log records, and in that mode command 179
        // in place of the stream; none in tests without it.
        RemoteLogQueryHost* remoteLog = nullptr;
        // At the login to a server of kServerTypeNoStreamOption, before the stream options are sent.
        std::function<void()> clearStreamOptionFlag;
    };

    explicit WebCallBack(Parts parts) : p_(std::move(parts)) {}
    WebCallBack(const WebCallBack&) = delete;
    WebCallBack& operator=(const WebCallBack&) = delete;

    // The client object the sink reports for; set before it is registered, and valid until the
    // object is released, after which the library calls no slot.
    void Attach(streamclient::WebCamClient* client) noexcept { client_ = client; }

    void OnStatus(int code) noexcept override;
    void OnVideoFrame(int camera, const BITMAPINFOHEADER* header, const std::uint8_t* pixels, SYSTEMTIME time,
                      int extra) noexcept override;
    void OnRemoteEvent(int code, int value, const wchar_t* text1, const wchar_t* text2, const wchar_t* text3,
                       const wchar_t* text4, int module, int pin) noexcept override;
    void OnCompressedVideo(int channel, int length, BOOL keyFrame, const BITMAPINFO* format, const std::uint8_t* data,
                           SYSTEMTIME time) noexcept override;
    void OnServerData(int source, streamclient::ServerDataKind kind, const void* data, int reserved) noexcept override;
    void OnCompressedAudio(int channel, int value1, const streamclient::AudioPacket* packet,
                           int value2) noexcept override;
    void OnExtendedEvent(int code, int p1, int p2, const void* data) noexcept override;
    void OnAudioData(int channel, int value1, const streamclient::AudioPacket* packet, int value2) noexcept override;
    void OnMicData(int channel, int value1, const streamclient::AudioPacket* packet, int value2) noexcept override;

  private:
    void Show(core::StatusCode code, int32_t value = 0) noexcept { p_.status.SetAndShow(code, value); }
    void Post(ombrix::PrivateMessage m, WPARAM wp = 0, LPARAM lp = 0) noexcept { p_.poster.Post(m, wp, lp); }
    void RemoteConfigVideo(bool present) noexcept {
        if (p_.remoteConfig) p_.remoteConfig->SetVideoPresent(present);
    }
    void Detection(detect::DialogStatus status) noexcept {
        if (p_.detection) p_.detection->OnLinkStatus(status);
    }
    bool Stopping() const noexcept { return p_.state.stopping; }
    void ResetRates() noexcept;
    // The login is over; what WM_OCX_LOGIN_FAIL carries.
    WPARAM LoseLogin(bool rsaFailure) noexcept;

    void OnStreamStopped() noexcept;
    bool InViewerMode() const noexcept { return p_.viewers && p_.viewers->IsGUIMode(); }
    // A decoded frame in a viewer display mode.
    void ViewerFrame(int camera, const BITMAPINFOHEADER& header, const std::uint8_t* pixels, const SYSTEMTIME& time,
                     int extra);
    // A frame's size, kept; the layout and the page are told when it changed.
    void TrackImageSize(const BITMAPINFOHEADER& header) noexcept;
    void OnLoggedIn() noexcept;
    void OnCameraReady() noexcept;
    // Display mode 12's stand-in for the stream: command 179, which asks for the server's log.
    void StartRemoteLogQuery() noexcept;
    // Display mode 13: the PTZ library's OSD dialog asked for.
    void PostOpenPTZAndOSD() noexcept;
    void OnServerClosed() noexcept;

    Parts p_;
    streamclient::WebCamClient* client_ = nullptr;
};

}  // namespace link
