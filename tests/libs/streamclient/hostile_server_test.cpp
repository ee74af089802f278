// The client library against servers that misbehave: garbage, absurd lengths, a connection cut in
// the middle of a picture, damaged pictures. Each must end in its status or a dropped picture.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <tuple>
#include <chrono>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "harness.h"
#include "platform/info_code.h"
#include "platform/io_records.h"
#include "win/socket.h"
#include "wire/frame.h"
#include "wire/messages.h"

namespace {

using namespace harness;
using win::Io;

// Low byte first, whatever the host's order: 8300 is 0x206C and becomes 6C 20 00 00, the bytes
// some greetings below begin with.
wire::Bytes U32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

wire::Bytes Picture(int width = 64, int height = 48) {
    const std::vector<std::uint8_t> rgb = devserver::TestPicture(0, 0, width, height);
    return devserver::EncodeJpeg(rgb.data(), width, height, 80);
}

// The size in the message is given apart from the JPEG and is not checked against it, so a test
// can wrap damaged bytes in a well-formed frame.
wire::Bytes VideoFrame(wire::Bytes jpeg, int width = 64, int height = 48) {
    wire::VideoFrame f;
    f.width = static_cast<std::uint16_t>(width);
    f.height = static_cast<std::uint16_t>(height);
    f.time = {2024, 1, 1, 1, 12, 0, 0, 0};
    f.data = std::move(jpeg);
    return wire::Frame(f);
}

// A server of one connection that logs anyone in and then plays its scripts.
class ScriptedServer {
  public:
    using Script = std::function<void(win::Connection& connection, HANDLE stop)>;

    // `greeting` replaces everything the server says before its scripts when it is set.
    ScriptedServer(Script command, Script data, std::optional<wire::Bytes> greeting = std::nullopt)
        : stop_(win::MakeEvent()) {
        // Both listeners are open before the thread starts, so the ports can be read as soon as
        // the constructor returns. Port 0 lets the system choose a free one.
        EXPECT_EQ(win::Listener::Open(L"127.0.0.1", 0, command_), 0);
        EXPECT_EQ(win::Listener::Open(L"127.0.0.1", 0, data_), 0);
        thread_ = std::thread([this, command = std::move(command), data = std::move(data), greeting] {
            win::Connection c = Accept(command_);
            if (!c) return;
            // With a greeting there is no login and the data connection is not accepted, so the
            // data script does not run.
            if (greeting) {
                c.Send(*greeting, 2000, stop_.Get());
                command(c, stop_.Get());
                return;
            }
            if (!LogIn(c)) return;
            // The command script needs a thread of its own, because this one now waits for the
            // data connection and then plays the data script. It borrows c and the script by
            // reference, which holds because it is joined before they go.
            std::thread commandScript([&] { command(c, stop_.Get()); });
            win::Connection d = Accept(data_);
            if (d && Attach(d)) data(d, stop_.Get());
            // Reached even if no data connection came or attached; destroying a thread that was
            // not joined would end the program.
            commandScript.join();
        });
    }
    // The event has to be set before the join: the waits, sends and scripts watch it, and without
    // it the join would last until they timed out or failed.
    ~ScriptedServer() {
        ::SetEvent(stop_.Get());
        thread_.join();
    }
    int CommandPort() const { return command_.Port(); }
    int DataPort() const { return data_.Port(); }

    // Keep-alives until the end: a server that is there but says nothing else.
    static void KeepAlive(win::Connection& c, HANDLE stop) {
        // The wait on the stop event doubles as the timer: a time-out after 300 ms means send
        // another, a signal means leave.
        while (::WaitForSingleObject(stop, 300) == WAIT_TIMEOUT)
            if (c.Send(wire::EncodeFrame(wire::Kind::KeepAlive, {}), 2000, stop) != Io::Done) return;
    }

  private:
    win::Connection Accept(win::Listener& listener) {
        const HANDLE handles[2] = {stop_.Get(), listener.AcceptEvent()};
        // The stop event comes first in the array, so it wins when both are signalled. A stop or
        // 20 seconds without a client gives an empty connection, which the callers test for.
        if (::WaitForMultipleObjects(2, handles, FALSE, 20000) != WAIT_OBJECT_0 + 1) return {};
        return listener.Accept();
    }

    // Looks for a frame already buffered before receiving more, since one receive can bring
    // several. The 5 seconds apply to a single receive, not to the whole frame.
    bool Read(win::Connection& c, wire::FrameAssembler& frames, wire::FrameView& frame) {
        for (;;) {
            if (frames.Next(frame) == wire::FrameAssembler::Result::Frame) return true;
            std::size_t n = 0;
            if (c.Receive(frames.Space(), n, 5000, stop_.Get()) != Io::Done) return false;
            frames.Commit(n);
        }
    }

    // Plays the server's half of the login: version out, four bytes in, Hello, Challenge, Proof,
    // then the result and the description. Just the kinds of the client's frames are checked, not
    // what the proof contains, so any password gets in.
    bool LogIn(win::Connection& c) {
        std::array<std::uint8_t, 4> type;
        if (c.Send(U32(8300), 2000, stop_.Get()) != Io::Done || c.ReceiveAll(type, 5000, stop_.Get()) != Io::Done)
            return false;
        // One assembler serves both reads, so bytes that arrive together with the Hello are still
        // there for the Proof. The four raw bytes above are not a frame and are read before it.
        wire::FrameAssembler frames;
        wire::FrameView frame;
        if (!Read(c, frames, frame) || frame.kind != wire::Kind::Hello) return false;
        c.Send(wire::Frame(wire::Challenge{8300, {}}), 2000, stop_.Get());
        if (!Read(c, frames, frame) || frame.kind != wire::Kind::Proof) return false;
        wire::LoginResult accepted;
        accepted.outcome = wire::LoginOutcome::Accepted;
        wire::Description description;
        description.version = 8300;
        description.cameras.resize(1);
        // The one camera offers 64 x 48, the default size of Picture and VideoFrame.
        description.cameras[0].codecs = {{15, {{64, 48}}}};
        return c.Send(wire::Frame(accepted), 2000, stop_.Get()) == Io::Done &&
               c.Send(wire::Frame(description), 2000, stop_.Get()) == Io::Done;
    }

    // Accepts whatever the Attach frame says; the data script starts only after this answer has
    // been sent.
    bool Attach(win::Connection& d) {
        wire::FrameAssembler frames;
        wire::FrameView frame;
        if (!Read(d, frames, frame) || frame.kind != wire::Kind::Attach) return false;
        wire::AttachResult ok;
        ok.result = 0;
        return d.Send(wire::Frame(ok), 2000, stop_.Get()) == Io::Done;
    }

    win::UniqueHandle stop_;
    win::Listener command_, data_;
    std::thread thread_;
};

class Hostile : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(library_);
        client_ = library_.Create();
        ASSERT_NE(client_, nullptr);
        // Set before the sink is registered, so the first CameraReady cannot be missed. Play is
        // what asks for pictures, so the tests need not do it themselves.
        sink_.onStatus = [this](int code) {
            if (code == Code(ClientStatus::CameraReady)) client_->Play();
        };
        client_->RegisterCallBack(&sink_);
    }

    void Connect(const ScriptedServer& server) {
        client_->Connect(kHost, server.CommandPort(), server.DataPort(), 0, L"admin", L"x", nullptr);
    }

    // The link ended with `reason`, then StreamStopped, and nothing else went wrong.
    void ExpectEnded(ClientStatus reason) {
        // StreamStopped is the last status of a link, so waiting for it first means the reason is
        // already recorded just before it.
        ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::StreamStopped));
        const std::vector<int> s = sink_.Statuses();
        // Keeps s.size() - 2 from wrapping round to a huge index when a single status was
        // recorded.
        ASSERT_GE(s.size(), 2u);
        EXPECT_EQ(s[s.size() - 2], Code(reason));
        EXPECT_EQ(s.back(), Code(ClientStatus::StreamStopped));
    }

    // Members are destroyed in reverse order: the client goes first, while the sink it reports to
    // and the library whose function releases it still exist.
    Library library_;
    RecordingSink sink_;
    Library::Client client_{nullptr, {nullptr}};
};

TEST_F(Hostile, GarbageOnTheCommandConnectionClosesTheLink) {
    ScriptedServer server(
        [](win::Connection& c, HANDLE stop) {
            // A fixed seed gives the same 4096 bytes on every run, so a failure can be repeated.
            std::mt19937 random(5);
            wire::Bytes garbage(4096);
            for (std::uint8_t& b : garbage)
                b = static_cast<std::uint8_t>(random());
            c.Send(garbage, 2000, stop);
            // The server stays connected and talking, so it is the client that has to end the link
            // over the garbage.
            ScriptedServer::KeepAlive(c, stop);
        },
        ScriptedServer::KeepAlive);
    Connect(server);
    ExpectEnded(ClientStatus::ServerClosed);
}

TEST_F(Hostile, AnAbsurdLengthOnTheDataConnectionClosesTheLink) {
    ScriptedServer server(ScriptedServer::KeepAlive, [](win::Connection& d, HANDLE stop) {
        // The last four bytes are the length, low byte first: 0xFFFFFFF0, or 4294967280. No
        // picture data follows, just keep-alives, so the client has to judge by the header.
        wire::Bytes header = {0x01, 0x02, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF};  // a picture of 4 GiB
        d.Send(header, 2000, stop);
        ScriptedServer::KeepAlive(d, stop);
    });
    Connect(server);
    ExpectEnded(ClientStatus::ServerClosed);
    EXPECT_EQ(sink_.Frames(), 0);
}

TEST_F(Hostile, AServerKilledMidPictureClosesTheLink) {
    ScriptedServer server(
        [](win::Connection& c, HANDLE stop) {
            // Gone with the data connection: nothing more on the command connection either.
            ::WaitForSingleObject(stop, 3000);
            // The stop event is not set while the test still waits for the end of the link, so the
            // close normally comes after the full 3 seconds, during which this connection is
            // silent.
            c.Close();
        },
        [](win::Connection& d, HANDLE stop) {
            const wire::Bytes whole = VideoFrame(Picture());
            d.Send(whole, 2000, stop);
            // The second copy breaks off halfway: its header has arrived, but the rest of the
            // picture will not.
            d.Send(wire::ByteView(whole.data(), whole.size() / 2), 2000, stop);
            d.Close();
        });
    Connect(server);
    ExpectEnded(ClientStatus::ServerClosed);
    EXPECT_EQ(sink_.Frames(), 1) << "the whole picture is shown, the half one is not";
}

TEST_F(Hostile, DamagedPicturesAreDropped) {
    ScriptedServer server(ScriptedServer::KeepAlive, [](win::Connection& d, HANDLE stop) {
        wire::Bytes truncated = Picture();
        truncated.resize(truncated.size() / 2);
        wire::Bytes scrambled = Picture();
        // Exclusive-or with a value other than zero changes each byte in the range and leaves the
        // length alone. In a picture of 1200 bytes this hits bytes 400 to 599.
        for (std::size_t i = scrambled.size() / 3; i < scrambled.size() / 2; ++i)
            scrambled[i] ^= 0x5A;
        // A picture that claims to be 40000 pixels wide: nothing is allocated for it.
        wire::Bytes huge = Picture();
        // FF C0 opens a JPEG's baseline frame header: marker, two bytes of length, one of
        // precision, two of height, then the width at i + 7, high byte first. 0x9C40 is 40000. The
        // bound i + 8 keeps both writes inside the buffer.
        for (std::size_t i = 0; i + 8 < huge.size(); ++i)
            if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
                huge[i + 7] = 0x9C;
                huge[i + 8] = 0x40;
                break;
            }
        const wire::Bytes noJpeg = {1, 2, 3, 4, 5, 6, 7, 8};
        // These go out as proper frames that claim 64 x 48, so the fault lies in the JPEG data and
        // not in the framing.
        for (const wire::Bytes& bad : {truncated, scrambled, huge, noJpeg})
            if (d.Send(VideoFrame(bad), 2000, stop) != Io::Done) return;
        // Sent after the four bad ones, so its arrival shows that the client got past them; a
        // count of 1 then means none of them was shown.
        d.Send(VideoFrame(Picture()), 2000, stop);
        ScriptedServer::KeepAlive(d, stop);
    });
    Connect(server);
    ASSERT_TRUE(sink_.WaitForFrames(0, 1));
    EXPECT_EQ(sink_.Frames(), 1);
    EXPECT_TRUE(Near(sink_.LastFrame().topBand, devserver::CameraColour(0)));
    EXPECT_EQ(sink_.StatusCount(ClientStatus::ServerClosed), 0) << "a damaged picture does not end the link";
}

TEST_F(Hostile, WhatIsNoServerCannotBeConnected) {
    struct Case {
        const char* what;
        wire::Bytes greeting;
    };
    // The first case stops halfway through the four version bytes, the second puts text in their
    // place, and the third sends them correctly and follows them with a bad frame.
    const Case cases[] = {
        {"closes after two bytes", {0x6C, 0x20}},
        {"speaks HTTP", {'H', 'T', 'T', 'P', '/', '1', '.', '1', ' ', '2', '0', '0'}},
        {"answers the greeting with garbage", {0x6C, 0x20, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        // A fresh sink for each case starts its counts at zero, so the checks below see the
        // statuses of this attempt alone.
        RecordingSink sink;
        client_->RegisterCallBack(&sink);
        ScriptedServer server([](win::Connection& conn, HANDLE) { conn.Close(); }, ScriptedServer::KeepAlive,
                              c.greeting);
        Connect(server);
        ASSERT_TRUE(sink.WaitForStatus(ClientStatus::StreamStopped)) << c.what;
        EXPECT_EQ(sink.StatusCount(ClientStatus::CannotConnect), 1) << c.what;
        // The client outlives this sink, so it has to forget it before the sink goes out of scope.
        client_->RegisterCallBack(nullptr);
    }
}

// A server that reads every request but answers none until `answer` is set; then it answers
// those it kept and every later one. Keep-alives go on all the while.
class LateAnswers {
  public:
    LateAnswers() : answer_(win::MakeEvent()) {}
    // A single loop reads, answers and sends the keep-alives, so it must not block for long: the
    // receive gives up after 300 ms, which also bounds how late a call to AnswerFromNowOn is
    // noticed.
    void Serve(win::Connection& c, HANDLE stop) {
        wire::FrameAssembler frames;
        std::vector<std::uint32_t> kept;
        bool answering = false;
        auto reply = [&](std::uint32_t sequence) {
            wire::Reply r;
            r.sequence = sequence;
            return c.Send(wire::Frame(r), 2000, stop) == Io::Done;
        };
        for (;;) {
            if (!answering && ::WaitForSingleObject(answer_.Get(), 0) == WAIT_OBJECT_0) {
                answering = true;
                // The backlog is answered in order of arrival, before any newer request is read.
                for (std::uint32_t sequence : kept)
                    if (!reply(sequence)) return;
            }
            wire::FrameView frame;
            if (frames.Next(frame) == wire::FrameAssembler::Result::Frame) {
                const std::optional<wire::Request> request = wire::DecodeRequest(frame.payload);
                // Frames that do not decode as a request are passed over without an answer.
                if (!request) continue;
                // Counted on arrival, whether or not an answer follows, so a test can tell a
                // command that was refused by the client from one that was sent.
                if (request->op == wire::Op::Command) ++commands;
                if (!answering)
                    kept.push_back(request->sequence);
                else if (!reply(request->sequence))
                    return;
                continue;
            }
            std::size_t n = 0;
            const Io io = c.Receive(frames.Space(), n, 300, stop);
            if (io == Io::TimedOut) {
                if (c.Send(wire::EncodeFrame(wire::Kind::KeepAlive, {}), 2000, stop) != Io::Done) return;
                continue;
            }
            if (io != Io::Done) return;
            frames.Commit(n);
        }
    }
    void AnswerFromNowOn() { ::SetEvent(answer_.Get()); }

    // Atomic because the server's thread counts while the test's thread reads.
    std::atomic<int> commands{0};  // generic commands that reached the server

  private:
    win::UniqueHandle answer_;
};

// Answers each request as `answer` gives (status and data), by the request.
void AnswerRequests(win::Connection& c, HANDLE stop,
                    const std::function<std::pair<wire::ReplyStatus, wire::Bytes>(const wire::Request&)>& answer) {
    wire::FrameAssembler frames;
    for (;;) {
        wire::FrameView frame;
        while (frames.Next(frame) != wire::FrameAssembler::Result::Frame) {
            std::size_t n = 0;
            if (c.Receive(frames.Space(), n, 300, stop) == Io::TimedOut) {
                // A quiet 300 ms is no error: a keep-alive goes out and the wait for a whole frame
                // goes on.
                if (c.Send(wire::EncodeFrame(wire::Kind::KeepAlive, {}), 2000, stop) != Io::Done) return;
                continue;
            }
            // n starts at 0 on each pass, so no bytes after anything but a time-out ends the loop,
            // as does the stop event.
            if (::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0 || n == 0) return;
            frames.Commit(n);
        }
        if (frame.kind != wire::Kind::Request) continue;
        const std::optional<wire::Request> request = wire::DecodeRequest(frame.payload);
        if (!request) return;
        wire::Reply reply;
        // The client matches an answer to its request by this number, so it must be handed back
        // unchanged.
        reply.sequence = request->sequence;
        std::tie(reply.status, reply.data) = answer(*request);
        if (c.Send(wire::Frame(reply), 2000, stop) != Io::Done) return;
    }
}

// Copies the record's memory as it stands, padding included, so it suits flat structures without
// pointers. The records sent below are value-initialised, so fields they do not set go out as
// zero.
template <typename Record>
wire::Bytes BytesOf(const Record& record) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
    return wire::Bytes(p, p + sizeof record);
}

TEST_F(Hostile, RecordsReadAreCutToTheirTables) {
    using namespace streamclient;
    ScriptedServer server(
        [](win::Connection& c, HANDLE stop) {
            AnswerRequests(c, stop, [](const wire::Request& r) -> std::pair<wire::ReplyStatus, wire::Bytes> {
                // Other requests, such as those that follow from Play, get a plain Ok, so the link
                // stays usable for the commands under test.
                if (r.op != wire::Op::Command) return {wire::ReplyStatus::Ok, {}};
                switch (static_cast<InfoCode>(r.args[0])) {
                    case InfoCode::VisualIOConfig: {
                        auto config = std::make_unique<VisualIOConfig>();
                        config->cameraMask = 0xFFFFFFFF;
                        // One count above the table, one below zero and one in range: they should
                        // come back as kVisualIORegions, 0 and 12.
                        config->count[5] = 1000;
                        config->count[6] = -3;
                        config->count[7] = 12;
                        return {wire::ReplyStatus::Ok, BytesOf(*config)};
                    }
                    case InfoCode::PanelStoreBlock: {
                        auto block = std::make_unique<PanelStoreBlock>();
                        // Claims eight cameras; the low four bits are what should remain, 0x0F.
                        block->cameraMask = 0xFF;
                        block->count[1] = 500;
                        block->count[2] = 15;
                        return {wire::ReplyStatus::Ok, BytesOf(*block)};
                    }
                    case InfoCode::MaskRegionRecord: {
                        auto record = std::make_unique<MaskRegionRecord>();
                        record->magic = kRecordMagic;
                        record->cameraMask = 0xFFFFFFFF;
                        record->regionBytes[3] = 400;  // its header says nothing of the kind
                        record->regionBytes[9] = 48;   // camera 9 has no slot
                        const std::uint32_t header[4] = {32, 1, 1, 16};
                        // Slot 1 is the counterpart to slot 3: its header and its byte count
                        // agree, so it has to come through while the others are emptied.
                        std::memcpy(record->slots[1], header, sizeof header);
                        record->regionBytes[1] = 48;
                        return {wire::ReplyStatus::Ok, BytesOf(*record)};
                    }
                    case InfoCode::MotionRegions: {
                        MotionRegionPacket packet{};
                        packet.blockBits = 0xFFFFFFFF;
                        return {wire::ReplyStatus::Ok, BytesOf(packet)};
                    }
                    default:
                        return {wire::ReplyStatus::Ok, {}};
                }
            });
        },
        ScriptedServer::KeepAlive);
    Connect(server);
    // Commands need a finished login, and CameraReady is the sign of it.
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::CameraReady));

    auto config = std::make_unique<VisualIOConfig>();
    // The answer is written into the record passed in, so the checks below look at what the client
    // let through, not at what the server sent.
    ASSERT_EQ(client_->SendCommand(-1, 0, ToCommand(InfoCode::VisualIOConfig), 0, config.get()), 1);
    EXPECT_EQ(config->count[5], kVisualIORegions);
    EXPECT_EQ(config->count[6], 0);
    EXPECT_EQ(config->count[7], 12);

    auto block = std::make_unique<PanelStoreBlock>();
    ASSERT_EQ(client_->SendCommand(-1, 0, ToCommand(InfoCode::PanelStoreBlock), 0, block.get()), 1);
    EXPECT_EQ(block->cameraMask, 0xFu);
    EXPECT_EQ(block->count[1], kPanelRegions);
    EXPECT_EQ(block->count[2], 15);

    auto record = std::make_unique<MaskRegionRecord>();
    ASSERT_EQ(client_->SendCommand(-1, 0, ToCommand(InfoCode::MaskRegionRecord), 0, record.get()), 1);
    EXPECT_EQ(record->regionBytes[3], 0);
    EXPECT_EQ(record->regionBytes[9], 0);
    EXPECT_EQ(record->regionBytes[1], 48);  // whole and as its header says: kept
    // Cameras above 15 lose their bits, and so do 3 and 9, whose regions were dropped: 0xFFFF
    // without 0x0208 is 0xFDF7.
    EXPECT_EQ(record->cameraMask, 0xFFFFu & ~((1u << 3) | (1u << 9)));

    MotionRegionPacket packet{};
    ASSERT_EQ(client_->SendCommand(-1, 0, ToCommand(InfoCode::MotionRegions), 0, &packet), 1);
    // Of the 32 bits sent, the low eight stay, together with the flag that says blocks are
    // present.
    EXPECT_EQ(packet.blockBits, kMotionPacketHasBlocks | 0xFFu);
}

TEST_F(Hostile, AServerThatStopsAnsweringHoldsUpOneCommandNotEveryOne) {
    constexpr int kCommand = 43;  // a command that carries only its parameter
    // Declared before the server, whose thread uses it by reference: the server is destroyed first
    // and joins that thread.
    LateAnswers answers;
    ScriptedServer server([&](win::Connection& c, HANDLE stop) { answers.Serve(c, stop); }, ScriptedServer::KeepAlive);
    Connect(server);
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::CameraReady));

    // This one is sent and waits out the client's time-out. It stays unanswered, and that is what
    // makes the client refuse the next ones.
    EXPECT_EQ(client_->SendCommand(-1, 0, kCommand, 1, nullptr), 0) << "no answer within the time-out";
    // The clock starts after the first command's wait, so the 2 seconds cover just the two refused
    // calls.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client_->SendCommand(-1, 0, kCommand, 2, nullptr), 0);
    // A different kind of request is refused too: the hold applies to the connection, not to one
    // command number.
    EXPECT_EQ(client_->PTZ(-1, 0, 1, 1, 0, 0, 0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "the later ones are refused at once";

    // Once the server answers the one it kept, commands wait for their answers again.
    answers.AnswerFromNowOn();
    bool answered = false;
    // Tries again until the late answer has reached the client, since until then a command returns
    // 0 at once. It gives up after kWait.
    for (auto end = std::chrono::steady_clock::now() + kWait; !answered && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(100ms))
        answered = client_->SendCommand(-1, 0, kCommand, 3, nullptr) == 1;
    EXPECT_TRUE(answered);
    // The two are the first command and the one finally answered; the attempt with parameter 2 and
    // the refused tries in the loop add nothing.
    EXPECT_EQ(answers.commands, 2) << "a refused command is not sent";
    EXPECT_EQ(sink_.StatusCount(ClientStatus::ServerClosed), 0);
}

}  // namespace
