/*
 * Owns the stream settings dialog and links it to the rest of the control: it creates the window
 * on first show, answers the questions its pages ask and passes their choices on. dialog_ is the
 * object itself, while window_ holds its handle under a lock for posting messages. The handle is
 * published after creation and cleared before the dialog is destroyed.
 */
#include "media/stream_settings.h"

#include <utility>

#include "core/private_messages.h"
#include "media/stream_tables.h"

namespace media {

// s_ takes the setup first and site_ and audio_ are then bound from it, so s_ has to stay declared
// ahead of them.
StreamSettings::StreamSettings(Setup setup) : s_(std::move(setup)), site_(s_.site), audio_(s_.audio) {}

StreamSettings::~StreamSettings() {
    Destroy();
}

// The handle goes first, so that a later PostToWindow finds null instead of a destroyed window.
// The destructor may follow an earlier call, which leaves nothing to destroy.
void StreamSettings::Destroy() noexcept {
    *window_.Lock() = nullptr;
    dialog_.reset();
}

void StreamSettings::ShowStreamSettingsDlg(int tab) {
    // Nothing without the control's window (before it is made, or while it is being destroyed).
    HWND control = site_.ControlWindow();
    if (!control || !::IsWindow(control) || !site_.IsPlaying()) return;
    // Made once and kept for later shows. When creation fails, both members stay unset and the
    // next call tries again.
    if (!dialog_) {
        auto dialog = std::make_unique<CDataRateDlg>(static_cast<RatePageSite&>(*this), s_.look);
        if (!dialog->CreateHidden(control)) return;
        *window_.Lock() = dialog->Hwnd();
        dialog_ = std::move(dialog);
    }
    const core::DeviceMode mode = site_.DeviceMode();
    dialog_->Init(mode, tab == static_cast<int>(RateTab::Audio) ? RateTab::Audio : RateTab::Video);
    if (s_.serverInfo.HasRecord()) {
        // Asking for the right costs a round trip: only servers that know the options are asked.
        const bool enable = ServerVersion() >= kImageProcessVersion && s_.hasImageRight && s_.hasImageRight();
        dialog_->EnableImageOptions(enable);
    }
    // Replayed from the stored value, because an announcement that came before the window existed
    // could not be relayed to it. Kind 0 means there is none to replay.
    const AudioCodecWords announced = audio_.AnnouncedCodec();
    if (announced.kind != 0)
        ::PostMessageW(dialog_->Hwnd(), WM_AUDIO_CODEC_SELECT, static_cast<WPARAM>(announced.kind),
                       static_cast<LPARAM>(announced.type));
    dialog_->Show();
    s_.popup.Hide();
}

void StreamSettings::Hide() {
    if (dialog_) dialog_->Hide();
}

LRESULT StreamSettings::OnMsgHideRateDialogs(WPARAM, LPARAM) {
    s_.popup.Hide();
    // A busy lock drops the second step, as the sink's hiding does.
    if (auto window = window_.TryLock(); window && **window && dialog_) dialog_->Hide();
    return 0;
}

LRESULT StreamSettings::OnMsgAudioCodecChanged(WPARAM kind, LPARAM type) {
    audio_.SetAnnouncedCodec({static_cast<int32_t>(kind), static_cast<int32_t>(type)});
    Relay(WM_AUDIO_CODEC_SELECT, kind, type);
    return 0;
}

void StreamSettings::Relay(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    PostToWindow(msg, wp, lp);
}

// The lock is held across the post, so Destroy cannot clear the handle between the test and the
// call. Without the lock or a window the message is dropped, and the caller is not told.
void StreamSettings::PostToWindow(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (auto window = window_.TryLock(); window && **window) ::PostMessageW(**window, msg, wp, lp);
}

void StreamSettings::PostToRateDialogs() noexcept {
    for (AudioDirection direction : {AudioDirection::Speaker, AudioDirection::Microphone}) {
        if (s_.popup.IsWindow()) ::PostMessageW(s_.popup.Hwnd(), WM_AUDIO_STATE, static_cast<WPARAM>(direction), 0);
        PostToWindow(WM_AUDIO_STATE, static_cast<WPARAM>(direction), 0);
    }
}

void StreamSettings::HideForStreamEnd() noexcept {
    if (fixSize_ || s_.closing) return;
    // Posted: the window belongs to the user-interface thread, which may be waiting for the library
    // at this moment. Its close only hides it and stops its pages.
    PostToWindow(WM_CLOSE, 0, 0);
}

// RatePageSite

int StreamSettings::CurrentCamera() {
    return s_.connection.Lock()->camera;
}

std::optional<CameraCaps> StreamSettings::CurrentCameraCaps() {
    const int camera = CurrentCamera();
    if (camera < 0) return std::nullopt;
    return site_.Camera(core::CameraList::First, camera);
}

int32_t StreamSettings::ServerType() {
    return s_.serverInfo.With([](core::ServerInformation::Record record) { return record ? record->serverType : 0; });
}

bool StreamSettings::IsOn(AudioDirection direction) {
    return direction == AudioDirection::Speaker ? audio_.IsAudioPlay() : audio_.IsMicPlay();
}

bool StreamSettings::TryReadLevel(AudioDirection direction, std::span<uint8_t, 400> out, int32_t& sampleType) {
    // Ties the 400 in the signature to the channel's own size, so that changing one alone stops
    // the build.
    static_assert(AudioChannel::kLevelBytes == 400);
    return audio_.ReadLevel(direction, out, &sampleType);
}

std::wstring StreamSettings::CodecText(int32_t codec) {
    return CodecLabel(codec, site_.Text(L"IDS_VS_HW_ENCODE"));
}

std::wstring StreamSettings::ResolutionText(FrameSize size) {
    return QualityResolutionLabel(0, size, site_.DeviceMode() == core::DeviceMode::Device, s_.rightToLeft,
                                  [this](std::wstring_view key) { return site_.Text(key); });
}

void StreamSettings::ChangeCodecResolution(int32_t codec, FrameSize size, bool codecChosen) {
    s_.streams.SelectCodecResolution(codec, size, codecChosen ? FormatChange::Codec : FormatChange::Resolution);
}

void StreamSettings::SetFrameSkip(int frameSkip) {
    // The lock stays held through the callback, so two callers hand over their values in the order
    // they stored them.
    auto word = frameSkip_.Lock();
    *word = static_cast<uint16_t>(frameSkip);
    if (s_.skipVideoFrame) s_.skipVideoFrame(*word);
}

bool StreamSettings::SetImageProcess(bool enable, int32_t type) {
    const int camera = CurrentCamera();
    // False without a call when no camera is selected or no callback was set up; the callback
    // never sees a negative camera.
    return camera >= 0 && s_.setImageProcess && s_.setImageProcess(camera, enable ? 1 : 0, type);
}

}  // namespace media
