#include "audio_link.h"

#include "link.h"

namespace streamclient {

namespace {

using win::Io;

wire::Time Now() noexcept {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    return wire::Time{t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace

AudioLink::AudioLink(AudioTarget target, Delivery& delivery, std::atomic<std::uint32_t>& sentBytes,
                     std::unique_ptr<WaveRecorder> recorder)
    : target_(std::move(target)),
      delivery_(delivery),
      sentBytes_(sentBytes),
      recorder_(std::move(recorder)),
      stop_(win::MakeEvent()) {}

AudioLink::~AudioLink() {
    Stop();
}

bool AudioLink::Start() noexcept {
    if (!stop_) return false;
    try {
        thread_ = std::thread([this] { Run(); });
        return true;
    } catch (...) {
        return false;
    }
}

void AudioLink::Stop(bool quietly) noexcept {
    if (quietly) ownerStopped_ = true;
    if (stop_) ::SetEvent(stop_.Get());
    if (thread_.joinable()) thread_.join();
}

void AudioLink::Run() noexcept {
    try {
        if (Attach()) {
            if (target_.direction == wire::AudioDirection::Listen)
                Listen();
            else
                Talk();
        }
    } catch (...) {
        // out of memory: the link ends
    }
    connection_.Close();
    recorder_.reset();  // the input device is free again
    if (ownerStopped_) return;
    const bool listening = target_.direction == wire::AudioDirection::Listen;
    delivery_.Post(ExtendedEventReport{listening ? kExtendedListenFailed : kExtendedTalkFailed, 0, target_.camera});
}

bool AudioLink::Attach() {
    if (win::Connection::Open(target_.host, target_.port, kConnectTimeoutMs, stop_.Get(), connection_) != Io::Done)
        return false;
    wire::AudioAttach attach;
    attach.token = target_.token;
    attach.camera = target_.camera;
    attach.direction = target_.direction;
    if (connection_.Send(wire::Frame(attach), kHandshakeTimeoutMs, stop_.Get()) != Io::Done) return false;
    wire::FrameView frame;
    if (ReadFrame(connection_, frames_, kHandshakeTimeoutMs, stop_.Get(), frame) != Io::Done ||
        frame.kind != wire::Kind::AttachResult)
        return false;
    const std::optional<wire::AttachResult> result = wire::DecodeAttachResult(frame.payload);
    return result && result->result == wire::attach_result::kAccepted;
}

void AudioLink::Listen() {
    // Without a sound device the packets still reach the sink.
    const std::unique_ptr<WavePlayer> player = WavePlayer::Open(target_.playBuffers);
    for (;;) {
        wire::FrameView frame;
        if (ReadFrame(connection_, frames_, kSilenceTimeoutMs, stop_.Get(), frame) != Io::Done)
            return;  // stopped, closed, silent or garbage
        if (frame.kind == wire::Kind::KeepAlive) continue;
        if (frame.kind != wire::Kind::AudioFrame) return;
        std::optional<wire::AudioFrame> audio = wire::DecodeAudioFrame(frame.payload);
        if (!audio) return;
        if (player) player->Play(audio->samples);  // a device that lags loses this packet
        delivery_.Post(AudioReport{wire::AudioDirection::Listen, audio->camera, audio->time, audio->level,
                                   std::move(audio->samples)});
    }
}

void AudioLink::Talk() {
    if (!recorder_ || !recorder_->Start()) return;
    const HANDLE waits[2] = {stop_.Get(), recorder_->Ready()};
    for (;;) {
        const DWORD which = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (which != WAIT_OBJECT_0 + 1) return;
        const bool ok = recorder_->Drain([&](std::span<const std::uint8_t> samples) {
            wire::AudioFrame audio;
            audio.camera = target_.camera;
            audio.codec = wire::kAudioCodecPcm;
            audio.time = Now();
            audio.samples.assign(samples.begin(), samples.end());
            audio.level = wire::PeakLevel(audio.samples);
            if (connection_.Send(wire::Frame(audio), kReplyTimeoutMs, stop_.Get()) != Io::Done) return false;
            sentBytes_ += static_cast<std::uint32_t>(audio.samples.size());
            delivery_.Post(AudioReport{wire::AudioDirection::Talk, audio.camera, audio.time, audio.level,
                                       std::move(audio.samples)});
            return true;
        });
        if (!ok) return;
    }
}

}  // namespace streamclient
