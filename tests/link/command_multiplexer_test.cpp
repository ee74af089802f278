#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <set>

#include "fixture.h"
#include "link/info_table.h"
#include "notice_ids.h"
#include "platform/info_blocks.h"

namespace {

using link::ResultForm;
using streamclient::InfoCode;
using test::AddressOf;
using test::BoolOf;
using test::IsEmpty;
using test::Word;

// What the argument of a case is.
enum class Arg { None, Block, Value };
// What the command's data should be.
enum class Data { None, Block, Text, Own };

struct Forwarding {
    int code, index, camera;
    const wchar_t* text;
    Arg arg;
    uint32_t value;
    // The command expected.
    int server, forCamera, command;
    uint32_t param;
    Data data;
    const char* dataText;
};

class SetInfoForwarding : public test::LinkFixture, public ::testing::WithParamInterface<Forwarding> {};

TEST_P(SetInfoForwarding, BecomesOneGenericCommand) {
    const Forwarding& c = GetParam();
    uint8_t block[64] = {};
    win::dispatch::RawVariant arg = c.arg == Arg::Block   ? AddressOf(block)
                                    : c.arg == Arg::Value ? Word(c.value)
                                                          : test::Empty();
    Set(c.code, c.index, c.camera, c.text ? c.text : L"", arg);

    ASSERT_EQ(fake.commands.size(), 1u);
    const test::Command& sent = fake.commands[0];
    EXPECT_EQ(sent.server, c.server);
    EXPECT_EQ(sent.camera, c.forCamera);
    EXPECT_EQ(sent.command, c.command);
    EXPECT_EQ(sent.param, c.param);
    switch (c.data) {
        case Data::None:
            EXPECT_EQ(sent.data, nullptr);
            break;
        case Data::Block:
            EXPECT_EQ(sent.data, block);
            break;
        case Data::Text:
            EXPECT_EQ(sent.text, c.dataText);
            break;
        case Data::Own:
            EXPECT_NE(sent.data, nullptr);
            EXPECT_NE(sent.data, block);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, SetInfoForwarding,
                         ::testing::Values(
                             // code, index, camera, text, argument, value: server, camera, command, param, data
                             Forwarding{17, 3, 1, nullptr, Arg::Block, 0, 3, 1, 17, 0, Data::Block},
                             Forwarding{50, 3, 1, nullptr, Arg::Block, 0, 3, 1, 50, 0, Data::Block},
                             Forwarding{41, 2, 0, nullptr, Arg::Block, 0, 2, 0, 41, 0, Data::Block},
                             Forwarding{199, 2, 5, nullptr, Arg::Block, 0, 2, 5, 199, 0, Data::Block},
                             Forwarding{83, 0, 1, nullptr, Arg::Block, 0, 0, 1, 83, 0, Data::Block},
                             Forwarding{71, 4, 2, nullptr, Arg::Block, 0, 4, 2, 71, 4, Data::Block},
                             Forwarding{82, 1, 2, nullptr, Arg::Value, 0x10030, 1, 2, 82, 0x10030, Data::None},
                             Forwarding{18, 1, 2, nullptr, Arg::Value, 0xFFFFFFFF, 1, 2, 18, 0xFFFFFFFF, Data::None},
                             Forwarding{112, 1, 2, nullptr, Arg::Value, 7, 1, 2, 112, 7, Data::None},
                             Forwarding{118, 1, 2, L"abc", Arg::Value, 9, 1, 2, 118, 9, Data::Text, "abc"},
                             Forwarding{33, 1, 2, nullptr, Arg::None, 0, 1, 2, 33, 1, Data::None},
                             Forwarding{34, 1, 2, nullptr, Arg::None, 0, 1, 2, 34, 0, Data::None},
                             Forwarding{92, 1, 2, nullptr, Arg::None, 0, 1, 2, 92, 1, Data::None},
                             Forwarding{93, 1, 2, nullptr, Arg::None, 0, 1, 2, 93, 0, Data::None},
                             Forwarding{217, 1, 2, nullptr, Arg::None, 0, 1, 2, 217, 2, Data::None},
                             Forwarding{68, 5, 6, L"hello", Arg::None, 0, 0, 0, 68, 5, Data::Text, "hello"},
                             Forwarding{191, 5, 6, nullptr, Arg::None, 0, 5, 0, 191, 6, Data::None},
                             Forwarding{225, 5, 6, nullptr, Arg::None, 0, 5, 6, 225, 6, Data::None},
                             Forwarding{231, 5, 6, nullptr, Arg::None, 0, 5, 6, 231, 6, Data::Own},
                             Forwarding{196, 5, 6, nullptr, Arg::None, 0, 5, 0, 196, 0, Data::Own},
                             Forwarding{226, 5, 6, nullptr, Arg::None, 0, 5, 6, 226, 0, Data::Own},
                             Forwarding{205, 5, 6, nullptr, Arg::None, 0, 5, 6, 194, 0, Data::Own}));

using SetInfo = test::LinkFixture;

TEST_F(SetInfo, ResultsComeInTheFormOfTheirCode) {
    uint8_t block[16] = {};
    EXPECT_EQ(BoolOf(Set(17, 0, 0, {}, AddressOf(block))), 1);  // sent with the busy notice
    EXPECT_EQ(BoolOf(Set(41, 0, 0, {}, AddressOf(block))), VARIANT_TRUE);
    EXPECT_EQ(BoolOf(Set(112, 0, 0, {}, Word(1))), 1);
    EXPECT_TRUE(IsEmpty(Set(25, 0, 0, {}, AddressOf(block))));
    EXPECT_TRUE(IsEmpty(Set(82, 0, 0, {}, Word(1))));

    fake.answer = [](const test::Command&, void*) { return false; };
    EXPECT_EQ(BoolOf(Set(17, 0, 0, {}, AddressOf(block))), 0);
    EXPECT_EQ(BoolOf(Set(41, 0, 0, {}, AddressOf(block))), 0);
    EXPECT_EQ(BoolOf(Set(200)), 0);
    // The replies keep the form of their code, read from the buffer as it was preset.
    for (int code : {196, 226}) {
        win::Variant word = Set(code);
        ASSERT_EQ(V_VT(word.Get()), VT_INT) << code;
        EXPECT_EQ(V_INT(word.Get()), 0);
    }
    win::Variant text = Set(231);
    ASSERT_EQ(V_VT(text.Get()), VT_BSTR);
    EXPECT_EQ(std::wstring(V_BSTR(text.Get())), L"");
}

TEST_F(SetInfo, RepliesAreReadBackBounded) {
    fake.answer = [](const test::Command& c, void* data) {
        if (c.command == 231) std::memset(data, 'x', streamclient::kTextReplyBytes);  // no terminator
        if (c.command == 196 || c.command == 226) static_cast<streamclient::StateWord*>(data)->value = 42;
        return true;
    };
    win::Variant text = Set(231);
    ASSERT_EQ(V_VT(text.Get()), VT_BSTR);
    EXPECT_EQ(std::wstring(V_BSTR(text.Get())), std::wstring(streamclient::kTextReplyBytes, L'x'));
    for (int code : {196, 226}) {
        win::Variant word = Set(code);
        ASSERT_EQ(V_VT(word.Get()), VT_INT);
        EXPECT_EQ(V_INT(word.Get()), 42);
    }
}

TEST_F(SetInfo, CameraSwitchCodesSendTheirPairs) {
    std::vector<streamclient::CameraSwitchBlock> sent;
    fake.answer = [&](const test::Command&, void* data) {
        sent.push_back(*static_cast<streamclient::CameraSwitchBlock*>(data));
        return true;
    };
    for (int code = 200; code <= 207; ++code)
        EXPECT_EQ(BoolOf(Set(code, 1, 3)), 1);
    const int pairs[][2] = {{0, 2}, {0, 0}, {0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}};
    ASSERT_EQ(sent.size(), 8u);
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].camera, 3);
        EXPECT_EQ(sent[i].a, pairs[i][0]);
        EXPECT_EQ(sent[i].b, pairs[i][1]);
    }
}

TEST_F(SetInfo, CodesWithoutWorkDoNothing) {
    for (int code : {-1, 0, 16, 30, 32, 36, 40, 44, 49, 99, 133, 140, 158, 172, 190, 209, 215, 216, 218, 232, 1000})
        EXPECT_TRUE(IsEmpty(Set(code, 1, 1, L"x", Word(1)))) << code;
    EXPECT_TRUE(fake.commands.empty());
}

TEST_F(SetInfo, EachCodeHasOneMeaning) {
    std::set<int> seen;
    for (const link::Forward& row : link::kSetInfoForwards) {
        int code = streamclient::ToCommand(row.code);
        EXPECT_TRUE(seen.insert(code).second) << code;
        EXPECT_GE(code, 17);
        EXPECT_LE(code, 231);
    }
    std::set<int> queried;
    for (const link::Forward& row : link::kGetInfoForwards)
        EXPECT_TRUE(queried.insert(streamclient::ToCommand(row.code)).second);
}

TEST_F(SetInfo, WithoutClientObjectNothingIsSent) {
    NoClient();
    uint8_t block[16] = {};
    for (const link::Forward& row : link::kSetInfoForwards) {
        win::Variant result = Set(streamclient::ToCommand(row.code), 0, 0, L"x", AddressOf(block));
        if (row.result == ResultForm::Bool1 || row.result == ResultForm::Bool)
            EXPECT_EQ(BoolOf(result), 0);
        else
            EXPECT_TRUE(IsEmpty(result));
    }
    EXPECT_EQ(BoolOf(Set(203)), 0);
    win::Variant word = Set(196);
    ASSERT_EQ(V_VT(word.Get()), VT_INT);
    EXPECT_EQ(V_INT(word.Get()), 0);
}

// For a caller the container marked untrusted, nothing that reads or writes through the
// VARIANT's data word runs, whatever the word holds.
TEST_F(SetInfo, UntrustedCallerCannotNameAnAddress) {
    untrusted = true;
    uint8_t block[64] = {};
    for (const link::Forward& row : link::kSetInfoForwards) {
        if (!row.TakesAddress()) continue;
        win::Variant result = Set(streamclient::ToCommand(row.code), 0, 0, {}, AddressOf(block));
        if (row.result == ResultForm::Empty)
            EXPECT_TRUE(IsEmpty(result));
        else
            EXPECT_EQ(BoolOf(result), 0);
    }
    EXPECT_TRUE(fake.commands.empty());

    streamclient::ServerInfo info{};
    info.hardwareAddress[0] = 0xAB;
    Login(info);
    char text[16] = {};
    Set(220, 0, 0, {}, AddressOf(text));
    EXPECT_EQ(text[0], '\0');

    struct Callback : link::HostLoginCallback {
        int calls = 0;
        int32_t OnLogin(int32_t, int32_t, int32_t, int64_t, const streamclient::ServerInfo*) override {
            return ++calls;
        }
    } callback;
    Set(213, 0, 0, {}, AddressOf(&callback));
    host.NotifyLogin(0, &info);
    EXPECT_EQ(callback.calls, 0);

    // Codes that carry a value and no address still work.
    Set(82, 0, 0, {}, Word(3));
    EXPECT_EQ(fake.commands.size(), 1u);
}

// Empty and null VARIANTs, and address 0, are never read through.
TEST_F(SetInfo, AbsentArgumentsAreNotDereferenced) {
    for (const auto& absent : {test::Empty(), test::Null(), Word(0)}) {
        for (const link::Forward& row : link::kSetInfoForwards)
            if (row.TakesAddress()) Set(streamclient::ToCommand(row.code), 0, 0, {}, absent);
        for (int code : {84, 85, 213, 220})
            Set(code, 0, 0, {}, absent);
    }
    EXPECT_TRUE(fake.commands.empty());
    host.NotifyLogin(0, nullptr);  // nothing registered
}

// The value codes send an empty or null argument's data word, 0; an argument that holds no
// number sends nothing.
TEST_F(SetInfo, ValueCodesTakeAnAbsentValueAsZero) {
    for (int code : {18, 19, 20, 21, 82, 112, 118}) {
        for (const auto& absent : {test::Empty(), test::Null()}) {
            fake.commands.clear();
            win::Variant result = Set(code, 0, 0, {}, absent);
            ASSERT_EQ(fake.commands.size(), 1u) << code;
            EXPECT_EQ(fake.commands[0].param, 0u);
            if (code == 112 || code == 118) {
                EXPECT_EQ(BoolOf(result), 1) << code;
            }
        }
        fake.commands.clear();
        win::Variant result = Set(code, 0, 0, {}, test::Text(L"abc"));
        EXPECT_TRUE(fake.commands.empty()) << code;
        if (code == 112 || code == 118) {
            EXPECT_EQ(BoolOf(result), 0) << code;
        }
    }
}

TEST_F(SetInfo, ByReferenceArgumentKeepsTheCallersAddress) {
    LONG value = 5;
    Set(17, 0, 0, {}, test::ByRef(&value));
    ASSERT_EQ(fake.commands.size(), 1u);
    EXPECT_EQ(fake.commands[0].data, &value);
    Set(82, 0, 0, {}, test::ByRef(&value));  // a value code reads through it
    EXPECT_EQ(fake.commands[1].param, 5u);
}

// The control's own dialogs pass typed blocks, whatever the container asked for.
TEST_F(SetInfo, OwnCallersSendBlocksDirectly) {
    untrusted = true;
    uint8_t block[16] = {};
    EXPECT_TRUE(commands.SendBlock(InfoCode::SetIOActiveMask, 2, 1, block));
    EXPECT_TRUE(commands.SendBlock(InfoCode::PageCommand71, 4, 1, block));
    EXPECT_FALSE(commands.SendBlock(InfoCode::ListenOn, 2, 1, block));  // takes no block
    EXPECT_FALSE(commands.SendBlock(InfoCode::SetIOActiveMask, 2, 1, nullptr));
    ASSERT_EQ(fake.commands.size(), 2u);
    EXPECT_EQ(fake.commands[0], (test::Command{2, 1, 52, 0, block, {}}));
    EXPECT_EQ(fake.commands[1], (test::Command{4, 1, 71, 4, block, {}}));

    EXPECT_TRUE(queries.Query(InfoCode::IOActiveMask, 3, block));
    EXPECT_FALSE(queries.Query(InfoCode::ListenOn, 3, block));
    ASSERT_EQ(fake.commands.size(), 3u);
    EXPECT_EQ(fake.commands[2], (test::Command{3, 0, 32, 0, block, {}}));
}

TEST_F(SetInfo, ServerDescriptionCodes) {
    char text[16];
    std::memset(text, '?', sizeof text);
    Set(220, 0, 0, {}, AddressOf(text));
    EXPECT_EQ(text[0], '?');  // no login: nothing written
    EXPECT_TRUE(IsEmpty(Set(221)));

    streamclient::ServerInfo info{};
    info.serverWord = 0x1234;
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0xC3, 0xD4, 0xEF};
    std::memcpy(info.hardwareAddress, mac, 6);
    Login(info);
    Set(220, 0, 0, {}, AddressOf(text));
    EXPECT_STREQ(text, "001A2BC3D4EF");
    EXPECT_EQ(text[13], '?');
    win::Variant word = Set(221);
    ASSERT_EQ(V_VT(word.Get()), VT_INT);
    EXPECT_EQ(V_INT(word.Get()), 0x1234);
}

TEST_F(SetInfo, SettingsOfTheControl) {
    Set(72, 2);
    EXPECT_TRUE(properties.Values().autoSetCamera);
    Set(72, 0);
    EXPECT_FALSE(properties.Values().autoSetCamera);

    Set(135, 2);
    EXPECT_EQ(state.accessPointId, 2);

    Set(89, 1);  // the other background of the video window
    EXPECT_EQ(alternateBackground, true);
    Set(89, 0);
    EXPECT_EQ(alternateBackground, false);

    Set(115, 1, 0, L"secret");
    EXPECT_TRUE(state.credentialKey.IsSet());
    Set(115, 1, 0, L"");  // a key the cipher can't use changes nothing
    EXPECT_TRUE(state.credentialKey.IsSet());
    Set(115, 0, 0, L"whatever");
    EXPECT_FALSE(state.credentialKey.IsSet());
}

TEST_F(SetInfo, HostCallbackGetsEachLogin) {
    struct Callback : link::HostLoginCallback {
        link::HostCallback* host = nullptr;
        std::vector<std::tuple<int32_t, int32_t, int32_t, int64_t, const void*>> calls;
        int32_t OnLogin(int32_t a, int32_t index, int32_t b, int64_t control,
                        const streamclient::ServerInfo* info) override {
            calls.emplace_back(a, index, b, control, info);
            host->Register(nullptr);  // from inside the call
            return 7;
        }
    } callback;
    callback.host = &host;
    streamclient::ServerInfo info{};
    Set(213, 0, 0, {}, AddressOf(&callback));
    host.NotifyLogin(3, &info);
    host.NotifyLogin(4, &info);
    ASSERT_EQ(callback.calls.size(), 1u);
    EXPECT_EQ(callback.calls[0],
              std::make_tuple(0, 3, 0, static_cast<int64_t>(reinterpret_cast<uintptr_t>(this)), &info));
}

}  // namespace

namespace {

struct NoticeSearch {
    const std::wstring& text;
    HWND found = nullptr;
};

BOOL CALLBACK FindNoticeWindow(HWND h, LPARAM lp) {
    auto& search = *reinterpret_cast<NoticeSearch*>(lp);
    DWORD process = 0;
    ::GetWindowThreadProcessId(h, &process);
    wchar_t cls[16] = {};
    ::GetClassNameW(h, cls, 16);
    HWND bar = ::GetDlgItem(h, IDC_BUSY_NOTICE_BAR);
    if (process != ::GetCurrentProcessId() || std::wcscmp(cls, L"#32770") != 0 || !::IsWindowVisible(h) || !bar)
        return TRUE;
    wchar_t text[64] = {};
    ::GetWindowTextW(bar, text, 64);
    if (search.text != text) return TRUE;  // another fixture's, still closing
    search.found = h;
    return FALSE;
}

// The busy notice with `text` shown in this process, waited for up to `waitMs`.
HWND Notice(const std::wstring& text, int waitMs) {
    for (DWORD start = ::GetTickCount();;) {
        NoticeSearch search{text};
        ::EnumWindows(&FindNoticeWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found || ::GetTickCount() - start > static_cast<DWORD>(waitMs)) return search.found;
        ::Sleep(10);
    }
}

TEST_F(SetInfo, BusyNoticeRunsAroundTheSlowCommands) {
    HWND during = nullptr;
    fake.answer = [&](const test::Command& c, void*) {
        during = Notice(noticeText, c.command == 17 ? 3000 : 300);
        return true;
    };
    uint8_t block[16] = {};
    EXPECT_EQ(BoolOf(Set(17, 0, 0, {}, AddressOf(block))), 1);
    ASSERT_NE(during, nullptr);
    DWORD start = ::GetTickCount();
    while (::IsWindow(during) && ::GetTickCount() - start < 3000)
        ::Sleep(10);
    EXPECT_FALSE(::IsWindow(during));
    EXPECT_LT(::GetTickCount() - start, 1600u);

    Set(41, 0, 0, {}, AddressOf(block));
    EXPECT_EQ(during, nullptr);
}

}  // namespace
