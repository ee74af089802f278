/*
 * Serves clients over three listening ports, for commands, pictures and audio. The accept thread
 * gives a command connection a Peer with a thread of its own, which greets, logs in and answers
 * requests one at a time; data and audio connections get helper threads that find their Peer by
 * the login's token. These threads share one locked State, and a ticker thread ends expired holds
 * and output pulses. Notices are gathered while the state is locked and sent after it is released,
 * because a send can block for seconds. Stop signals the threads, joins them and then reaps the
 * peers.
 */
#include "server.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/info_code.h"
#include "platform/streamclient.h"
#include "records.h"
#include "server_key.h"
#include "side_channel.h"
#include "win/random.h"
#include "win/text.h"
#include "wire/commands.h"
#include "wire/firmware.h"
#include "wire/login.h"

namespace devserver {

namespace {

using win::Io;

// A client that has not said what it wants by then is dropped.
constexpr DWORD kHandshakeTimeoutMs = 10000;
// A command connection with nothing to say gets a keep-alive this often.
constexpr DWORD kKeepAliveMs = 1000;
// A send that blocks also holds the link's write lock, so this bounds how long one slow client can
// hold up a thread that has a notice for it.
constexpr DWORD kSendTimeoutMs = 5000;

// Four image values per camera, the bytes 1 to 4 of the camera image commands; both the starting
// state and the answer to a request for defaults come from here.
constexpr std::uint8_t kDefaultImage[4] = {128, 128, 128, 128};

// Low byte first, whatever the host's order; ReadU32 is its inverse.
std::array<std::uint8_t, 4> U32Bytes(std::uint32_t v) noexcept {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

std::uint32_t ReadU32(const std::uint8_t* b) noexcept {
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// Appends to `out`, so calls in a row build up a block of words in the order they are made.
void PutU32(wire::Bytes& out, std::uint32_t v) {
    const auto b = U32Bytes(v);
    out.insert(out.end(), b.begin(), b.end());
}

wire::Time Now() noexcept {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    return wire::Time{t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

// Built once, in the constructor. The presets put in here are only a start: Description() replaces
// them with the current ones for each login.
wire::Description Describe(const Options& o) {
    wire::Description d;
    d.serverWord = 1;
    d.serverType = o.deviceMode ? static_cast<std::int32_t>(o.deviceId) : 0;
    d.version = o.version;
    d.hardwareAddress = {0x02, 0x00, 0x4F, 0x4D, 0x42, 0x58};  // locally administered
    std::vector<wire::Resolution> sizes{
        {static_cast<std::uint16_t>(o.size.width), static_cast<std::uint16_t>(o.size.height)}};
    // The configured size leads and is not listed twice: 640 x 480 configured gives 640 x 480, 320
    // x 240, 720 x 480. Comparing with the front alone is enough because the three fixed sizes
    // differ from one another.
    for (wire::Resolution r : {wire::Resolution{320, 240}, wire::Resolution{640, 480}, wire::Resolution{720, 480}})
        if (r != sizes.front()) sizes.push_back(r);
    for (int c = 0; c < kCameras; ++c) {
        wire::Camera camera;
        camera.name = "Camera " + std::to_string(c + 1);
        camera.guestLimit = o.guestLimit;
        camera.audio = camera.microphone = c != kSilentCamera;
        camera.ptz = true;
        camera.codecChoice = true;
        camera.codecs = {{kMotionJpegCodec, sizes}, {kJpegCodec, sizes}};
        // One camera, kSilentCamera, has neither sound nor microphone, so that ServeAudio has a
        // case to answer with kNoAudio.
        if (camera.audio) {
            camera.audioCodecs = {{wire::kAudioKindPcm, {wire::kAudioRate128k}}};
            camera.microphoneCodecs = {{wire::kAudioKindPcm, {wire::kAudioRate128k}}};
        }
        camera.presets = {"Home", "Door", "Yard"};
        d.cameras.push_back(std::move(camera));
    }
    for (int m = 0; m < kModules; ++m) {
        // Pins are named by their place among all of the server's: module 1's first is "Input 5".
        int first = 1;
        for (int before = 0; before < m; ++before)
            first += kModulePins[before];
        wire::IOModule module;
        for (int p = 0; p < kModulePins[m]; ++p) {
            module.inputs.push_back("Input " + std::to_string(first + p));
            // Inputs and outputs share the numbering, so the pin at the same place has the same
            // number in both names.
            module.outputs.push_back("Output " + std::to_string(first + p));
        }
        d.modules.push_back(std::move(module));
    }
    d.inputDevice = d.outputDevice = true;
    return d;
}

using streamclient::PTZCommand;

// The cameras' presets to begin with, by index: what a login lists before any is set.
struct FirstPreset {
    int index;
    const char* name;
    ptz::View view;
};
// In the units of ptz::View, Door is a quarter turn to the side (250 of 1000) at the widest zoom,
// and Yard is three quarters round, looking down, at twice the magnification. Home is View's own
// default.
constexpr FirstPreset kFirstPresets[] = {
    {0, "Home", {}},
    {1, "Door", {250, 0, 1000}},
    {2, "Yard", {750, -150, 2000}},
};

// Milliseconds since the system started, in 64 bits: it does not jump when the wall clock is set
// and does not wrap after 49 days as the 32-bit count does. Holds, leases and pulses are all
// measured on it.
ptz::Ms Now64() noexcept {
    return ::GetTickCount64();
}

// Presets count from 0 on the wire and from 1 in names: index 3 becomes "Preset 4".
std::string PresetName(int index) {
    return "Preset " + std::to_string(index + 1);
}

bool Offers(const wire::Camera& camera, std::int32_t codec) {
    for (const wire::VideoCodec& c : camera.codecs)
        if (c.id == codec) return true;
    return false;
}

template <typename Record>
wire::Bytes BytesOf(const Record& record) {
    // Copies the record's memory as it lies, so it suits only plain records whose layout in memory
    // is the layout on the wire; a record with pointers would send addresses.
    const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
    return wire::Bytes(p, p + sizeof record);
}

// A record of the request's block, which the command table has sized.
template <typename Record>
Record RecordOf(const wire::Request& r) {
    Record record{};
    // The smaller of the two sizes is copied: a short block leaves the rest of the record zero,
    // and extra bytes are ignored.
    std::memcpy(&record, r.data.data(), std::min(sizeof record, r.data.size()));
    return record;
}

// One bit per pin from bit 0: four pins give (1 << 4) - 1 = 0xF. The result is 16 bits wide, so a
// module can have at most 16 pins.
std::uint16_t AllPins(int module) noexcept {
    return static_cast<std::uint16_t>((1u << kModulePins[module]) - 1);
}

wire::Bytes IOStatusFrame(streamclient::IOStatusType type, wire::Bytes payload) {
    wire::IOStatus status;
    status.type = static_cast<std::int32_t>(type);
    // The time is taken when the frame is built, which for queued broadcasts is the moment of the
    // change and not of the sending.
    status.time = Now();
    status.payload = std::move(payload);
    return wire::Frame(status);
}

// Nine 16-bit words, one per module, from the server's.
wire::Bytes ModuleWords(const std::uint16_t (&words)[kModules]) {
    // Zero-filled first, so modules that this server does not have report 0. kModules must not
    // exceed the array's length.
    std::uint16_t all[streamclient::kMaxIOModules] = {};
    std::copy(std::begin(words), std::end(words), all);
    return BytesOf(all);
}

bool Offers(const wire::Camera& camera, int width, int height) {
    // A size counts as offered when any codec has it; the pair of codec and size is not checked
    // together. Describe gives both codecs the same sizes, so here the two come to the same.
    for (const wire::VideoCodec& c : camera.codecs)
        for (const wire::Resolution& r : c.resolutions)
            if (r.width == width && r.height == height) return true;
    return false;
}

}  // namespace

// One connection on the command port, and for a stream link its data connection.
class DevServer::Peer {
  public:
    // The number is counted up and not used again, so a hold or a waiting place left by an ended
    // link cannot pass to a later one. The stop event is the link's own, which lets one link end
    // while the server goes on.
    Peer(DevServer& server, win::Connection connection)
        : server_(server), id_(server.nextClient_++), command_(std::move(connection)), stop_(win::MakeEvent()) {}
    ~Peer() { Stop(); }

    // A peer whose thread cannot start is done at once: its connection closes when it is reaped.
    void Start() noexcept {
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (...) {
            done_ = true;
        }
    }
    void Stop() noexcept {
        if (stop_) ::SetEvent(stop_.Get());
        // thread_ is joined first because Run joins streamer_ itself on its way out. Once thread_
        // has ended, nobody else touches streamer_ and the check below cannot race with that join.
        if (thread_.joinable()) thread_.join();
        if (streamer_.joinable()) streamer_.join();
    }
    bool Done() const noexcept { return done_; }
    // The link's own number, which the PTZ arbitration knows it by.
    std::uint64_t Id() const noexcept { return id_; }

    // Takes the data connection of a logged-in stream link that names this login's token.
    bool Attach(const wire::Token& token, win::Connection& data) {
        std::lock_guard lock(mutex_);
        // `data` is moved from only after every test has passed. On a refusal the caller still
        // owns the connection, so AttachData can offer it to the next peer and finally answer on
        // it. attached_ is never cleared: a login gets one data connection in its life.
        if (!loggedIn_ || type_ != wire::LinkType::Stream || attached_ || !wire::SameDigest(Pad(token), Pad(token_)))
            return false;
        attached_ = true;
        data_ = std::move(data);
        streamer_ = std::thread([this] { Pump(); });
        return true;
    }

    bool LoggedIn() {
        std::lock_guard lock(mutex_);
        return loggedIn_;
    }

    // Whether `token` names this login, a stream link's.
    bool Owns(const wire::Token& token) {
        std::lock_guard lock(mutex_);
        // Unlike Attach, this looks at neither attached_ nor the data connection, so several audio
        // connections can belong to one stream login.
        return loggedIn_ && type_ == wire::LinkType::Stream && wire::SameDigest(Pad(token), Pad(token_));
    }

    // A notice for the links subscribed to `flag` (a device's go to every link: it has no
    // subscriptions; flag 0 is every link's); false when it could not be written.
    bool Send(const wire::Bytes& frame, std::uint32_t flag) noexcept {
        // A link that did not subscribe answers true as well, because nothing went wrong with it.
        if (flag != 0 && !(monitor_ & flag) && !server_.options_.deviceMode) return true;
        if (WriteNotice(frame) != Io::Failed) return true;
        // A client that takes nothing for the send time-out, or a frame cut short, ends the link:
        // what followed could not be read as frames.
        ::SetEvent(stop_.Get());
        return false;
    }

    void Notify(const wire::Event& event) noexcept {
        try {
            WriteNotice(wire::Frame(event));
        } catch (...) {
            // out of memory: this notice is lost
        }
    }

    void Resize(Size size) noexcept {
        std::lock_guard lock(mutex_);
        // Pump copies stream_ before every picture, so the new size takes effect with the next
        // one.
        stream_.size = size;
    }

  private:
    // What this stream link streams.
    struct StreamState {
        int camera = 0;
        int quality = 0;
        Size size;
        std::int32_t codec = kMotionJpegCodec;
        bool playing = false;
        bool paused = false;
    };

    static wire::Digest Pad(const wire::Token& token) {
        // SameDigest compares two digests, so a token is laid into a zeroed one first. The token
        // must not be longer than a digest, or the copy would run past its end.
        wire::Digest d{};
        std::memcpy(d.data(), token.data(), token.size());
        return d;
    }

    std::string LinkName() const { return type_ == wire::LinkType::Stream ? "stream" : "control"; }

    void Run() noexcept {
        try {
            Serve();
        } catch (...) {
            // out of memory: the connection ends
        }
        try {
            // framed_ is set together with the "link opened" entry, so the log pairs each end with
            // an opening; side channels and connections that never named a valid type write
            // neither.
            if (framed_) server_.log_.Add(wire::LogKind::Connection, wire::kNoCamera, LinkName() + " link ended");
        } catch (...) {
            // out of memory: the entry is lost
        }
        // Comes before the streamer is looked at. Leave clears loggedIn_ under mutex_, and Attach
        // starts the streamer under the same mutex only while loggedIn_ is true, so after this
        // call no new streamer can appear behind the join below.
        Leave();
        ::SetEvent(stop_.Get());
        if (streamer_.joinable()) streamer_.join();
        {
            // An incident's notice may be writing from another thread.
            std::lock_guard lock(writeMutex_);
            command_.Close();
        }
        // Closed only after the join, for Pump sends on this connection until it ends.
        data_.Close();
        // Last of all: as soon as this reads true, the accept thread may reap the peer.
        done_ = true;
    }

    void Leave() noexcept {
        bool counted = false;
        {
            std::lock_guard lock(mutex_);
            // Taken and cleared under the lock, so the user is counted off once, and only if this
            // login was counted on. A control link or a refused login leaves the count alone.
            counted = countedUser_;
            countedUser_ = false;
            loggedIn_ = false;
        }
        if (counted) --server_.state_.Lock()->users;
        // Gives up what the link held or waited for, and hands it on to the next in line. It runs
        // after the locks above are released, since it takes the state lock and then writes to
        // other links.
        server_.LeavePTZ(id_);
    }

    Io Write(const wire::Bytes& bytes) noexcept {
        // Other threads write notices to the same connection, so the lock keeps each frame in one
        // piece.
        std::lock_guard lock(writeMutex_);
        return command_.Send(bytes, kSendTimeoutMs, stop_.Get());
    }

    // A notice from another thread: Done also when it is not for this link now (its login is not
    // through, or the server is stalled). Decided under the write lock, which the login holds while
    // it writes its result and description: a notice comes before the login and is not sent, or
    // after the description, so that a client that has its description hears every later notice.
    Io WriteNotice(const wire::Bytes& frame) noexcept {
        std::lock_guard write(writeMutex_);
        {
            // The order of locks is writeMutex_, then mutex_, then the server's state. Code that
            // holds the state must therefore not call into a peer, or two threads could wait for
            // each other.
            std::lock_guard lock(mutex_);
            if (!loggedIn_) return Io::Done;
        }
        if (::WaitForSingleObject(server_.running_.Get(), 0) != WAIT_OBJECT_0) return Io::Done;  // stalled: silent
        return command_.Send(frame, kSendTimeoutMs, stop_.Get());
    }

    Io ReadFrame(DWORD timeoutMs, wire::FrameView& frame) {
        for (;;) {
            // Frames already buffered are handed out before more is received: when one receive
            // brings two requests, the second call returns without touching the connection.
            switch (frames_.Next(frame)) {
                case wire::FrameAssembler::Result::Frame:
                    return Io::Done;
                case wire::FrameAssembler::Result::Bad:
                    return Io::Failed;
                case wire::FrameAssembler::Result::NeedMore:
                    break;
            }
            std::size_t received = 0;
            const Io io = command_.Receive(frames_.Space(), received, timeoutMs, stop_.Get());
            // On a time-out the bytes of an unfinished frame stay in frames_, so Serve can send a
            // keep-alive and call again without losing its place. The time-out applies to each
            // receive, not to the frame as a whole.
            if (io != Io::Done) return io;
            frames_.Commit(received);
        }
    }

    void Serve() {
        if (!server_.WaitRunning(stop_.Get())) return;  // a stalled server does not even greet
        const Options& o = server_.options_;
        wire::Bytes greeting;
        // A device puts three words before the version: its greeting word, a zero and its id. A
        // server sends the version alone, 4 bytes against 16.
        if (o.deviceMode) {
            PutU32(greeting, wire::kDeviceGreeting);
            PutU32(greeting, 0);
            PutU32(greeting, o.deviceId);
        }
        PutU32(greeting, o.version);
        if (command_.Send(greeting, kSendTimeoutMs, stop_.Get()) != Io::Done) return;

        std::array<std::uint8_t, 4> type;
        // The link type comes as four bare bytes, before any framing; frames start with the login.
        // Until then the short handshake time-out applies in place of the keep-alive interval.
        if (command_.ReceiveAll(type, kHandshakeTimeoutMs, stop_.Get()) != Io::Done) return;
        const std::uint32_t linkType = ReadU32(type.data());
        if (linkType == static_cast<std::uint32_t>(wire::LinkType::LoginChannel)) {
            if (!o.deviceMode) server_.ServeSide(command_, stop_.Get());  // a device greets with its magic only
            return;
        }
        if (linkType != static_cast<std::uint32_t>(wire::LinkType::Stream) &&
            linkType != static_cast<std::uint32_t>(wire::LinkType::Control))
            return;
        // Set before the login, because the type goes into the login proof and decides whether the
        // user limit applies.
        type_ = static_cast<wire::LinkType>(linkType);
        server_.log_.Add(wire::LogKind::Connection, wire::kNoCamera, LinkName() + " link opened");
        framed_ = true;
        if (!LogIn()) return;

        for (;;) {
            // The stall is tested here, after a time-out and again before a request is handled. A
            // stall that begins while this thread waits for bytes thus holds back the keep-alive
            // or the reply too.
            if (!server_.WaitRunning(stop_.Get())) return;
            wire::FrameView frame;
            const Io io = ReadFrame(kKeepAliveMs, frame);
            if (io == Io::TimedOut) {
                if (!server_.WaitRunning(stop_.Get())) return;
                if (Write(wire::EncodeFrame(wire::Kind::KeepAlive, {})) != Io::Done) return;
                continue;
            }
            if (io != Io::Done) return;
            // A client's keep-alive needs no answer. Any other kind than a request is out of place
            // after the login and ends the link.
            if (frame.kind == wire::Kind::KeepAlive) continue;
            if (frame.kind != wire::Kind::Request) return;
            std::optional<wire::Request> request = wire::DecodeRequest(frame.payload);
            if (!request) return;
            if (!server_.WaitRunning(stop_.Get())) return;
            // Tested before the request is handled, so a firmware transfer that is to be dropped
            // ends with its last request unanswered, as a broken connection would look to the
            // client.
            if (server_.firmware_.Drops(firmware_)) {
                server_.Print("firmware dropped after " + std::to_string(firmware_.Received()) + " bytes");
                return;
            }
            if (Write(wire::Frame(Handle(*request))) != Io::Done) return;
            // exchange leaves afterReply_ empty, so each frame goes out once, and after the reply
            // to the request that caused it.
            for (const wire::Bytes& f : std::exchange(afterReply_, {}))
                if (Write(f) != Io::Done) return;
            // What the arbitration and the I/O have to tell, this link and others, follows the reply.
            Notices notices, outputs;
            Broadcasts broadcasts;
            // The members are swapped into locals so that the next request starts with empty
            // lists. Deliver and Send go through the list of peers, in which this link stands too,
            // so it hears its own notices by the same way as the others.
            notices.swap(notices_);
            outputs.swap(outputNotices_);
            broadcasts.swap(broadcasts_);
            server_.Deliver(notices);
            server_.Deliver(outputs, true);
            server_.Send(broadcasts);
        }
    }

    // The steps are strictly in turn: hello, challenge, proof, result and, on success, the
    // description. A hello of another protocol version is told so before the link closes; a frame
    // of the wrong kind closes it without an answer.
    bool LogIn() {
        const Options& o = server_.options_;
        wire::FrameView frame;
        if (ReadFrame(kHandshakeTimeoutMs, frame) != Io::Done || frame.kind != wire::Kind::Hello) return false;
        const std::optional<wire::Hello> hello = wire::DecodeHello(frame.payload);
        wire::LoginResult result;
        result.maxUsers = static_cast<std::uint16_t>(o.maxUsers);
        if (!hello || hello->protocol != wire::kProtocolVersion) {
            result.outcome = wire::LoginOutcome::BadRequest;
            Write(wire::Frame(result));
            return false;
        }
        wire::Challenge challenge;
        challenge.serverVersion = o.version;
        // Fresh for each login and part of the proof, so a proof recorded from one login does not
        // fit another.
        win::RandomBytes(challenge.serverNonce);
        if (Write(wire::Frame(challenge)) != Io::Done) return false;
        if (ReadFrame(kHandshakeTimeoutMs, frame) != Io::Done || frame.kind != wire::Kind::Proof) return false;
        const std::optional<wire::Proof> proof = wire::DecodeProof(frame.payload);
        if (!proof) return false;

        // Unknown user and wrong password are answered alike. The password may have been changed
        // over the side channel.
        DevServer::Account account = server_.state_.Lock()->account;
        // User and password are optional: if either is not set, no login is accepted, whatever the
        // client sends.
        bool accepted = account.user && account.password && hello->user == *account.user;
        const wire::Digest expected = wire::LoginProof(account.password ? *account.password : std::string(), type_,
                                                       challenge.serverNonce, hello->clientNonce, hello->user);
        // SameDigest stands before the &&, so the digests are computed and compared even when the
        // user name has already failed. The work done does not tell which of the two was wrong.
        accepted = wire::SameDigest(expected, proof->mac) && accepted;
        if (!accepted) {
            server_.log_.Add(wire::LogKind::LoginRefused, wire::kNoCamera, "login refused for " + hello->user);
            result.outcome = wire::LoginOutcome::Refused;
            result.userCount = static_cast<std::uint16_t>(server_.UsersLoggedIn());
            Write(wire::Frame(result));
            return false;
        }
        // Control links are not counted. A client with one stream link and one control link takes
        // a single place.
        if (type_ == wire::LinkType::Stream) {
            bool full = false;
            {
                auto state = server_.state_.Lock();
                // The test and the increment share one lock; apart, two logins could both see the
                // last place free. With a limit of 2 and one user in, this login makes it 2 and is
                // told 2, and the next one is refused.
                full = state->users >= o.maxUsers;
                if (!full) ++state->users;
                result.userCount = static_cast<std::uint16_t>(state->users);
            }
            if (full) {
                result.outcome = wire::LoginOutcome::TooManyUsers;
                Write(wire::Frame(result));
                return false;
            }
        }
        {
            std::lock_guard lock(mutex_);
            countedUser_ = type_ == wire::LinkType::Stream;
            win::RandomBytes(token_);
            result.token = token_;
            // A camera number out of range falls back to camera 0 here, while ChangeCamera refuses
            // it.
            stream_.camera = hello->camera >= 0 && hello->camera < kCameras ? hello->camera : 0;
            // mutex_ is held while the state is locked for a moment, which is the allowed order.
            // The streaming size starts from the server's current one, which a resize may have
            // changed since the start.
            stream_.size = server_.state_.Lock()->size;
        }
        result.outcome = wire::LoginOutcome::Accepted;
        server_.log_.Add(wire::LogKind::Login, wire::kNoCamera,
                         hello->user + " logged in on a " + LinkName() + " link");
        // Both frames are built before the write lock is taken: Description locks the state, and
        // an allocation that fails here does so before the link counts as logged in.
        const wire::Bytes resultFrame = wire::Frame(result);
        const wire::Bytes description = wire::Frame(server_.Description());
        // Logged in before the client can know it, for its data connection may attach as soon as it
        // has the result; under the write lock, so that no notice goes before the result or the
        // description (see WriteNotice).
        std::lock_guard write(writeMutex_);
        {
            std::lock_guard lock(mutex_);
            loggedIn_ = true;
        }
        return command_.Send(resultFrame, kSendTimeoutMs, stop_.Get()) == Io::Done &&
               command_.Send(description, kSendTimeoutMs, stop_.Get()) == Io::Done;
    }

    wire::Reply Handle(const wire::Request& request) {
        wire::Reply reply;
        // The client matches replies to requests by this number.
        reply.sequence = request.sequence;
        reply.status = Do(request, reply.data);
        // A handler may have filled part of the data before it failed; only a successful reply
        // carries any.
        if (reply.status != wire::ReplyStatus::Ok) reply.data.clear();
        return reply;
    }

    // A right of 0 means that none is needed. Where `right` has several bits, any one of them is
    // enough.
    bool HasRight(std::uint32_t right) const noexcept { return right == 0 || (server_.options_.rights & right) != 0; }

    wire::ReplyStatus Do(const wire::Request& r, wire::Bytes& out) {
        const bool stream = type_ == wire::LinkType::Stream;
        // Camera 0 stands for all of them when codecs and sizes are checked, because Describe
        // offers the same lists for each.
        const wire::Camera& camera = server_.description_.cameras[0];
        switch (r.op) {
            case wire::Op::Command:
                return Command(r, out);
            case wire::Op::Play:
            case wire::Op::Pause:
            case wire::Op::Resume: {
                if (!stream) return wire::ReplyStatus::Unsupported;
                std::lock_guard lock(mutex_);
                // Play also clears a pause, since the next line sets paused only for Pause. Resume
                // alone does not start a stream: without an earlier Play, playing stays false and
                // Pump sends nothing.
                if (r.op == wire::Op::Play) stream_.playing = true;
                stream_.paused = r.op == wire::Op::Pause;
                return wire::ReplyStatus::Ok;
            }
            case wire::Op::ChangeCamera: {
                if (!stream) return wire::ReplyStatus::Unsupported;
                if (r.camera < 0 || r.camera >= kCameras) return wire::ReplyStatus::Failed;
                std::lock_guard lock(mutex_);
                stream_.camera = r.camera;
                return wire::ReplyStatus::Ok;
            }
            case wire::Op::ChangeSubCamera:
                return stream ? wire::ReplyStatus::Failed : wire::ReplyStatus::Unsupported;  // no second list
            case wire::Op::ChangeQuality: {
                if (!stream) return wire::ReplyStatus::Unsupported;
                // Quality is a step from 0 to 2; Pump turns it into a JPEG quality for each
                // picture.
                if (r.args[0] < 0 || r.args[0] > 2) return wire::ReplyStatus::Failed;
                std::lock_guard lock(mutex_);
                stream_.quality = r.args[0];
                return wire::ReplyStatus::Ok;
            }
            case wire::Op::ChangeResolution:
            case wire::Op::ChangeCodec:
            case wire::Op::ChangeCodecResolution: {
                if (!stream) return wire::ReplyStatus::Unsupported;
                // The arguments shift with the request: ChangeResolution brings (width, height),
                // ChangeCodecResolution (codec, width, height) and ChangeCodec only the codec. In
                // the last case width and height are read but not used.
                const bool codec = r.op != wire::Op::ChangeResolution;
                const bool size = r.op != wire::Op::ChangeCodec;
                const int width = r.args[codec ? 1 : 0], height = r.args[codec ? 2 : 1];
                // Both parts are checked before either is stored, so a request with a good codec
                // and a bad size changes nothing.
                if (codec && !Offers(camera, r.args[0])) return wire::ReplyStatus::Failed;
                if (size && !Offers(camera, width, height)) return wire::ReplyStatus::Failed;
                bool changed = false;
                std::int32_t now = 0;
                int streamed = 0;
                {
                    std::lock_guard lock(mutex_);
                    if (size) stream_.size = Size{width, height};
                    if (codec) {
                        changed = stream_.codec != r.args[0];
                        stream_.codec = r.args[0];
                    }
                    now = stream_.codec;
                    streamed = stream_.camera;
                }
                // Written outside mutex_, because a send can block, and ahead of the reply, which
                // Serve writes only after this returns. Choosing the codec already in use sends no
                // event.
                if (changed) Write(wire::Frame(wire::Event{wire::EventCode::CodecChanged, streamed, now, {}}));
                return wire::ReplyStatus::Ok;
            }
            case wire::Op::KeyFrame:
                return stream ? wire::ReplyStatus::Ok : wire::ReplyStatus::Unsupported;
            case wire::Op::Monitor: {
                const auto flags = static_cast<std::uint32_t>(r.args[0]);
                // Remembered before the flags change, so that only the step from unsubscribed to
                // subscribed sends the reports; repeating the subscription does not.
                const bool hadStatus = (monitor_ & streamclient::monitor_flag::kIOStatus) != 0;
                if (r.args[1])
                    monitor_ |= flags;
                else
                    monitor_ &= ~flags;
                // A new subscriber learns the recording, monitoring and schedule state at once.
                if (server_.options_.stateReports && !hadStatus && (monitor_ & streamclient::monitor_flag::kIOStatus)) {
                    // monitor_ already has the flag when the state is read: a change made earlier
                    // is in these reports, and one made later reaches this link as a broadcast.
                    // The lock lasts for this statement only, so the writes below run without it.
                    std::vector<StatusReport> reports = RecordingReports(server_.state_.Lock()->recording);
                    for (StatusReport& report : reports)
                        Write(IOStatusFrame(report.type, std::move(report.payload)));
                }
                return wire::ReplyStatus::Ok;
            }
            case wire::Op::PTZ:
                // Notices go into a member list and are delivered by Serve after the reply, so a
                // client learns the status of its request before the arbitration's news.
                return server_.PTZ(id_, r, notices_);
            case wire::Op::Serial:
                return server_.Serial(r, out);
            case wire::Op::Output:
                // The right covers both forms below. The first argument tells them apart:
                // kOutputCommand switches one pin, anything else is taken as asking for or giving
                // back the hold on all outputs.
                if (!HasRight(wire::right::kIOControl)) return wire::ReplyStatus::Denied;
                if (r.args[0] == DevServer::kOutputCommand) return server_.OutputCommand(id_, r, broadcasts_);
                return server_.OutputHold(id_, r, outputNotices_);
            case wire::Op::Audio:
                return wire::ReplyStatus::Unsupported;
            case wire::Op::FirmwareBegin:
            case wire::Op::FirmwareChunk:
            case wire::Op::FirmwareEnd:
                // The receiver belongs to the link, so two clients can send images at the same
                // time without mixing their chunks.
                return server_.Firmware(firmware_, r);
        }
        return wire::ReplyStatus::Unsupported;
    }

    // A change of the recording state: printed, and told to the links subscribed to I/O status.
    wire::ReplyStatus Recorded(RecordingChange change) {
        if (change.status != wire::ReplyStatus::Ok) return change.status;
        server_.Print(change.saved);
        // Queued and not sent, for Command still holds the state lock when it calls this; Serve
        // sends them after the reply.
        for (StatusReport& report : change.reports)
            broadcasts_.push_back(
                {streamclient::monitor_flag::kIOStatus, IOStatusFrame(report.type, std::move(report.payload))});
        return change.status;
    }

    // Runs each command through the same gate before the switch: the command table gives the right
    // and the size of the block, and only then is the state locked. A command that the table does
    // not know may bring no data.
    wire::ReplyStatus Command(const wire::Request& r, wire::Bytes& out) {
        const std::int32_t id = r.args[0];
        const std::uint32_t param = static_cast<std::uint32_t>(r.args[1]);
        server_.Print("command " + std::to_string(id) + " camera " + std::to_string(r.camera) + " param " +
                      std::to_string(param));
        const wire::CommandBlock* block = wire::FindBlock(id);
        // The right is tested before the size, so a client without it gets Denied whatever it
        // sent.
        if (block && !HasRight(block->right)) return wire::ReplyStatus::Denied;
        if (block && !wire::FitsRequest(*block, r.data.size())) return wire::ReplyStatus::Failed;
        if (!block && !r.data.empty()) return wire::ReplyStatus::Failed;
        // The cases below index this without a check of their own; they rely on the table having a
        // block of fixed size for their command. A new case that reads `in` needs such an entry.
        const std::uint8_t* in = r.data.data();
        // Held to the end of the switch. The helpers therefore take the state as a parameter and
        // do not lock it again, and whatever must be sent goes into broadcasts_ or afterReply_.
        auto state = server_.state_.Lock();
        switch (static_cast<wire::CommandId>(id)) {
            case wire::CommandId::SetPTZSerialSettings:
            case wire::CommandId::PTZSerialSettings:
            case wire::CommandId::SetPTZSetup:
            case wire::CommandId::PTZSetup:
            case wire::CommandId::SetPTZSettingsBlock:
            case wire::CommandId::PTZSettingsBlock:
                return server_.PTZRecord(static_cast<wire::CommandId>(id), r, *state, out);
            case wire::CommandId::UserRights:
                PutU32(out, server_.options_.rights);
                // The rights word is followed by zeros up to 16 bytes.
                out.resize(16, 0);
                return wire::ReplyStatus::Ok;
            case wire::CommandId::RightsGuard:
                return wire::ReplyStatus::Unsupported;  // the rights word alone counts
            case wire::CommandId::CameraImage: {
                if (in[0] >= kCameras) return wire::ReplyStatus::Failed;
                // The block is camera, four image values and one more byte. The reply repeats the
                // request with the values filled in from the state and the last byte cleared.
                out.assign(in, in + 6);
                std::memcpy(&out[1], state->image[in[0]], 4);
                out[5] = 0;
                return wire::ReplyStatus::Ok;
            }
            case wire::CommandId::SetCameraImage: {
                if (in[0] >= kCameras) return wire::ReplyStatus::Failed;
                // The request comes back as the reply. With 1 in the last byte its values are
                // replaced by the defaults; otherwise they are stored for the camera and returned
                // as sent.
                out.assign(in, in + 6);
                if (in[5] == 1)
                    std::memcpy(&out[1], kDefaultImage, 4);  // the defaults, asked for, not applied
                else
                    std::memcpy(state->image[in[0]], in + 1, 4);
                return wire::ReplyStatus::Ok;
            }
            case wire::CommandId::RecordStatus:
                out = RecordStatusReply(state->recording);
                return wire::ReplyStatus::Ok;
            case wire::CommandId::MonitorStatus:
            case wire::CommandId::ScheduleStatus:
                // Both commands share the case, so the id is compared again to pick which of the
                // two switches is reported.
                out = SwitchStatusReply(id == static_cast<std::int32_t>(wire::CommandId::MonitorStatus)
                                            ? state->recording.monitoring
                                            : state->recording.schedule);
                return wire::ReplyStatus::Ok;
            case wire::CommandId::RecordPage:
                out = StationStatusBlock(state->stations);
                return wire::ReplyStatus::Ok;
            case wire::CommandId::SetRecordStatus:
                return Recorded(SetRecording(state->recording, r.data, server_.options_.rights, kCameras));
            case wire::CommandId::SetMonitor:
            case wire::CommandId::SetSchedule:
                return Recorded(
                    SetSwitch(state->recording, static_cast<wire::CommandId>(id), in[0], server_.options_.rights));
            case wire::CommandId::OutputDown:
            case wire::CommandId::OutputUp:
            case wire::CommandId::OutputReset:
            case wire::CommandId::OutputTrigger:
                return server_.PinCommand(id_, static_cast<wire::CommandId>(id), r, *state, broadcasts_);
            case wire::CommandId::SetIOActiveMask:
                // While a client holds the outputs, which pins are in use is its alone to change.
                if (const auto holder = state->outputArbiter.Holder(0); holder && *holder != id_)
                    return wire::ReplyStatus::Busy;
                return server_.IORecord(static_cast<wire::CommandId>(id), r, *state, out, broadcasts_);
            case wire::CommandId::IOActiveMask:
            case wire::CommandId::SetMotionRegions:
            case wire::CommandId::MotionRegions:
            case wire::CommandId::MotionStatus:
            case wire::CommandId::ConfigBlockSizes:
            case wire::CommandId::MaskRegionRecord:
            case wire::CommandId::SetMaskRegionRecord:
            case wire::CommandId::PanelStoreBlock:
            case wire::CommandId::SetPanelBlock:
            case wire::CommandId::VisualIOConfig:
            case wire::CommandId::ExtraData:
            case wire::CommandId::SceneChangeData:
                return server_.IORecord(static_cast<wire::CommandId>(id), r, *state, out, broadcasts_);
            case wire::CommandId::SetDeviceMode:
                state->deviceType = param;
                return wire::ReplyStatus::Ok;
            case wire::CommandId::SetServerMode:
                state->deviceType = 0;
                return wire::ReplyStatus::Ok;
            case wire::CommandId::SetStreamOptions:
                state->streamOptions = param;
                return wire::ReplyStatus::Ok;
            case wire::CommandId::ServerIndex:
                PutU32(out, 0);
                return wire::ReplyStatus::Ok;
            case wire::CommandId::ExtraRights:
                PutU32(out, server_.options_.rights);
                return wire::ReplyStatus::Ok;
            case wire::CommandId::CameraCount:
                PutU32(out, static_cast<std::uint32_t>(server_.description_.cameras.size()));
                return wire::ReplyStatus::Ok;
            case wire::CommandId::InstantRecord:
            case wire::CommandId::NetworkSettings:
            case wire::CommandId::HttpPort:
            case wire::CommandId::StreamPorts:
            case wire::CommandId::ShowLight:
            case wire::CommandId::VideoSettings:
            case wire::CommandId::MonitorSettings:
            case wire::CommandId::TimeSettings:
            case wire::CommandId::MonitorStart:
            case wire::CommandId::MonitorStop:
            case wire::CommandId::ZigbeeInfo:
            case wire::CommandId::StoredGPSData:
            case wire::CommandId::ITBoxInfo:
            case wire::CommandId::StoredZigbeeData:
            case wire::CommandId::VideoLost:
            case wire::CommandId::InputPin:
            case wire::CommandId::CameraRecording:
            case wire::CommandId::CameraPopup:
            case wire::CommandId::ImageProcess:
            case wire::CommandId::ZigbeeReset:
                // The result is dereferenced at once, so a command may join the list above only if
                // devices_ answers it. Its print callback runs while the state is locked.
                return *server_.devices_.Command(static_cast<wire::CommandId>(id), r, server_.options_.rights,
                                                 DevServer::DeviceFacts(*state), out,
                                                 [this](const std::string& line) { server_.Print(line); });
            case wire::CommandId::LogStart:
                // The reply itself is empty; the log comes as a frame of its own behind it.
                afterReply_.push_back(wire::Frame(server_.log_.Newest()));
                return wire::ReplyStatus::Ok;
            case wire::CommandId::LogQuery:
            case wire::CommandId::LogQueryCamera: {
                const std::optional<wire::LogQuery> query = wire::DecodeLogQuery(r.data);
                if (!query) return wire::ReplyStatus::Failed;
                const bool camera = static_cast<wire::CommandId>(id) == wire::CommandId::LogQueryCamera;
                // Only LogQueryCamera hands the request's camera on; for LogQuery the camera is
                // left open.
                afterReply_.push_back(
                    wire::Frame(server_.log_.Answer(*query, camera ? std::optional(r.camera) : std::nullopt)));
                return wire::ReplyStatus::Ok;
            }
            default:
                // A command in the table without a case of its own keeps its block; one the table
                // does not know has been shown to carry no data and is simply answered Ok.
                return block ? Stored(*block, r, *state, out) : wire::ReplyStatus::Ok;
        }
    }

    // A command with nothing of its own to do keeps its block per camera: a command that stores one
    // stores it where the command that reads it back finds it, and a command that answers answers
    // what was stored for it, or zeros.
    static wire::ReplyStatus Stored(const wire::CommandBlock& block, const wire::Request& r, DevServer::State& state,
                                    wire::Bytes& out) {
        // Comes before the camera test: a command that carries no block in either direction
        // succeeds for any camera number.
        if (block.requestBytes == 0 && block.replyBytes == 0) return wire::ReplyStatus::Ok;
        if (r.camera < 0 || r.camera >= kCameras) return wire::ReplyStatus::Failed;
        if (block.replyBytes == 0) {
            // StateOf gives the id of the command that reads the block back, and that id is the
            // key. Filed under the storing command's own id, the block would never be found by the
            // lookup below. SendTone reads the speaker volume from this same map.
            state.blocks[{static_cast<std::int32_t>(wire::StateOf(block)), r.camera}] = r.data;
            return wire::ReplyStatus::Ok;
        }
        const auto kept = state.blocks.find({static_cast<std::int32_t>(block.id), r.camera});
        if (kept != state.blocks.end())
            out = kept->second;
        else
            out.assign(block.shape == wire::BlockShape::Sized ? r.data.size() : block.replyBytes, 0);
        // A stored block longer than the reply is cut to size; a shorter one goes out as it is.
        // For a sized command with nothing stored, the zeros are as many as the request's bytes,
        // up to the same limit.
        if (out.size() > block.replyBytes) out.resize(block.replyBytes);
        return wire::ReplyStatus::Ok;
    }

    // Sends the stream's pictures at the server's rate while it plays.
    void Pump() noexcept {
        // Whole milliseconds: 15 pictures a second give 66. The wait comes on top of the time to
        // make and send a picture, so the true rate lies somewhat below. fps must be at least 1,
        // or this divides by zero.
        const DWORD interval = static_cast<DWORD>(1000 / server_.options_.fps);
        wire::AttachResult accepted;
        accepted.result = 0;
        // The acceptance goes out from this thread and not from Attach, which holds mutex_, and it
        // precedes the first picture on the connection.
        if (data_.Send(wire::Frame(accepted), kSendTimeoutMs, stop_.Get()) != Io::Done) {
            ::SetEvent(stop_.Get());
            return;
        }
        std::uint32_t sequence = 0;
        while (::WaitForSingleObject(stop_.Get(), interval) == WAIT_TIMEOUT) {
            // False means that the link or the server is stopping already, so there is nothing
            // left to signal here.
            if (!server_.WaitRunning(stop_.Get())) return;
            StreamState s;
            {
                std::lock_guard lock(mutex_);
                // A copy, so that making and sending a picture does not hold mutex_; a change of
                // camera or size waits for no picture and shows in the next one.
                s = stream_;
            }
            // A paused link or a camera without video sends nothing and waits another interval;
            // the data connection stays open and picks up again by itself.
            if (!s.playing || s.paused || server_.state_.Lock()->videoLost[s.camera]) continue;
            try {
                const bool changed = server_.state_.Lock()->sceneChanged[s.camera];
                const std::shared_ptr<const wire::Bytes> jpeg =
                    server_.pictures_.Frame(s.camera, s.size.width, s.size.height, JpegQuality(s.quality), sequence,
                                            server_.View(s.camera), changed);
                if (!jpeg || jpeg->empty()) continue;
                wire::VideoFrame frame;
                frame.camera = s.camera;
                frame.codec = static_cast<std::uint16_t>(s.codec);
                frame.width = static_cast<std::uint16_t>(s.size.width);
                frame.height = static_cast<std::uint16_t>(s.size.height);
                frame.time = Now();
                // Counts up only for a picture that was made, so one skipped for want of a JPEG
                // leaves no gap in the numbers. The same count goes into the picture's making
                // above.
                frame.sequence = sequence++;
                frame.data = *jpeg;
                if (data_.Send(wire::Frame(frame), kSendTimeoutMs, stop_.Get()) != Io::Done) break;
            } catch (const std::bad_alloc&) {
                // this picture is skipped
            }
        }
        ::SetEvent(stop_.Get());  // without its data connection the link ends
    }

    // The server must outlive its peers; its destructor sees to that by reaping them all in Stop.
    DevServer& server_;
    const std::uint64_t id_;
    Notices notices_;                        // of the request being handled
    Notices outputNotices_;                  // likewise, of the output hold
    Broadcasts broadcasts_;                  // likewise, for the subscribed links
    std::vector<wire::Bytes> afterReply_;    // likewise, frames for this link (the event log)
    // Atomic because the link's own thread changes it while other threads read it in Send.
    std::atomic<std::uint32_t> monitor_{0};  // the notices this link subscribed to
    win::Connection command_;
    win::Connection data_;
    wire::FrameAssembler frames_;
    // Guards writing to command_ and its closing. Take it before mutex_ when both are needed.
    std::mutex writeMutex_;
    // Ends every wait of this link. It is set by Stop, by a failed notice, by Pump when the data
    // connection ends and by Run on its way out.
    win::UniqueHandle stop_;
    std::thread thread_;
    std::thread streamer_;
    std::atomic<bool> done_{false};
    // Written by the link's thread before loggedIn_ becomes true. Attach and Owns test loggedIn_
    // first under mutex_, so they never read the type while it is being set.
    wire::LinkType type_ = wire::LinkType::Control;
    bool framed_ = false;  // a stream or control link, in the event log

    // Guards the login and streaming fields from loggedIn_ to stream_, which the data, audio and
    // incident threads use as well. firmware_ is outside it: only the link's own thread touches
    // that.
    std::mutex mutex_;
    bool loggedIn_ = false;
    bool countedUser_ = false;
    bool attached_ = false;
    wire::Token token_{};
    StreamState stream_;
    FirmwareReceiver firmware_;  // the image arriving over this link, if any
};

// Fills the state that clients find at their first login. The description is made from the member
// options_, for the parameter has been moved from by then. The server runs as soon as it is built,
// until an incident stalls it, but accepts nobody before Start.
DevServer::DevServer(Options options, Output output)
    : options_(std::move(options)),
      output_(std::move(output)),
      description_(Describe(options_)),
      stop_(win::MakeEvent()),
      running_(win::MakeEvent()) {
    ::SetEvent(running_.Get());
    auto state = state_.Lock();
    state->account = Account{options_.user, options_.password, options_.hint, options_.mustChange};
    state->size = options_.size;
    for (auto& image : state->image)
        std::memcpy(image, kDefaultImage, sizeof kDefaultImage);

    state->arbiter = ptz::Arbiter(options_.ptzHoldMs);
    // The arbiter made for cameras serves the outputs too. All outputs together are one thing to
    // hold, kept under camera number 0 wherever this one is used.
    state->outputArbiter = ptz::Arbiter(options_.outputHoldMs);
    for (int m = 0; m < kModules; ++m)
        state->inputsEnabled[m] = state->outputsEnabled[m] = AllPins(m);
    state->mask = std::make_unique<streamclient::MaskRegionRecord>();
    state->panel = FirstPanelStore();
    // Only the outputs of module 0 get starting regions, which is also the module that the regions
    // name.
    state->visualIO = FirstVisualIOConfig(kModulePins[0]);
    for (CameraPTZ& camera : state->ptz)
        for (const FirstPreset& p : kFirstPresets)
            camera.presets[p.index] = Preset{p.view, p.name};
    // The settings block a server starts with: its own, with the protocol library's default speed.
    state->settings = std::make_unique<streamclient::PTZSettingsBlock>();
    // A stored block must carry this same word to replace the settings, so a client that reads the
    // block, edits it and writes it back passes that test.
    state->settings->magic = streamclient::kPTZSettingsMagic;
    state->settings->cameraCount = kCameras;
    for (streamclient::PTZCameraSection& section : state->settings->sections) {
        section.speed6 = 16;
        section.presetCount = 16;
    }
    for (int c = 0; c < kCameras; ++c)
        state->setups[c].camera = c;
    // In device mode camera 0's port starts with exactly the values that Serial compares against,
    // so the dome hears commands from the first moment. A client that changes the port's settings
    // makes it deaf until they are set back.
    if (options_.deviceMode) {
        streamclient::PTZSerialSettings port{};
        port.baudRate = kDomeBaudRate;
        port.dataBits = 8;
        port.parity = 0;  // None
        port.stopBits = 1;
        streamclient::PTZCameraSetup& setup = state->setups[0];
        setup.enabled = 1;
        setup.addressIndex = 0;  // the first of the dome's addresses: 1
        std::memcpy(setup.domeName, kDomeName, sizeof kDomeName);
        setup.serial = port;
        state->serial[0] = port;
        state->dome.emplace(kDomeAddress);
    }
}

DevServer::~DevServer() {
    Stop();
}

void DevServer::Print(const std::string& line) {
    // What the server keeps is in its log too.
    try {
        // rfind from position 0 tests only the start of the line. The wording thus decides what is
        // logged: a line that begins with "saved " becomes a settings entry, any other is only
        // printed.
        if (line.rfind("saved ", 0) == 0) log_.Add(wire::LogKind::Settings, wire::kNoCamera, line);
    } catch (...) {
        // out of memory: the entry is lost
    }
    if (!output_) return;
    // One line at a time, whichever thread prints. Many callers hold the state lock here, so an
    // output_ that prints through the server again or waits for a thread that needs the state
    // would never return.
    std::lock_guard lock(outputMutex_);
    output_(line);
}

// Returns 0, or the Winsock error that prevented the start. Nothing runs after a failure: the
// threads are started only when all three ports are open.
int DevServer::Start() {
    if (!winsock_ || !stop_ || !running_) return WSASYSNOTREADY;
    const std::wstring address = win::FromUtf8(options_.listen);
    const std::uint16_t ports[3] = {options_.commandPort, options_.dataPort, options_.audioPort};
    for (int i = 0; i < 3; ++i) {
        if (const int error = win::Listener::Open(address, ports[i], listeners_[i])) {
            // If the second or third port is taken, those already opened are given back, so a
            // failed start occupies none of them.
            for (win::Listener& l : listeners_)
                l.Close();
            return error;
        }
        // Asked from the listener and not copied from the options, so that ports_ has the number
        // really in use.
        ports_[i] = listeners_[i].Port();
    }
    // A login that must be encrypted should not wait for the key to be made (seconds when emulated);
    // otherwise it is made when first asked for.
    if (options_.encrypt) ServerKey::Shared();
    // Accept takes the listeners' events once, at its beginning, so the ports must be open before
    // this thread starts.
    acceptor_ = std::thread([this] { Accept(); });
    ptzTicker_ = std::thread([this] { TickPTZ(); });
    Print("ready");
    return 0;
}

void DevServer::Stop() {
    if (stop_) ::SetEvent(stop_.Get());
    // The acceptor goes first: it waits on the listeners' events and is the thread that adds
    // peers. Only when it has ended can the ports be closed and the peers reaped without a new one
    // slipping in. A second call, as from the destructor, finds nothing to join and does no harm.
    if (acceptor_.joinable()) acceptor_.join();
    if (ptzTicker_.joinable()) ptzTicker_.join();
    for (win::Listener& l : listeners_)
        l.Close();
    Reap(true);
}

bool DevServer::WaitRunning(HANDLE stop) const noexcept {
    const HANDLE handles[3] = {stop, stop_.Get(), running_.Get()};
    // When several handles are signalled, the wait reports the lowest index, so a stop wins over
    // running. Only index 2 means go on; a stop of the link, a stop of the server and a failed
    // wait all give false.
    return ::WaitForMultipleObjects(3, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 2;
}

std::vector<std::shared_ptr<DevServer::Peer>> DevServer::Peers() {
    std::lock_guard lock(peersMutex_);
    // A copy of the list, so that callers can write to the links without holding peersMutex_. The
    // shared pointers keep a peer alive for the caller even if it is reaped meanwhile.
    return peers_;
}

void DevServer::Reap(bool all) {
    // The finished entries are moved out under the lock and joined after it. A peer's or helper's
    // thread may still need peersMutex_, through Peers(), before it can end; joining it inside
    // would wait for ever.
    std::vector<std::shared_ptr<Peer>> ended;
    std::vector<Attacher> finished;
    {
        std::lock_guard lock(peersMutex_);
        for (auto it = peers_.begin(); it != peers_.end();) {
            if (all || (*it)->Done()) {
                ended.push_back(std::move(*it));
                it = peers_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = attachers_.begin(); it != attachers_.end();) {
            if (all || *it->done) {
                finished.push_back(std::move(*it));
                it = attachers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Helpers are joined before the peers are let go: an audio thread keeps a pointer to its peer,
    // and when everything is reaped these have to be gone first.
    for (Attacher& h : finished)
        if (h.thread.joinable()) h.thread.join();
    ended.clear();  // each peer stops and joins its threads
}

int DevServer::UsersLoggedIn() const {
    return state_.Lock()->users;
}

void DevServer::Accept() noexcept {
    const HANDLE handles[4] = {stop_.Get(), listeners_[0].AcceptEvent(), listeners_[1].AcceptEvent(),
                               listeners_[2].AcceptEvent()};
    // A connection whose accept notice goes missing (seen under load on a busy machine) would wait
    // for good: every quarter second each port is also tried without a notice.
    constexpr DWORD kAcceptPollMs = 250;
    for (int next = 0;;) {
        const DWORD which = ::WaitForMultipleObjects(4, handles, FALSE, kAcceptPollMs);
        // Ends on a stop and on a failed wait, whose code is far above the handles' range. The
        // time-out code lies above that range too, so it is ruled out by name.
        if (which == WAIT_OBJECT_0 || (which != WAIT_TIMEOUT && which >= WAIT_OBJECT_0 + 4)) return;
        // Every wake-up collects what has ended, so with no traffic a finished peer is gone within
        // about a quarter of a second.
        Reap(false);
        int port = 0;
        if (which == WAIT_TIMEOUT) {
            // Each time-out tries a single port and the next one follows at the next time-out, so
            // without any notices a port's turn comes round every 750 ms.
            port = next;
            next = (next + 1) % 3;
        } else {
            // Handle 0 is the stop event, so index 1 is the command port, 2 the data port and 3
            // the audio port.
            port = static_cast<int>(which - WAIT_OBJECT_0 - 1);
        }
        // Goes on until the port has no more, because one notice can stand for several
        // connections.
        while (win::Connection connection = listeners_[port].Accept()) {
            try {
                if (port == 0) {
                    // Listed before it starts: once its login is through, every notice must find it,
                    // however long this thread is held up after the start.
                    auto peer = std::make_shared<Peer>(*this, std::move(connection));
                    {
                        std::lock_guard lock(peersMutex_);
                        peers_.push_back(peer);
                    }
                    peer->Start();
                } else if (port == 1) {
                    // Shared by the thread and its list entry: the thread sets it when its work is
                    // over, and Reap then knows that a join will not block for long.
                    auto done = std::make_shared<std::atomic<bool>>(false);
                    std::thread attacher([this, done, c = std::move(connection)]() mutable {
                        AttachData(std::move(c));
                        *done = true;
                    });
                    std::lock_guard lock(peersMutex_);
                    attachers_.push_back(Attacher{std::move(attacher), done});
                } else {
                    auto done = std::make_shared<std::atomic<bool>>(false);
                    std::thread audio([this, done, c = std::move(connection)]() mutable {
                        ServeAudio(std::move(c));
                        *done = true;
                    });
                    std::lock_guard lock(peersMutex_);
                    attachers_.push_back(Attacher{std::move(audio), done});
                }
            } catch (...) {
                // out of memory or threads: this connection is dropped
            }
        }
    }
}

void DevServer::AttachData(win::Connection connection) noexcept {
    try {
        // A side channel's data connection starts with its session id, which no frame can start with.
        std::array<std::uint8_t, 4> first{};
        // The handshake must not run on the accept thread, where one silent client would hold up
        // everybody else for the length of this time-out.
        if (connection.ReceiveAll(first, kHandshakeTimeoutMs, stop_.Get()) != Io::Done) return;
        if (ReadU32(first.data()) >= side::kFirstSessionId) {
            TakeSideData(ReadU32(first.data()), connection);
            return;
        }
        wire::FrameAssembler frames;
        // The four bytes already read belong to the first frame, so they are put back in front
        // before the rest is received.
        frames.Append(first);
        wire::FrameView frame;
        for (;;) {
            const auto result = frames.Next(frame);
            if (result == wire::FrameAssembler::Result::Frame) break;
            if (result == wire::FrameAssembler::Result::Bad) return;
            std::size_t received = 0;
            if (connection.Receive(frames.Space(), received, kHandshakeTimeoutMs, stop_.Get()) != Io::Done) return;
            frames.Commit(received);
        }
        if (frame.kind != wire::Kind::Attach) return;
        const std::optional<wire::Attach> attach = wire::DecodeAttach(frame.payload);
        if (!attach) return;
        // Asks one peer after another; the one whose token matches takes the connection and
        // answers on it from its own thread. Only when none does is the refusal below sent.
        for (const std::shared_ptr<Peer>& peer : Peers())
            if (peer->Attach(attach->token, connection)) return;
        wire::AttachResult refused;
        refused.result = 1;
        connection.Send(wire::Frame(refused), kSendTimeoutMs, stop_.Get());
    } catch (...) {
    }
}

namespace {

// Reads one frame within `timeoutMs`.
Io ReadOne(win::Connection& connection, wire::FrameAssembler& frames, DWORD timeoutMs, HANDLE stop,
           wire::FrameView& frame) {
    // Does for a data or audio connection what Peer::ReadFrame does for the command connection. An
    // unfinished frame stays in `frames` after a time-out, so the same assembler must be passed in
    // again to go on with it.
    for (;;) {
        const auto result = frames.Next(frame);
        if (result == wire::FrameAssembler::Result::Frame) return Io::Done;
        if (result == wire::FrameAssembler::Result::Bad) return Io::Failed;
        std::size_t received = 0;
        const Io io = connection.Receive(frames.Space(), received, timeoutMs, stop);
        if (io != Io::Done) return io;
        frames.Commit(received);
    }
}

// One packet of a camera's tone, continuing at sample `start`; `amplitude` at most 32767.
wire::Bytes TonePacket(int camera, std::uint64_t start, int amplitude) {
    constexpr int kSamples = wire::kAudioSampleRate * kAudioPacketMs / 1000;
    constexpr double kTwoPi = 6.283185307179586;
    wire::Bytes samples;
    samples.reserve(kSamples * 2);
    // The angle between two samples: the tone's frequency as a part of the sample rate, times a
    // full circle.
    const double step = kTwoPi * ToneOf(camera) / wire::kAudioSampleRate;
    for (int i = 0; i < kSamples; ++i) {
        // The angle comes from the sample's number since the tone began and not from its place in
        // the packet, so the wave runs on without a step, heard as a click, where packets meet.
        const auto s = static_cast<std::int16_t>(amplitude * std::sin(step * static_cast<double>(start + i)));
        samples.push_back(static_cast<std::uint8_t>(s));
        // Low byte first. The cast to unsigned keeps the sign bit of a negative sample out of the
        // shift: -2 is 0xFFFE and goes out as FE FF.
        samples.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    return samples;
}

}  // namespace

void DevServer::ServeAudio(win::Connection connection) noexcept {
    try {
        wire::FrameAssembler frames;
        wire::FrameView frame;
        if (ReadOne(connection, frames, kHandshakeTimeoutMs, stop_.Get(), frame) != Io::Done ||
            frame.kind != wire::Kind::Attach)
            return;
        const std::optional<wire::AudioAttach> attach = wire::DecodeAudioAttach(frame.payload);
        if (!attach) return;
        std::shared_ptr<Peer> owner;
        // The connection is tied to a stream login by its token; that login's end is what later
        // ends the audio.
        for (const std::shared_ptr<Peer>& peer : Peers())
            if (peer->Owns(attach->token)) owner = peer;
        const bool listen = attach->direction == wire::AudioDirection::Listen;
        wire::AttachResult result;
        result.result = wire::attach_result::kAccepted;
        // The answers are tried in this order: an unknown token, a camera out of range, a camera
        // without that direction of sound, then the right. The camera's number is thus known to be
        // good before it is used as an index, and only talking needs a right.
        if (!owner) {
            result.result = wire::attach_result::kRefused;
        } else if (attach->camera < 0 || attach->camera >= kCameras) {
            result.result = wire::attach_result::kNoAudio;
        } else {
            const wire::Camera& camera = description_.cameras[static_cast<std::size_t>(attach->camera)];
            if (!(listen ? camera.audio : camera.microphone))
                result.result = wire::attach_result::kNoAudio;
            else if (!listen && !(options_.rights & wire::right::kMicrophone))
                result.result = wire::attach_result::kDenied;
        }
        // Every decoded request gets an answer, a refusal too; only an accepted one goes on to the
        // sound.
        if (connection.Send(wire::Frame(result), kSendTimeoutMs, stop_.Get()) != Io::Done) return;
        if (result.result != wire::attach_result::kAccepted) return;
        if (listen)
            SendTone(connection, owner, attach->camera);
        else
            CountTalkBack(connection, frames, owner);
    } catch (...) {
        // out of memory: the connection ends
    }
}

// The camera's tone in real time, at the speaker volume kept for it (full when none was set),
// while the stream link it belongs to lasts.
void DevServer::SendTone(win::Connection& connection, const std::shared_ptr<Peer>& peer, int camera) {
    constexpr std::uint32_t kFullVolume = 255;  // the volume sliders' top
    const ULONGLONG start = ::GetTickCount64();
    std::uint64_t sent = 0;  // samples
    for (std::uint64_t packet = 0;; ++packet) {
        // Each packet is due at a time counted from the start, so small delays do not add up. A
        // packet that is late goes out without waiting, and the ones after it catch up.
        const ULONGLONG due = start + packet * kAudioPacketMs;
        const ULONGLONG now = ::GetTickCount64();
        if (due > now && ::WaitForSingleObject(stop_.Get(), static_cast<DWORD>(due - now)) != WAIT_TIMEOUT) return;
        if (!peer->LoggedIn()) return;
        // The packet count goes on during a stall while `sent` does not: the schedule keeps to
        // real time, and the tone later continues from the sample at which it fell silent. The
        // wait above still runs, so the loop does not spin.
        if (::WaitForSingleObject(running_.Get(), 0) != WAIT_OBJECT_0) continue;  // a stalled server is silent
        int amplitude = kToneAmplitude;
        {
            auto state = state_.Lock();
            const auto kept = state->blocks.find({static_cast<std::int32_t>(wire::CommandId::SpeakerVolume), camera});
            // Volume is a 32-bit word held to 255: 51 gives a fifth of the full amplitude, 0 gives
            // silence, and 1000 counts as 255. It is read anew for each packet, so a change is
            // heard at once.
            if (kept != state->blocks.end() && kept->second.size() >= 4)
                amplitude = static_cast<int>(kToneAmplitude * std::min(ReadU32(kept->second.data()), kFullVolume) /
                                             kFullVolume);
        }
        wire::AudioFrame audio;
        audio.camera = camera;
        audio.codec = wire::kAudioCodecPcm;
        audio.time = Now();
        audio.samples = TonePacket(camera, sent, amplitude);
        audio.level = wire::PeakLevel(audio.samples);
        // Two bytes make one sample.
        sent += audio.samples.size() / 2;
        if (connection.Send(wire::Frame(audio), kSendTimeoutMs, stop_.Get()) != Io::Done) return;
    }
}

// Counts what the client sends until it stops talking or its stream link ends.
void DevServer::CountTalkBack(win::Connection& connection, wire::FrameAssembler& frames,
                              const std::shared_ptr<Peer>& peer) {
    constexpr DWORD kPollMs = 250;  // how soon the end of the stream link is noticed
    std::uint64_t bytes = 0;
    for (;;) {
        wire::FrameView frame;
        const Io io = ReadOne(connection, frames, kPollMs, stop_.Get(), frame);
        // A time-out is only the moment to look whether the stream link still lasts; a frame half
        // received stays in `frames` and is completed by the next call.
        if (io == Io::TimedOut) {
            if (!peer->LoggedIn()) break;
            continue;
        }
        if (io != Io::Done) break;
        if (frame.kind == wire::Kind::KeepAlive) continue;
        if (frame.kind != wire::Kind::AudioFrame) break;
        const std::optional<wire::AudioFrame> audio = wire::DecodeAudioFrame(frame.payload);
        if (!audio) break;
        // Counts the sound alone, without frame headers. The total is printed once, however the
        // talk ends: by a closed connection, a bad frame or the end of the login.
        bytes += audio->samples.size();
    }
    Print("talk-back " + std::to_string(bytes) + " bytes");
}

// Plays one incident into the running server. Each branch changes the state under its lock, or
// only builds a message, and sends after the lock is released.
void DevServer::Apply(const Incident& incident) {
    if (const auto* resize = std::get_if<ResizeIncident>(&incident)) {
        // The state's size is for logins still to come; the loop below changes the streams that
        // are already running.
        state_.Lock()->size = resize->size;
        for (const std::shared_ptr<Peer>& s : Peers())
            s->Resize(resize->size);
    } else if (const auto* stall = std::get_if<StallIncident>(&incident)) {
        if (stall->on)
            ::ResetEvent(running_.Get());
        else
            ::SetEvent(running_.Get());
    } else if (const auto* lost = std::get_if<VideoLostIncident>(&incident)) {
        if (lost->camera >= kCameras) return;
        state_.Lock()->videoLost[lost->camera] = lost->on;
        // The event goes to every logged-in link without regard to subscriptions. The flag in the
        // state is what makes Pump stop or resume the camera's pictures.
        const wire::Event event{wire::EventCode::VideoLost, lost->camera, lost->on ? 1 : 0, {}};
        for (const std::shared_ptr<Peer>& s : Peers())
            s->Notify(event);
    } else if (const auto* scene = std::get_if<SceneIncident>(&incident)) {
        if (scene->camera < kCameras) state_.Lock()->sceneChanged[scene->camera] = scene->on;
    } else if (const auto* motion = std::get_if<MotionIncident>(&incident)) {
        if (motion->camera >= kCameras) return;
        // Only the beginning of motion is an alarm in the log; its end is broadcast but not
        // logged.
        if (motion->on) log_.Add(wire::LogKind::Alarm, motion->camera, "motion detected");
        const wire::Event event{
            motion->on ? wire::EventCode::Motion : wire::EventCode::MotionEnded, motion->camera, 0, {}};
        Send({{streamclient::monitor_flag::kMotion, wire::Frame(event)}});
    } else if (const auto* input = std::get_if<InputIncident>(&incident)) {
        if (input->module >= kModules || input->pin >= kModulePins[input->module]) return;
        Broadcasts broadcasts;
        {
            auto state = state_.Lock();
            // A disabled input raises no alarm.
            if (!(state->inputsEnabled[input->module] & (1u << input->pin))) return;
            if (input->on)
                log_.Add(wire::LogKind::Alarm, wire::kNoCamera,
                         "input " + std::to_string(input->module) + " " + std::to_string(input->pin) + " active");
            auto& word = state->inputs[input->module];
            // One bit per pin: with 0b0001 active, pin 2 going on gives 0b0101, and pin 0 going
            // off after that gives 0b0100.
            word = static_cast<std::uint16_t>(input->on ? word | (1u << input->pin) : word & ~(1u << input->pin));
            const wire::Event event{input->on ? wire::EventCode::InputAlarm : wire::EventCode::InputNormal,
                                    input->module, input->pin,
                                    description_.modules[static_cast<std::size_t>(input->module)]
                                        .inputs[static_cast<std::size_t>(input->pin)]};
            // Two broadcasts for one change: the alarm with the pin's name for links that watch
            // alarms, and the states of all the inputs for those that watch I/O status. They are
            // queued here and sent below, when the state is free again.
            broadcasts.push_back({streamclient::monitor_flag::kInputAlarms, wire::Frame(event)});
            broadcasts.push_back({streamclient::monitor_flag::kIOStatus,
                                  IOStatusFrame(streamclient::IOStatusType::InputStates, InputStates(*state))});
        }
        Send(broadcasts);
    } else if (const auto* aux = std::get_if<AuxiliaryIncident>(&incident)) {
        wire::Auxiliary message;
        message.code = static_cast<std::uint16_t>(aux->code);
        message.camera = aux->camera;
        message.value = aux->value;
        message.time = Now();
        // Longer data is cut to the most that such a message may carry.
        message.data.assign(aux->bytes.begin(),
                            aux->bytes.begin() + std::min(aux->bytes.size(), wire::kMaxAuxiliaryBytes));
        Send({{streamclient::monitor_flag::kAuxiliary, wire::Frame(message)}});
    } else if (const auto* status = std::get_if<StatusIncident>(&incident)) {
        wire::IOStatus message;
        message.type = status->type;
        message.time = Now();
        message.payload.assign(status->payload.begin(),
                               status->payload.begin() + std::min(status->payload.size(), wire::kMaxIOStatusBytes));
        Send({{streamclient::monitor_flag::kIOStatus, wire::Frame(message)}});
    } else if (const auto* stations = std::get_if<StationsIncident>(&incident)) {
        state_.Lock()->stations = stations->stations;
        // Flag 0 sends the report to every logged-in link, subscribed or not.
        Send({{0, StationReportFrame(stations->stations)}});
    } else if (const auto* drop = std::get_if<FirmwareDropIncident>(&incident)) {
        // Takes effect in a link's own loop, which asks firmware_ before each request whether the
        // transfer is to be dropped.
        firmware_.ArmDrop(drop->bytes);
    } else if (const auto* note = std::get_if<NoteIncident>(&incident)) {
        log_.Add(wire::LogKind::Note, wire::kNoCamera, note->text);
    } else if (const auto* burst = std::get_if<BurstIncident>(&incident)) {
        // One at a time, so that a burst costs the memory of one report.
        for (int i = 1; i <= burst->count; ++i) {
            // The report's text is its number, 1 up to the count, so one that is missing or out of
            // order shows at the receiver.
            const std::string text = std::to_string(i);
            wire::Auxiliary message;
            message.code = static_cast<std::uint16_t>(streamclient::kExtendedGPS);
            message.time = Now();
            message.data.assign(text.begin(), text.end());
            Send({{streamclient::monitor_flag::kAuxiliary, wire::Frame(message)}});
        }
    }
}

wire::ReplyStatus DevServer::Firmware(FirmwareReceiver& receiver, const wire::Request& request) {
    switch (request.op) {
        case wire::Op::FirmwareBegin:
            return receiver.Begin(request);
        case wire::Op::FirmwareChunk:
            return receiver.Chunk(request);
        // Do sends only the three firmware operations here, so this is the end of the transfer.
        default: {
            // Read before End is called, so that a refusal can still tell how much had arrived.
            const std::size_t received = receiver.Received();
            wire::Bytes image;
            const wire::ReplyStatus status = receiver.End(image);
            if (status != wire::ReplyStatus::Ok) {
                Print("firmware refused after " + std::to_string(received) + " bytes");
                return status;
            }
            Print("firmware received " + std::to_string(image.size()) + " bytes " +
                  wire::HexDigest(wire::Sha256::Of(image)));
            // firmware_ here is the server's store of the finished image, not the link's receiver
            // of the same name. The image is moved, so its size and digest have to be printed
            // first.
            firmware_.Keep(std::move(image));
            return status;
        }
    }
}

void DevServer::Send(const Broadcasts& broadcasts) {
    if (broadcasts.empty()) return;
    // One snapshot for the whole list, so each link gets the broadcasts in the order they were
    // queued. Whether it wants them is left to Peer::Send.
    const std::vector<std::shared_ptr<Peer>> peers = Peers();
    for (const Broadcast& b : broadcasts)
        for (const std::shared_ptr<Peer>& peer : peers)
            peer->Send(b.frame, b.flag);
}

std::optional<std::uint64_t> DevServer::OutputHolder() const {
    return state_.Lock()->outputArbiter.Holder(0);
}

bool DevServer::OutputOn(int module, int pin) const {
    // The module is tested before the pin because it serves as the index into kModulePins. A pin
    // that does not exist reads as off; the two functions below do the same.
    if (module < 0 || module >= kModules || pin < 0 || pin >= kModulePins[module]) return false;
    return (state_.Lock()->outputs[module] >> pin) & 1;
}

bool DevServer::InputActive(int module, int pin) const {
    if (module < 0 || module >= kModules || pin < 0 || pin >= kModulePins[module]) return false;
    return (state_.Lock()->inputs[module] >> pin) & 1;
}

bool DevServer::InputEnabled(int module, int pin) const {
    if (module < 0 || module >= kModules || pin < 0 || pin >= kModulePins[module]) return false;
    return (state_.Lock()->inputsEnabled[module] >> pin) & 1;
}

streamclient::MotionRegionPacket DevServer::MotionRegions(int camera) const {
    // An unknown camera gives an empty packet, the same as a camera for which none was stored.
    if (camera < 0 || camera >= kCameras) return {};
    return state_.Lock()->motion[camera];
}

streamclient::MaskRegionRecord DevServer::MaskRecord() const {
    return *state_.Lock()->mask;
}

streamclient::PanelStoreBlock DevServer::PanelStore() const {
    return *state_.Lock()->panel;
}

wire::Bytes DevServer::SceneData(int camera) const {
    if (camera < 0 || camera >= kCameras) return {};
    return state_.Lock()->sceneData[camera];
}

wire::Bytes DevServer::OutputStates(const State& state) {
    return ModuleWords(state.outputs);
}

wire::Bytes DevServer::InputStates(const State& state) {
    return ModuleWords(state.inputs);
}

wire::Bytes DevServer::EnableMasks(const State& state) {
    wire::Bytes bytes = ModuleWords(state.inputsEnabled);
    // The inputs' words for all modules come first and the outputs' follow: 18 bytes each, 36 in
    // all.
    const wire::Bytes outputs = ModuleWords(state.outputsEnabled);
    bytes.insert(bytes.end(), outputs.begin(), outputs.end());
    return bytes;
}

void DevServer::SetOutput(State& state, int module, int pin, bool on, Broadcasts& broadcasts) {
    std::uint16_t& word = state.outputs[module];
    const auto changed = static_cast<std::uint16_t>(on ? word | (1u << pin) : word & ~(1u << pin));
    // An output that already stands as asked is neither printed nor reported, so pressing it twice
    // tells the subscribers once.
    if (changed == word) return;
    word = changed;
    Print("output " + std::to_string(module) + " " + std::to_string(pin) + (on ? " on" : " off"));
    // Queued, because callers hold the state lock. The report carries the words of all modules and
    // not only the changed pin, so it is built after the word is written.
    broadcasts.push_back({streamclient::monitor_flag::kIOStatus,
                          IOStatusFrame(streamclient::IOStatusType::OutputStates, OutputStates(state))});
}

wire::ReplyStatus DevServer::OutputHold(std::uint64_t client, const wire::Request& r, Notices& notices) {
    // Five zeros ask for the hold. Giving it back takes kOutputRelease twice and then three zeros;
    // any other mix is refused before the arbiter hears of it.
    const bool request = std::all_of(r.args.begin(), r.args.begin() + 5, [](std::int32_t a) { return a == 0; });
    const bool release = r.args[0] == streamclient::kOutputRelease && r.args[1] == streamclient::kOutputRelease &&
                         std::all_of(r.args.begin() + 2, r.args.begin() + 5, [](std::int32_t a) { return a == 0; });
    if (!request && !release) return wire::ReplyStatus::Failed;
    auto state = state_.Lock();
    const ptz::Ms now = Now64();
    if (release) {
        state->outputArbiter.Release(client, 0, now, notices);
        // The list of changed cameras is fetched only to empty it, here and after each other use
        // of this arbiter: outputs have no motion to stop, and the list would otherwise keep
        // growing.
        state->outputArbiter.TakeChanged();
        Print("output-hold released");
        return wire::ReplyStatus::Ok;
    }
    // Asking again while holding renews the hold, and the `true` has the holder told so. A client
    // that gets Busy is in the queue and hears by notice when its turn comes.
    const bool held = state->outputArbiter.Ask(client, 0, now, true, notices);
    state->outputArbiter.TakeChanged();
    return held ? wire::ReplyStatus::Ok : wire::ReplyStatus::Busy;
}

wire::ReplyStatus DevServer::OutputCommand(std::uint64_t client, const wire::Request& r, Broadcasts& broadcasts) {
    // (31, module, pin, type, value): type 1 presses the output, 3 lets it go, 2 pulses it.
    wire::CommandId id;
    switch (r.args[3]) {
        case 1:
            id = wire::CommandId::OutputDown;
            break;
        case 2:
            id = wire::CommandId::OutputTrigger;
            break;
        case 3:
            id = wire::CommandId::OutputUp;
            break;
        default:
            return wire::ReplyStatus::Failed;
    }
    // Builds the record that the pin commands carry as their block, so this older form runs
    // through the same checks in PinCommand. The request is copied below because its data has to
    // be replaced.
    const streamclient::OutputPinCommand command{r.args[1], r.args[2], r.args[3], 0};
    wire::Request pin = r;
    pin.data.assign(reinterpret_cast<const std::uint8_t*>(&command),
                    reinterpret_cast<const std::uint8_t*>(&command) + sizeof command);
    auto state = state_.Lock();
    return PinCommand(client, id, pin, *state, broadcasts);
}

wire::ReplyStatus DevServer::PinCommand(std::uint64_t client, wire::CommandId id, const wire::Request& r, State& state,
                                        Broadcasts& broadcasts) {
    const auto command = RecordOf<streamclient::OutputPinCommand>(r);
    // Evaluated from left to right: the module is known to be in range when kModulePins is indexed
    // with it.
    if (command.module < 0 || command.module >= kModules || command.pin < 0 ||
        command.pin >= kModulePins[command.module])
        return wire::ReplyStatus::Failed;
    // While a client holds the outputs, they are its alone.
    const std::optional<std::uint64_t> holder = state.outputArbiter.Holder(0);
    if (holder && *holder != client) return wire::ReplyStatus::Busy;
    // A disabled output cannot be switched at all, not even off.
    if (!(state.outputsEnabled[command.module] & (1u << command.pin))) return wire::ReplyStatus::Failed;
    // Module and pin in one number: module 1, pin 2 is 18, which TickPTZ takes apart again with /
    // 16 and % 16. It holds as long as pins stay below 16.
    const int key = command.module * 16 + command.pin;
    // Any pulse still running on this pin is forgotten first. Otherwise a trigger followed by a
    // press would end with the ticker switching off an output that is meant to stay on.
    state.pulses.erase(key);
    switch (id) {
        case wire::CommandId::OutputDown:
            SetOutput(state, command.module, command.pin, true, broadcasts);
            break;
        case wire::CommandId::OutputTrigger:
            SetOutput(state, command.module, command.pin, true, broadcasts);
            // A trigger during a pulse starts the time afresh. The ticker does the switching off,
            // so the pulse can last up to one tick longer than kTriggerPulseMs.
            state.pulses[key] = Now64() + kTriggerPulseMs;
            break;
        default:  // up and reset
            SetOutput(state, command.module, command.pin, false, broadcasts);
            break;
    }
    return wire::ReplyStatus::Ok;
}

wire::ReplyStatus DevServer::IORecord(wire::CommandId id, const wire::Request& r, State& state, wire::Bytes& out,
                                      Broadcasts& broadcasts) {
    using namespace streamclient;
    // Only the cases that index by the request's camera look at this; the others hold one record
    // for the whole server.
    const bool cameraKnown = r.camera >= 0 && r.camera < kCameras;
    switch (id) {
        case wire::CommandId::IOActiveMask: {
            // Starts from the block last stored, so its other fields come back as the client wrote
            // them, and then fills the four masks from the live state.
            IOActiveMaskBlock block = state.ioMask;
            for (int m = 0; m < kMaxIOModules; ++m) {
                const std::uint16_t all = m < kModules ? AllPins(m) : 0;
                block.inputsEnabled[m] = m < kModules ? state.inputsEnabled[m] : 0;
                // Every existing pin shows up in exactly one of the two words: four pins with
                // 0b0101 enabled give 0b1010 disabled. Modules that the server lacks are 0 in
                // both.
                block.inputsDisabled[m] = all & ~block.inputsEnabled[m];
                block.outputsEnabled[m] = m < kModules ? state.outputsEnabled[m] : 0;
                block.outputsDisabled[m] = all & ~block.outputsEnabled[m];
            }
            out = BytesOf(block);
            return wire::ReplyStatus::Ok;
        }
        case wire::CommandId::SetIOActiveMask: {
            const auto block = RecordOf<IOActiveMaskBlock>(r);
            // Only pins the server has; a pin in neither word stays as it was, a disabled bit wins.
            for (int m = 0; m < kModules; ++m) {
                const std::uint16_t all = AllPins(m);
                const auto apply = [all](std::uint16_t& word, std::uint32_t on, std::uint32_t off) {
                    // With 0b0011 enabled, 0b0100 to turn on and 0b0001 to turn off, the result is
                    // 0b0110: pin 1 was named in neither and stays.
                    word = static_cast<std::uint16_t>(((word | on) & ~off) & all);
                };
                apply(state.inputsEnabled[m], block.inputsEnabled[m], block.inputsDisabled[m]);
                apply(state.outputsEnabled[m], block.outputsEnabled[m], block.outputsDisabled[m]);
            }
            state.ioMask = block;
            Print("saved io-mask");
            broadcasts.push_back(
                {monitor_flag::kIOStatus, IOStatusFrame(IOStatusType::PinEnableMasks, EnableMasks(state))});
            return wire::ReplyStatus::Ok;
        }
        case wire::CommandId::SetMotionRegions: {
            if (!cameraKnown) return wire::ReplyStatus::Failed;
            const auto packet = RecordOf<MotionRegionPacket>(r);
            const Size size = state.size;
            // Cells are 16 pixels on a side, and a part of one counts as a whole: 320 x 240 gives
            // 20 x 15, and a height of 1080 gives 68. The check uses the size at this moment;
            // packets stored before a resize are not checked again.
            if (!ValidMotionPacket(packet, (size.width + 15) / 16, (size.height + 15) / 16))
                return wire::ReplyStatus::Failed;
            state.motion[r.camera] = packet;
            Print("saved motion-regions camera " + std::to_string(r.camera) + " blocks " +
                  std::to_string(std::popcount(packet.blockBits & 0xFFu)));
            return wire::ReplyStatus::Ok;
        }
        case wire::CommandId::MotionRegions:
            if (!cameraKnown) return wire::ReplyStatus::Failed;
            out = BytesOf(state.motion[r.camera]);
            return wire::ReplyStatus::Ok;
        case wire::CommandId::MotionStatus: {
            MotionStatusBlock status{};
            status.editable = (1u << kCameras) - 1;  // every camera's blocks may be saved
            out = BytesOf(status);
            return wire::ReplyStatus::Ok;
        }
        case wire::CommandId::ConfigBlockSizes: {
            ConfigBlockSizes sizes{};
            sizes.hasPanelStore = 1;
            // Tells the client how large the two records are that it reads and stores through the
            // commands below.
            sizes.maskRecordBytes = sizeof(MaskRegionRecord);
            sizes.panelStoreBytes = sizeof(PanelStoreBlock);
            out = BytesOf(sizes);
            return wire::ReplyStatus::Ok;
        }
        case wire::CommandId::MaskRegionRecord:
            out = BytesOf(*state.mask);
            return wire::ReplyStatus::Ok;
        case wire::CommandId::SetMaskRegionRecord: {
            const auto record = RecordOf<MaskRegionRecord>(r);
            // The check comes before the assignment, so a refused record leaves the kept one
            // whole. The panel store below follows the same order.
            if (!ValidMaskRecord(record)) return wire::ReplyStatus::Failed;
            *state.mask = record;
            Print("saved mask-record cameras " + std::to_string(record.cameraMask));
            return wire::ReplyStatus::Ok;
        }
        case wire::CommandId::PanelStoreBlock:
            out = BytesOf(*state.panel);
            return wire::ReplyStatus::Ok;
        case wire::CommandId::SetPanelBlock: {
            const auto block = RecordOf<PanelStoreBlock>(r);
            if (!ValidPanelStore(block)) return wire::ReplyStatus::Failed;
            *state.panel = block;
            Print("saved panel-store cameras " + std::to_string(block.cameraMask));
            return wire::ReplyStatus::Ok;
        }
        case wire::CommandId::VisualIOConfig:
            if (options_.version >= static_cast<std::uint32_t>(kVisualIOVersion))
                out = BytesOf(*state.visualIO);
            else
                out = BytesOf(*ToLegacy(*state.visualIO));
            return wire::ReplyStatus::Ok;
        case wire::CommandId::ExtraData: {
            const auto header = RecordOf<ExtraDataHeader>(r);
            // Both lengths in the header must agree with what arrived: a header followed by 10
            // bytes has to say 10 for its data, and the header's size plus 10 for the total.
            if (header.totalLength != r.data.size() || header.dataLength != r.data.size() - kExtraDataHeaderBytes ||
                header.camera < 0 || header.camera >= kCameras)
                return wire::ReplyStatus::Failed;
            if (header.command == 1) {  // the scene-change detector's output: kept for its camera
                state.sceneData[header.camera].assign(r.data.begin() + kExtraDataHeaderBytes, r.data.end());
                Print("saved scene-change camera " + std::to_string(header.camera) + " " +
                      std::to_string(header.dataLength) + " bytes");
            } else {
                Print("saved extra-data command " + std::to_string(header.command) + " camera " +
                      std::to_string(header.camera) + " enable " + std::to_string(header.enable) + " data " +
                      ptz::Hex({r.data.data() + kExtraDataHeaderBytes, header.dataLength}));
            }
            return wire::ReplyStatus::Ok;
        }
        case wire::CommandId::SceneChangeData:
            if (!cameraKnown) return wire::ReplyStatus::Failed;
            // Empty when nothing was stored for the camera; that too is a good answer.
            out = state.sceneData[r.camera];
            Print("sent scene-change camera " + std::to_string(r.camera) + " " + std::to_string(out.size()) + " bytes");
            return wire::ReplyStatus::Ok;
        default:
            return wire::ReplyStatus::Unsupported;
    }
}

wire::Description DevServer::Description() const {
    // Everything but the preset names is fixed at construction, so a copy is taken and only those
    // are filled in.
    wire::Description d = description_;
    auto state = state_.Lock();
    for (int c = 0; c < kCameras; ++c) {
        std::vector<std::string>& names = d.cameras[static_cast<std::size_t>(c)].presets;
        names.clear();
        for (const auto& [index, preset] : state->ptz[c].presets) {
            // The map is ordered by index, so the first one beyond the limit ends the loop. Such
            // presets still work by number but are not named in the description.
            if (index >= static_cast<int>(wire::kMaxPresets)) break;
            // Presets 0 and 3 give four names, with empty ones at 1 and 2. As the indexes rise,
            // this only ever lengthens the list.
            names.resize(static_cast<std::size_t>(index) + 1);  // presets not set between have no name
            names[static_cast<std::size_t>(index)] = preset.name;
        }
    }
    return d;
}

ptz::View DevServer::View(int camera) const {
    if (camera < 0 || camera >= kCameras) return {};
    // Worked out for this very moment from the mount's motion. Pump asks for each picture, which
    // is how a move becomes visible in the stream.
    return state_.Lock()->ptz[camera].mount.At(Now64());
}

std::optional<std::uint64_t> DevServer::PTZHolder(int camera) const {
    return state_.Lock()->arbiter.Holder(camera);
}

void DevServer::StopChanged(State& state, ptz::Ms now) {
    // To be called after every use of the arbiter that can change a holder, under the same lock. A
    // camera that changes hands thus stands still for its new holder.
    for (int camera : state.arbiter.TakeChanged()) {
        if (camera < 0 || camera >= kCameras) continue;
        state.ptz[camera].mount.Stop(now);
        state.ptz[camera].scanning = false;
    }
}

// The order matters: the right, the camera, then control from the arbiter, and only then the
// command. Each command except Release asks for control, and so also renews it for the client that
// has it.
wire::ReplyStatus DevServer::PTZ(std::uint64_t client, const wire::Request& r, Notices& notices) {
    const int code = r.args[0], speed = r.args[1], param = r.args[2];
    Print("ptz " + std::to_string(code) + " camera " + std::to_string(r.camera) + " speed " + std::to_string(speed) +
          " param " + std::to_string(param));
    if (!(options_.rights & wire::right::kPtz)) return wire::ReplyStatus::Denied;
    if (r.camera < 0 || r.camera >= kCameras) return wire::ReplyStatus::Failed;
    const ptz::Ms now = Now64();
    auto state = state_.Lock();
    // Handled before control is asked for, or giving the camera back would first queue the client
    // for it. It also takes a waiting client out of the line.
    if (code == static_cast<int>(PTZCommand::Release)) {
        state->arbiter.Release(client, r.camera, now, notices);
        StopChanged(*state, now);
        return wire::ReplyStatus::Ok;
    }
    const bool held =
        state->arbiter.Ask(client, r.camera, now, code == static_cast<int>(PTZCommand::KeepAlive), notices);
    // Has to run before the command below: when this request has just won the camera, the stop
    // would otherwise undo the motion that it starts.
    StopChanged(*state, now);
    if (!held) return wire::ReplyStatus::Busy;

    CameraPTZ& camera = state->ptz[r.camera];
    ptz::Mount& mount = camera.mount;
    // For MoveTo the speed argument carries a coordinate, so these three values mean nothing there
    // and are not used.
    const int step = ptz::ServerRouteStep(speed);
    const int rate = ptz::PanTiltRate(step), zoom = ptz::ZoomRate(step);
    // A repeated move lasts a lease beyond its last repeat; the next repeat renews it.
    const auto move = [&](ptz::Rates rates) {
        camera.scanning = false;
        mount.Move(rates, now, now + ptz::kMoveLeaseMs);
    };
    switch (static_cast<PTZCommand>(code)) {
        case PTZCommand::KeepAlive:
        case PTZCommand::AutoFocus:
            return wire::ReplyStatus::Ok;
        case PTZCommand::Left:
            move({-rate, 0, 0});
            return wire::ReplyStatus::Ok;
        case PTZCommand::Right:
            move({rate, 0, 0});
            return wire::ReplyStatus::Ok;
        case PTZCommand::Up:
            move({0, rate, 0});
            return wire::ReplyStatus::Ok;
        case PTZCommand::Down:
            move({0, -rate, 0});
            return wire::ReplyStatus::Ok;
        case PTZCommand::LeftUp:
            move({-rate, rate, 0});
            return wire::ReplyStatus::Ok;
        case PTZCommand::RightUp:
            move({rate, rate, 0});
            return wire::ReplyStatus::Ok;
        case PTZCommand::LeftDown:
            move({-rate, -rate, 0});
            return wire::ReplyStatus::Ok;
        case PTZCommand::RightDown:
            move({rate, -rate, 0});
            return wire::ReplyStatus::Ok;
        case PTZCommand::ZoomIn:
            move({0, 0, zoom});
            return wire::ReplyStatus::Ok;
        case PTZCommand::ZoomOut:
            move({0, 0, -zoom});
            return wire::ReplyStatus::Ok;
        case PTZCommand::FocusNear:
        case PTZCommand::FocusFar:
        case PTZCommand::IrisOpen:
        case PTZCommand::IrisClose:
            move({});  // the lens, which the picture does not show; a pan under way stops
            return wire::ReplyStatus::Ok;
        case PTZCommand::EndMove:
            // Every command that moves or stops the mount clears this flag first, since it marks
            // an auto function that would no longer be running.
            camera.scanning = false;
            mount.Stop(now);
            return wire::ReplyStatus::Ok;
        case PTZCommand::Home:
            camera.scanning = false;
            mount.Jump({}, now);
            return wire::ReplyStatus::Ok;
        case PTZCommand::MoveTo: {
            // The point to look at, in 64ths of the picture from its middle, each carried plus 32.
            const int x = static_cast<std::int8_t>(static_cast<std::uint8_t>(param - 32));
            const int y = static_cast<std::int8_t>(static_cast<std::uint8_t>(speed - 32));
            ptz::View view = mount.At(now);
            // A param of 48 is 16 past the middle, and 16 * 1000 / 64 = 250, a quarter of the
            // picture to the right. A param of 0 gives -32 through the signed byte, half a picture
            // to the left. The new view is counted from where the camera looks now, also in the
            // middle of a move.
            view.pan += x * 1000 / 64;
            // Subtracted because y grows downwards in the picture while tilt grows upwards.
            view.tilt -= y * 1000 / 64;
            camera.scanning = false;
            mount.Jump(view, now);
            return wire::ReplyStatus::Ok;
        }
        case PTZCommand::GoToPreset: {
            const auto it = camera.presets.find(param);
            // A preset that was never set is refused before anything is touched, so a motion under
            // way goes on.
            if (it == camera.presets.end()) return wire::ReplyStatus::Failed;
            camera.scanning = false;
            mount.Jump(it->second.view, now);
            return wire::ReplyStatus::Ok;
        }
        case PTZCommand::SetPreset: {
            if (param < 0 || param > kMaxPresetIndex) return wire::ReplyStatus::Failed;
            // The lookup creates the entry if there is none. Setting a preset again replaces its
            // view but keeps its name, so "Door" remains "Door" wherever it now points.
            Preset& preset = camera.presets[param];
            preset.view = mount.At(now);
            if (preset.name.empty()) preset.name = PresetName(param);
            return wire::ReplyStatus::Ok;
        }
        case PTZCommand::AuxOn:
        case PTZCommand::AuxOff:
            camera.aux = code == static_cast<int>(PTZCommand::AuxOn);
            return wire::ReplyStatus::Ok;
        case PTZCommand::AutoScan:
            if (param <= 16) return wire::ReplyStatus::Failed;  // those go as 63 + v
            break;
        default:
            // 63 + v: auto function v of 0 to 15 (63 + 16 is LeftUp's code, and taken as that).
            if (code < static_cast<int>(PTZCommand::AutoScanFirst) || code >= static_cast<int>(PTZCommand::LeftUp))
                return wire::ReplyStatus::Unsupported;
            break;
    }
    // An auto function pans slowly round until another command, the end of a move or a release.
    camera.scanning = true;
    // No end is given, unlike in `move`, so this motion needs no repeats. It still ends with the
    // client's hold, because losing the camera goes through StopChanged.
    mount.Move({ptz::PanTiltRate(0), 0, 0}, now);
    return wire::ReplyStatus::Ok;
}

wire::ReplyStatus DevServer::Serial(const wire::Request& r, wire::Bytes& reply) {
    const std::int32_t port = r.args[0], replyRoom = r.args[1];
    // Printed before any test, so refused bytes show up as well.
    Print("serial " + ptz::Hex(r.data));
    if (!(options_.rights & wire::right::kPtz)) return wire::ReplyStatus::Denied;
    // Control of the camera is not asked for on this route: the right alone is needed, and the
    // dome moves camera 0 whoever holds it.
    if (r.camera < 0 || r.camera >= kCameras || port < 0 || r.data.empty() || r.data.size() > wire::kMaxSerialBytes ||
        replyRoom < 0 || static_cast<std::size_t>(replyRoom) > wire::kMaxSerialReplyBytes)
        return wire::ReplyStatus::Failed;
    auto state = state_.Lock();
    // The dome on camera 0's first port hears the bytes when the port is set as the dome expects.
    const streamclient::PTZSerialSettings& settings = state->serial[r.camera];
    // With other settings the bytes go unheard and the request still succeeds, as on a real line,
    // where the sender cannot tell.
    if (state->dome && r.camera == 0 && port == 0 && settings.baudRate == kDomeBaudRate && settings.dataBits == 8 &&
        settings.parity == 0 && settings.stopBits == 1) {
        state->ptz[0].scanning = false;
        state->dome->Hear(r.data, state->ptz[0].mount, Now64());
    }
    reply.clear();  // a Pelco-D dome answers nothing
    // Every camera's second port has its lines looped back: it answers with what it was sent.
    if (port == kLoopbackPort)
        reply.assign(r.data.begin(), r.data.begin() + std::min(r.data.size(), static_cast<std::size_t>(replyRoom)));
    // The loopback above cuts its answer to the room the client gave: 10 bytes sent with room for
    // 4 come back as the first 4.
    return wire::ReplyStatus::Ok;
}

wire::ReplyStatus DevServer::PTZRecord(wire::CommandId id, const wire::Request& r, State& state, wire::Bytes& out) {
    const auto bytesOf = [](const auto& record) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
        return wire::Bytes(p, p + sizeof record);
    };
    // Two switches, because the settings block belongs to the whole server. It is dealt with
    // before the camera is checked; the records in the second switch are kept per camera.
    switch (id) {
        case wire::CommandId::SetPTZSettingsBlock: {
            // Only a block of the server's own kind replaces it: a zeroed one, as a failed read
            // leaves a caller's, would wipe every camera's speeds and preset names.
            if (r.data.size() != sizeof(streamclient::PTZSettingsBlock) ||
                ReadU32(r.data.data()) != streamclient::kPTZSettingsMagic)
                return wire::ReplyStatus::Failed;
            // The size was compared with the whole block above, so this replaces every section at
            // once.
            std::memcpy(state.settings.get(), r.data.data(), r.data.size());
            return wire::ReplyStatus::Ok;
        }
        case wire::CommandId::PTZSettingsBlock:
            out = bytesOf(*state.settings);
            return wire::ReplyStatus::Ok;
        default:
            break;
    }
    if (r.camera < 0 || r.camera >= kCameras) return wire::ReplyStatus::Failed;
    switch (id) {
        case wire::CommandId::SetPTZSerialSettings:
            // The copy takes the record's full size from the request and relies on Command having
            // checked the block's size; the setup below does the same.
            std::memcpy(&state.serial[r.camera], r.data.data(), sizeof state.serial[r.camera]);
            return wire::ReplyStatus::Ok;
        case wire::CommandId::PTZSerialSettings:
            out = bytesOf(state.serial[r.camera]);
            return wire::ReplyStatus::Ok;
        case wire::CommandId::SetPTZSetup:
            std::memcpy(&state.setups[r.camera], r.data.data(), sizeof state.setups[r.camera]);
            return wire::ReplyStatus::Ok;
        case wire::CommandId::PTZSetup:
            out = bytesOf(state.setups[r.camera]);
            return wire::ReplyStatus::Ok;
        default:
            return wire::ReplyStatus::Unsupported;
    }
}

void DevServer::LeavePTZ(std::uint64_t client) {
    // Filled under the lock and delivered after it, since telling the next waiter means writing to
    // another client's connection.
    Notices notices, outputs;
    {
        auto state = state_.Lock();
        state->arbiter.Leave(client, Now64(), notices);
        // Leaving can hand cameras to the next in line, and whatever the departed client had
        // moving stops here.
        StopChanged(*state, Now64());
        state->outputArbiter.Leave(client, Now64(), outputs);
        state->outputArbiter.TakeChanged();
    }
    Deliver(notices);
    Deliver(outputs, true);
}

void DevServer::Deliver(const Notices& notices, bool outputs) {
    if (notices.empty()) return;
    const std::vector<std::shared_ptr<Peer>> peers = Peers();
    for (const ptz::Arbiter::Notice& n : notices) {
        wire::Event event;
        // The arbiter's camera number has no meaning for outputs, so they report 0.
        event.camera = outputs ? 0 : n.camera;
        event.value = n.seconds;
        switch (n.kind) {
            case ptz::Arbiter::NoticeKind::Held:
                event.code = outputs ? wire::EventCode::OutputHeld : wire::EventCode::PTZHeld;
                break;
            case ptz::Arbiter::NoticeKind::Waiting:
                event.code = outputs ? wire::EventCode::OutputWaiting : wire::EventCode::PTZWaiting;
                break;
            case ptz::Arbiter::NoticeKind::TakenBack:
                event.code = outputs ? wire::EventCode::OutputTakenBack : wire::EventCode::PTZTakenBack;
                break;
        }
        // Clients are found by their link number. One that has gone in the meantime is simply not
        // found, and its notice is dropped.
        for (const std::shared_ptr<Peer>& peer : peers)
            if (peer->Id() == n.client) peer->Notify(event);
    }
}

// Does what no request would trigger: it takes control from silent holders and ends output pulses.
// With a tick of 200 ms either can come up to that much late.
void DevServer::TickPTZ() noexcept {
    constexpr DWORD kTickMs = 200;
    while (::WaitForSingleObject(stop_.Get(), kTickMs) == WAIT_TIMEOUT) {
        try {
            Notices notices, outputs;
            Broadcasts broadcasts;
            {
                auto state = state_.Lock();
                const ptz::Ms now = Now64();
                state->arbiter.Tick(now, notices);
                // The ticker is what stops a camera whose holder has fallen silent, for the
                // arbiter only reports the change.
                StopChanged(*state, now);
                state->outputArbiter.Tick(now, outputs);
                state->outputArbiter.TakeChanged();
                // Triggered outputs go off after their pulse.
                for (auto it = state->pulses.begin(); it != state->pulses.end();) {
                    if (it->second > now) {
                        ++it;
                        continue;
                    }
                    // Key 18 is module 1, pin 2. SetOutput only queues its report, so the map and
                    // the state can be worked on under one lock.
                    SetOutput(*state, it->first / 16, it->first % 16, false, broadcasts);
                    it = state->pulses.erase(it);
                }
            }
            // After the block above has released the state, so a slow client delays only this tick
            // and nobody who needs the state.
            Deliver(notices);
            Deliver(outputs, true);
            Send(broadcasts);
        } catch (...) {
            // out of memory: the next tick tries again
        }
    }
}

}  // namespace devserver
