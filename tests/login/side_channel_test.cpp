// The side-channel client against the scriptable fake server: the handshake and every request,
// with the bytes on the wire written out by hand.
#include "login/side_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "login/encryption.h"
#include "server_key.h"
#include "support/fake_side_server.h"

namespace {

using login::CClientActv;
using login::CClientException;
using support::Bytes;
using support::Cat;
using support::FakeSideServer;
using support::SideScript;
using support::Text;
using support::U16;
using support::U32;
using support::Word;

// The connection type and nothing else: what every session sends first.
const Bytes kType = {1, 0, 0, 0};
// The session id of the default script, as the data connection names it.
const Bytes kSessionOnData = {0x01, 0x00, 0x01, 0x00};

// What Connect did: its result, or the exception's code and value.
struct Outcome {
    int result = 0;
    int32_t code = 0;
    int16_t value = 0;
    bool operator==(const Outcome&) const = default;
};

// Turns a call that may throw into a plain value, so that returned results and exceptions fit in
// one table and compare with ==. A CClientException leaves the result at 0, and a normal return
// leaves code and value at 0. Another exception type passes through and fails the test.
Outcome Attempt(const std::function<int()>& step) {
    try {
        return {step(), 0, 0};
    } catch (const CClientException& e) {
        return {0, e.code, e.value};
    }
}

std::string Describe(const Outcome& o) {
    return "result " + std::to_string(o.result) + ", code " + std::to_string(o.code) + ", value " +
           std::to_string(o.value);
}

TEST(SideChannelHandshake, AnswersEachServerAsTheProtocolSays) {
    struct Case {
        const char* name;
        std::function<void(SideScript&)> script;
        Outcome expected;
        Bytes data;  // what the data connection carried
    };
    // Each row starts from the default script. Trouble with the greeting or the session id throws,
    // while a wrong or missing ready word makes Connect return -1. A negative session id throws
    // code 2 with the sign dropped, so -8 gives value 8.
    const Case cases[] = {
        {"ready", [](SideScript&) {}, {1, 0, 0}, kSessionOnData},
        {"asked for the version first",
         [](SideScript& s) {
             // The client answers FAQ on the data connection, right after the session id: 6C 20 00
             // 00 is 0x206C, or 8300 with the low byte first, the number Greeting() also returns.
             // RDY then ends the handshake.
             s.ready = {Word("FAQ"), Word("RDY")};
         },
         {1, 0, 0},
         Cat({kSessionOnData, {0x6C, 0x20, 0x00, 0x00}})},
        {"any other word", [](SideScript& s) { s.ready = {Word("NO!")}; }, {-1, 0, 0}, kSessionOnData},
        {"a video server",
         [](SideScript& s) {
             s.greeting = Cat({Text("KoRb"), U32(0), U32(1), U32(8300)});
         },
         {0, 3, 5000},
         {}},
        {"too many users", [](SideScript& s) { s.sessionId = -8; }, {0, 2, 8}, {}},
        {"every word split", [](SideScript& s) { s.byteByByte = true; }, {1, 0, 0}, kSessionOnData},
        {"closed inside the greeting",
         [](SideScript& s) {
             // The cut counts bytes sent by the server. Greeting, session id and ready word take
             // four bytes each, so 2, 6 and 10 fall inside the first, second and third, and 12 is
             // the end of the handshake.
             s.cut = SideScript::Cut::Close;
             s.cutAfter = 2;
         },
         {0, 3, 0},
         {}},
        {"closed inside the session id",
         [](SideScript& s) {
             s.cut = SideScript::Cut::Close;
             s.cutAfter = 6;
         },
         {0, 1, 0},
         {}},
        {"closed inside the ready word",
         [](SideScript& s) {
             s.cut = SideScript::Cut::Close;
             s.cutAfter = 10;
         },
         {-1, 0, 0},
         kSessionOnData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SideScript script;
        c.script(script);
        FakeSideServer server(script);
        Outcome outcome;
        uint32_t greeting = 0;
        {
            // The client lives in its own block so that it is destroyed, and its connections
            // closed, before the server's record is read. The greeting has to be copied out while
            // the client still exists.
            CClientActv client(server.Address(), server.CommandPort(), server.DataPort());
            outcome = Attempt([&] { return client.Connect(); });
            greeting = client.Greeting();
        }
        EXPECT_EQ(outcome, c.expected) << Describe(outcome);
        const auto sessions = server.Sessions();
        ASSERT_EQ(sessions.size(), 1u);
        // Code 3 means the client gave up at the greeting, before sending its connection type. In
        // the other rows the type is all that the handshake puts on the command connection.
        EXPECT_EQ(sessions[0].command, c.expected.code == 3 ? Bytes{} : kType);
        EXPECT_EQ(sessions[0].data, c.data);
        if (c.expected.result == 1) {
            EXPECT_EQ(greeting, 8300u);
        }
    }
}

TEST(SideChannelHandshake, NoServerCannotConnect) {
    uint16_t port = 0;
    {
        // A server is started only to learn a port that was just in use. Once it is destroyed
        // nothing listens there, so the connection attempt fails.
        FakeSideServer gone;
        port = gone.CommandPort();
    }
    CClientActv client(L"127.0.0.1", port, port);
    EXPECT_EQ(Attempt([&] { return client.Connect(); }), (Outcome{0, 3, 0}));
    // An address that cannot be used is reported by a return of -1, unlike the failed connection
    // above, which throws code 3.
    CClientActv nowhere(L"not an address", port, port);
    EXPECT_EQ(Attempt([&] { return nowhere.Connect(); }), (Outcome{-1, 0, 0}));
}

// A connected client, its server and what the session carried after the handshake.
class SideChannelRequest : public ::testing::Test {
  protected:
    // The server has to exist first, because the client needs its address and ports. A failed
    // ASSERT here leaves only this helper, not the test that called it. A test may call Start
    // again for a fresh session once Sent has closed the old one.
    void Start(SideScript script) {
        server_.emplace(std::move(script));
        client_.emplace(server_->Address(), server_->CommandPort(), server_->DataPort());
        ASSERT_EQ(client_->Connect(), 1);
    }
    // The bytes the server received after the connection type, once the client has closed.
    Bytes Sent() {
        // Destroying the client ends the session, so client_ must not be used after Sent until
        // Start has filled it again.
        client_.reset();
        const auto sessions = server_->Sessions();
        EXPECT_EQ(sessions.size(), 1u);
        if (sessions.empty()) return {};
        // Skips the four bytes of the connection type. The handshake rows check those, so the
        // request tests compare only what follows.
        return Bytes(sessions[0].command.begin() + 4, sessions[0].command.end());
    }

    // Declared before the client, so it is destroyed after it and a test that never calls Sent
    // still closes its client first.
    std::optional<FakeSideServer> server_;
    std::optional<CClientActv> client_;
};

// The key is the first byte of a request, and the value is what the server sends back for it: a
// status byte, then the fields of that reply.
SideScript Replying(std::map<uint8_t, Bytes> replies) {
    SideScript s;
    s.replies = std::move(replies);
    return s;
}

TEST_F(SideChannelRequest, VerificationQueryAndEncryptionMode) {
    Start(Replying({{0x13, {1}}, {0x43, Cat({{1}, U32(1)})}}));
    EXPECT_TRUE(client_->QueryVerification());
    int32_t mode = -1;
    EXPECT_TRUE(client_->GetEncryptMode(mode));
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(Sent(), (Bytes{0x13, 0x00, 0x43, 0x00}));
}

TEST_F(SideChannelRequest, PlainLoginCarriesTheTextsAndTheCheckByte) {
    Start(Replying({{0x07, Cat({{1}, U16(0x1234)})}}));
    uint16_t reply = 0;
    EXPECT_TRUE(client_->Login("ab", "user", reply, true));
    // Two different bytes in the reply show that the low byte is read first; swapped, they would
    // give 0x3412.
    EXPECT_EQ(reply, 0x1234);
    // "ab" 0 "user" 0, then 0 and the check byte: 1 * 0x61 + 2 * 0x62 = 0x125.
    EXPECT_EQ(Sent(), (Bytes{0x07, 10, 'a', 'b', 0, 'u', 's', 'e', 'r', 0, 0, 0x25}));
}

TEST_F(SideChannelRequest, PayloadsAtTheirLimitAreSentAndOneByteMoreIsNot) {
    Start(Replying({{0x07, Cat({{1}, U16(0)})}, {0x44, Cat({{1}, U16(0), U16(0)})}}));
    uint16_t reply = 0;
    int32_t flags = 0;
    const std::string text1(64, 'x');
    EXPECT_TRUE(client_->Login(text1, "abcd", reply, false));  // 64 + 1 + 4 + 1 = 70
    // One more character makes 71 bytes. The call returns false without throwing, and the expected
    // bytes below show that nothing of it reached the server, so the connection stays usable for
    // the next request.
    EXPECT_FALSE(client_->Login(text1, "abcde", reply, false));
    const std::string long1(150, 'y');
    EXPECT_TRUE(client_->LoginEx(long1, std::string(46, 'u'), reply, flags, false, false));  // 151 + 47 + 2 = 200
    EXPECT_FALSE(client_->LoginEx(long1, std::string(47, 'u'), reply, flags, false, false));

    Bytes expected = Cat({{0x07, 70}, Bytes(64, 'x'), {0}, Text("abcd"), {0}});
    // The extended request carries its length in four bytes where the plain one uses a single
    // byte. Its two extra zeros are there even without the check byte, which is why they count
    // towards the 200.
    expected = Cat({expected, {0x44, 0x00}, U32(200), Bytes(150, 'y'), {0}, Bytes(46, 'u'), {0, 0, 0}});
    EXPECT_EQ(Sent(), expected);
}

TEST_F(SideChannelRequest, ExtendedLoginHandsBackTheResultCode) {
    Start(Replying({{0x44, Cat({{1}, U16(7), U16(65518)})}}));
    uint16_t reply = 0;
    // The flags go both ways: on the way in, 0x10 becomes the second byte of the request; on the
    // way out, the variable holds what the second 16-bit value of the reply, 65518, stands for.
    int32_t flags = 0x10;
    EXPECT_TRUE(client_->LoginEx("ab", "u", reply, flags, false, true));
    EXPECT_EQ(flags, login::kMustChangePassword);
    EXPECT_EQ(Sent(), Cat({{0x44, 0x10}, U32(9), {'a', 'b', 0, 'u', 0, 0, 0, 0, 0x25}}));
}

TEST_F(SideChannelRequest, StatusOtherThanOneLeavesTheRestUnread) {
    // The byte after the refusal is left for whatever is read next.
    Start(Replying({{0x07, {0, 1}}, {0x13, {}}}));
    uint16_t reply = 0xBEEF;
    EXPECT_FALSE(client_->Login("a", "b", reply, false));
    EXPECT_EQ(reply, 0xBEEF);
    EXPECT_TRUE(client_->QueryVerification());
}

TEST_F(SideChannelRequest, HintIsKeptToSixtyFourBytesAndAnEmptyOneFails) {
    Start(Replying({{0x45, Cat({{1, 70}, Bytes(70, 'h')})}}));
    login::HintText hint{};
    // Filling the buffer first exposes a missing terminator: the string read back would run on
    // into question marks instead of ending after 64 characters.
    hint.fill('?');
    EXPECT_TRUE(client_->QueryPasswordHint("7573", hint));
    EXPECT_EQ(std::string(hint.data()), std::string(64, 'h'));
    EXPECT_EQ(Sent(), (Bytes{0x45, 5, '7', '5', '7', '3', 0}));

    // A length of zero with a good status throws code 1 instead of returning an empty hint.
    Start(Replying({{0x45, {1, 0}}}));
    EXPECT_EQ(Attempt([&] { return client_->QueryPasswordHint("x", hint) ? 1 : 0; }), (Outcome{0, 1, 0}));
}

TEST_F(SideChannelRequest, AbsurdKeyLengthFailsBeforeAnythingIsAllocated) {
    Start(Replying({{0x41, Cat({{1}, U32(0x7FFFFFF0)})}}));
    std::vector<uint8_t> key;
    EXPECT_EQ(Attempt([&] { return client_->GetPublicKey(key) ? 1 : 0; }), (Outcome{0, 1, 0}));
    EXPECT_TRUE(key.empty());
}

TEST_F(SideChannelRequest, LogoutSendsItsCodeAndCloses) {
    Start(Replying({{0x13, {1}}}));
    EXPECT_TRUE(client_->Logout());
    // The server has a good answer ready for this query, so code 5 comes from the client being
    // closed. The final check shows that neither this call nor the second Connect sent anything.
    EXPECT_EQ(Attempt([&] { return client_->QueryVerification() ? 1 : 0; }), (Outcome{0, 5, 0}));
    EXPECT_EQ(Attempt([&] { return client_->Connect(); }), (Outcome{-1, 0, 0}));
    EXPECT_EQ(Sent(), (Bytes{0x03, 0x00}));
}

// The encrypted requests, decrypted with the key the fake server handed out.
class SideChannelEncrypted : public SideChannelRequest {
  protected:
    // One key serves all the tests of the suite. Tests that decrypt check it for null first.
    static void SetUpTestSuite() { key_ = devserver::ServerKey::Make(); }
    static void TearDownTestSuite() { key_.reset(); }

    Bytes KeyReply() const {
        return Cat({{1}, U32(static_cast<uint32_t>(key_->PublicBlob().size())), key_->PublicBlob()});
    }
    // The 256 bytes of `sent` from `at`, decrypted.
    Bytes Decrypted(const Bytes& sent, size_t at) const {
        EXPECT_GE(sent.size(), at + 256);
        // EXPECT_GE does not stop the function, so this return keeps subspan inside the data. An
        // empty result, here or after a failed decryption, then fails the caller's comparison.
        if (sent.size() < at + 256) return {};
        return key_->Decrypt(std::span(sent).subspan(at, 256)).value_or(Bytes{});
    }

    static inline std::unique_ptr<devserver::ServerKey> key_;
};

TEST_F(SideChannelEncrypted, LibraryIsThere) {
    EXPECT_TRUE(login::CanEncrypt());
}

TEST_F(SideChannelEncrypted, EncryptedLoginSendsOnlyTheLowBitsOfItsLength) {
    ASSERT_NE(key_, nullptr);
    Start(Replying({{0x41, KeyReply()}, {0x42, Cat({{1}, U16(0)})}}));
    uint16_t reply = 1;
    EXPECT_TRUE(client_->LoginEncrypted("ab", "user", reply, true));
    const Bytes sent = Sent();
    // The encrypted block is 256 bytes, but the length field has one byte, so 256 mod 256 = 0 is
    // what appears on the wire.
    const size_t at = 2 + 2;  // after 41 00 and 42 with its length byte
    ASSERT_EQ(sent.size(), at + 256);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + at), (Bytes{0x41, 0x00, 0x42, 0x00}));
    EXPECT_EQ(Decrypted(sent, at), (Bytes{'a', 'b', 0, 'u', 's', 'e', 'r', 0, 0, 0x25}));
}

TEST_F(SideChannelEncrypted, ExtendedLoginAndAccountChange) {
    ASSERT_NE(key_, nullptr);
    Start(Replying({{0x41, KeyReply()}, {0x44, Cat({{1}, U16(0), U16(0)})}}));
    uint16_t reply = 1;
    int32_t flags = 0;
    EXPECT_TRUE(client_->LoginEx("ab", "u", reply, flags, true, false));
    EXPECT_EQ(flags, 0);
    // The request byte becomes 7: the caller's 2 and 4 plus 1, which also marks the encrypted
    // login above. Both calls replace the flags with the result from the reply, here 0.
    flags = 2 | 4;
    EXPECT_TRUE(client_->ChangeAccount("ab", "u", "new", "hint", flags));
    EXPECT_EQ(flags, 0);

    const Bytes sent = Sent();
    // The first block starts at 2 + 6 = 8, after the key request and the six-byte header. The
    // second starts at 8 + 256 + 2 + 6 = 272, because the key is fetched again for every encrypted
    // request.
    const size_t login = 2 + 6, change = login + 256 + 2 + 6;
    ASSERT_EQ(sent.size(), change + 256);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + login), Cat({{0x41, 0x00, 0x44, 0x01}, U32(256)}));
    EXPECT_EQ(Decrypted(sent, login), (Bytes{'a', 'b', 0, 'u', 0, 0, 0}));
    EXPECT_EQ(Bytes(sent.begin() + login + 256, sent.begin() + change), Cat({{0x41, 0x00, 0x44, 0x07}, U32(256)}));
    EXPECT_EQ(Decrypted(sent, change),
              Cat({Text("ab"), {0}, Text("u"), {0}, Text("new"), {0}, Text("hint"), {0, 0, 0x25}}));
}

TEST_F(SideChannelEncrypted, AChangeOfMoreThanTwoHundredBytesIsNotSent) {
    Start(Replying({{0x41, KeyReply()}}));
    int32_t flags = 2;
    // 101 + 51 + 46 + 1 and the check-byte pair: 201 bytes.
    EXPECT_FALSE(client_->ChangeAccount(std::string(100, 'a'), std::string(50, 'u'), std::string(45, 'n'), "", flags));
    // The key request is already out when the size is refused, so those two bytes are all the
    // server sees.
    EXPECT_EQ(Bytes(Sent()), (Bytes{0x41, 0x00}));
}

// Close from another thread, and the time limit, end a wait at once.
TEST(SideChannelStop, CloseEndsAWaitingHandshakeAndAWaitingReply) {
    struct Case {
        const char* name;
        size_t cutAfter;  // the server stalls there: in the greeting, or before the reply
        Outcome expected;
    };
    for (const Case& c : {Case{"handshake", 2, {-1, 0, 0}}, Case{"reply", 12, {0, 5, 0}}}) {
        SCOPED_TRACE(c.name);
        SideScript script = Replying({{0x13, {1}}});
        script.cut = SideScript::Cut::Stall;
        script.cutAfter = c.cutAfter;
        FakeSideServer server(script);
        CClientActv client(server.Address(), server.CommandPort(), server.DataPort());
        std::thread closer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            client.Close();
        });
        const auto start = std::chrono::steady_clock::now();
        // A result of 2 means the query returned, whatever its answer; -1 means Connect did not
        // succeed. Close during the handshake gives -1, and Close during the query throws code 5.
        const Outcome outcome = Attempt([&] { return client.Connect() == 1 ? (client.QueryVerification(), 2) : -1; });
        const auto waited = std::chrono::steady_clock::now() - start;
        // The thread uses the client by reference and must be joined before either goes out of
        // scope.
        closer.join();
        EXPECT_EQ(outcome, c.expected) << Describe(outcome);
        EXPECT_LT(waited, std::chrono::seconds(3));
    }
}

TEST(SideChannelStop, TimeLimitEndsAWaitForASilentServer) {
    for (size_t cutAfter : {size_t{0}, size_t{12}}) {
        SideScript script = Replying({{0x13, {1}}});
        script.cut = SideScript::Cut::Stall;
        script.cutAfter = cutAfter;
        FakeSideServer server(script);
        CClientActv client(server.Address(), server.CommandPort(), server.DataPort());
        client.SetTimeLimit(300);
        const auto start = std::chrono::steady_clock::now();
        const Outcome outcome = Attempt([&] { return client.Connect() == 1 ? (client.QueryVerification(), 2) : -1; });
        // Unlike Close, the time limit always throws here: code 3 while waiting for the greeting,
        // code 1 while waiting for a reply.
        EXPECT_EQ(outcome, (Outcome{0, cutAfter == 0 ? 3 : 1, 0})) << Describe(outcome);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    }
}

// A server that sends a byte every 60 ms never lets one word wait 300 ms, but the handshake and
// the query take longer than that together: the limit holds for all of it.
TEST(SideChannelStop, TimeLimitHoldsForTheWholeExchange) {
    SideScript script = Replying({{0x13, {1}}});
    script.byteByByte = true;
    script.byteGapMs = 60;
    FakeSideServer server(script);
    CClientActv client(server.Address(), server.CommandPort(), server.DataPort());
    client.SetTimeLimit(300);
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = Attempt([&] { return client.Connect() == 1 ? (client.QueryVerification(), 2) : -1; });
    const auto waited = std::chrono::steady_clock::now() - start;
    // Where the limit strikes depends on timing, so only a completed query is ruled out. Twelve
    // handshake bytes at 60 ms already take about 720 ms, so ending within 700 ms shows the
    // exchange was cut short.
    EXPECT_NE(outcome.result, 2) << Describe(outcome);
    EXPECT_LT(waited, std::chrono::milliseconds(700));
}

}  // namespace
