// An audio channel for tests of the features around it: a site that does nothing and answers
// "no", a popup that is never made, and the channel over the caller's server information,
// connection settings and frame queue.
#pragma once

#include <atomic>

#include "media/audio.h"

namespace test {

class QuietAudioSite final : public media::AudioSite {
  public:
    streamclient::WebCamClient* Client() noexcept override { return nullptr; }
    int32_t ServerIndex() noexcept override { return 0; }
    int32_t ServerVersion() noexcept override { return 0; }
    int32_t AudioDataPort() noexcept override { return 6550; }
    bool IsPlaying() noexcept override { return false; }
    void DescribeConnection(streamclient::AudioStartRequest&) override {}
    bool HasMicrophoneRight(int32_t) override { return false; }
    bool SendSwitch(streamclient::InfoCode, int32_t, int32_t) override { return true; }
    void SendVolume(streamclient::InfoCode, int32_t, int32_t, int32_t) override {}
    std::wstring Text(std::wstring_view) override { return {}; }
    void ShowMessage(std::wstring_view, std::wstring_view) override {}
    void FireAudioError(int16_t) override {}
    bool IsClosing() noexcept override { return false; }
    void HideRateDialogs() noexcept override {}
    void TellAudioState(media::AudioDirection, bool) noexcept override {}
};

struct AudioParts {
    AudioParts(core::ServerInformation& serverInfo, win::Guarded<core::ConnectionSettings>& connection,
               media::CBufferControl& frames)
        : channel({site, serverInfo, connection, frames, view, popup, {}}) {}

    QuietAudioSite site;
    std::atomic<bool> closing{false};
    media::ViewState view{closing};
    media::CVolumnDlg popup{{}};
    media::AudioChannel channel;
};

}  // namespace test
