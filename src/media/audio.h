// Listening to the current camera's sound (the speaker direction) and talking back to it through
// the local microphone (the microphone direction). In server mode a direction runs over the client
// library's own audio links; in device mode the device is switched by generic commands. The
// callback sink's threads fill the two level buffers and count the received bytes; everything
// else runs on the user-interface thread.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/connection_settings.h"
#include "core/server_information.h"
#include "media/frame_queue.h"
#include "media/video_window.h"
#include "media/volume_popup.h"
#include "platform/info_code.h"
#include "platform/streamclient.h"
#include "win/guarded.h"

namespace media {

// WM_OCX_AUDIO_ERROR's wParam: the audio reports of the client library, as the callback sink
// numbers them. Types it does not name do nothing.
enum class AudioNotice : int {
    ListenFailed = 0,        // listening could not start, or its link ended
    TalkFailed = 1,          // the talk-back connection failed
    ListenTooManyUsers = 2,  // lParam: the server's user limit
    TalkTooManyUsers = 3,    // likewise
    Reported = 6,            // only told to the page
    ListenStopped = 7,
    ListenEnded = 9,
};

// What the audio channel needs of the control and its link beyond the references it is built with.
class AudioSite {
  public:
    // Null when the library is missing or after the teardown.
    virtual streamclient::WebCamClient* Client() noexcept = 0;
    // The control link's server index, and the server's version as reported at login.
    virtual int32_t ServerIndex() noexcept = 0;
    virtual int32_t ServerVersion() noexcept = 0;
    // The AudioDataPort property.
    virtual int32_t AudioDataPort() noexcept = 0;
    // A stream was asked for or runs (the play state).
    virtual bool IsPlaying() noexcept = 0;
    // The current connection into the request: host, command and data port, the user name and the
    // scrambled password.
    virtual void DescribeConnection(streamclient::AudioStartRequest& request) = 0;
    // The user may talk back on server `index` (right 32).
    virtual bool HasMicrophoneRight(int32_t index) = 0;
    // Device mode: the SetInfo switch `code` for the server and camera, with an empty text. False
    // when there is no client object or the library refused it.
    virtual bool SendSwitch(streamclient::InfoCode code, int32_t index, int32_t camera) = 0;
    // SetInfo 98 or 100: the volume block for the server and camera, under the busy notice.
    virtual void SendVolume(streamclient::InfoCode code, int32_t index, int32_t camera, int32_t volume) = 0;
    virtual std::wstring Text(std::wstring_view key) = 0;
    // An information box owned by the control.
    virtual void ShowMessage(std::wstring_view text, std::wstring_view caption) = 0;
    // OnAudioError; the page's handler may close the control, after which IsClosing answers true.
    virtual void FireAudioError(int16_t type) = 0;
    virtual bool IsClosing() noexcept = 0;
    // Posts WM_OCX_HIDE_RATE_DIALOGS to the control.
    virtual void HideRateDialogs() noexcept = 0;
    // A direction went on or off: the stream-settings window, when it exists, is told
    // (WM_AUDIO_STATE), as the volume popup is.
    virtual void TellAudioState(AudioDirection direction, bool on) noexcept = 0;

  protected:
    ~AudioSite() = default;
};

// The codec a direction was last asked for: the audio page's item, kind and rate type. Kept for
// the page; no request carries it.
struct AudioCodecWords {
    int32_t kind = 0;
    int32_t type = 0;
};

class AudioChannel {
  public:
    // Milliseconds that may wrap, as GetTickCount gives them; tests pass their own clock.
    using TickSource = std::function<uint32_t()>;

    // The level buffers: what the wave displays draw, 200 samples.
    static constexpr size_t kLevelBytes = 400;
    // SetInfo 222 to 224 hand out the first 140 samples.
    static constexpr size_t kLevelCopyBytes = 280;
    // Servers from this version on are asked whether the user may talk back.
    static constexpr int32_t kLastVersionWithoutMicrophoneRight = 7100;

    struct Parts {
        AudioSite& site;
        core::ServerInformation& serverInfo;
        win::Guarded<core::ConnectionSettings>& connection;
        CBufferControl& frames;
        ViewState& view;
        CVolumnDlg& popup;
        TickSource ticks;  // GetTickCount when empty
        // Hides the stream-settings window, which the popups take the place of.
        std::function<void()> hideStreamSettings = {};
    };

    explicit AudioChannel(Parts parts);
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;

    // Dispatch methods.
    bool StartAudio();
    bool StopAudio();
    bool StartMicrophone();
    bool StopMicrophone();
    bool AudioControlX() { return ShowPopup(AudioDirection::Speaker); }
    bool MicControlX() { return ShowPopup(AudioDirection::Microphone); }
    bool IsAudioPlay() const noexcept { return speakerOn_; }
    bool IsMicPlay() const noexcept { return microphoneOn_; }
    // Bytes per second of the direction while it runs, 0 while it is off; never waits for the
    // callback sink.
    float GetAudioDataRateX(int32_t reserved);
    float GetMicDataRateX(int32_t reserved);

    // The disconnect: talk-back stops as a disconnect stops it (device mode has a command of its
    // own for that), then listening.
    void StopForDisconnect();

    // SetInfo 73: the mode the next listening starts with (0 fast, 1 normal, 2 smooth).
    void SetAudioMode(int32_t mode) noexcept { audioMode_ = mode; }
    int32_t AudioMode() const noexcept { return audioMode_; }
    // SetInfo 222 (microphone) and 223, 224 (listening): the first kLevelCopyBytes of the level
    // buffer into `out`; false, and `out` untouched, while the buffer is busy or was never made.
    bool CopyLevel(AudioDirection direction, std::span<uint8_t, kLevelCopyBytes> out);
    // The wave displays: the samples of a level buffer; false while it is busy or was never made.
    bool ReadLevel(AudioDirection direction, std::span<uint8_t, kLevelBytes> out, int32_t* sampleType = nullptr);

    // The viewer's level display, once a second: while the direction runs, the first
    // kLevelCopyBytes of its level buffer and its level word; while it does not, the level word is
    // set to 0 and those bytes zeroed first. Nothing while the buffer is busy; `made` is false
    // when it was never made.
    struct LevelReading {
        bool made = false;
        int32_t sampleType = 0;
        std::array<uint8_t, kLevelCopyBytes> bytes{};
    };
    std::optional<LevelReading> ReadLevelForViewer(AudioDirection direction, bool running);
    // The codec the server announced for listening (WM_OCX_AUDIO_CODEC_CHANGED), which the audio
    // page preselects.
    void SetAnnouncedCodec(AudioCodecWords codec) noexcept { announcedCodec_ = codec; }
    AudioCodecWords AnnouncedCodec() const noexcept { return announcedCodec_; }

    AudioCodecWords SpeakerCodec() const noexcept { return speakerCodec_; }
    AudioCodecWords MicrophoneCodec() const noexcept { return microphoneCodec_; }

    // Private messages (the control's message table binds them).
    LRESULT OnMsgAudioSwitch(WPARAM direction, LPARAM on);
    LRESULT OnMsgAudioParams(WPARAM direction, LPARAM codec);
    LRESULT OnMsgAudioError(WPARAM type, LPARAM value);
    LRESULT OnMsgAudioVolume(WPARAM direction, LPARAM volume);
    LRESULT OnMsgHideRateDialogs(WPARAM, LPARAM);

    // The callback sink, on the library's threads: each received compressed packet's length is
    // counted (waiting for the lock); the decoded and the sent packets are copied into the level
    // buffers only when their lock is free.
    void CountListened(const streamclient::AudioPacket& packet) noexcept;
    void CopyListenLevel(const streamclient::AudioPacket& packet) noexcept;
    void CopyMicrophoneLevel(const streamclient::AudioPacket& packet) noexcept;

    // The current camera of the first list has audio (the speaker) or a microphone, by the server
    // information of the login.
    bool CameraHas(AudioDirection direction);

  private:
    struct Level {
        bool made = false;  // made zero-filled by the direction's first start, kept from then on
        uint32_t size = 0;
        int32_t sampleType = 0;  // listening: the level word of the last packet
        std::array<uint8_t, kLevelBytes> bytes{};
    };
    // A data-rate window: bytes since it started, and the figure it last gave.
    struct Window {
        bool started = false;
        uint32_t start = 0;
        uint64_t bytes = 0;
        float figure = 0.0f;
    };
    // What one level lock guards.
    struct Direction {
        Level level;
        Window window;
    };

    struct Target {
        core::DeviceMode mode;
        int32_t index;
        int32_t camera;
    };
    Target CurrentTarget();
    void FlushFrames();
    static void MakeLevel(Level& level) noexcept;
    static void CopyPacket(Level& level, const streamclient::AudioPacket& packet) noexcept;
    // Closes the window when `minimumSeconds` have passed: the figure becomes its bytes per second.
    float Advance(Window& window, float minimumSeconds) noexcept;
    // Talk-back stopped; `disconnect` sends the device's disconnect command instead of the stop.
    void StopTalking(bool disconnect);
    void SetSpeaker(bool on) noexcept;
    void SetMicrophone(bool on) noexcept;
    bool ShowPopup(AudioDirection direction);
    // The texts of the notices.
    std::wstring TalkConnectText();
    std::wstring TooManyUsersText(int32_t limit);

    AudioSite& site_;
    core::ServerInformation& serverInfo_;
    win::Guarded<core::ConnectionSettings>& connection_;
    CBufferControl& frames_;
    ViewState& view_;
    CVolumnDlg& popup_;
    TickSource ticks_;
    std::function<void()> hideStreamSettings_;

    std::atomic<bool> speakerOn_{false};
    std::atomic<bool> microphoneOn_{false};
    std::atomic<int32_t> audioMode_{static_cast<int32_t>(streamclient::AudioMode::Normal)};
    AudioCodecWords speakerCodec_;
    AudioCodecWords microphoneCodec_;
    AudioCodecWords announcedCodec_;

    win::Guarded<Direction> listen_;      // the listen-level lock
    win::Guarded<Direction> microphone_;  // the microphone-level lock
    // What a query that finds its lock busy gives.
    std::atomic<float> listenFigure_{0.0f};
    std::atomic<float> microphoneFigure_{0.0f};
    // Talk-back bytes the library reported that no window has counted yet.
    std::atomic<uint64_t> microphoneSent_{0};
};

}  // namespace media
