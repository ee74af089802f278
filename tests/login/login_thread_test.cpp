#include "login/login_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "login/encryption.h"
#include "server_key.h"
#include "support/fake_side_server.h"

namespace {

using login::LoginOutcome;
using login::LoginRequest;
using support::Bytes;
using support::Cat;
using support::U32;
using Kind = LoginOutcome::Kind;

TEST(LoginRequestTable, ByVersionModeAndEncryption) {
    struct Row {
        uint32_t version;
        int32_t mode;
        bool canEncrypt;
        LoginRequest request;
    };
    const Row rows[] = {
        {8031, 1, true, LoginRequest::Encrypted},
        {8031, 1, false, LoginRequest::NeedsEncryption},
        {8031, 0, true, LoginRequest::Plain},
        {8031, 0, false, LoginRequest::Plain},
        {8031, 2, true, LoginRequest::None},
        {8032, 1, true, LoginRequest::ExtendedEncrypted},
        {8032, 1, false, LoginRequest::NeedsEncryption},
        {8032, 0, false, LoginRequest::ExtendedPlain},
        {8032, -1, true, LoginRequest::None},
        {5300, 0, true, LoginRequest::Plain},
    };
    for (const Row& r : rows)
        EXPECT_EQ(login::ChooseLoginRequest(r.version, r.mode, r.canEncrypt), r.request)
            << r.version << " mode " << r.mode << " crypto " << r.canEncrypt;
}

// What the client sends first on every connection: the connection type.
const Bytes kHello = U32(1);
// User "ab", password "pw": the password scrambles to "7278" ('p' + 2, 'w' + 1).
const Bytes kTexts = {'7', '2', '7', '8', 0, 'a', 'b', 0};
// The check byte of "7278": 1*0x37 + 2*0x32 + 3*0x37 + 4*0x38 = 544, mod 256.
constexpr uint8_t kCheck = 0x20;
const Bytes kLogout = {0x03, 0x00};
const Bytes kAskMode = {0x43, 0x00};
const Bytes kOk = {1, 0, 0};  // status, reply word

struct Case {
    const char* what;
    uint32_t version;
    std::map<uint8_t, Bytes> replies;
    bool checkByte;
    Bytes sent;  // after the connection type
    Kind kind;
    int32_t resultCode;
    bool mustChange;
    bool encryptionMissing;
};

TEST(LoginThread, RequestsAndOutcomesByServerVersionAndMode) {
    const Case cases[] = {
        {"5299 is refused before any request", 5299, {}, false, {}, Kind::Failed, 0, false, false},
        {"a greeting of 0 is refused", 0, {}, false, {}, Kind::Failed, 0, false, false},
        {"a greeting with the top bit set is a negative version",
         0x80001F40,
         {},
         false,
         {},
         Kind::Failed,
         0,
         false,
         false},
        {"5300 logs in plain, not asked for the mode",
         5300,
         {{0x07, kOk}},
         false,
         Cat({{0x07, 8}, kTexts, kLogout}),
         Kind::LoggedIn,
         0,
         false,
         false},
        {"the check byte follows a zero byte after a verified login",
         6000,
         {{0x07, kOk}},
         true,
         Cat({{0x07, 10}, kTexts, {0, kCheck}, kLogout}),
         Kind::LoggedIn,
         0,
         false,
         false},
        {"6900 asks for the mode first",
         6900,
         {{0x43, Cat({{1}, U32(0)})}, {0x07, kOk}},
         false,
         Cat({kAskMode, {0x07, 8}, kTexts, kLogout}),
         Kind::LoggedIn,
         0,
         false,
         false},
        {"a mode the server can't tell counts as plain",
         8031,
         {{0x43, {0}}, {0x07, kOk}},
         false,
         Cat({kAskMode, {0x07, 8}, kTexts, kLogout}),
         Kind::LoggedIn,
         0,
         false,
         false},
        {"a refused plain login",
         7000,
         {{0x43, Cat({{1}, U32(0)})}, {0x07, {0}}},
         false,
         Cat({kAskMode, {0x07, 8}, kTexts, kLogout}),
         Kind::Refused,
         0,
         false,
         false},
        {"mode 2 sends no login",
         8300,
         {{0x43, Cat({{1}, U32(2)})}},
         false,
         Cat({kAskMode, kLogout}),
         Kind::Refused,
         0,
         false,
         false},
        {"encryption demanded, the library can't: no login",
         8031,
         {{0x43, Cat({{1}, U32(1)})}},
         false,
         Cat({kAskMode, kLogout}),
         Kind::Refused,
         0,
         false,
         true},
        {"8032 logs in with the extended request",
         8032,
         {{0x43, Cat({{1}, U32(0)})}, {0x44, {1, 0, 0, 0, 0}}},
         false,
         Cat({kAskMode, {0x44, 0}, U32(10), kTexts, {0, 0}, kLogout}),
         Kind::LoggedIn,
         0,
         false,
         false},
        {"8032 asks for a new password with 65518",
         8032,
         {{0x43, Cat({{1}, U32(0)})}, {0x44, {1, 0, 0, 0xEE, 0xFF}}},
         false,
         Cat({kAskMode, {0x44, 0}, U32(10), kTexts, {0, 0}, kLogout}),
         Kind::Refused,
         65518,
         true,
         false},
        {"8032 refuses with another code",
         8032,
         {{0x43, Cat({{1}, U32(0)})}, {0x44, {1, 0, 0, 7, 0}}},
         false,
         Cat({kAskMode, {0x44, 0}, U32(10), kTexts, {0, 0}, kLogout}),
         Kind::Refused,
         7,
         false,
         false},
    };
    support::FakeSideServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::SideScript script;
        script.greeting = U32(c.version);
        script.replies = c.replies;
        server.SetScript(script);
        login::LoginJob job{
            server.Address(), server.CommandPort(), server.DataPort(), L"ab", L"pw", c.checkByte, false, 0};
        login::LoginCancel cancel;
        std::vector<login::LoginStage> stages;
        LoginOutcome outcome = login::RunLogin(job, cancel, [&](login::LoginStage s) { stages.push_back(s); });

        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.version, c.version);
        EXPECT_EQ(outcome.resultCode, c.resultCode);
        EXPECT_EQ(outcome.MustChangePassword(), c.mustChange);
        EXPECT_EQ(outcome.encryptionMissing, c.encryptionMissing);
        if (c.kind == Kind::Failed) {
            EXPECT_EQ(outcome.error.code, login::client_error::kInvalidVersion);
        }
        EXPECT_EQ(stages.size(), c.kind == Kind::Failed ? 1u : 2u);
        auto sessions = server.Sessions();
        ASSERT_FALSE(sessions.empty());
        EXPECT_EQ(sessions.back().command, Cat({kHello, c.sent}));
    }
}

// With the library beside the program: the encrypted requests, their payload decrypted with the
// key the server handed out.
TEST(LoginThread, EncryptedRequestsByVersion) {
    const devserver::ServerKey* key = devserver::ServerKey::Shared();
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(login::CanEncrypt());
    const Bytes keyReply = Cat({{1}, U32(static_cast<uint32_t>(key->PublicBlob().size())), key->PublicBlob()});
    const Bytes encryptedMode = Cat({{0x43, 0x00}});
    struct Row {
        uint32_t version;
        uint8_t request;
        Bytes reply;
        Bytes header;   // after the mode and the key requests, before the ciphertext
        Bytes payload;  // decrypted
    };
    const Row rows[] = {
        // 0x42: only the low 8 bits of the 256-byte ciphertext's length.
        {8031, 0x42, kOk, {0x42, 0x00}, kTexts},
        // 0x44 with flag bit 0: encrypted; the payload ends in two zero bytes.
        {8032, 0x44, {1, 0, 0, 0, 0}, Cat({{0x44, 0x01}, U32(256)}), Cat({kTexts, {0, 0}})},
    };
    support::FakeSideServer server;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        support::SideScript script;
        script.greeting = U32(r.version);
        script.replies = {{0x43, Cat({{1}, U32(1)})}, {0x41, keyReply}, {r.request, r.reply}};
        server.SetScript(script);
        login::LoginJob job{server.Address(), server.CommandPort(), server.DataPort(), L"ab", L"pw", false, true, 0};
        login::LoginCancel cancel;
        LoginOutcome outcome = login::RunLogin(job, cancel, [](login::LoginStage) {});
        EXPECT_EQ(outcome.kind, Kind::LoggedIn);

        const Bytes sent = server.Sessions().back().command;
        const Bytes before = Cat({kHello, encryptedMode, {0x41, 0x00}, r.header});
        ASSERT_EQ(sent.size(), before.size() + 256 + kLogout.size());
        EXPECT_EQ(Bytes(sent.begin(), sent.begin() + before.size()), before);
        EXPECT_EQ(key->Decrypt(std::span(sent).subspan(before.size(), 256)), r.payload);
        EXPECT_EQ(Bytes(sent.end() - 2, sent.end()), kLogout);
    }
}

TEST(LoginThread, ALoginTooLongForThePlainRequestIsRefusedWithoutSending) {
    // 32 characters scramble to 64 digits: with a user of 5 the payload is 71 bytes, one too many.
    support::SideScript script;
    script.greeting = U32(5300);
    script.replies[0x07] = kOk;
    support::FakeSideServer server(script);
    login::LoginJob job{
        server.Address(), server.CommandPort(), server.DataPort(), L"abcde", std::wstring(32, L'z'), false, false, 0};
    login::LoginCancel cancel;
    LoginOutcome outcome = login::RunLogin(job, cancel, [](login::LoginStage) {});
    EXPECT_EQ(outcome.kind, Kind::Refused);
    EXPECT_EQ(server.Sessions().at(0).command, Cat({kHello, kLogout}));
}

TEST(LoginThread, AServerThatClosesOrIsNotThereIsAFailureWithItsCode) {
    support::SideScript script;
    script.greeting = U32(5300);  // 0x07 has no reply: the server closes after reading it
    support::FakeSideServer server(script);
    login::LoginJob job{server.Address(), server.CommandPort(), server.DataPort(), L"ab", L"pw", false, false, 0};
    login::LoginCancel cancel;
    LoginOutcome outcome = login::RunLogin(job, cancel, [](login::LoginStage) {});
    EXPECT_EQ(outcome.kind, Kind::Failed);
    EXPECT_EQ(outcome.error.code, login::client_error::kTransfer);

    script.greeting = Cat({{'K', 'o', 'R', 'b'}, U32(0), U32(0), U32(0)});
    server.SetScript(script);
    outcome = login::RunLogin(job, cancel, [](login::LoginStage) {});
    EXPECT_EQ(outcome.kind, Kind::Failed);
    EXPECT_EQ(outcome.error.code, login::client_error::kCannotConnect);
    EXPECT_EQ(outcome.error.value, login::client_error::kStreamHub);
    EXPECT_FALSE(outcome.version);  // not a version: nothing to store
}

TEST(LoginThread, CancelEndsALoginThatWaitsForASilentServer) {
    support::SideScript script;
    script.greeting = U32(8300);
    script.cut = support::SideScript::Cut::Stall;
    script.cutAfter = 12;  // greeting, session id, "RDY", then nothing: the mode is never answered
    script.replies[0x43] = Cat({{1}, U32(0)});
    support::FakeSideServer server(script);
    login::LoginJob job{server.Address(), server.CommandPort(), server.DataPort(), L"ab", L"pw", false, false, 0};
    login::LoginCancel cancel;
    LoginOutcome outcome;
    std::thread worker([&] { outcome = login::RunLogin(job, cancel, [](login::LoginStage) {}); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    cancel.Cancel();
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(outcome.kind, Kind::Failed);
    EXPECT_EQ(outcome.error.code, login::client_error::kStopped);

    // A cancel in the pause after an accepted login drops the login.
    script = {};
    script.replies[0x07] = kOk;
    script.greeting = U32(5300);
    server.SetScript(script);
    login::LoginCancel late;
    job.settleMs = 10000;
    worker = std::thread([&] { outcome = login::RunLogin(job, late, [](login::LoginStage) {}); });
    for (int i = 0; i < 100 && server.Sessions(0).size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto cancelled = std::chrono::steady_clock::now();
    late.Cancel();
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(2));
    EXPECT_EQ(outcome.kind, Kind::Failed);
    EXPECT_EQ(outcome.error.code, login::client_error::kStopped);

    // A worker cancelled before it made its client connects nowhere.
    outcome = login::RunLogin(job, cancel, [](login::LoginStage) {});
    EXPECT_EQ(outcome.error.code, login::client_error::kStopped);
}

// A server that stalls at any step, or answers a byte at a time, ends the login when its time
// limit has passed, with the code of the step it was in.
TEST(LoginThread, ATimeLimitEndsALoginThatStalls) {
    struct Row {
        const char* what;
        size_t cutAfter;
        DWORD byteGapMs;
        int32_t code;
    };
    const Row rows[] = {
        {"silent from the start", 0, 0, login::client_error::kCannotConnect},
        {"silent after the handshake", 12, 0, login::client_error::kTransfer},
        {"a byte every 100 ms", 0, 100, login::client_error::kTransfer},
    };
    support::FakeSideServer server;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        support::SideScript script;
        script.greeting = U32(8300);
        script.replies[0x43] = Cat({{1}, U32(0)});
        script.replies[0x44] = {1, 0, 0, 0, 0};
        if (r.byteGapMs) {
            script.byteByByte = true;
            script.byteGapMs = r.byteGapMs;
        } else {
            script.cut = support::SideScript::Cut::Stall;
            script.cutAfter = r.cutAfter;
        }
        server.SetScript(script);
        login::LoginJob job{
            server.Address(), server.CommandPort(), server.DataPort(), L"ab", L"pw", false, false, 0, 700};
        login::LoginCancel cancel;
        const auto start = std::chrono::steady_clock::now();
        LoginOutcome outcome = login::RunLogin(job, cancel, [](login::LoginStage) {});
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(outcome.kind, Kind::Failed);
        EXPECT_EQ(outcome.error.code, r.code);
        EXPECT_GE(waited, std::chrono::milliseconds(600));
        EXPECT_LT(waited, std::chrono::milliseconds(2500));
        server.Sessions();  // the client has closed
    }
}

TEST(LoginThread, TheVerificationQueryAnswersNoOnAnyFailure) {
    support::SideScript script;
    script.replies[0x13] = {1};
    support::FakeSideServer server(script);
    login::LoginCancel cancel;
    EXPECT_TRUE(login::RunVerificationQuery(server.Address(), server.CommandPort(), server.DataPort(), cancel));
    EXPECT_EQ(server.Sessions().at(0).command, Cat({kHello, {0x13, 0}, kLogout}));

    script.replies[0x13] = {0};
    server.SetScript(script);
    EXPECT_FALSE(login::RunVerificationQuery(server.Address(), server.CommandPort(), server.DataPort(), cancel));
    script.replies.clear();  // the server closes instead of answering
    server.SetScript(script);
    EXPECT_FALSE(login::RunVerificationQuery(server.Address(), server.CommandPort(), server.DataPort(), cancel));
}

}  // namespace
