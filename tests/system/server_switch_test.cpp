// The server list as a user works it, against the development server: a control set up for a
// server that is not there is switched through the dialog to one that is, and then to the server
// saved in the list at the first switch. The list's file is the product's, in the Windows directory
// of this prefix, removed before and after.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "page_fixture.h"

namespace systemtest {

namespace {

constexpr RECT kArea{10, 10, 342, 262};

// Ids of the server list's controls.
constexpr int kList = 260, kNew = 261, kName = 262, kAddress = 228, kUser = 226, kPassword = 227, kCommandPort = 229,
              kDataPort = 230, kAudioPort = 272;

std::wstring ListFilePath() {
    wchar_t folder[MAX_PATH] = {};
    ::GetWindowsDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\KorServerList.INI";
}

class ServerSwitchTest : public PageTest {
  protected:
    void SetUp() override {
        SystemTest::SetUp();
        ::DeleteFileW(ListFilePath().c_str());
    }
    void TearDown() override {
        ::DeleteFileW(ListFilePath().c_str());
        SystemTest::TearDown();
    }

    TestWindow window;
};

TEST_F(ServerSwitchTest, TheListSwitchesToANewServerAndLaterToTheSavedOne) {
    auto server = StartServer();
    const uint16_t nowhere = StartServer()->CommandPort();  // a port that nothing serves once it is gone

    Recorder recorder;
    auto page = EmbedControl(recorder, window.Hwnd(), kArea, nowhere, nowhere);
    Put(*page, L"UserName", L"viewer");
    Put(*page, L"Password", L"wrong");
    Put(*page, L"DisablePWD", false);

    // A new server, typed in with the web scheme and a port the list drops.
    bool verificationShown = false;
    {
        Script drive([&] {
            if (::FindWindowW(L"#32770", L"Word Verification")) verificationShown = true;
            HWND dialog = ::FindWindowW(L"#32770", L"Change Server");
            if (!dialog) return false;
            ::SendMessageW(::GetDlgItem(dialog, kNew), BM_CLICK, 0, 0);
            Type(dialog, kName, L"Lobby");
            Type(dialog, kAddress, L"http://127.0.0.1:8080");
            Type(dialog, kUser, L"viewer");
            Type(dialog, kPassword, L"s3cret");
            Type(dialog, kCommandPort, std::to_wstring(server->CommandPort()));
            Type(dialog, kDataPort, std::to_wstring(server->DataPort()));
            Type(dialog, kAudioPort, std::to_wstring(server->AudioPort()));
            ::SendMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            return true;
        });
        EXPECT_EQ(Call(*page, L"ReConnectX"), -1);
    }
    ASSERT_TRUE(Pump(15000, [&] { return recorder.Count(L"OnPlay") == 1; })) << "no video after the switch";
    EXPECT_EQ(Call(*page, L"IsPlay"), -1);
    EXPECT_FALSE(verificationShown);

    wchar_t text[64] = {};
    ::GetPrivateProfileStringW(L"Lobby", L"Address", L"", text, 64, ListFilePath().c_str());
    EXPECT_STREQ(text, L"127.0.0.1");
    ::GetPrivateProfileStringW(L"Lobby", L"Password", L"", text, 64, ListFilePath().c_str());
    EXPECT_STRNE(text, L"s3cret") << "not stored as typed";
    EXPECT_STRNE(text, L"");

    // The saved server, chosen from the list: the dialog's OK disconnects and connects again.
    {
        Script drive([&] {
            HWND dialog = ::FindWindowW(L"#32770", L"Change Server");
            if (!dialog) return false;
            HWND list = ::GetDlgItem(dialog, kList);
            if (::SendMessageW(list, CB_SELECTSTRING, -1, reinterpret_cast<LPARAM>(L"Lobby")) == CB_ERR) {
                ::SendMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
                return true;
            }
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kList, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
            ::SendMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            return true;
        });
        EXPECT_EQ(Call(*page, L"ReConnectX"), -1);
    }
    ASSERT_TRUE(Pump(15000, [&] { return recorder.Count(L"OnPlay") == 2; })) << "no video from the saved server";
    EXPECT_EQ(Call(*page, L"IsPlay"), -1);
    EXPECT_EQ(page->Close(), 0u);
}

// The main menu's Change Server ends the stream and opens the list, as the option menu's item does.
TEST_F(ServerSwitchTest, TheMainMenusChangeServerStopsTheStreamAndOpensTheList) {
    auto server = StartServer();
    Recorder recorder;
    auto page = EmbedSignedIn(recorder, window.Hwnd(), kArea, *server);
    ASSERT_EQ(Call(*page, L"Connect"), -1);
    ASSERT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
    bool listShown = false;
    {
        Script drive([&] {
            HWND dialog = ::FindWindowW(L"#32770", L"Change Server");
            if (!dialog) return false;
            listShown = true;
            ::SendMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
            return true;
        });
        ::SendMessageW(page->ControlWindow(), WM_COMMAND, 3004, 0);
    }
    EXPECT_TRUE(listShown) << "no server list";
    EXPECT_TRUE(Pump(5000, [&] { return recorder.Has(L"OnDisconnect"); })) << "the stream went on";
    EXPECT_EQ(page->Close(), 0u);
}

}  // namespace

}  // namespace systemtest
