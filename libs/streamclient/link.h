// One connection of a client to a server: a stream link (Connect: login, commands, and the video
// on the data port) or a control link (ConnectControl, IOConnect: login, commands and notices).
// A link's thread connects, logs in and then reads what the server sends; other threads send
// requests over it. Every wait of the thread ends when the link is stopped, so Stop returns at once.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "delivery.h"
#include "platform/streamclient.h"
#include "server_record.h"
#include "win/handle.h"
#include "win/socket.h"
#include "wire/frame.h"
#include "wire/messages.h"

namespace streamclient {

// How long a link waits for each step; a server that takes longer is taken for gone.
inline constexpr DWORD kConnectTimeoutMs = 4000;
inline constexpr DWORD kHandshakeTimeoutMs = 4000;
inline constexpr DWORD kSilenceTimeoutMs = 6000;  // the server sends at least a keep-alive each second
inline constexpr DWORD kReplyTimeoutMs = 5000;

// The oldest server version this library speaks to; an older one is reported as VersionReport.
inline constexpr std::uint32_t kOldestServerVersion = 5300;
// What the library tells the server of itself.
inline constexpr std::uint32_t kClientVersion = 8200;

// The next whole frame from `connection`, reading into `frames` as long as it needs more bytes.
// Failed for a frame that can't be one or for want of memory; otherwise what the receive ended with
// (the timeout, `stop` set, the peer gone).
win::Io ReadFrame(win::Connection& connection, wire::FrameAssembler& frames, DWORD timeoutMs, HANDLE stop,
                  wire::FrameView& frame) noexcept;

struct LinkTarget {
    std::wstring host;
    std::uint16_t commandPort = 0;
    std::uint16_t dataPort = 0;
    std::string user;      // UTF-8
    std::string password;  // UTF-8; only ever used as the key of the login's proof
    std::int32_t camera = 0;
    std::uint32_t helloFlags = 0;
};

class Link {
  public:
    Link(wire::LinkType type, int index, LinkTarget target, Delivery& delivery);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Starts the link's thread. A stream link reports Connecting now and, however it ends,
    // StreamStopped last, also when the thread cannot be started.
    void Start() noexcept;
    // Ends the link and waits for its threads; a stream link has reported StreamStopped on return.
    void Stop() noexcept;

    // Sends a request and waits for its reply, at most `timeoutMs` in all, the login included
    // when it is still under way. Nothing when the link is not logged in or the server did not answer.
    // Once a call has run out of time, the calls still waiting give up with it and later ones are
    // refused at once, unsent, until the server is heard from again: a reply to any request, late
    // ones included, or the end of the login. So a server that stopped answering holds up one
    // caller once, not every caller in turn. Keep-alives don't count: a server that sends them
    // but answers nothing would hold up every call again.
    std::optional<wire::Reply> Call(wire::Request request, DWORD timeoutMs) noexcept;
    // Sends a request without waiting: `announce` is reported at once, the reply later as `onOk` or
    // `onFailure`. False when the link is not logged in (nothing is reported then).
    bool Send(wire::Request request, std::optional<ClientStatus> announce, std::optional<ClientStatus> onOk,
              std::optional<ClientStatus> onFailure) noexcept;

    int Index() const noexcept { return index_; }
    bool LoggedIn() const noexcept;
    // Why the link ended (nothing while it runs, or when its owner stopped it).
    std::optional<ClientStatus> EndReason() const noexcept;
    std::shared_ptr<const ServerRecord> Record() const noexcept;
    std::uint32_t ServerVersion() const noexcept { return serverVersion_; }
    std::uint16_t MaxUsers() const noexcept { return maxUsers_; }
    std::uint16_t UserCount() const noexcept { return userCount_; }
    const LinkTarget& Target() const noexcept { return target_; }
    // The login's token, which the audio port's Attach names; nothing unless logged in.
    std::optional<wire::Token> Token() const noexcept;
    // The camera the stream shows now.
    std::int32_t Camera() const noexcept { return camera_; }

  private:
    enum class Phase { Connecting, LoggedIn, Ended };
    struct Pending {
        bool waited = false;  // a Call waits for it; otherwise the reply becomes a status
        bool answered = false;
        wire::Reply reply;
        std::optional<ClientStatus> onOk, onFailure;
        std::int32_t camera = 0;  // the camera the request names
    };

    void Run() noexcept;
    // Connects, logs in and serves the link until it ends; the reason to report, if any.
    std::optional<ClientStatus> Serve();
    std::optional<ClientStatus> LogIn();
    bool AttachData();
    void ReadData() noexcept;
    void Finish(std::optional<ClientStatus> reason) noexcept;
    // Ends the link from one of its own threads with a reason to report.
    void Fail(ClientStatus reason) noexcept;

    win::Io Write(const wire::Bytes& bytes) noexcept;
    void OnReply(wire::Reply reply) noexcept;
    void OnEvent(const wire::Event& event) noexcept;
    bool Register(std::uint32_t& sequence, Pending pending);
    // A call ran out of time: the server is taken for one that does not answer.
    void GiveUp(std::unique_lock<std::mutex>& locked) noexcept;

    const wire::LinkType type_;
    const int index_;
    const LinkTarget target_;
    Delivery& delivery_;

    win::UniqueHandle stop_;
    std::atomic<bool> ownerStopped_{false};
    std::thread thread_;
    std::thread dataThread_;

    // Written by the link's thread before the login is announced, closed by it at the end.
    win::Connection command_;
    win::Connection data_;
    wire::FrameAssembler commandFrames_;
    wire::FrameAssembler dataFrames_;
    wire::Token token_{};    // names this login on the data and audio ports; under mutex_
    std::mutex writeMutex_;  // one writer at a time on the command connection

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Phase phase_ = Phase::Connecting;
    std::optional<ClientStatus> failure_;
    std::optional<ClientStatus> endReason_;
    std::shared_ptr<const ServerRecord> record_;
    std::map<std::uint32_t, Pending> pending_;
    std::uint32_t nextSequence_ = 1;
    bool unanswered_ = false;  // a call ran out of time, and the server has not been heard from since

    std::atomic<std::uint32_t> serverVersion_{0};
    std::atomic<std::uint16_t> maxUsers_{0};
    std::atomic<std::uint16_t> userCount_{0};
    std::atomic<std::int32_t> camera_;
};

}  // namespace streamclient
