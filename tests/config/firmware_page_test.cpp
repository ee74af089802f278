// The firmware page hosted in a plain window, with a site that records what the page asks of the
// control: the file check against the device, the version text, the request it sends, and how the
// library's reports show as lines and on the bar.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/quiet_site.h"
#include "config/config_messages.h"
#include "config/firmware_page.h"
#include "firmware_page_ids.h"
#include "platform/firmware_upgrade.h"
#include "win/handle.h"
#include "win/window.h"

namespace {

using config::CFramewareUpDlg;
using streamclient::FirmwareStatus;
using streamclient::InfoCode;

class Site final : public config::QuietConfigSite {
  public:
    int32_t playState = 1;
    int32_t deviceType = 4300;
    int answer = IDYES;
    std::vector<std::wstring> boxes;  // the keys of the message boxes shown
    int disconnects = 0;
    int stops = 0;
    std::vector<InfoCode> sent;
    streamclient::FirmwareUpgradeRequest request{};
    bool pageOpen = false;
    bool upgradeInProgress = false;
    bool startAccepted = true;          // what the library answers to the start
    std::function<void()> whileAsking;  // runs inside the next message box

    win::DialogLook Look() override {
        return {[this](std::wstring_view key) { return Text(key); }, nullptr, false};
    }
    std::wstring Text(std::wstring_view key) override { return L"<" + std::wstring(key) + L">"; }
    int ShowMessage(HWND, std::wstring_view key, UINT) override {
        boxes.emplace_back(key);
        if (whileAsking) std::exchange(whileAsking, nullptr)();
        return answer;
    }
    bool SendBlock(InfoCode code, void* block) override {
        sent.push_back(code);
        if (code != InfoCode::FirmwareUpgradeStart) return true;
        if (block) std::memcpy(&request, block, sizeof request);
        return startAccepted;
    }
    bool Query(InfoCode, void*) override { return false; }
    std::wstring HostText() override { return L"camera.example"; }
    int32_t CurrentCamera() override { return 0; }
    HIMAGELIST SmallImages() override { return nullptr; }
    int32_t DisplayMode() override { return 0; }

    int32_t PlayState() override { return playState; }
    int32_t DeviceType() override { return deviceType; }
    void DisconnectStep() override { ++disconnects; }
    std::wstring ResolvedHost() override { return L"10.1.2.3"; }
    int32_t CommandPort() override { return 6001; }
    std::wstring DecodedUser() override { return L"admin"; }
    std::wstring DecodedPassword() override { return L"pa55"; }
    void SetFirmwarePageOpen(bool open) override { pageOpen = open; }
    void SetUpgradeInProgress(bool on) override { upgradeInProgress = on; }
    bool StopFirmwareUpgrade() override {
        ++stops;
        return true;
    }
};

class Parent final : public win::Window {
  public:
    Parent() { Create(L"OmbrixFirmwarePageTestParent", 0, WS_OVERLAPPEDWINDOW, L"", 0, 0, 640, 480, nullptr, nullptr); }
};

std::wstring WriteImage(const wchar_t* name, std::int32_t productId, std::int32_t version, std::size_t bytes = 32) {
    std::vector<std::uint8_t> image(bytes);
    if (bytes >= 20) {
        std::memcpy(&image[8], &productId, 4);
        std::memcpy(&image[16], &version, 4);
    }
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + name;
    win::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    ::WriteFile(file.Get(), image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
    return path;
}

std::wstring TextOf(HWND h) {
    wchar_t text[512] = {};
    ::GetWindowTextW(h, text, 512);
    return text;
}

TEST(FirmwareVersion, TheDigitsAreCutFromTheRight) {
    struct Case {
        int32_t version;
        const wchar_t* text;
    };
    const Case cases[] = {
        {102100115, L"v1.02 2010-01-15"},
        {1021091231, L"v10.21 2009-12-31"},
        {1100115, L"v.1 2010-01-15"},  // no major version
        {0, L"v. 200--0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(config::FormatVersion(c.version), c.text) << c.version;
}

TEST(FirmwareBar, BytesFillTheBarAndTheWholeImageIsFull) {
    EXPECT_EQ(config::BytesBarPosition(250, 1000), 25);
    EXPECT_EQ(config::BytesBarPosition(999, 1000), 99);
    EXPECT_EQ(config::BytesBarPosition(1000, 1000), 100);
    EXPECT_EQ(config::BytesBarPosition(5000, 1000), 100);
    EXPECT_EQ(config::BytesBarPosition(0xFFFFFFF0u, 0xFFFFFFFFu), 99);  // the total is taken unsigned
    EXPECT_EQ(config::BytesBarPosition(10, 0), std::nullopt);
}

TEST(FirmwareRequest, APathTheRequestCannotCarryUnchangedIsRefused) {
    EXPECT_TRUE(config::FitsRequestPath(L"C:\\images\\streamhub.img"));
    EXPECT_TRUE(config::FitsRequestPath(std::wstring(255, L'a')));
    EXPECT_FALSE(config::FitsRequestPath(std::wstring(256, L'a')));
    EXPECT_FALSE(config::FitsRequestPath(L"C:\\\u0416\u0417.img"));  // not in the code page
}

TEST(FirmwareProduct, DeviceTypesWithoutARowAcceptAnyImage) {
    EXPECT_EQ(config::ExpectedProductId(4300), 550);
    EXPECT_EQ(config::ExpectedProductId(4011), 505);
    EXPECT_EQ(config::ExpectedProductId(0), 21334);
    EXPECT_EQ(config::ExpectedProductId(2), std::nullopt);
}

class FirmwarePage : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(page.Create(parent.Hwnd()));
        EXPECT_TRUE(site.pageOpen);
    }
    HWND Item(int id) { return page.Item(id); }
    bool Enabled(int id) { return ::IsWindowEnabled(Item(id)) != FALSE; }
    std::vector<std::wstring> Lines() {
        std::vector<std::wstring> lines;
        HWND list = Item(IDC_FW_STATUS_LIST);
        const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[512] = {};
            ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            lines.emplace_back(text);
        }
        return lines;
    }
    int Bar() { return static_cast<int>(::SendMessageW(Item(IDC_FW_BAR), PBM_GETPOS, 0, 0)); }
    void Status(FirmwareStatus code, LPARAM value = 0) {
        ::SendMessageW(page.Hwnd(), config::WM_FW_UPGRADE_STATUS, static_cast<WPARAM>(code), value);
    }
    void Press(int id) { ::SendMessageW(page.Hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // A file accepted and the upgrade confirmed.
    void StartUpgrade() {
        ASSERT_TRUE(page.CheckFirmwareFile(WriteImage(L"fw_page.img", 550, 102100115), L"fw_page.img"));
        Press(IDC_FW_UPGRADE);
        ASSERT_TRUE(page.Upgrading());
    }

    Site site;
    Parent parent;
    CFramewareUpDlg page{site};
};

TEST_F(FirmwarePage, AnImageOfTheDeviceIsShownAndAnotherIsAFileError) {
    EXPECT_FALSE(Enabled(IDC_FW_UPGRADE));
    EXPECT_FALSE(Enabled(IDC_FW_CANCEL));
    EXPECT_EQ(TextOf(Item(IDC_FW_BROWSE)), L"<IDS_LIVE_BROWSER>");

    EXPECT_TRUE(page.CheckFirmwareFile(WriteImage(L"fw_550.img", 550, 102100115), L"fw_550.img"));
    EXPECT_EQ(TextOf(Item(IDC_FW_VERSION)), L"v1.02 2010-01-15");
    EXPECT_EQ(TextOf(Item(IDC_FW_FILE)), L"fw_550.img");
    EXPECT_TRUE(Enabled(IDC_FW_UPGRADE));
    EXPECT_TRUE(site.boxes.empty());

    struct Case {
        const char* what;
        std::wstring path;
    };
    const Case rejected[] = {
        {"another product", WriteImage(L"fw_551.img", 551, 102100115)},
        {"short", WriteImage(L"fw_short.img", 550, 1, 31)},
        {"missing", L"C:\\no\\such\\file.img"},
    };
    for (const Case& c : rejected) {
        SCOPED_TRACE(c.what);
        site.boxes.clear();
        EXPECT_FALSE(page.CheckFirmwareFile(c.path, L"x.img"));
        EXPECT_EQ(TextOf(Item(IDC_FW_VERSION)), L"- - - -");
        EXPECT_EQ(TextOf(Item(IDC_FW_FILE)), L"- - - -");
        EXPECT_FALSE(Enabled(IDC_FW_UPGRADE));
        EXPECT_EQ(site.boxes, std::vector<std::wstring>{L"IDS_FRAMEWARE_FILE_ERROR"});
    }
    Press(IDC_FW_UPGRADE);  // a rejected file is never sent, even when asked
    EXPECT_TRUE(site.sent.empty());

    site.deviceType = 2;  // a type without a row takes any product
    EXPECT_TRUE(page.CheckFirmwareFile(WriteImage(L"fw_any.img", 12345, 0), L"fw_any.img"));
    EXPECT_EQ(TextOf(Item(IDC_FW_VERSION)), L"v. 200--0");
}

TEST_F(FirmwarePage, UpdateDisconnectsAsksAndSendsTheRequest) {
    const std::wstring path = WriteImage(L"fw_send.img", 550, 102100115);
    ASSERT_TRUE(page.CheckFirmwareFile(path, L"fw_send.img"));

    site.answer = IDNO;
    Press(IDC_FW_UPGRADE);
    EXPECT_EQ(site.disconnects, 1) << "the disconnect runs before the question";
    EXPECT_EQ(site.boxes, std::vector<std::wstring>{L"IDS_FIRMWARE_WARNING"});
    EXPECT_TRUE(site.sent.empty());
    EXPECT_FALSE(Enabled(IDC_FW_CANCEL));
    EXPECT_FALSE(page.Upgrading());

    site.answer = IDYES;
    Press(IDC_FW_UPGRADE);
    ASSERT_EQ(site.sent, std::vector<InfoCode>{InfoCode::FirmwareUpgradeStart});
    const streamclient::FirmwareUpgradeRequest& r = site.request;
    EXPECT_STREQ(r.host, "10.1.2.3");
    EXPECT_EQ(std::string(r.path), std::string(path.begin(), path.end()));
    EXPECT_STREQ(r.fileName, "fw_send.img");
    EXPECT_EQ(r.commandPort, 6001);
    EXPECT_EQ(r.window, page.Hwnd());
    EXPECT_STREQ(r.user, "admin");
    EXPECT_STREQ(r.password, "pa55");
    EXPECT_EQ(r.reserved[0], 0);
    EXPECT_TRUE(page.Upgrading());
    EXPECT_TRUE(site.upgradeInProgress);
    EXPECT_FALSE(Enabled(IDC_FW_UPGRADE));
    EXPECT_TRUE(Enabled(IDC_FW_CANCEL));
}

TEST_F(FirmwarePage, TheReportsShowAsLinesAndOnTheBar) {
    StartUpgrade();
    ::SendMessageW(page.Hwnd(), config::WM_FW_UPGRADE_PROGRESS, 0, 3045);
    EXPECT_EQ(Lines().back(), L"<IDS_VS_FIRM_UPDATING> Step(3): % 45");
    EXPECT_EQ(Bar(), 60);

    Status(FirmwareStatus::BytesSent, 500);  // before any total: nothing to divide by
    EXPECT_EQ(Bar(), 60);
    Status(FirmwareStatus::Uploading);
    Status(FirmwareStatus::Total, 1000);
    EXPECT_EQ(Bar(), 0);
    Status(FirmwareStatus::BytesSent, 250);
    EXPECT_EQ(Bar(), 25);
    Status(FirmwareStatus::BytesSent, 1000);
    EXPECT_EQ(Bar(), 100) << "the whole image is a full bar";
    Status(static_cast<FirmwareStatus>(7));  // a code the page does not show
    EXPECT_EQ(Lines().back(), L"<IDS_VS_UPLOAD_FILES>");

    Status(FirmwareStatus::Finished);
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"<IDS_VS_FIRM_UPDATE_FINISHED>", L"<IDS_VS_PLS_RE_CONNECT>"}));
    EXPECT_EQ(Bar(), 100);
    EXPECT_FALSE(page.Upgrading());
    EXPECT_FALSE(site.upgradeInProgress);

    Status(FirmwareStatus::ServerClosed);  // only while upgrading
    EXPECT_EQ(Lines().size(), 2u);
    Status(FirmwareStatus::FormatError);
    Status(FirmwareStatus::OpenFileError);
    EXPECT_EQ(Lines().back(), L"Open file Error");
}

TEST_F(FirmwarePage, ALostConnectionLeavesCancelToStopTheUpgrade) {
    StartUpgrade();
    Status(FirmwareStatus::Disconnected);
    EXPECT_EQ(Lines().back(), L"<IDS_VS_NETWORK_DISCONNECT>");
    EXPECT_FALSE(site.upgradeInProgress);
    EXPECT_TRUE(page.Upgrading());

    site.boxes.clear();
    site.answer = IDNO;
    Press(IDC_FW_CANCEL);
    EXPECT_EQ(site.stops, 0);
    EXPECT_TRUE(page.Upgrading());

    site.answer = IDYES;
    ::SendMessageW(page.Hwnd(), WM_COMMAND, IDCANCEL, 0);  // Escape
    EXPECT_EQ(site.boxes.back(), L"IDS_FIRMWARE_WARNING_DISCONNECT");
    EXPECT_EQ(site.stops, 1);
    EXPECT_FALSE(page.Upgrading());
    EXPECT_TRUE(Enabled(IDC_FW_UPGRADE));
    EXPECT_FALSE(Enabled(IDC_FW_CANCEL));
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(page.IsWindow()) << "Escape never closes the page";

    Press(IDC_FW_CANCEL);  // not upgrading: nothing
    EXPECT_EQ(site.stops, 1);
}

TEST_F(FirmwarePage, ClosingThePageStopsTheUpgradeAndClearsItsFlags) {
    StartUpgrade();
    ::DestroyWindow(page.Hwnd());
    EXPECT_EQ(site.stops, 1);
    EXPECT_FALSE(site.pageOpen);
    EXPECT_FALSE(site.upgradeInProgress);
}

TEST_F(FirmwarePage, AStartTheLibraryRefusesEndsTheUpgradeAtOnce) {
    ASSERT_TRUE(page.CheckFirmwareFile(WriteImage(L"fw_refused.img", 550, 102100115), L"fw_refused.img"));
    site.startAccepted = false;
    Press(IDC_FW_UPGRADE);
    EXPECT_EQ(site.sent, std::vector<InfoCode>{InfoCode::FirmwareUpgradeStart});
    EXPECT_EQ(Lines(), std::vector<std::wstring>{L"<IDS_VS_FIRMWARE_UPGRADE_FAILE>"});
    EXPECT_FALSE(page.Upgrading());
    EXPECT_FALSE(site.upgradeInProgress);
    EXPECT_TRUE(Enabled(IDC_FW_UPGRADE));
    EXPECT_FALSE(Enabled(IDC_FW_CANCEL));
}

TEST_F(FirmwarePage, AFileChangedAfterItsCheckIsCheckedAgainBeforeItIsSent) {
    ASSERT_TRUE(page.CheckFirmwareFile(WriteImage(L"fw_swapped.img", 550, 102100115), L"fw_swapped.img"));
    site.whileAsking = [] { WriteImage(L"fw_swapped.img", 551, 102100115); };  // during the question
    Press(IDC_FW_UPGRADE);
    EXPECT_TRUE(site.sent.empty());
    EXPECT_EQ(site.boxes, (std::vector<std::wstring>{L"IDS_FIRMWARE_WARNING", L"IDS_FRAMEWARE_FILE_ERROR"}));
    EXPECT_FALSE(site.upgradeInProgress);
    EXPECT_FALSE(Enabled(IDC_FW_UPGRADE));
}

// The dialog can end while one of the page's questions is open: what the answer would have done is
// not done, and only the page's own end stops the upgrade.
TEST_F(FirmwarePage, APageClosedUnderItsQuestionDoesNothingMore) {
    ASSERT_TRUE(page.CheckFirmwareFile(WriteImage(L"fw_closed.img", 550, 102100115), L"fw_closed.img"));
    site.whileAsking = [this] { ::DestroyWindow(page.Hwnd()); };
    Press(IDC_FW_UPGRADE);
    EXPECT_TRUE(site.sent.empty());
    EXPECT_FALSE(site.upgradeInProgress);
    EXPECT_FALSE(page.Upgrading());
}

TEST_F(FirmwarePage, APageClosedUnderTheCancelQuestionStopsOnce) {
    StartUpgrade();
    const int stops = site.stops;
    site.whileAsking = [this] { ::DestroyWindow(page.Hwnd()); };
    Press(IDC_FW_CANCEL);
    EXPECT_EQ(site.stops, stops + 1) << "the page's end stops it, the answer does not again";
    EXPECT_FALSE(site.upgradeInProgress);
    EXPECT_FALSE(site.pageOpen);
}

TEST_F(FirmwarePage, BrowseDoesNothingWhileTheControlDoesNotPlay) {
    site.playState = 0;
    Press(IDC_FW_BROWSE);  // a file dialog would run modally here and never return
    EXPECT_EQ(TextOf(Item(IDC_FW_FILE)), L"- - - -");
}

}  // namespace
