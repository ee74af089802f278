// The stream-settings window as a feature of the control: it owns the window (made the first time
// it is shown, destroyed with the control) and the stream-settings lock over its handle, which the
// callback sink's threads only try; the frame-skip word with its own lock; and the requests the
// window's pages make of the audio channel, the stream switching and the server.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/connection_settings.h"
#include "core/server_information.h"
#include "media/audio.h"
#include "media/data_rate_dialog.h"
#include "media/image_size.h"
#include "media/rate_page_site.h"
#include "media/site.h"
#include "media/stream_switch.h"
#include "media/volume_popup.h"
#include "win/dialog.h"
#include "win/guarded.h"

namespace media {

class StreamSettings final : private RatePageSite {
  public:
    // Servers from this version on, and users with the image right, may switch defog and stabilizer.
    static constexpr int32_t kImageProcessVersion = 8200;

    struct Setup {
        MediaSite& site;
        AudioChannel& audio;
        StreamSwitch& streams;
        ImageSize& image;
        core::ServerInformation& serverInfo;
        win::Guarded<core::ConnectionSettings>& connection;
        CVolumnDlg& popup;
        const std::atomic<bool>& closing;  // the control's
        win::DialogLook look;
        bool rightToLeft = false;
        std::function<int32_t()> serverVersion;
        std::function<int32_t()> videoCodec;  // as the server last announced it
        std::function<bool()> hasImageRight;  // right bit 12 of the control link
        // Device mode: GetInfo 99 (speaker) or 101 (microphone); 0 when it can't be read.
        std::function<int32_t(AudioDirection)> volume;
        // The camera's image-feature word, as the server last reported it.
        std::function<uint32_t(int camera)> imageFeatures;
        std::function<void(uint16_t frames)> skipVideoFrame;                                // SkipVideoFrame
        std::function<bool(int32_t camera, int32_t enable, int32_t type)> setImageProcess;  // SetSVRImageProcess
    };

    explicit StreamSettings(Setup setup);
    ~StreamSettings();
    StreamSettings(const StreamSettings&) = delete;
    StreamSettings& operator=(const StreamSettings&) = delete;

    // Option-menu command 2855 (tab 0, video) and the volume popup's ">>" (tab 1, audio). Only
    // while playing; makes the window the first time.
    void ShowStreamSettingsDlg(int tab);
    // With the control's window: the window goes with it; a window made again for the control
    // makes a new one at the next showing.
    void Destroy() noexcept;

    // WM_OCX_HIDE_RATE_DIALOGS: the volume popup, then this window when its lock is free at once.
    LRESULT OnMsgHideRateDialogs(WPARAM, LPARAM);
    // The server's announced audio codec (WM_OCX_AUDIO_CODEC_CHANGED): kept, and told the window.
    LRESULT OnMsgAudioCodecChanged(WPARAM kind, LPARAM type);
    // The relays of the codec and size notices and of a change of the image features: posted to
    // the window when its lock is free at once.
    void Relay(UINT msg, WPARAM wp, LPARAM lp) noexcept;

    // Any thread: both audio directions are off (a failed login, a connection's end): the volume
    // popup and this window uncheck their Enable boxes.
    void PostToRateDialogs() noexcept;
    // The callback sink's stream-stopped and server-closed paths: the window is hidden, unless the
    // host fixes the control's size or the control is closing.
    void HideForStreamEnd() noexcept;
    void SetFixSize(bool fixSize) noexcept { fixSize_ = fixSize; }
    // The popups take the window's place: it is hidden, its pages stopped.
    void Hide();
    // ShowAVConfgDlg: the option menu's stream-settings command; 0.
    int32_t ShowAVConfgDlg() {
        ShowStreamSettingsDlg(0);
        return 0;
    }

    // The frame-skip word: kept across showings, 0 again at every disconnect.
    int FrameSkip() override { return *frameSkip_.Lock(); }
    void ResetFrameSkip() noexcept { *frameSkip_.Lock() = 0; }

    // For tests and the screenshots.
    CDataRateDlg* Window() noexcept { return dialog_.get(); }

  private:
    // RatePageSite
    HWND ControlWindow() noexcept override { return site_.ControlWindow(); }
    std::wstring Text(std::wstring_view key) override { return site_.Text(key); }
    int CurrentCamera() override;
    std::optional<CameraCaps> CurrentCameraCaps() override;
    int32_t ServerType() override;
    int32_t ServerVersion() override { return s_.serverVersion ? s_.serverVersion() : 0; }
    bool IsOn(AudioDirection direction) override;
    int32_t AudioMode() override { return audio_.AudioMode(); }
    void SetAudioMode(int32_t mode) override { audio_.SetAudioMode(mode); }
    int32_t Volume(AudioDirection direction) override { return s_.volume ? s_.volume(direction) : 0; }
    bool TryReadLevel(AudioDirection direction, std::span<uint8_t, 400> out, int32_t& sampleType) override;
    int CurrentQuality() override { return s_.streams.CurrentQuality(); }
    int32_t CurrentVideoCodec() override { return s_.videoCodec ? s_.videoCodec() : 0; }
    FrameSize CurrentImageSize() override { return s_.image.Get(); }
    std::wstring CodecText(int32_t codec) override;
    std::wstring ResolutionText(FrameSize size) override;
    void ChangeCodecResolution(int32_t codec, FrameSize size, bool codecChosen) override;
    void ChangeQuality(int quality) override { s_.streams.SelectQuality(quality); }
    void SetFrameSkip(int frameSkip) override;
    uint32_t ImageFeatures(int camera) override { return s_.imageFeatures ? s_.imageFeatures(camera) : 0; }
    bool SetImageProcess(bool enable, int32_t type) override;

    // Posts to the window when the lock is free at once and the window exists.
    void PostToWindow(UINT msg, WPARAM wp, LPARAM lp) noexcept;

    Setup s_;
    MediaSite& site_;
    AudioChannel& audio_;
    std::unique_ptr<CDataRateDlg> dialog_;  // user-interface thread only
    win::Guarded<HWND> window_;             // the stream-settings lock: the window other threads post to
    win::Guarded<uint16_t> frameSkip_;      // the frame-skip lock
    std::atomic<bool> fixSize_{false};
};

}  // namespace media
