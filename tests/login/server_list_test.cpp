#include "login/server_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lang/language.h"
#include "login/modal_script.h"
#include "server_list_ids.h"
#include "support/fake_side_server.h"
#include "verification_ids.h"

namespace {

using login::VerificationAnswer;
using test::TextOf;

TEST(SavedPassword, ScrambleKeepsTheFileFormat) {
    struct Case {
        const wchar_t* plain;
        const wchar_t* stored;
    };
    // 0x61 + 3, 0x62 + 2, 0x63 + 1; 0x04 + 1 keeps its leading zero; 0xFF + 1 wraps to 0.
    for (const Case& c : {Case{L"abc", L"646464"}, Case{L"\x04", L"05"}, Case{L"", L""}, Case{L"A\xFF", L"4300"}}) {
        EXPECT_EQ(login::ScrambleSavedPassword(c.plain), c.stored) << c.plain;
        EXPECT_EQ(login::UnscrambleSavedPassword(c.stored), c.plain) << c.stored;
    }
    // A byte that comes back as zero is left out; so are pairs that are not hex, and an odd last digit.
    EXPECT_EQ(login::UnscrambleSavedPassword(L"4301"), L"A");
    EXPECT_EQ(login::UnscrambleSavedPassword(L"zz6464"), L"bc");
    EXPECT_EQ(login::UnscrambleSavedPassword(L"6464646"), L"abc");
    EXPECT_EQ(login::UnscrambleSavedPassword(L"64"), L"c");
}

TEST(SavedPassword, LongPasswordsComeBackWhole) {
    const std::wstring password = L"a much longer password of 40 characters";
    std::wstring stored = login::ScrambleSavedPassword(password);
    EXPECT_EQ(stored.size(), 2 * password.size());
    EXPECT_EQ(login::UnscrambleSavedPassword(stored), password);
}

TEST(ServerListAddress, OnlyALeadingSchemeAndThePortAreDropped) {
    struct Case {
        const wchar_t* typed;
        const wchar_t* stored;
    };
    for (const Case& c : {Case{L"http://10.0.0.5:8080/live", L"10.0.0.5"}, Case{L"HTTP://cam.local", L"cam.local"},
                          Case{L"cam.local:4550", L"cam.local"}, Case{L"10.0.0.5", L"10.0.0.5"},
                          Case{L"host.http://x", L"host.http"}, Case{L"", L""}})
        EXPECT_EQ(login::ReduceListAddress(c.typed), c.stored) << c.typed;
    EXPECT_EQ(login::PortOfText(L"4550"), 4550);
    EXPECT_EQ(login::PortOfText(L"12ab"), 12);
    EXPECT_EQ(login::PortOfText(L"port"), 0);
    EXPECT_EQ(login::PortOfText(L""), 0);
}

// A server-list file of its own in the temporary folder, gone at the end.
class ListFile : public ::testing::Test {
  protected:
    ListFile() {
        wchar_t folder[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, folder);
        path_ = std::wstring(folder) + L"ombrix_server_list_" + std::to_wstring(::GetCurrentProcessId()) + L".ini";
        ::DeleteFileW(path_.c_str());
    }
    ~ListFile() override { ::DeleteFileW(path_.c_str()); }

    void WriteRaw(const std::string& bytes) {
        std::ofstream out(std::filesystem::path(path_), std::ios::binary);
        out << bytes;
    }
    std::string ReadRaw() const {
        std::ifstream in(std::filesystem::path(path_), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str(), lines;
        for (char c : text)
            if (c != '\r') lines += c;
        return lines;
    }
    bool Exists() const { return ::GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES; }

    std::wstring path_;
};

TEST_F(ListFile, SavesEveryKeyInItsOrderAndDeletesByMarking) {
    login::ServerListFile file(path_);
    file.Save({L"Cam 1", L"10.0.0.5", L"admin", L"abc", L"5551", L"4551", L"6551"});
    EXPECT_EQ(ReadRaw(),
              "[Cam 1]\nHostName=Cam 1\nAddress=10.0.0.5\nUserName=admin\nPassword=646464\nDataPort=5551\n"
              "CommandPort=4551\nAudioPort=6551\nValid=1\n");
    login::SavedServer back = file.Read(L"Cam 1");
    EXPECT_EQ(back.address, L"10.0.0.5");
    EXPECT_EQ(back.userName, L"admin");
    EXPECT_EQ(back.password, L"abc");
    EXPECT_EQ(back.dataPort, L"5551");
    EXPECT_EQ(back.commandPort, L"4551");
    EXPECT_EQ(back.audioPort, L"6551");
    EXPECT_TRUE(file.IsListed(L"Cam 1"));

    file.Remove(L"Cam 1");
    EXPECT_FALSE(file.IsListed(L"Cam 1"));
    EXPECT_EQ(file.SectionNames(), std::vector<std::wstring>{L"Cam 1"}) << "the section stays";
    EXPECT_NE(ReadRaw().find("Valid=0"), std::string::npos);

    // Missing keys read as their defaults.
    login::SavedServer missing = file.Read(L"Nowhere");
    EXPECT_EQ(missing.address, L"");
    EXPECT_EQ(missing.dataPort, L"5550");
    EXPECT_EQ(missing.commandPort, L"4550");
    EXPECT_EQ(missing.audioPort, L"6550");
    EXPECT_FALSE(file.IsListed(L"Nowhere"));
}

TEST_F(ListFile, DamagedFileListsWhatCanBeRead) {
    WriteRaw(
        "[Good]\r\nValid=1\r\nAddress=10.0.0.7\r\n"
        "a line without an equals sign\r\n"
        "[]\r\nValid=1\r\n"
        "\x01\x02\xfe\xff\r\n"
        "[LIVEConfig]\r\nEnableDirectDraw=1\r\n"
        "[Deleted]\r\nValid=0\r\n"
        "[Second]\r\nValid=1\r\nPassword=zz6464\r\nUserName\r\n");
    login::ServerListFile file(path_);
    std::vector<std::wstring> listed;
    for (const std::wstring& name : file.SectionNames()) {
        EXPECT_FALSE(name.empty());
        if (file.IsListed(name)) listed.push_back(name);
    }
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"Good", L"Second"}));
    EXPECT_EQ(file.Read(L"Good").address, L"10.0.0.7");
    EXPECT_EQ(file.Read(L"Second").password, L"bc");
    EXPECT_EQ(file.Read(L"Second").userName, L"");
}

TEST_F(ListFile, ManySectionsAreAllListed) {
    // Far more names than the first buffer holds.
    std::string text;
    for (int i = 0; i < 700; ++i)
        text += "[Server number " + std::to_string(i) + "]\r\nValid=1\r\n";
    WriteRaw(text);
    std::vector<std::wstring> names = login::ServerListFile(path_).SectionNames();
    ASSERT_EQ(names.size(), 700u);
    EXPECT_EQ(names.back(), L"Server number 699");
}

// What the server list asked of its control, in order.
struct FakeSite final : login::LoginSite {
    explicit FakeSite(win::Guarded<core::ConnectionSettings>& c, core::ControlProperties& p)
        : connection(c), properties(p) {}

    std::wstring ResolveHost(std::wstring_view address) override {
        calls.push_back(L"resolve " + std::wstring(address));
        return L"127.0.0.1";
    }
    int StartConnect() override {
        calls.push_back(L"connect");
        atConnect = *connection.Lock();
        disablePwdAtConnect = properties.Values().disablePwd;
        return 1;
    }
    bool CheckServerVersion(int32_t) override { return true; }
    void SetPlayState(bool) override {}
    void DisconnectForSwitch(DWORD timeoutMs) override { calls.push_back(L"disconnect " + std::to_wstring(timeoutMs)); }
    bool SetCntDeviceType(int16_t type) override {
        calls.push_back(L"device " + std::to_wstring(type));
        return true;
    }
    bool IsClosing() const noexcept override { return false; }

    win::Guarded<core::ConnectionSettings>& connection;
    core::ControlProperties& properties;
    std::vector<std::wstring> calls;
    core::ConnectionSettings atConnect;
    bool disablePwdAtConnect = false;
};

struct QuietObserver final : core::PropertyObserver {
    void OnPropertyChanged() override { ++changes; }
    void OnLayoutPropertyChanged() override {}
    int changes = 0;
};

std::wstring EnglishText(std::wstring_view key) {
    if (key == L"IDS_HOST_DEFAULT") return L"Default";
    return std::wstring(key);
}

class ServerList : public ListFile {
  protected:
    ServerList() {
        connection_.Lock()->Assign(L"http://10.1.1.1:80/", 4550, 5550, 6550, L"guest", L"secret");
        owner_ = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                                   nullptr, nullptr);
    }
    ~ServerList() override { ::DestroyWindow(owner_); }

    login::ReConnect::Parts Parts() {
        return {site_,
                connection_,
                properties_,
                {&EnglishText, nullptr, false},
                [this] { return owner_; },
                [this] { site_.calls.push_back(L"menu disconnect"); },
                [this](std::wstring_view host, uint16_t commandPort, uint16_t dataPort) {
                    site_.calls.push_back(L"query " + std::wstring(host) + L" " + std::to_wstring(commandPort) + L" " +
                                          std::to_wstring(dataPort));
                    return answer_;
                },
                path_};
    }

    HWND Open(login::ReConnect& dialog) {
        EXPECT_TRUE(dialog.Create(owner_));
        return dialog.Hwnd();
    }
    static std::vector<std::wstring> Entries(HWND dialog) {
        HWND list = ::GetDlgItem(dialog, IDC_HOST_LIST);
        std::vector<std::wstring> entries;
        for (LRESULT i = 0, n = ::SendMessageW(list, CB_GETCOUNT, 0, 0); i < n; ++i) {
            wchar_t text[256] = {};
            ::SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            entries.emplace_back(text);
        }
        return entries;
    }
    static std::wstring Selected(HWND dialog) {
        HWND list = ::GetDlgItem(dialog, IDC_HOST_LIST);
        wchar_t text[256] = {};
        ::SendMessageW(list, CB_GETLBTEXT, ::SendMessageW(list, CB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
        return text;
    }
    static void Choose(HWND dialog, std::wstring_view entry) {
        HWND list = ::GetDlgItem(dialog, IDC_HOST_LIST);
        std::wstring text(entry);
        ::SendMessageW(list, CB_SELECTSTRING, -1, reinterpret_cast<LPARAM>(text.c_str()));
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_HOST_LIST, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
    }
    static void Click(HWND dialog, int id) {
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
    }
    static std::wstring Edit(HWND dialog, int id) { return TextOf(::GetDlgItem(dialog, id)); }
    static void Type(HWND dialog, int id, const wchar_t* text) { ::SetDlgItemTextW(dialog, id, text); }
    static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)); }

    QuietObserver observer_;
    win::Guarded<core::ConnectionSettings> connection_{std::in_place};
    core::ControlProperties properties_{connection_, observer_};
    FakeSite site_{connection_, properties_};
    VerificationAnswer answer_ = VerificationAnswer::NotWanted;
    HWND owner_;
};

TEST_F(ServerList, OpensOnTheControlsOwnSettingsWithTheSavedServersListed) {
    login::ServerListFile file(path_);
    file.Save({L"Lobby", L"10.0.0.5", L"admin", L"a password longer than fifteen bytes", L"5551", L"4551", L"6551"});
    file.Save({L"Gone", L"10.0.0.6", L"u", L"p", L"1", L"2", L"3"});
    file.Remove(L"Gone");
    file.Save({L"Yard", L"10.0.0.8", L"", L"", L"5550", L"4550", L"6550"});
    ::WritePrivateProfileStringW(L"LIVEConfig", L"EnableDirectDraw", L"1", path_.c_str());

    login::ReConnect dialog(Parts());
    HWND h = Open(dialog);
    EXPECT_EQ(TextOf(h), L"IDS_CHANGESERVER_CAPTION");
    EXPECT_EQ(Entries(h), (std::vector<std::wstring>{L"Lobby", L"Yard", L"Default"}));
    EXPECT_TRUE(Enabled(h, IDC_HOST_LIST));
    EXPECT_EQ(Selected(h), L"Default");
    // The reduced copy of the control's settings.
    EXPECT_EQ(Edit(h, IDC_HOST_NAME), L"Default");
    EXPECT_EQ(Edit(h, IDC_HOST_ADDRESS), L"10.1.1.1");
    EXPECT_EQ(Edit(h, IDC_HOST_USERNAME), L"guest");
    EXPECT_EQ(Edit(h, IDC_HOST_PASSWORD), L"secret");
    EXPECT_EQ(Edit(h, IDC_HOST_COMMAND_PORT), L"4550");
    EXPECT_EQ(Edit(h, IDC_HOST_DATA_PORT), L"5550");
    EXPECT_EQ(Edit(h, IDC_HOST_AUDIO_PORT), L"6550");
    for (int id : {IDC_HOST_NAME, IDC_HOST_ADDRESS, IDC_HOST_COMMAND_PORT, IDC_HOST_DATA_PORT, IDC_HOST_AUDIO_PORT})
        EXPECT_FALSE(Enabled(h, id)) << id;
    EXPECT_TRUE(Enabled(h, IDC_HOST_USERNAME));
    EXPECT_TRUE(Enabled(h, IDC_HOST_PASSWORD));

    Choose(h, L"Lobby");
    EXPECT_EQ(Edit(h, IDC_HOST_NAME), L"Lobby");
    EXPECT_EQ(Edit(h, IDC_HOST_ADDRESS), L"10.0.0.5");
    EXPECT_EQ(Edit(h, IDC_HOST_USERNAME), L"admin");
    EXPECT_EQ(Edit(h, IDC_HOST_PASSWORD), L"a password longer than fifteen bytes");
    EXPECT_EQ(Edit(h, IDC_HOST_COMMAND_PORT), L"4551");
    EXPECT_EQ(Edit(h, IDC_HOST_DATA_PORT), L"5551");
    EXPECT_EQ(Edit(h, IDC_HOST_AUDIO_PORT), L"6551");
    EXPECT_TRUE(Enabled(h, IDC_HOST_NAME));
    EXPECT_TRUE(Enabled(h, IDC_HOST_AUDIO_PORT));

    Click(h, IDC_HOST_DEFAULT);
    EXPECT_EQ(Edit(h, IDC_HOST_ADDRESS), L"10.1.1.1");
    EXPECT_EQ(Selected(h), L"Default");
    EXPECT_FALSE(Enabled(h, IDC_HOST_NAME));

    Click(h, IDC_HOST_NEW);
    EXPECT_EQ(Edit(h, IDC_HOST_NAME), L"New Server");
    EXPECT_EQ(Edit(h, IDC_HOST_ADDRESS), L"");
    EXPECT_EQ(Edit(h, IDC_HOST_USERNAME), L"");
    EXPECT_EQ(Edit(h, IDC_HOST_COMMAND_PORT), L"4550");
    EXPECT_EQ(Edit(h, IDC_HOST_DATA_PORT), L"5550");
    EXPECT_EQ(Edit(h, IDC_HOST_AUDIO_PORT), L"6550");
    EXPECT_TRUE(Enabled(h, IDC_HOST_ADDRESS));

    // Deleting keeps the section, marked; the next opening no longer lists it.
    Choose(h, L"Yard");
    Click(h, IDC_HOST_DELETE);
    EXPECT_EQ(Entries(h), (std::vector<std::wstring>{L"Lobby", L"Default"}));
    EXPECT_EQ(Selected(h), L"Default");
    EXPECT_FALSE(file.IsListed(L"Yard"));
    Click(h, IDC_HOST_DELETE);  // the default entry is not deleted
    EXPECT_EQ(Entries(h).size(), 2u);
    Click(h, IDCANCEL);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_TRUE(site_.calls.empty()) << "Cancel leaves the control alone";

    HWND again = Open(dialog);
    EXPECT_EQ(Entries(again), (std::vector<std::wstring>{L"Lobby", L"Default"}));
    Click(again, IDCANCEL);
}

TEST_F(ServerList, WithoutAFileOnlyTheDefaultEntryIsThere) {
    login::ReConnect dialog(Parts());
    HWND h = Open(dialog);
    EXPECT_EQ(Entries(h), std::vector<std::wstring>{L"Default"});
    EXPECT_FALSE(Enabled(h, IDC_HOST_LIST));
    Click(h, IDCANCEL);
}

TEST_F(ServerList, OkSavesTheBareAddressAppliesItAndConnects) {
    login::ReConnect dialog(Parts());
    HWND h = Open(dialog);
    Click(h, IDC_HOST_NEW);
    Type(h, IDC_HOST_NAME, L"Gate");
    Type(h, IDC_HOST_ADDRESS, L"http://cam.local:8080");
    Type(h, IDC_HOST_USERNAME, L"admin");
    Type(h, IDC_HOST_PASSWORD, L"abc");
    Type(h, IDC_HOST_COMMAND_PORT, L"4600");
    Type(h, IDC_HOST_DATA_PORT, L"5600x");
    Type(h, IDC_HOST_AUDIO_PORT, L"6600");
    Click(h, IDOK);
    EXPECT_FALSE(::IsWindow(h));

    EXPECT_EQ(site_.calls, (std::vector<std::wstring>{L"disconnect 4000", L"resolve cam.local",
                                                      L"query 127.0.0.1 4600 5600", L"device 0", L"connect"}));
    const core::ConnectionSettings& at = site_.atConnect;
    EXPECT_EQ(at.current.host, L"cam.local");
    EXPECT_EQ(at.current.userName, L"admin");
    EXPECT_EQ(at.current.password, L"abc");
    EXPECT_EQ(at.current.commandPort, 4600);
    EXPECT_EQ(at.current.dataPort, 5600);
    EXPECT_EQ(at.alternate.host, L"10.1.1.1") << "the second copy is not touched";
    EXPECT_EQ(at.alternate.commandPort, 4550);
    EXPECT_TRUE(at.serverSwitched);
    EXPECT_FALSE(at.verificationRequired);
    EXPECT_TRUE(site_.disablePwdAtConnect);
    EXPECT_EQ(properties_.Values().audioDataPort, 6600);
    EXPECT_EQ(at.audioPort, 6550) << "the control's own audio port stays";
    EXPECT_EQ(observer_.changes, 0) << "stored without telling the host";

    login::SavedServer saved = login::ServerListFile(path_).Read(L"Gate");
    EXPECT_EQ(saved.address, L"cam.local");
    EXPECT_EQ(saved.password, L"abc");
    EXPECT_EQ(saved.dataPort, L"5600x") << "ports are stored as typed";
    EXPECT_TRUE(login::ServerListFile(path_).IsListed(L"Gate"));

    // The next opening's "Default" is still the control's own server, ports and all.
    HWND again = Open(dialog);
    EXPECT_EQ(Edit(again, IDC_HOST_ADDRESS), L"10.1.1.1");
    EXPECT_EQ(Edit(again, IDC_HOST_COMMAND_PORT), L"4550");
    EXPECT_EQ(Edit(again, IDC_HOST_AUDIO_PORT), L"6550");
    Click(again, IDCANCEL);
}

TEST_F(ServerList, DefaultEntryIsAppliedButNeverSaved) {
    login::ReConnect dialog(Parts());
    HWND h = Open(dialog);
    Type(h, IDC_HOST_USERNAME, L"operator");
    Click(h, IDOK);
    EXPECT_FALSE(Exists()) << "nothing written";
    EXPECT_EQ(site_.atConnect.current.host, L"10.1.1.1");
    EXPECT_EQ(site_.atConnect.current.userName, L"operator");
    EXPECT_EQ(site_.calls.back(), L"connect");
}

TEST_F(ServerList, NamesAreMatchedWholeAndAnEmptyNameIsNewHost) {
    login::ServerListFile(path_).Save({L"Camera", L"10.0.0.5", L"", L"", L"5550", L"4550", L"6550"});
    login::ReConnect dialog(Parts());
    HWND h = Open(dialog);
    Choose(h, L"Camera");
    Type(h, IDC_HOST_NAME, L"Cam");
    Click(h, IDOK);
    HWND again = Open(dialog);
    EXPECT_EQ(Entries(again), (std::vector<std::wstring>{L"Camera", L"Cam", L"Default"}));
    Click(again, IDC_HOST_NEW);
    Type(again, IDC_HOST_NAME, L"");
    Type(again, IDC_HOST_ADDRESS, L"10.0.0.9");
    Click(again, IDOK);
    EXPECT_EQ(login::ServerListFile(path_).Read(L"New Host").address, L"10.0.0.9");
}

TEST_F(ServerList, StreamHubServerIsTakenInDeviceModeWithoutVerification) {
    answer_ = VerificationAnswer::StreamHub;
    login::ReConnect dialog(Parts());
    HWND h = Open(dialog);
    Click(h, IDOK);
    EXPECT_EQ(site_.calls, (std::vector<std::wstring>{L"disconnect 4000", L"resolve 10.1.1.1",
                                                      L"query 127.0.0.1 4550 5550", L"device 1", L"connect"}));
    EXPECT_FALSE(site_.atConnect.verificationRequired);
}

TEST_F(ServerList, VerificationMustBePassedBeforeTheSwitch) {
    answer_ = VerificationAnswer::Wanted;
    login::ReConnect dialog(Parts());
    HWND h = Open(dialog);
    {
        test::ModalScript type([&] {
            login::CRandomCheck& check = dialog.Verification();
            if (!check.Hwnd() || check.ExpectedCode().empty()) return false;
            ::SetDlgItemTextW(check.Hwnd(), IDC_RANDOM_CODE, check.ExpectedCode().c_str());
            Click(check.Hwnd(), IDOK);
            return true;
        });
        Click(h, IDOK);
    }
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(site_.calls.back(), L"connect");
    EXPECT_TRUE(site_.atConnect.verificationRequired);
    EXPECT_TRUE(site_.atConnect.verifiedLogin);

    // Cancel in the verification ends the server list too, with the control left disconnected.
    site_.calls.clear();
    connection_.Lock()->verifiedLogin = false;
    h = Open(dialog);
    {
        test::ModalScript cancel([&] {
            if (!dialog.Verification().Hwnd()) return false;
            Click(dialog.Verification().Hwnd(), IDCANCEL);
            return true;
        });
        Click(h, IDOK);
    }
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(site_.calls.back(), L"device 0");
    EXPECT_FALSE(connection_.Lock()->verifiedLogin);
    EXPECT_TRUE(connection_.Lock()->verificationRequired);
}

TEST_F(ServerList, MenuCommandDisconnectsThenShowsTheDialog) {
    login::ReConnect dialog(Parts());
    bool shown = false;
    test::ModalScript cancel([&] {
        if (!dialog.Hwnd()) return false;
        shown = true;
        EXPECT_EQ(::GetParent(dialog.Hwnd()), owner_);
        Click(dialog.Hwnd(), IDCANCEL);
        return true;
    });
    EXPECT_EQ(dialog.ShowChangeSVRDlg(), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(site_.calls, std::vector<std::wstring>{L"menu disconnect"});
}

TEST_F(ServerList, CloseEndsAnOpenDialogAndItsVerification) {
    answer_ = VerificationAnswer::Wanted;
    login::ReConnect dialog(Parts());
    HWND h = Open(dialog);
    test::ModalScript close([&] {
        if (!dialog.Verification().Hwnd()) return false;
        dialog.Close();
        return true;
    });
    Click(h, IDOK);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_NE(site_.calls.back(), L"connect");
}

// The real query, against a side-channel server on loopback.
class ServerListQuery : public ::testing::Test {
    win::Winsock winsock_;  // the fake servers' listeners need it
};

TEST_F(ServerListQuery, AsksTheServerAndLogsOut) {
    support::SideScript script;
    script.replies[0x13] = {1};
    support::FakeSideServer server(script);
    EXPECT_EQ(login::QueryVerification(server.Address(), server.CommandPort(), server.DataPort(), 5000),
              VerificationAnswer::Wanted);
    std::vector<support::SideSession> sessions = server.Sessions();
    ASSERT_EQ(sessions.size(), 1u);
    // The connection type, the query, the logout.
    EXPECT_EQ(sessions[0].command, (support::Bytes{0x01, 0x00, 0x00, 0x00, 0x13, 0x00, 0x03, 0x00}));

    script.replies[0x13] = {0};
    server.SetScript(script);
    EXPECT_EQ(login::QueryVerification(server.Address(), server.CommandPort(), server.DataPort(), 5000),
              VerificationAnswer::NotWanted);
}

TEST_F(ServerListQuery, StreamHubAndFailuresHaveTheirAnswers) {
    support::SideScript hub;
    hub.greeting = support::Cat({support::Text("KoRb"), support::U32(1), support::U32(2), support::U32(3)});
    support::FakeSideServer hubServer(hub);
    EXPECT_EQ(login::QueryVerification(hubServer.Address(), hubServer.CommandPort(), hubServer.DataPort(), 5000),
              VerificationAnswer::StreamHub);

    // A server that stops answering after its greeting, or after the ready word, is given up on in time.
    for (size_t cutAfter : {size_t{4}, size_t{12}}) {
        support::SideScript silent;
        silent.replies[0x13] = {1};
        silent.cut = support::SideScript::Cut::Stall;
        silent.cutAfter = cutAfter;
        support::FakeSideServer stalled(silent);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(login::QueryVerification(stalled.Address(), stalled.CommandPort(), stalled.DataPort(), 500),
                  VerificationAnswer::NotWanted);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << cutAfter;
    }

    // A server that drips its answers a byte at a time, each well within the limit, is given up
    // on once the whole query has taken it: 13 bytes at 100 ms would take 1.3 s.
    support::SideScript dripping;
    dripping.replies[0x13] = {1};
    dripping.byteByByte = true;
    dripping.byteGapMs = 100;
    support::FakeSideServer slow(dripping);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(login::QueryVerification(slow.Address(), slow.CommandPort(), slow.DataPort(), 400),
              VerificationAnswer::NotWanted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));

    // Nobody listening.
    uint16_t port = 0;
    {
        support::FakeSideServer gone;
        port = gone.CommandPort();
    }
    EXPECT_EQ(login::QueryVerification(L"127.0.0.1", port, port, 1000), VerificationAnswer::NotWanted);
}

}  // namespace

namespace look {

// The string table of the install folder (OMBRIX_INSTALL, a path of the build machine, which Wine
// shows as drive Z:).
std::wstring StringTablePath() {
    wchar_t folder[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"OMBRIX_INSTALL", folder, MAX_PATH);
    std::wstring path = folder;
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path + L"\\Wordlist_8200.xml";
}

void PumpFor(DWORD ms) {
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < ms) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(10);
    }
}

}  // namespace look

// Not run by default: shows both dialogs in English for a few seconds each, to be looked at
// (--gtest_also_run_disabled_tests --gtest_filter='*ShownForALook*'). OMBRIX_PICTURE_DEPTH sets
// the verification picture's depth.
TEST_F(ServerList, DISABLED_ShownForALook) {
    lang::CLanguage language(0x409);
    ASSERT_TRUE(language.Load(look::StringTablePath()));
    login::ServerListFile(path_).Save({L"Lobby", L"10.0.0.5", L"admin", L"abc", L"5550", L"4550", L"6550"});
    login::ReConnect::Parts parts = Parts();
    parts.look = {[&](std::wstring_view key) { return language.GetString(key); }, language.GetFont(), false};
    login::ReConnect dialog(parts);
    ASSERT_TRUE(dialog.Create(owner_));
    ::ShowWindow(dialog.Hwnd(), SW_SHOW);
    Choose(dialog.Hwnd(), L"Lobby");
    look::PumpFor(10000);
    Click(dialog.Hwnd(), IDCANCEL);

    wchar_t depth[8] = {};
    ::GetEnvironmentVariableW(L"OMBRIX_PICTURE_DEPTH", depth, 8);
    dialog.Verification().SetPictureDepth(std::wcstol(depth, nullptr, 10));
    test::ModalScript wait([start = ::GetTickCount(), &dialog] {
        if (::GetTickCount() - start < 10000) return false;
        Click(dialog.Verification().Hwnd(), IDCANCEL);
        return true;
    });
    dialog.Verification().DoModal(owner_);
}
