/*
 * Switches listening and talk-back on and off for the current camera, and serves the sound levels
 * and data rates that go with them. A start checks its on flag and the camera's description, makes
 * the level buffer, then either sends a switch through the site (Device mode) or calls the client
 * library, and only on success passes through SetSpeaker or SetMicrophone, which record the new
 * state and tell the popup and the site. Packets fill the level buffers, and they are ignored
 * until a start has made the buffer. Levels and byte counts sit behind one guard per direction;
 * where the code only tries that guard, a busy one costs a sample or repeats an old figure instead
 * of making the caller wait. The message handlers at the end drive these same methods.
 */
#include "media/audio.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace media {

namespace {

using streamclient::InfoCode;

// The user's limit in the too-many-users notices: "%s (%s: %d)".
std::wstring WithLimit(const std::wstring& text, const std::wstring& label, int32_t limit) {
    return text + L" (" + label + L": " + std::to_wstring(limit) + L")";
}

// Every occurrence of `from` in `text` replaced by `to`.
std::wstring ReplaceAll(std::wstring text, std::wstring_view from, std::wstring_view to) {
    // The search resumes behind the inserted text, so a replacement that contains `from` is not
    // replaced again: with "6550" becoming "16550", it goes on five characters further and never
    // meets the new "6550". `from` must not be empty.
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// `ticks` may be left empty, and GetTickCount then drives the rate windows; `hideStreamSettings`
// may be empty too, and is tested before it is called.
AudioChannel::AudioChannel(Parts parts)
    : site_(parts.site),
      serverInfo_(parts.serverInfo),
      connection_(parts.connection),
      frames_(parts.frames),
      view_(parts.view),
      popup_(parts.popup),
      ticks_(parts.ticks ? std::move(parts.ticks) : TickSource([] { return ::GetTickCount(); })),
      hideStreamSettings_(std::move(parts.hideStreamSettings)) {}

// Tells whether the current camera's description gives it sound in this direction. No record, no
// camera array or an index outside it all count as no.
bool AudioChannel::CameraHas(AudioDirection direction) {
    core::CameraList list;
    int camera;
    {
        // List and camera are copied under one lock, so they belong together, and that lock is
        // released before the server record is opened.
        auto settings = connection_.Lock();
        list = settings->cameraList;
        camera = settings->camera;
    }
    // The record's array is indexed by cameras of the first list only. The negative test must come
    // before the cast to unsigned below, which would turn -1 into a huge index.
    if (list != core::CameraList::First || camera < 0) return false;
    return serverInfo_.With([&](core::ServerInformation::Record record) {
        if (!record || !record->cameras || static_cast<uint32_t>(camera) >= record->cameraCount) return false;
        const streamclient::CameraEntry& entry = record->cameras[camera];
        return (direction == AudioDirection::Speaker ? entry.audioPresent : entry.microphonePresent) != 0;
    });
}

// Mode and camera are read under a single lock, so a switch goes to a camera that matches the
// mode. The site's ServerIndex is called while that lock is held.
AudioChannel::Target AudioChannel::CurrentTarget() {
    auto settings = connection_.Lock();
    return {settings->device.mode, site_.ServerIndex(), settings->camera};
}

void AudioChannel::FlushFrames() {
    // The picture of the camera before the switch of sound is not shown after it.
    frames_.Lock().RemoveAll();
    ::OutputDebugStringW(L"Remove All Buffer\n");
}

// The bytes are cleared only the first time. A later start keeps what the previous run left until
// new packets overwrite it.
void AudioChannel::MakeLevel(Level& level) noexcept {
    level.size = static_cast<uint32_t>(kLevelBytes);
    if (!level.made) {
        level.bytes.fill(0);
        level.made = true;
    }
}

// The popup gets a posted message and handles it later, while the site is called directly, before
// this returns. The flag is already set by then, so whatever the site asks back sees the new
// state.
void AudioChannel::SetSpeaker(bool on) noexcept {
    speakerOn_ = on;
    view_.listening = on;
    if (popup_.IsWindow())
        ::PostMessageW(popup_.Hwnd(), WM_AUDIO_STATE, static_cast<WPARAM>(AudioDirection::Speaker), on ? 1 : 0);
    site_.TellAudioState(AudioDirection::Speaker, on);
}

void AudioChannel::SetMicrophone(bool on) noexcept {
    microphoneOn_ = on;
    if (popup_.IsWindow())
        ::PostMessageW(popup_.Hwnd(), WM_AUDIO_STATE, static_cast<WPARAM>(AudioDirection::Microphone), on ? 1 : 0);
    site_.TellAudioState(AudioDirection::Microphone, on);
}

// Listening

bool AudioChannel::StartAudio() {
    if (speakerOn_ || !CameraHas(AudioDirection::Speaker)) return false;
    // The frames are dropped before the switch is tried, so they are gone even when the start is
    // then refused.
    FlushFrames();
    MakeLevel(listen_.Lock()->level);

    const Target target = CurrentTarget();
    if (target.mode == core::DeviceMode::Device) {
        // A refused switch leaves the direction off, as a library that did not start it does.
        if (!site_.SendSwitch(InfoCode::ListenOn, target.index, target.camera)) return false;
    } else {
        streamclient::WebCamClient* client = site_.Client();
        if (!client) return false;
        streamclient::AudioStartRequest request{};
        site_.DescribeConnection(request);
        request.audioPort = site_.AudioDataPort();
        request.camera = target.camera;
        request.audioMode = audioMode_;
        const BOOL started = client->SetAudio(TRUE, &request);
        // The request is wiped whether or not the library started, and before the early return.
        // SecureZeroMemory is used because a plain memset of a local about to go out of scope may
        // be optimised away.
        SecureZeroMemory(request.password, sizeof request.password);
        // A library that did not start listening leaves the direction off: the page is not told
        // it listens to nothing.
        if (!started) return false;
    }
    SetSpeaker(true);
    return true;
}

// The result is not whether the stop worked: it is false when listening was already off, and
// otherwise tells whether the camera has audio.
bool AudioChannel::StopAudio() {
    if (!speakerOn_) return false;
    // Listening that runs is stopped even when the camera no longer says it has audio (its
    // description went with the stream, or a camera of the second list is current): it could not
    // be stopped or started again otherwise. The result still tells the camera's audio.
    const bool hasAudio = CameraHas(AudioDirection::Speaker);
    const Target target = CurrentTarget();
    if (target.mode == core::DeviceMode::Device) {
        site_.SendSwitch(InfoCode::ListenOff, target.index, target.camera);
    } else if (streamclient::WebCamClient* client = site_.Client()) {
        client->SetAudio(FALSE, nullptr);
    }
    SetSpeaker(false);
    FlushFrames();
    return hasAudio;
}

// Talk-back

bool AudioChannel::StartMicrophone() {
    if (microphoneOn_ || !CameraHas(AudioDirection::Microphone)) return false;
    MakeLevel(microphone_.Lock()->level);

    const Target target = CurrentTarget();
    if (target.mode == core::DeviceMode::Device) {
        if (!site_.SendSwitch(InfoCode::MicrophoneOn, target.index, target.camera)) return false;
    } else {
        const int32_t version = site_.ServerVersion();
        // The right is checked only for servers newer than the constant; older ones go straight to
        // the library. Device mode does not come through here at all.
        if (version > kLastVersionWithoutMicrophoneRight && !site_.HasMicrophoneRight(target.index)) {
            site_.ShowMessage(site_.Text(L"IDS_2AUDIO_NO_PRIVILEGE"), site_.Text(L"IDS_MV_MICROPHONE"));
            return false;
        }
        streamclient::WebCamClient* client = site_.Client();
        // Without an input device, or refused, nothing is sent: the direction stays off.
        if (!client || !client->SetMicrophone(0, TRUE, site_.AudioDataPort(), version, 0, 0)) return false;
    }
    SetMicrophone(true);
    return true;
}

// `disconnect` only chooses which code is sent in Device mode; the library call is the same either
// way.
void AudioChannel::StopTalking(bool disconnect) {
    // As for listening: talk-back that runs is stopped whatever the camera's description says.
    if (!microphoneOn_) return;
    const Target target = CurrentTarget();
    if (target.mode == core::DeviceMode::Device) {
        site_.SendSwitch(disconnect ? InfoCode::MicrophoneStop : InfoCode::MicrophoneOff, target.index, target.camera);
    } else if (streamclient::WebCamClient* client = site_.Client()) {
        client->SetMicrophone(0, FALSE, 0, site_.ServerVersion(), 0, 0);
    }
    SetMicrophone(false);
}

bool AudioChannel::StopMicrophone() {
    StopTalking(false);
    return true;
}

void AudioChannel::StopForDisconnect() {
    StopTalking(true);
    StopAudio();
}

// Levels and figures

void AudioChannel::CopyPacket(Level& level, const streamclient::AudioPacket& packet) noexcept {
    if (!level.made || !packet.samples) return;
    const size_t bytes = std::min<size_t>({packet.length, level.size, kLevelBytes});
    std::memcpy(level.bytes.data(), packet.samples, bytes);
}

// This waits for the guard, unlike the level copies: a skipped level is replaced by the next
// packet, but skipped bytes would be missing from the rate.
void AudioChannel::CountListened(const streamclient::AudioPacket& packet) noexcept {
    listen_.Lock()->window.bytes += packet.length;
}

void AudioChannel::CopyListenLevel(const streamclient::AudioPacket& packet) noexcept {
    if (auto listen = listen_.TryLock()) {
        (*listen)->level.sampleType = packet.level;
        CopyPacket((*listen)->level, packet);
    }
}

void AudioChannel::CopyMicrophoneLevel(const streamclient::AudioPacket& packet) noexcept {
    if (auto microphone = microphone_.TryLock()) CopyPacket((*microphone)->level, packet);
}

// False means the guard was busy or no start has made the level yet, and `out` is then untouched.
// A level stays readable after its direction has stopped.
bool AudioChannel::ReadLevel(AudioDirection direction, std::span<uint8_t, kLevelBytes> out, int32_t* sampleType) {
    auto& guarded = direction == AudioDirection::Speaker ? listen_ : microphone_;
    auto access = guarded.TryLock();
    if (!access || !(*access)->level.made) return false;
    std::copy((*access)->level.bytes.begin(), (*access)->level.bytes.end(), out.begin());
    if (sampleType) *sampleType = (*access)->level.sampleType;
    return true;
}

bool AudioChannel::CopyLevel(AudioDirection direction, std::span<uint8_t, kLevelCopyBytes> out) {
    std::array<uint8_t, kLevelBytes> level{};
    if (!ReadLevel(direction, level)) return false;
    std::copy_n(level.begin(), kLevelCopyBytes, out.begin());
    return true;
}

// Three outcomes: nullopt when the guard is busy, a reading with `made` unset when there is no
// level yet, and otherwise the bytes.
std::optional<AudioChannel::LevelReading> AudioChannel::ReadLevelForViewer(AudioDirection direction, bool running) {
    auto& guarded = direction == AudioDirection::Speaker ? listen_ : microphone_;
    auto access = guarded.TryLock();
    if (!access) return std::nullopt;
    Level& level = (*access)->level;
    LevelReading reading;
    if (!level.made) return reading;
    // The stored level itself is cleared, not just the copy, so ReadLevel sees the zeros
    // afterwards as well.
    if (!running) {
        level.sampleType = 0;
        std::fill_n(level.bytes.begin(), kLevelCopyBytes, uint8_t{0});
    }
    reading.made = true;
    reading.sampleType = level.sampleType;
    std::copy_n(level.bytes.begin(), kLevelCopyBytes, reading.bytes.begin());
    return reading;
}

// Bytes per second over a window of at least `minimumSeconds`; until the window closes, the
// previous figure is returned. The first call only starts the clock. For example, 16000 bytes in
// 2500 ms give 6400. The caller must hold the guard that owns the window.
float AudioChannel::Advance(Window& window, float minimumSeconds) noexcept {
    const uint32_t now = ticks_();
    if (!window.started) {
        window.started = true;
        window.start = now;
        return window.figure;
    }
    // Unsigned: the tick count wraps after 49.7 days.
    const float seconds = static_cast<float>(now - window.start) / 1000.0f;
    // The minimum also keeps the division away from zero seconds. Across a wrap, a start of
    // 4294967000 and a present count of 704 still give 1000 ms.
    if (seconds >= minimumSeconds) {
        window.figure = static_cast<float>(window.bytes) / seconds;
        window.bytes = 0;
        window.start = now;
    }
    return window.figure;
}

float AudioChannel::GetAudioDataRateX(int32_t) {
    if (!speakerOn_) return 0.0f;
    auto listen = listen_.TryLock();
    // With the guard busy, the last figure is repeated rather than zero, which would look like
    // silence.
    if (!listen) return listenFigure_;
    // The figure of a window of two seconds at least.
    const float figure = Advance((*listen)->window, 2.0f);
    listenFigure_ = figure;
    return figure;
}

float AudioChannel::GetMicDataRateX(int32_t) {
    if (!microphoneOn_) return 0.0f;
    // The library counts the bytes sent since it was last asked: they are added up here until the
    // window closes, so that a page asking more often than once a window loses none of them.
    uint32_t sent = 0;
    if (streamclient::WebCamClient* client = site_.Client()) {
        const Target target = CurrentTarget();
        if (!client->SendCommand(target.index, target.camera, streamclient::ToCommand(InfoCode::MicrophoneByteCount), 0,
                                 &sent))
            sent = 0;
    }
    // The count is saved before the guard is tried. If 500 bytes arrive while it is busy and 700
    // on the next call, the exchange moves all 1200 into the window and leaves zero behind.
    microphoneSent_ += sent;
    auto microphone = microphone_.TryLock();
    if (!microphone) return microphoneFigure_;
    (*microphone)->window.bytes += microphoneSent_.exchange(0);
    // The figure of a window of one second at least.
    const float figure = Advance((*microphone)->window, 1.0f);
    microphoneFigure_ = figure;
    return figure;
}

// Messages

LRESULT AudioChannel::OnMsgAudioSwitch(WPARAM direction, LPARAM on) {
    switch (static_cast<AudioDirection>(direction)) {
        case AudioDirection::Speaker:
            on ? StartAudio() : StopAudio();
            break;
        case AudioDirection::Microphone:
            on ? StartMicrophone() : StopMicrophone();
            break;
    }
    return 0;
}

LRESULT AudioChannel::OnMsgAudioParams(WPARAM direction, LPARAM codec) {
    // The high word comes first: 0x00020005 gives 2 and 5.
    const AudioCodecWords words{static_cast<int32_t>(HIWORD(codec)), static_cast<int32_t>(LOWORD(codec))};
    // The direction starts again with the codec chosen, also when it was off.
    switch (static_cast<AudioDirection>(direction)) {
        case AudioDirection::Speaker:
            speakerCodec_ = words;
            // The stop has to come first, since StartAudio refuses while listening is on.
            StopAudio();
            StartAudio();
            break;
        case AudioDirection::Microphone:
            microphoneCodec_ = words;
            StopMicrophone();
            StartMicrophone();
            break;
    }
    return 0;
}

LRESULT AudioChannel::OnMsgAudioVolume(WPARAM direction, LPARAM volume) {
    // Other values are turned away here, because the choice below would take anything but the
    // microphone for the speaker.
    if (direction > 1) return 0;
    const Target target = CurrentTarget();
    const InfoCode code = static_cast<AudioDirection>(direction) == AudioDirection::Microphone
                              ? InfoCode::SetMicrophoneVolume
                              : InfoCode::SetSpeakerVolume;
    site_.SendVolume(code, target.index, target.camera, static_cast<int32_t>(volume));
    return 0;
}

LRESULT AudioChannel::OnMsgHideRateDialogs(WPARAM, LPARAM) {
    popup_.Hide();
    return 0;
}

std::wstring AudioChannel::TalkConnectText() {
    // The text carries 6550 where the port belongs; the port in use is put in its place.
    return ReplaceAll(site_.Text(L"IDS_VS_CNT_CONNECT_AUDSERVER"), L"6550", std::to_wstring(site_.AudioDataPort()));
}

std::wstring AudioChannel::TooManyUsersText(int32_t limit) {
    return WithLimit(site_.Text(L"IDS_TOMANYUSER"), site_.Text(L"IDS_MAXUSERS"), limit);
}

// Notices that only change state or fire the event return from their case. Those that break have
// text and caption ready, and go on to the event and the message box.
LRESULT AudioChannel::OnMsgAudioError(WPARAM type, LPARAM value) {
    const auto notice = static_cast<AudioNotice>(type);
    const auto event = static_cast<int16_t>(type);
    std::wstring text, caption;
    switch (notice) {
        case AudioNotice::ListenFailed:
        case AudioNotice::ListenStopped:
        case AudioNotice::ListenEnded:
            site_.HideRateDialogs();
            SetSpeaker(false);
            site_.FireAudioError(event);
            return 0;
        case AudioNotice::Reported:
            site_.FireAudioError(event);
            return 0;
        case AudioNotice::ListenTooManyUsers:
            site_.HideRateDialogs();
            SetSpeaker(false);
            text = TooManyUsersText(static_cast<int32_t>(value));
            caption = site_.Text(L"IDS_MV_SPEAKER");
            break;
        case AudioNotice::TalkFailed:
        case AudioNotice::TalkTooManyUsers:
            StopMicrophone();
            site_.HideRateDialogs();
            // StopMicrophone does nothing when talk-back is already off, so this call makes sure
            // the popup and the site are told in that case too.
            SetMicrophone(false);
            text =
                notice == AudioNotice::TalkFailed ? TalkConnectText() : TooManyUsersText(static_cast<int32_t>(value));
            caption = site_.Text(L"IDS_MV_MICROPHONE");
            break;
        default:
            return 0;
    }
    // The event comes before the box; its handler may have closed the control.
    site_.FireAudioError(event);
    if (!site_.IsClosing()) site_.ShowMessage(text, caption);
    return 0;
}

// The popups

bool AudioChannel::ShowPopup(AudioDirection direction) {
    bool loggedIn;
    core::DeviceMode mode;
    {
        // The lock must end with this block, as CameraHas takes it again below.
        auto settings = connection_.Lock();
        loggedIn = settings->loggedIn;
        mode = settings->device.mode;
    }
    if (!site_.IsPlaying() || !loggedIn || !popup_.IsWindow()) return false;
    // A camera without sound in this direction does not keep the popup from opening; the popup is
    // told and shown anyway.
    const bool available = CameraHas(direction);
    const bool on = direction == AudioDirection::Speaker ? speakerOn_.load() : microphoneOn_.load();
    POINT cursor{};
    ::GetCursorPos(&cursor);
    popup_.ShowFor(mode, direction, available, on, cursor);
    if (hideStreamSettings_) hideStreamSettings_();
    return true;
}

}  // namespace media
