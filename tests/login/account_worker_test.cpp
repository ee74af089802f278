#include "login/account_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "server.h"
#include "server_key.h"
#include "support/fake_side_server.h"

namespace {

using login::AccountResult;
using support::Bytes;
using support::Cat;
using support::FakeSideServer;
using support::SideScript;
using support::Text;
using support::U16;
using support::U32;
using Clock = std::chrono::steady_clock;

// The connection type that opens every exchange.
const Bytes kType = {0x01, 0x00, 0x00, 0x00};

struct Posted {
    AccountResult result;
    std::string hint;  // what lParam pointed to, for a hint
};

// A window that receives the worker's results.
class Sink {
  public:
    Sink() : hwnd_(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
    ~Sink() { ::DestroyWindow(hwnd_); }
    HWND Hwnd() const { return hwnd_; }

    // The next result posted to this window, waited for up to `waitMs`.
    std::optional<Posted> Next(DWORD waitMs = 10000) {
        const auto end = Clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            MSG msg;
            if (::PeekMessageW(&msg, hwnd_, login::WM_PWD_RESULT, login::WM_PWD_RESULT, PM_REMOVE)) {
                Posted p{static_cast<AccountResult>(msg.wParam), {}};
                if (p.result == AccountResult::Hint) p.hint = reinterpret_cast<const char*>(msg.lParam);
                return p;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) return std::nullopt;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_POSTMESSAGE);
        }
    }

  private:
    HWND hwnd_;
};

SideScript Version(uint32_t version) {
    SideScript script;
    script.greeting = U32(version);
    return script;
}

class AccountWorker : public ::testing::Test {
  protected:
    void Aim(FakeSideServer& server, HWND extra = nullptr) {
        worker->SetServer(server.Address(), server.CommandPort(), server.DataPort(), owner.Hwnd(), extra);
    }
    // What the server received, once the worker has let its client go.
    Bytes Received(FakeSideServer& server, size_t session = 0) {
        worker.reset();
        auto sessions = server.Sessions();
        return session < sessions.size() ? sessions[session].command : Bytes{};
    }

    win::Winsock winsock;  // for the fake servers; each client starts its own
    Sink owner;
    std::unique_ptr<login::CPwdProcess> worker = std::make_unique<login::CPwdProcess>();
};

TEST_F(AccountWorker, AHintQueryHandsTheHintToBothWindows) {
    SideScript script;
    script.replies[0x45] = Cat({{1, 4}, Text("blue")});
    FakeSideServer server(script);
    Sink extra;
    Aim(server, extra.Hwnd());
    worker->StartQuery("abcd");

    std::optional<Posted> p = owner.Next();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->result, AccountResult::Hint);
    EXPECT_EQ(p->hint, "blue");
    std::optional<Posted> q = extra.Next();
    ASSERT_TRUE(q);
    EXPECT_EQ(q->hint, "blue");
    EXPECT_STREQ(worker->Hint().data(), "blue");
    EXPECT_EQ(Received(server), Cat({kType, {0x45, 0x05, 'a', 'b', 'c', 'd', 0x00}}));
}

TEST_F(AccountWorker, ARefusedHintQueryStillEndsWithAnEmptyHint) {
    SideScript script;
    script.replies[0x45] = {0};
    FakeSideServer server(script);
    Aim(server);
    worker->StartQuery("abcd");
    std::optional<Posted> p = owner.Next();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->result, AccountResult::Hint);
    EXPECT_EQ(p->hint, "");
}

// A user name of the 32 characters the login dialog takes scrambles to up to 64 digits, and is
// asked for; a longer text is refused before anything is sent, and says so.
TEST_F(AccountWorker, AHintQueryTakesEveryNameTheDialogsAllow) {
    SideScript script;
    script.replies[0x45] = Cat({{1, 4}, Text("blue")});
    FakeSideServer server(script);
    Aim(server);
    const std::string longest(64, '7');
    worker->StartQuery(longest);
    std::optional<Posted> p = owner.Next();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->result, AccountResult::Hint);
    EXPECT_EQ(p->hint, "blue");
    EXPECT_EQ(Received(server), Cat({kType, {0x45, 65}, Text(longest), {0x00}}));

    FakeSideServer untouched(script);
    worker = std::make_unique<login::CPwdProcess>();
    Aim(untouched);
    worker->StartQuery(std::string(65, '7'));
    p = owner.Next();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->result, AccountResult::NotCompleted);
    EXPECT_EQ(worker->Hint()[0], '\0');
    worker.reset();
    EXPECT_TRUE(untouched.Sessions(500).empty());
}

TEST_F(AccountWorker, ASecondQueryStopsTheFirstSilentlyAndAtOnce) {
    SideScript stall;
    stall.cut = SideScript::Cut::Stall;
    stall.cutAfter = 4;  // the greeting, then silence
    FakeSideServer silent(stall);
    SideScript answer;
    answer.replies[0x45] = Cat({{1, 2}, Text("ok")});
    FakeSideServer second(answer);

    Aim(silent);
    worker->StartQuery("first");
    ::Sleep(500);  // the first query waits for the session id
    Aim(second);
    const auto start = Clock::now();
    worker->StartQuery("second");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));

    std::optional<Posted> p = owner.Next();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->result, AccountResult::Hint);
    EXPECT_EQ(p->hint, "ok");
    EXPECT_FALSE(owner.Next(1000));
}

TEST_F(AccountWorker, DestroyingTheWorkerEndsAWaitingChangeWithoutAResult) {
    SideScript stall = Version(8300);
    stall.cut = SideScript::Cut::Stall;
    stall.cutAfter = 8;  // the greeting and the session id, then silence
    FakeSideServer silent(stall);
    Aim(silent);
    worker->StartChange({.user = "admin", .scrambledPassword = "646464", .option = login::kChangeHint});
    ::Sleep(500);
    const auto start = Clock::now();
    worker.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));
    EXPECT_FALSE(owner.Next(1000));
}

TEST_F(AccountWorker, AnOlderServerIsAskedNothing) {
    for (bool change : {false, true}) {
        FakeSideServer server(Version(8031));
        worker = std::make_unique<login::CPwdProcess>();
        Aim(server);
        if (change)
            worker->StartChange({.user = "admin", .scrambledPassword = "646464", .option = login::kChangeHint});
        else
            worker->StartQuery("abcd");
        std::optional<Posted> p = owner.Next();
        ASSERT_TRUE(p) << change;
        EXPECT_EQ(p->result, AccountResult::NotSupported) << change;
        EXPECT_EQ(Received(server), kType) << change;
    }
}

TEST_F(AccountWorker, AServerThatCannotBeReachedEndsWithAConnectionFailure) {
    worker->SetServer(L"127.0.0.1", 1, 1, owner.Hwnd(), nullptr);
    worker->StartQuery("abcd");
    std::optional<Posted> p = owner.Next();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->result, AccountResult::ConnectFailed);
}

TEST_F(AccountWorker, AChangeBeyondTheLimitsIsNotSent) {
    SideScript script;
    script.replies[0x41] = Cat({{1}, U32(8), Bytes(8, 0x11)});
    FakeSideServer server(script);
    Aim(server);
    // Within each text's limit, but 63 + 64 + 63 + 64 + 4 + 2 bytes of payload.
    worker->StartChange({.user = std::string(63, 'u'),
                         .scrambledPassword = std::string(64, '6'),
                         .newPassword = std::string(63, 'n'),
                         .newHint = std::string(64, 'h'),
                         .option = login::kChangePassword | login::kChangeHint});
    std::optional<Posted> p = owner.Next();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->result, AccountResult::NotCompleted);
    EXPECT_EQ(Received(server), Cat({kType, {0x41, 0x00}}));  // the key was asked for, no change sent

    // A text beyond its own limit: not even a connection.
    FakeSideServer untouched(script);
    worker = std::make_unique<login::CPwdProcess>();
    Aim(untouched);
    worker->StartChange({.user = std::string(64, 'u'), .option = login::kChangeHint});
    p = owner.Next();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->result, AccountResult::NotCompleted);
    worker.reset();
    EXPECT_TRUE(untouched.Sessions(500).empty());
}

// The change encrypted under the server's key, and each result code the server can give.
TEST_F(AccountWorker, AChangeIsSentEncryptedAndItsResultCodeMapped) {
    const devserver::ServerKey* key = devserver::ServerKey::Shared();
    ASSERT_TRUE(key);
    const Bytes& blob = key->PublicBlob();
    struct Case {
        uint16_t code;
        AccountResult want;
    };
    for (Case c :
         {Case{0, AccountResult::Changed}, Case{65534, AccountResult::NotCompleted}, Case{7, AccountResult::Refused}}) {
        SideScript script;
        script.replies[0x41] = Cat({{1}, U32(static_cast<uint32_t>(blob.size())), blob});
        script.replies[0x44] = Cat({{1}, U16(0), U16(c.code)});
        FakeSideServer server(script);
        worker = std::make_unique<login::CPwdProcess>();
        Aim(server);
        worker->StartChange({.user = "admin",
                             .scrambledPassword = "646464",
                             .thirdText = "admin",
                             .newPassword = "n3w",
                             .newHint = "hi",
                             .option = login::kChangePassword | login::kChangeHint});
        std::optional<Posted> p = owner.Next();
        ASSERT_TRUE(p) << c.code;
        EXPECT_EQ(p->result, c.want) << c.code;

        const Bytes got = Received(server);
        const Bytes head = Cat({kType, {0x41, 0x00}, {0x44, 0x07}, U32(256)});
        ASSERT_EQ(got.size(), head.size() + 256) << c.code;
        EXPECT_EQ(Bytes(got.begin(), got.begin() + head.size()), head);
        std::optional<Bytes> plain = key->Decrypt(std::span(got).subspan(head.size()));
        ASSERT_TRUE(plain);
        // The scrambled password, the user, the new password and hint; the check byte of "646464".
        EXPECT_EQ(*plain,
                  Cat({Text("646464"), {0}, Text("admin"), {0}, Text("n3w"), {0}, Text("hi"), {0, 0x00, 0x56}}));
    }
}

// Against the development server: the hint, a change of password and hint, and both in force for
// the requests that follow.
TEST_F(AccountWorker, TheDevelopmentServerKeepsWhatWasChanged) {
    devserver::Options o;
    o.commandPort = o.dataPort = o.audioPort = 0;
    o.user = "admin";
    o.password = "abc";
    o.hint = "blue";
    devserver::DevServer server(o, nullptr);
    ASSERT_EQ(server.Start(), 0);
    worker->SetServer(L"127.0.0.1", server.CommandPort(), server.DataPort(), owner.Hwnd(), nullptr);
    auto query = [&] {
        worker->StartQuery("6668706b6f");  // "admin" scrambled
        std::optional<Posted> p = owner.Next();
        return p && p->result == AccountResult::Hint ? p->hint : "(no hint)";
    };
    auto change = [&](const char* scrambledPassword) {
        worker->StartChange({.user = "admin",
                             .scrambledPassword = scrambledPassword,
                             .thirdText = "admin",
                             .newPassword = "n3w",
                             .newHint = "green",
                             .option = login::kChangePassword | login::kChangeHint});
        std::optional<Posted> p = owner.Next();
        return p ? p->result : AccountResult::ConnectFailed;
    };

    EXPECT_EQ(query(), "blue");
    EXPECT_EQ(change("646464"), AccountResult::Changed);  // "abc"
    EXPECT_EQ(query(), "green");
    EXPECT_EQ(change("646464"), AccountResult::Refused);  // the old password no longer counts
    EXPECT_EQ(change("713578"), AccountResult::Changed);  // "n3w"
}

}  // namespace
