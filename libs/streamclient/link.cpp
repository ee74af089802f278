#include "link.h"

#include <algorithm>
#include <array>
#include <chrono>

#include <cwchar>

#include "notices.h"
#include "win/random.h"
#include "win/text.h"
#include "wire/event_log.h"
#include "wire/login.h"

namespace streamclient {

namespace {

using win::Io;

std::uint32_t ReadU32(const std::array<std::uint8_t, 4>& b) noexcept {
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::array<std::uint8_t, 4> U32Bytes(std::uint32_t v) noexcept {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

}  // namespace

Io ReadFrame(win::Connection& connection, wire::FrameAssembler& frames, DWORD timeoutMs, HANDLE stop,
             wire::FrameView& frame) noexcept {
    for (;;) {
        switch (frames.Next(frame)) {
            case wire::FrameAssembler::Result::Frame:
                return Io::Done;
            case wire::FrameAssembler::Result::Bad:
                return Io::Failed;
            case wire::FrameAssembler::Result::NeedMore:
                break;
        }
        std::span<std::uint8_t> room;
        try {
            room = frames.Space();
        } catch (const std::bad_alloc&) {
            return Io::Failed;
        }
        std::size_t received = 0;
        const Io io = connection.Receive(room, received, timeoutMs, stop);
        if (io != Io::Done) return io;
        frames.Commit(received);
    }
}

Link::Link(wire::LinkType type, int index, LinkTarget target, Delivery& delivery)
    : type_(type),
      index_(index),
      target_(std::move(target)),
      delivery_(delivery),
      stop_(win::MakeEvent()),
      camera_(target_.camera) {}

Link::~Link() {
    Stop();
}

void Link::Start() noexcept {
    if (type_ == wire::LinkType::Stream) delivery_.Post(StatusReport{ClientStatus::Connecting});
    try {
        if (!stop_) throw std::bad_alloc();
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        Finish(ClientStatus::CannotConnect);
    }
}

void Link::Stop() noexcept {
    ownerStopped_ = true;
    if (stop_) ::SetEvent(stop_.Get());
    if (thread_.joinable()) thread_.join();
}

bool Link::LoggedIn() const noexcept {
    std::lock_guard lock(mutex_);
    return phase_ == Phase::LoggedIn;
}

std::optional<ClientStatus> Link::EndReason() const noexcept {
    std::lock_guard lock(mutex_);
    return endReason_;
}

std::optional<wire::Token> Link::Token() const noexcept {
    std::lock_guard lock(mutex_);
    if (phase_ != Phase::LoggedIn) return std::nullopt;
    return token_;
}

std::shared_ptr<const ServerRecord> Link::Record() const noexcept {
    std::lock_guard lock(mutex_);
    return record_;
}

void Link::Run() noexcept {
    std::optional<ClientStatus> reason;
    try {
        reason = Serve();
    } catch (...) {
        reason = LoggedIn() ? ClientStatus::ServerClosed : ClientStatus::CannotConnect;  // out of memory
    }
    Finish(reason);
}

void Link::Fail(ClientStatus reason) noexcept {
    {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = reason;
    }
    ::SetEvent(stop_.Get());
}

void Link::Finish(std::optional<ClientStatus> reason) noexcept {
    if (stop_) ::SetEvent(stop_.Get());  // the data thread ends too
    if (dataThread_.joinable()) dataThread_.join();
    std::shared_ptr<const ServerRecord> record;
    {
        std::lock_guard lock(mutex_);
        if (failure_) reason = failure_;
        phase_ = Phase::Ended;
        if (!ownerStopped_) endReason_ = reason;
        record = record_;
    }
    changed_.notify_all();  // waiting calls give up
    {
        std::lock_guard lock(writeMutex_);
        command_.Close();
        data_.Close();
    }
    if (type_ != wire::LinkType::Stream) return;
    if (reason && !ownerStopped_) delivery_.Post(StatusReport{*reason});
    delivery_.Post(StopReport{record});
}

Io Link::Write(const wire::Bytes& bytes) noexcept {
    std::lock_guard lock(writeMutex_);
    return command_.Send(bytes, kReplyTimeoutMs, stop_.Get());
}

std::optional<ClientStatus> Link::Serve() {
    if (win::Connection::Open(target_.host, target_.commandPort, kConnectTimeoutMs, stop_.Get(), command_) != Io::Done)
        return ClientStatus::CannotConnect;

    // The preamble: the server's greeting, then the kind of link this is.
    std::array<std::uint8_t, 4> word;
    if (command_.ReceiveAll(word, kHandshakeTimeoutMs, stop_.Get()) != Io::Done) return ClientStatus::CannotConnect;
    std::uint32_t version = ReadU32(word);
    if (version == wire::kDeviceGreeting || version == wire::kHubGreeting) {
        std::array<std::uint8_t, 12> words;  // reserved, device id, version
        if (command_.ReceiveAll(words, kHandshakeTimeoutMs, stop_.Get()) != Io::Done)
            return ClientStatus::CannotConnect;
        version = static_cast<std::uint32_t>(words[8]) | (static_cast<std::uint32_t>(words[9]) << 8) |
                  (static_cast<std::uint32_t>(words[10]) << 16) | (static_cast<std::uint32_t>(words[11]) << 24);
    }
    serverVersion_ = version;
    if (version < kOldestServerVersion) return ClientStatus::VersionReport;
    if (command_.Send(U32Bytes(static_cast<std::uint32_t>(type_)), kHandshakeTimeoutMs, stop_.Get()) != Io::Done)
        return ClientStatus::CannotConnect;

    if (std::optional<ClientStatus> refused = LogIn()) return refused;
    if (type_ == wire::LinkType::Stream) {
        if (!AttachData()) return ClientStatus::ServerClosed;
        delivery_.Post(StatusReport{ClientStatus::CameraReady});
    }

    for (;;) {
        wire::FrameView frame;
        const Io io = ReadFrame(command_, commandFrames_, kSilenceTimeoutMs, stop_.Get(), frame);
        if (io == Io::Stopped && ownerStopped_) return std::nullopt;
        if (io != Io::Done) return ClientStatus::ServerClosed;  // closed, silent or garbage
        switch (frame.kind) {
            case wire::Kind::Reply:
                if (std::optional<wire::Reply> reply = wire::DecodeReply(frame.payload)) {
                    OnReply(std::move(*reply));
                    break;
                }
                return ClientStatus::ServerClosed;
            case wire::Kind::Event:
                if (std::optional<wire::Event> event = wire::DecodeEvent(frame.payload)) {
                    if (event->code == wire::EventCode::Closing) return ClientStatus::ServerClosed;
                    OnEvent(*event);
                    break;
                }
                return ClientStatus::ServerClosed;
            case wire::Kind::IOStatus:
                if (std::optional<wire::IOStatus> status = wire::DecodeIOStatus(frame.payload)) {
                    // A record that breaks its table is dropped alone: the link goes on.
                    if (std::optional<IOStatusRecord> record = MakeIOStatusRecord(*status))
                        delivery_.PostData(IOStatusReport{index_, *record}, stop_.Get());
                    break;
                }
                return ClientStatus::ServerClosed;
            case wire::Kind::ConfigReport:
                if (std::optional<wire::ConfigReport> config = wire::DecodeConfigReport(frame.payload)) {
                    ConfigReport report{.index = index_, .kind = config->kind};
                    std::copy(config->payload.begin(), config->payload.end(), report.payload.begin());
                    delivery_.PostData(std::move(report), stop_.Get());
                    break;
                }
                return ClientStatus::ServerClosed;
            case wire::Kind::Auxiliary:
                if (std::optional<wire::Auxiliary> aux = wire::DecodeAuxiliary(frame.payload)) {
                    if (std::optional<AuxiliaryReport> report = MakeAuxiliaryReport(*aux, index_))
                        delivery_.PostData(std::move(*report), stop_.Get());
                    break;
                }
                return ClientStatus::ServerClosed;
            case wire::Kind::EventLog:
                if (!wire::DecodeEventLog(frame.payload)) return ClientStatus::ServerClosed;
                delivery_.PostData(LogReport{index_, wire::Bytes(frame.payload.begin(), frame.payload.end())},
                                   stop_.Get());
                break;
            case wire::Kind::KeepAlive:
                break;
            default:
                return ClientStatus::ServerClosed;  // nothing else may come on this connection
        }
    }
}

std::optional<ClientStatus> Link::LogIn() {
    wire::Hello hello;
    hello.clientVersion = kClientVersion;
    hello.flags = target_.helloFlags;
    hello.camera = target_.camera;
    hello.user = target_.user;
    win::RandomBytes(hello.clientNonce);
    if (command_.Send(wire::Frame(hello), kHandshakeTimeoutMs, stop_.Get()) != Io::Done)
        return ClientStatus::CannotConnect;

    wire::FrameView frame;
    if (ReadFrame(command_, commandFrames_, kHandshakeTimeoutMs, stop_.Get(), frame) != Io::Done ||
        frame.kind != wire::Kind::Challenge)
        return ClientStatus::CannotConnect;
    const std::optional<wire::Challenge> challenge = wire::DecodeChallenge(frame.payload);
    if (!challenge) return ClientStatus::CannotConnect;
    wire::Proof proof;
    proof.mac = wire::LoginProof(target_.password, type_, challenge->serverNonce, hello.clientNonce, target_.user);
    if (command_.Send(wire::Frame(proof), kHandshakeTimeoutMs, stop_.Get()) != Io::Done)
        return ClientStatus::CannotConnect;

    if (ReadFrame(command_, commandFrames_, kHandshakeTimeoutMs, stop_.Get(), frame) != Io::Done ||
        frame.kind != wire::Kind::LoginResult)
        return ClientStatus::CannotConnect;
    const std::optional<wire::LoginResult> result = wire::DecodeLoginResult(frame.payload);
    if (!result) return ClientStatus::CannotConnect;
    maxUsers_ = result->maxUsers;
    userCount_ = result->userCount;
    switch (result->outcome) {
        case wire::LoginOutcome::Accepted:
            break;
        case wire::LoginOutcome::Refused:
            return ClientStatus::LoginRefused;
        case wire::LoginOutcome::TooManyUsers:
            return ClientStatus::TooManyUsers;
        case wire::LoginOutcome::BadRequest:
            return ClientStatus::CannotConnect;
    }

    if (ReadFrame(command_, commandFrames_, kHandshakeTimeoutMs, stop_.Get(), frame) != Io::Done ||
        frame.kind != wire::Kind::Description)
        return ClientStatus::CannotConnect;
    const std::optional<wire::Description> description = wire::DecodeDescription(frame.payload);
    if (!description) return ClientStatus::CannotConnect;
    auto record = std::make_shared<const ServerRecord>(*description);
    {
        std::lock_guard lock(mutex_);
        record_ = record;
        phase_ = Phase::LoggedIn;
        unanswered_ = false;
        token_ = result->token;
    }
    changed_.notify_all();
    if (type_ == wire::LinkType::Stream) delivery_.Post(LoginReport{record});
    return std::nullopt;
}

bool Link::AttachData() {
    if (win::Connection::Open(target_.host, target_.dataPort, kConnectTimeoutMs, stop_.Get(), data_) != Io::Done)
        return false;
    wire::Attach attach;
    {
        std::lock_guard lock(mutex_);
        attach.token = token_;
    }
    if (data_.Send(wire::Frame(attach), kHandshakeTimeoutMs, stop_.Get()) != Io::Done) return false;
    wire::FrameView frame;
    if (ReadFrame(data_, dataFrames_, kHandshakeTimeoutMs, stop_.Get(), frame) != Io::Done ||
        frame.kind != wire::Kind::AttachResult)
        return false;
    const std::optional<wire::AttachResult> result = wire::DecodeAttachResult(frame.payload);
    if (!result || result->result != 0) return false;
    dataThread_ = std::thread([this] { ReadData(); });
    return true;
}

void Link::ReadData() noexcept {
    for (;;) {
        wire::FrameView frame;
        const Io io = ReadFrame(data_, dataFrames_, win::kNoTimeout, stop_.Get(), frame);
        if (io == Io::Stopped) return;  // the link ends; its thread reports why
        if (io != Io::Done) break;
        if (frame.kind == wire::Kind::KeepAlive) continue;
        if (frame.kind != wire::Kind::VideoFrame) break;
        try {
            std::optional<wire::VideoFrame> video = wire::DecodeVideoFrame(frame.payload);
            if (!video) break;
            delivery_.PostFrame(std::move(*video));
        } catch (const std::bad_alloc&) {
            // this picture is lost
        }
    }
    Fail(ClientStatus::ServerClosed);
}

bool Link::Register(std::uint32_t& sequence, Pending pending) {
    std::lock_guard lock(mutex_);
    if (phase_ != Phase::LoggedIn) return false;
    sequence = nextSequence_++;
    pending_.emplace(sequence, std::move(pending));
    return true;
}

std::optional<wire::Reply> Link::Call(wire::Request request, DWORD timeoutMs) noexcept {
    try {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        {
            std::unique_lock lock(mutex_);
            if (unanswered_) return std::nullopt;
            changed_.wait_until(lock, deadline, [&] { return phase_ != Phase::Connecting || unanswered_; });
            if (phase_ == Phase::Connecting) {
                GiveUp(lock);  // the login did not end in time
                return std::nullopt;
            }
        }
        Pending pending;
        pending.waited = true;
        if (!Register(request.sequence, std::move(pending))) return std::nullopt;
        std::optional<wire::Reply> reply;
        if (Write(wire::Frame(request)) == Io::Done) {
            std::unique_lock lock(mutex_);
            const bool ended = changed_.wait_until(lock, deadline, [&] {
                auto it = pending_.find(request.sequence);
                return phase_ == Phase::Ended || unanswered_ || (it != pending_.end() && it->second.answered);
            });
            auto it = pending_.find(request.sequence);
            if (it != pending_.end() && it->second.answered) reply = std::move(it->second.reply);
            if (!ended) GiveUp(lock);
        }
        std::lock_guard lock(mutex_);
        pending_.erase(request.sequence);
        return reply;
    } catch (...) {
        std::lock_guard lock(mutex_);
        pending_.erase(request.sequence);
        return std::nullopt;
    }
}

void Link::GiveUp(std::unique_lock<std::mutex>&) noexcept {
    unanswered_ = true;
    changed_.notify_all();  // calls still waiting give up too
}

bool Link::Send(wire::Request request, std::optional<ClientStatus> announce, std::optional<ClientStatus> onOk,
                std::optional<ClientStatus> onFailure) noexcept {
    bool registered = false;
    try {
        Pending pending;
        pending.camera = request.camera;
        pending.onOk = onOk;
        pending.onFailure = onFailure;
        registered = Register(request.sequence, std::move(pending));
        if (!registered) return false;
        if (announce) delivery_.Post(StatusReport{*announce});  // before the answer can be reported
        if (Write(wire::Frame(request)) == Io::Done) return true;
    } catch (...) {
    }
    if (!registered) return false;
    bool unanswered = false;
    {
        std::lock_guard lock(mutex_);
        unanswered = pending_.erase(request.sequence) > 0;
    }
    if (unanswered && announce && onFailure) delivery_.Post(StatusReport{*onFailure});
    return false;
}

void Link::OnReply(wire::Reply reply) noexcept {
    std::optional<ClientStatus> report;
    {
        std::lock_guard lock(mutex_);
        unanswered_ = false;  // also for a call that gave up on it: the server answers again
        auto it = pending_.find(reply.sequence);
        if (it == pending_.end()) return;  // a call that gave up, or a sequence we never used
        if (it->second.waited) {
            it->second.answered = true;
            it->second.reply = std::move(reply);
        } else {
            report = reply.status == wire::ReplyStatus::Ok ? it->second.onOk : it->second.onFailure;
            if (report == ClientStatus::CameraChanged) camera_ = it->second.camera;
            pending_.erase(it);
        }
    }
    changed_.notify_all();
    if (report) delivery_.Post(StatusReport{*report});
}

void Link::OnEvent(const wire::Event& event) noexcept {
    switch (event.code) {
        case wire::EventCode::VideoLost:
            if (type_ == wire::LinkType::Stream) {
                if (event.value != 0 && event.camera == camera_)
                    delivery_.Post(StatusReport{ClientStatus::VideoLost, true});
            } else {
                delivery_.Post(
                    RemoteEventReport{event.value != 0 ? kRemoteVideoLost : kRemoteVideoBack, index_, 0, event.camera});
            }
            break;
        case wire::EventCode::CodecChanged:
            if (type_ == wire::LinkType::Stream)
                delivery_.Post(ExtendedEventReport{kExtendedVideoCodecChanged, event.value, event.camera});
            break;
        case wire::EventCode::UserCount:
            userCount_ = static_cast<std::uint16_t>(event.value);
            break;
        case wire::EventCode::PTZHeld:
        case wire::EventCode::PTZWaiting:
        case wire::EventCode::PTZTakenBack: {
            const int code = event.code == wire::EventCode::PTZHeld      ? kRemotePTZHeld
                             : event.code == wire::EventCode::PTZWaiting ? kRemotePTZWaiting
                                                                         : kRemotePTZReset;
            delivery_.Post(RemoteEventReport{code, index_, event.value, event.camera});
            break;
        }
        case wire::EventCode::OutputHeld:
        case wire::EventCode::OutputWaiting:
        case wire::EventCode::OutputTakenBack: {
            const int code = event.code == wire::EventCode::OutputHeld      ? kRemoteOutputHeld
                             : event.code == wire::EventCode::OutputWaiting ? kRemoteOutputWaiting
                                                                            : kRemoteOutputTakenBack;
            delivery_.Post(RemoteEventReport{code, index_, event.value, 0});
            break;
        }
        case wire::EventCode::InputAlarm:
        case wire::EventCode::InputNormal: {
            if (event.camera < 0 || event.camera >= kMaxIOModules || event.value < 0 || event.value >= kMaxIOPins)
                break;  // no such input
            // The texts name the pin and when the report arrived.
            SYSTEMTIME now;
            ::GetLocalTime(&now);
            wchar_t date[16], time[16];
            std::swprintf(date, std::size(date), L"%04u/%02u/%02u", now.wYear, now.wMonth, now.wDay);
            std::swprintf(time, std::size(time), L"%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
            RemoteEventReport report;
            report.code = event.code == wire::EventCode::InputAlarm ? kRemoteInputAlarm : kRemoteInputNormal;
            report.value = index_;
            report.module = event.camera;
            report.pin = event.value;
            try {
                report.text2 = win::FromUtf8(event.text);
                report.text3 = date;
                report.text4 = time;
            } catch (...) {
                break;
            }
            delivery_.PostData(std::move(report), stop_.Get());
            break;
        }
        case wire::EventCode::Motion:
        case wire::EventCode::MotionEnded:
            if (event.camera < 0 || event.camera >= static_cast<int>(wire::kMaxCameras)) break;
            delivery_.PostData(
                RemoteEventReport{event.code == wire::EventCode::Motion ? kRemoteMotion : kRemoteMotionEnded, index_, 0,
                                  event.camera},
                stop_.Get());
            break;
        case wire::EventCode::Closing:
            break;
    }
}

}  // namespace streamclient
