// The development server's login side channel, spoken to by the control's own client.
#include "side_channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "login/side_channel.h"
#include "server.h"
#include "wire/frame.h"
#include "wire/login.h"

namespace {

using login::CClientActv;
using login::CClientException;

// The account of every server here, and the scrambled forms the control sends, written out:
// byte c at index i of n becomes (c + n - i) mod 256 in hex.
constexpr char kUser[] = "admin";
// Here n is 5: 'a' is 0x61 + 5 = 66, 'd' is 0x64 + 4 = 68, and so on down to 'n', 0x6e + 1 = 6f.
constexpr char kScrambledUser[] = "6668706b6f";  // "admin"
constexpr char kPassword[] = "pw";
constexpr char kScrambledPassword[] = "7278";  // "pw"
// Differs from the right form in its last byte only, so a comparison that stops early would let it
// through.
constexpr char kScrambledWrong[] = "7279";     // "px"
constexpr char kNewPassword[] = "new1";
constexpr char kScrambledNewPassword[] = "72687932";  // "new1"

// Starts a server for one test; change runs after the common settings and can therefore override
// any of them.
std::unique_ptr<devserver::DevServer> StartServer(std::function<void(devserver::Options&)> change = {}) {
    devserver::Options o;
    // Port 0 lets the system pick free ports, so servers of several tests do not collide. The real
    // numbers are read back from the running server.
    o.commandPort = o.dataPort = o.audioPort = 0;
    o.user = kUser;
    o.password = kPassword;
    o.hint = "blue";
    if (change) change(o);
    auto server = std::make_unique<devserver::DevServer>(o, nullptr);
    EXPECT_EQ(server->Start(), 0);
    return server;
}

// Opens a new connection at each call. Used as a temporary, as in Connected(*server)->..., the
// client lives to the end of that full expression.
std::unique_ptr<CClientActv> Connected(devserver::DevServer& server) {
    auto client = std::make_unique<CClientActv>(L"127.0.0.1", server.CommandPort(), server.DataPort());
    EXPECT_EQ(client->Connect(), 1);
    return client;
}

// The digits in the names are the request codes in hexadecimal.
enum class Request { Login07, Encrypted42, Extended44, ExtendedEncrypted44 };

// One login on a connection of its own: -1 when the request answers FALSE; otherwise 0 for an
// accepted 0x07 or 0x42, or the result code of 0x44.
int LogIn(devserver::DevServer& server, Request request, const char* scrambled, bool checkByte = false) {
    const auto client = Connected(server);
    uint16_t reply = 0;
    int32_t flags = 0;
    bool done = false;
    switch (request) {
        case Request::Login07:
            done = client->Login(scrambled, kUser, reply, checkByte);
            break;
        case Request::Encrypted42:
            done = client->LoginEncrypted(scrambled, kUser, reply, checkByte);
            break;
        case Request::Extended44:
        case Request::ExtendedEncrypted44:
            // Both forms of 0x44 share this call and differ only in the encryption argument.
            done = client->LoginEx(scrambled, kUser, reply, flags, request == Request::ExtendedEncrypted44, checkByte);
            break;
    }
    client->Logout();
    // The first two requests do not touch flags, so success leaves the initial 0. A 0x44 request
    // can answer TRUE and still refuse, with the reason in flags: a wrong password gives 1, not
    // -1.
    return done ? flags : -1;
}

// The encryption mode a server gives, or -1 when it does not know the request.
int Mode(devserver::DevServer& server) {
    const auto client = Connected(server);
    int32_t mode = 0;
    return client->GetEncryptMode(mode) ? mode : -1;
}

TEST(DevServerSideChannel, LogsInByEveryRequestOfEachVersion) {
    struct Case {
        uint32_t version;
        bool encrypt;
        int mode;  // what 0x43 gives; -1: unknown to the version
        Request request;
        const char* scrambled;
        int expected;
    };
    // The rows straddle the versions at which requests appear. 6000 knows neither 0x43 nor 0x42
    // and ignores the encrypt setting, 7000 knows both, and 0x44 is unknown at 8031 but answered
    // at 8100.
    const Case cases[] = {
        {6000, false, -1, Request::Login07, kScrambledPassword, 0},
        {6000, false, -1, Request::Login07, kScrambledWrong, -1},
        {6000, true, -1, Request::Login07, kScrambledPassword, 0},  // too old to encrypt
        {6000, true, -1, Request::Encrypted42, kScrambledPassword, -1},
        {7000, false, 0, Request::Login07, kScrambledPassword, 0},
        {7000, true, 1, Request::Encrypted42, kScrambledPassword, 0},
        {7000, true, 1, Request::Encrypted42, kScrambledWrong, -1},
        {7000, true, 1, Request::Login07, kScrambledPassword, -1},  // must be encrypted
        {8031, false, 0, Request::Extended44, kScrambledPassword, -1},
        {8100, false, 0, Request::Extended44, kScrambledPassword, 0},
        {8100, false, 0, Request::Extended44, kScrambledWrong, 1},
        {8100, true, 1, Request::ExtendedEncrypted44, kScrambledPassword, 0},
        {8100, true, 1, Request::ExtendedEncrypted44, kScrambledWrong, 1},
        {8100, true, 1, Request::Extended44, kScrambledPassword, 1},  // must be encrypted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + (c.encrypt ? " encrypted, request " : " plain, request ") +
                     std::to_string(static_cast<int>(c.request)) + " with " + c.scrambled);
        // Each row gets a server of its own; capturing c by reference is enough because
        // StartServer calls the function before it returns.
        const auto server = StartServer([&](devserver::Options& o) {
            o.version = c.version;
            o.encrypt = c.encrypt;
        });
        EXPECT_EQ(Mode(*server), c.mode);
        EXPECT_EQ(LogIn(*server, c.request, c.scrambled), c.expected);
    }
}

// A login of a framed control link, as the client library makes it.
bool FramedLogin(devserver::DevServer& server, const std::string& password) {
    win::Connection c;
    if (win::Connection::Open(L"127.0.0.1", server.CommandPort(), 5000, nullptr, c) != win::Io::Done) return false;
    wire::FrameAssembler frames;
    // Looks for a buffered frame before receiving, since one receive may bring several frames or
    // only part of one. Waiting first could time out with the answer already in hand.
    const auto next = [&](wire::FrameView& frame) {
        for (;;) {
            if (frames.Next(frame) == wire::FrameAssembler::Result::Frame) return true;
            std::size_t n = 0;
            if (c.Receive(frames.Space(), n, 5000, nullptr) != win::Io::Done) return false;
            frames.Commit(n);
        }
    };
    // The server speaks first. These four bytes are not framed, so they are read here and kept out
    // of the assembler.
    std::array<std::uint8_t, 4> greeting{};
    const std::array<std::uint8_t, 4> control{3, 0, 0, 0};
    wire::Hello hello;
    hello.user = kUser;
    if (c.ReceiveAll(greeting, 5000, nullptr) != win::Io::Done || c.Send(control, 5000, nullptr) != win::Io::Done ||
        c.Send(wire::Frame(hello), 5000, nullptr) != win::Io::Done)
        return false;
    wire::FrameView frame;
    if (!next(frame)) return false;
    const auto challenge = wire::DecodeChallenge(frame.payload);
    if (!challenge) return false;
    wire::Proof proof;
    // The proof covers the password, the link type, both nonces and the user. The client nonce
    // must be the one already sent in hello, so hello may not be changed or rebuilt in between.
    proof.mac = wire::LoginProof(password, wire::LinkType::Control, challenge->serverNonce, hello.clientNonce, kUser);
    if (c.Send(wire::Frame(proof), 5000, nullptr) != win::Io::Done || !next(frame)) return false;
    const auto result = wire::DecodeLoginResult(frame.payload);
    // A reply that does not decode counts as a refusal, as does any broken step above; callers
    // cannot tell them apart.
    return result && result->outcome == wire::LoginOutcome::Accepted;
}

TEST(DevServerSideChannel, ChangedPasswordAndHintCountForEveryLogin) {
    const auto server = StartServer([](devserver::Options& o) { o.mustChange = true; });
    EXPECT_EQ(LogIn(*server, Request::ExtendedEncrypted44, kScrambledPassword), login::kMustChangePassword);

    // flags goes in as the request's flags and comes back as the result, so it has to be set again
    // before the second call.
    int32_t flags = 2 | 4;
    // TRUE only means that the request was answered. The old password goes in scrambled, the new
    // one as plain text.
    EXPECT_TRUE(Connected(*server)->ChangeAccount(kScrambledWrong, kUser, kNewPassword, "red", flags));
    EXPECT_EQ(flags, 1);  // refused: the old password is wrong
    flags = 2 | 4;
    EXPECT_TRUE(Connected(*server)->ChangeAccount(kScrambledPassword, kUser, kNewPassword, "red", flags));
    EXPECT_EQ(flags, 0);

    EXPECT_EQ(LogIn(*server, Request::ExtendedEncrypted44, kScrambledPassword), 1);
    // 0 instead of kMustChangePassword shows that the change also lifted the duty to change.
    EXPECT_EQ(LogIn(*server, Request::ExtendedEncrypted44, kScrambledNewPassword), 0);
    // The framed link must see the same change: both ways in check one account, not copies taken
    // at the start.
    EXPECT_FALSE(FramedLogin(*server, kPassword));
    EXPECT_TRUE(FramedLogin(*server, kNewPassword));

    login::HintText hint{};
    EXPECT_TRUE(Connected(*server)->QueryPasswordHint(kScrambledUser, hint));
    EXPECT_STREQ(hint.data(), "red");
    EXPECT_FALSE(Connected(*server)->QueryPasswordHint("6e6f6e65", hint));  // no such user
}

TEST(DevServerSideChannel, WordVerificationWantsTheCheckByte) {
    const auto server = StartServer([](devserver::Options& o) { o.verify = true; });
    EXPECT_TRUE(Connected(*server)->QueryVerification());
    // The password is right, yet without the check byte the answer is 1, the same as for a wrong
    // one.
    EXPECT_EQ(LogIn(*server, Request::Extended44, kScrambledPassword, false), 1);
    EXPECT_EQ(LogIn(*server, Request::Extended44, kScrambledPassword, true), 0);
    // The temporary server is made before the client and both last to the end of the statement,
    // where the client goes first.
    EXPECT_FALSE(Connected(*StartServer())->QueryVerification());
}

TEST(DevServerSideChannel, RefusesSessionsItCannotServe) {
    const auto attempt = [](devserver::DevServer& server) {
        CClientActv client(L"127.0.0.1", server.CommandPort(), server.DataPort());
        try {
            client.Connect();
        } catch (const CClientException& e) {
            return std::make_pair(e.code, static_cast<int>(e.value));
        }
        // A connection that succeeds gives 0, 0, which matches neither expectation below.
        return std::make_pair(0, 0);
    };
    EXPECT_EQ(attempt(*StartServer([](devserver::Options& o) { o.maxUsers = 0; })), std::make_pair(2, 0));
    EXPECT_EQ(attempt(*StartServer([](devserver::Options& o) { o.deviceMode = true; })), std::make_pair(3, 5000));
}

TEST(DevServerSideChannel, ScrambleIsTheControls) {
    // With n = 3 the rising letters meet the falling offset: 0x61 + 3, 0x62 + 2 and 0x63 + 1 are
    // all 64.
    EXPECT_EQ(devserver::side::Scramble("abc"), "646464");
    // 0x01 + 1 is 2, written as a single digit.
    EXPECT_EQ(devserver::side::Scramble(std::string(1, '\x01')), "2");  // no leading zero
    EXPECT_EQ(devserver::side::Scramble(kPassword), kScrambledPassword);
}

}  // namespace
