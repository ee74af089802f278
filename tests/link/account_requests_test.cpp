// SetInfo 84 and 85 and GetInfo 85, as a host application in the control's process uses them.
#include "link/account_requests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "fixture.h"
#include "support/fake_side_server.h"

namespace {

using login::AccountResult;
using support::Bytes;
using support::Cat;
using support::FakeSideServer;
using support::SideScript;
using support::Text;
using test::AddressOf;
using test::IsEmpty;

const Bytes kType = {0x01, 0x00, 0x00, 0x00};

class AccountCodes : public test::LinkFixture {
  protected:
    AccountCodes()
        : sink_(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
    ~AccountCodes() override {
        accounts.Close();
        ::DestroyWindow(sink_);
    }

    // A record for `server`, naming the sink window.
    link::AccountRequestRecord Record(const FakeSideServer& server, const char* user) {
        link::AccountRequestRecord r{};
        r.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sink_));
        std::strcpy(r.address, "127.0.0.1");
        r.commandPort = server.CommandPort();
        r.dataPort = server.DataPort();
        std::strcpy(r.user, user);
        return r;
    }

    // The next WM_PWD_RESULT of the sink, waited for up to `waitMs`.
    std::optional<WPARAM> Next(DWORD waitMs = 10000) {
        const DWORD end = ::GetTickCount() + waitMs;
        for (;;) {
            MSG msg;
            if (::PeekMessageW(&msg, sink_, login::WM_PWD_RESULT, login::WM_PWD_RESULT, PM_REMOVE)) return msg.wParam;
            const auto left = static_cast<int32_t>(end - ::GetTickCount());
            if (left <= 0) return std::nullopt;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_POSTMESSAGE);
        }
    }

    win::Winsock winsock_;
    HWND sink_;
};

TEST_F(AccountCodes, AHintQueryReachesTheRecordsWindowAndGetInfoCopiesTheHint) {
    SideScript script;
    script.replies[0x45] = Cat({{1, 4}, Text("blue")});
    FakeSideServer server(script);
    char hint[80];
    std::memset(hint, 'x', sizeof hint);
    EXPECT_TRUE(IsEmpty(Get(85, 0, AddressOf(hint))));  // no worker yet: nothing written
    EXPECT_EQ(hint[0], 'x');

    link::AccountRequestRecord record = Record(server, "abcd");
    EXPECT_TRUE(IsEmpty(Set(85, 0, 0, {}, AddressOf(&record))));
    EXPECT_EQ(Next(), static_cast<WPARAM>(AccountResult::Hint));

    EXPECT_TRUE(IsEmpty(Get(85, 0, AddressOf(hint))));
    EXPECT_STREQ(hint, "blue");
    EXPECT_EQ(hint[5], 'x');  // the text and its zero byte, nothing more

    accounts.Close();
    // The scrambled name: each byte of "abcd" plus its distance from the end.
    EXPECT_EQ(server.Sessions().at(0).command, Cat({kType, {0x45, 0x09}, Text("65656565"), {0x00}}));
}

TEST_F(AccountCodes, AChangeOnAnOlderServerIsAnsweredOnTheRecordsWindow) {
    SideScript script;
    script.greeting = support::U32(8031);
    FakeSideServer server(script);
    link::AccountRequestRecord record = Record(server, "admin");
    std::strcpy(record.password, "abc");
    std::strcpy(record.newPassword, "n3w");
    record.option = login::kChangePassword;
    Set(84, 0, 0, {}, AddressOf(&record));
    EXPECT_EQ(Next(), static_cast<WPARAM>(AccountResult::NotSupported));
    accounts.Close();
    EXPECT_EQ(server.Sessions().at(0).command, kType);
}

// A password the worker can't carry (40 bytes scramble to 80 digits) is not sent; a text that runs
// past its field, or a port out of range, makes the record nonsense: nothing at all is done.
TEST_F(AccountCodes, RecordsAreCheckedBeforeUse) {
    FakeSideServer server;
    link::AccountRequestRecord tooLong = Record(server, "admin");
    std::memset(tooLong.password, 'p', 40);
    Set(84, 0, 0, {}, AddressOf(&tooLong));
    EXPECT_EQ(Next(), static_cast<WPARAM>(AccountResult::NotCompleted));
    // So is a user name of 40 bytes for a hint: told, not answered with an empty hint.
    link::AccountRequestRecord longName = Record(server, std::string(40, 'u').c_str());
    Set(85, 0, 0, {}, AddressOf(&longName));
    EXPECT_EQ(Next(), static_cast<WPARAM>(AccountResult::NotCompleted));

    link::AccountRequestRecord unterminated = Record(server, "admin");
    std::memset(unterminated.newHint, 'h', sizeof unterminated.newHint);
    link::AccountRequestRecord badPort = Record(server, "admin");
    badPort.commandPort = 70000;
    link::AccountRequestRecord longUser = Record(server, "");
    std::memset(longUser.user, 'u', sizeof longUser.user);
    for (const link::AccountRequestRecord* r : {&unterminated, &badPort})
        EXPECT_FALSE(accounts.RunPasswordProcess(link::AccountRequests::Mode::Change, *r));
    EXPECT_FALSE(accounts.RunPasswordProcess(link::AccountRequests::Mode::Hint, longUser));
    Set(84, 0, 0, {}, AddressOf(&unterminated));
    Set(85, 0, 0, {}, AddressOf(&longUser));
    EXPECT_FALSE(Next(500));
    accounts.Close();
    EXPECT_TRUE(server.Sessions(500).empty());
}

TEST_F(AccountCodes, AnUntrustedCallerCanNeitherStartARequestNorFetchTheHint) {
    SideScript script;
    script.replies[0x45] = Cat({{1, 4}, Text("blue")});
    FakeSideServer server(script);
    link::AccountRequestRecord record = Record(server, "abcd");
    Set(85, 0, 0, {}, AddressOf(&record));
    ASSERT_EQ(Next(), static_cast<WPARAM>(AccountResult::Hint));

    untrusted = true;
    char hint[65] = {};
    EXPECT_TRUE(IsEmpty(Get(85, 0, AddressOf(hint))));
    EXPECT_EQ(hint[0], '\0');
    EXPECT_TRUE(IsEmpty(Set(85, 0, 0, {}, AddressOf(&record))));
    EXPECT_TRUE(IsEmpty(Set(84, 0, 0, {}, AddressOf(&record))));
    EXPECT_FALSE(Next(500));
    accounts.Close();
    EXPECT_EQ(server.Sessions().size(), 1u);
}

}  // namespace
