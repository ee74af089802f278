// The server PTZ setup mode with a recording client: the fill at a login (tabs that follow the
// valid cameras, a failed read that leaves nothing to save or its block unoffered), the saves,
// and the missing library's notice.
#include "ptz/setup_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <commctrl.h>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/server_info.h"
#include "ptz_setup_ids.h"
#include "support/null_client.h"

namespace {

namespace fs = std::filesystem;
using streamclient::InfoCode;
using streamclient::PTZCameraSetup;
using streamclient::PTZSettingsBlock;

// OMBRIX_INSTALL names the install folder as a path of the build machine; Wine shows that
// machine's root as drive Z:.
std::wstring InstallPTZFolder() {
    // If the variable is not set, the zeroed buffer stays an empty string and the function returns
    // just "\PTZ".
    wchar_t folder[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"OMBRIX_INSTALL", folder, MAX_PATH);
    std::wstring path = folder;
    // The leading slash has to be looked for before the slashes are turned round, or the drive
    // would never be added. "/opt/app" becomes "Z:/opt/app" here and "Z:\opt\app\PTZ" at the end.
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path + L"\\PTZ";
}

// The server's records: reads of 49 and 193 answer from here unless told to fail.
class RecordClient final : public test::NullClient {
  public:
    // Returns 0 for a failed read and then leaves data untouched. Commands other than the two
    // reads also get 0.
    std::uint8_t SendCommand(int, int camera, int command, std::uint32_t, void* data) noexcept override {
        if (command == streamclient::ToCommand(InfoCode::PTZSetup)) {
            if (camera == failSetupOf) return 0;
            PTZCameraSetup setup{};
            // Camera 2 alone is enabled and has a dome. Any other camera still answers a
            // successful read, with an empty dome name.
            setup.camera = camera;
            setup.enabled = camera == 2;
            std::strcpy(setup.domeName, camera == 2 ? "Pelco-P" : "");
            std::memcpy(data, &setup, sizeof setup);
            return 1;
        }
        if (command == streamclient::ToCommand(InfoCode::PTZSettingsBlock)) {
            if (failBlock) return 0;
            // Writes only the magic and one name into the caller's block; the other bytes stay as
            // the caller passed them.
            auto* block = static_cast<PTZSettingsBlock*>(data);
            block->magic = streamclient::kPTZSettingsMagic;
            std::strcpy(block->sections[2].presetNames[0], "Door");
            return 1;
        }
        return 0;
    }
    // No camera has number -1, so by default no setup read fails.
    int failSetupOf = -1;
    bool failBlock = false;
};

struct Poster final : core::MessagePoster {
    std::vector<ombrix::PrivateMessage> posted;
    // Keeps the message and delivers nothing. A posted fill request therefore has no effect in
    // these tests until LogIn calls the fill itself.
    bool Post(ombrix::PrivateMessage message, WPARAM, LPARAM) noexcept override {
        posted.push_back(message);
        return true;
    }
    void Repaint() noexcept override {}
};

struct Sent {
    InfoCode code;
    int camera;
};

class SetupModeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 460, 340, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(window);
        // With entries 0 and 1 invalid, the tabs 0 and 1 stand for cameras 2 and 3. Code that
        // mixed up tab position and camera number would fail the checks below.
        for (size_t c = 0; c < cameras.size(); ++c)
            cameras[c].valid = c >= 2;  // the first two entries are invalid
        info.serverType = 4001;
        info.cameraCount = static_cast<uint32_t>(cameras.size());
        info.cameras = cameras.data();
    }
    void TearDown() override {
        // The setup goes first because its callbacks capture this fixture and hand out its window.
        // The server information is cleared next, as its record points to info, and the window
        // goes last.
        setup.reset();
        serverInfo.Clear();
        ::DestroyWindow(window);
    }

    // Only builds the object, with callbacks that record what it sends. The folder decides whether
    // the setup library is found; a test then enters the mode with SetVSPtzMode.
    void Make(std::wstring folder) {
        setup = std::make_unique<ptz::ServerPTZSetup>(ptz::ServerPTZSetup::Setup{
            .client = clientObject,
            .serverInfo = serverInfo,
            .serverIndex = serverIndex,
            .poster = poster,
            .window = [this] { return window; },
            .currentCamera = [] { return 0; },
            .sendBlock =
                [this](InfoCode code, int32_t camera, void* block) {
                    // Recorded before the refusal is decided, so a refused send also counts in
                    // sent.
                    sent.push_back({code, camera});
                    if (code == InfoCode::SetPTZSetup && camera == refuseSetupOf) return false;
                    // Copied because the tests look at the block after the call has returned.
                    if (code == InfoCode::SetPTZConfig) std::memcpy(&lastBlock, block, sizeof lastBlock);
                    return true;
                },
            .hideVideo = {},
            .requestSize =
                [this](int w, int h) {
                    requested = {w, h};
                },
            .ptzFolder = [folder] { return folder; },
            .ptzResourceFolder = [folder] { return folder + L"\\PTZSetup_new\\PTZ_Res"; },
            .look = {.text = [](std::wstring_view key) {
                // Other keys come back as their own text, so a test can recognise a notice by its
                // key, such as IDS_CANTCNTSERVER.
                return key == L"IDS_RPB_CAMERA" ? std::wstring(L"Camera") : std::wstring(key);
            }}});
    }
    // Plays a successful connection: the server's record is attached first, since the fill takes
    // the cameras from it, and then the fill's handler is called directly. A second call plays a
    // reconnect.
    void LogIn() {
        serverInfo.Attach([this](core::ServerInformation::Record& record) { record = &info; });
        setup->OnFillVSPtzDlg(0, 0);
    }
    // Reads the labels back from the tab control itself, so the tests compare what a user would
    // see and not the dialog's own bookkeeping.
    std::vector<std::wstring> Tabs() {
        HWND tabs = setup->Dialog()->Item(IDC_VSPTZ_TAB);
        std::vector<std::wstring> texts;
        for (int i = 0; i < setup->Dialog()->TabCount(); ++i) {
            wchar_t text[32] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 32;
            ::SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            texts.push_back(text);
        }
        return texts;
    }

    HWND window = nullptr;
    RecordClient client;
    core::ClientObject clientObject{&client};
    core::ServerInformation serverInfo;
    std::atomic<int32_t> serverIndex{3};
    Poster poster;
    std::array<streamclient::CameraEntry, 4> cameras{};
    streamclient::ServerInfo info{};
    std::vector<Sent> sent;
    PTZSettingsBlock lastBlock{};
    SIZE requested{};
    int refuseSetupOf = -1;
    // Declared last and so destroyed first, before the client object, the server information and
    // the poster it was built with.
    std::unique_ptr<ptz::ServerPTZSetup> setup;
};

TEST_F(SetupModeTest, TabsFollowTheValidCamerasAndSavesGoForThem) {
    Make(InstallPTZFolder());
    EXPECT_TRUE(setup->SetVSPtzMode(1, {}));
    ASSERT_TRUE(setup->Dialog());
    EXPECT_TRUE(setup->Dialog()->IsPanelLoaded());
    // The style bit is tested because IsWindowVisible also asks whether the parents are visible,
    // and the fixture's window is never shown.
    EXPECT_TRUE(::GetWindowLongW(setup->Dialog()->Hwnd(), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(requested.cx, 446);
    EXPECT_EQ(requested.cy, 330);
    // Entering the mode with the library present posts nothing; the fill is requested by the
    // separate call below.
    EXPECT_TRUE(poster.posted.empty());

    setup->PostFillVSPtzDlg();
    EXPECT_EQ(poster.posted, (std::vector<ombrix::PrivateMessage>{ombrix::WM_OCX_FILL_VSPTZ_DLG}));
    LogIn();
    // Labels count from 1 and camera numbers from 0, so cameras 2 and 3 read "Camera(3)" and
    // "Camera(4)".
    EXPECT_EQ(Tabs(), (std::vector<std::wstring>{L"Camera(3)", L"Camera(4)"}));
    ptz::CSetupPTZ& page = setup->Dialog()->Page();
    EXPECT_EQ(page.CurrentCamera(), 2);
    EXPECT_STREQ(page.GetCameraSetup(2).domeName, "Pelco-P");
    EXPECT_STREQ(page.GetConfigBlock().sections[2].presetNames[0], "Door");

    sent.clear();
    setup->Dialog()->OnSave();
    // Each valid camera's record; the port's settings once, for the current camera.
    ASSERT_EQ(sent.size(), 3u);
    // The order matters: the current camera's record, then the port's settings, then the next
    // camera's record. The settings block is not part of this save and goes out through
    // SendConfigBlock below.
    EXPECT_EQ(sent[0].code, InfoCode::SetPTZSetup);
    EXPECT_EQ(sent[0].camera, 2);
    EXPECT_EQ(sent[1].code, InfoCode::SetPTZSerialSettings);
    EXPECT_EQ(sent[1].camera, 0);
    EXPECT_EQ(sent[2].code, InfoCode::SetPTZSetup);
    EXPECT_EQ(sent[2].camera, 3);
    EXPECT_TRUE(setup->Dialog()->SendConfigBlock());
    EXPECT_STREQ(lastBlock.sections[2].presetNames[0], "Door");
}

TEST_F(SetupModeTest, AFailedSaveStopsAndLeavesSaveDisabledUntilTheNextConnection) {
    Make(InstallPTZFolder());
    setup->SetVSPtzMode(1, {});
    ASSERT_TRUE(setup->Dialog());
    LogIn();
    ptz::CVSPtzDlg& dialog = *setup->Dialog();
    // The dialog's status reaches its controls through posted messages, so the thread's queue must
    // be emptied before the controls are looked at.
    const auto drain = [] {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
    };
    drain();  // the connection notice
    EXPECT_TRUE(::IsWindowEnabled(dialog.Item(IDC_VSPTZ_SAVE)));
    refuseSetupOf = 2;
    sent.clear();
    dialog.OnSave();
    ASSERT_EQ(sent.size(), 1u);  // camera 2's record, refused: nothing follows it
    EXPECT_EQ(sent[0].code, InfoCode::SetPTZSetup);
    drain();
    EXPECT_FALSE(::IsWindowEnabled(dialog.Item(IDC_VSPTZ_SAVE)));
    // The refusal disables the page's controls as well as the dialog's own Save, and the status
    // line appears.
    EXPECT_FALSE(::IsWindowEnabled(dialog.Page().Item(IDC_PTZ_SAVE)));
    EXPECT_FALSE(::IsWindowEnabled(dialog.Page().Item(IDC_PTZ_ENABLE)));
    EXPECT_TRUE(::GetWindowLongW(dialog.Item(IDC_VSPTZ_STATUS), GWL_STYLE) & WS_VISIBLE);
    wchar_t status[64] = {};
    ::GetWindowTextW(dialog.Item(IDC_VSPTZ_STATUS), status, 64);
    EXPECT_STREQ(status, L"IDS_CANTCNTSERVER");

    refuseSetupOf = -1;
    // A new fill is what lifts the failed state: Save is enabled again and the status line hidden.
    LogIn();
    drain();
    EXPECT_TRUE(::IsWindowEnabled(dialog.Item(IDC_VSPTZ_SAVE)));
    EXPECT_FALSE(::GetWindowLongW(dialog.Item(IDC_VSPTZ_STATUS), GWL_STYLE) & WS_VISIBLE);
}

TEST_F(SetupModeTest, AFailedReadLeavesNothingOfTheLastLoginToSave) {
    Make(InstallPTZFolder());
    setup->SetVSPtzMode(1, {});
    ASSERT_TRUE(setup->Dialog());
    LogIn();
    ASSERT_EQ(Tabs().size(), 2u);
    // The read of camera 2 still succeeds, yet no tab is left. One failed record empties the whole
    // fill, so a mixture of old and new records can't be saved.
    client.failSetupOf = 3;  // camera 2 read again, camera 3 not
    LogIn();
    EXPECT_TRUE(Tabs().empty());
    ptz::CVSPtzDlg& dialog = *setup->Dialog();
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    EXPECT_FALSE(::IsWindowEnabled(dialog.Item(IDC_VSPTZ_SAVE)));
    EXPECT_FALSE(::IsWindowEnabled(dialog.Page().Item(IDC_PTZ_SAVE)));
    sent.clear();
    // Called directly, past the disabled button, to show that the handlers themselves send
    // nothing.
    dialog.OnSave();
    EXPECT_FALSE(dialog.SendConfigBlock());
    EXPECT_TRUE(sent.empty());
}

// Unlike a failed camera record, a failed block keeps the tabs. Only the block is withheld:
// SendConfigBlock returns false before the send callback is reached.
TEST_F(SetupModeTest, ABlockWhoseReadFailedIsNeverWrittenBack) {
    Make(InstallPTZFolder());
    setup->SetVSPtzMode(1, {});
    ASSERT_TRUE(setup->Dialog());
    client.failBlock = true;
    LogIn();
    EXPECT_EQ(Tabs().size(), 2u);
    EXPECT_FALSE(setup->Dialog()->Page().IsConfigBlockRead());
    sent.clear();
    EXPECT_FALSE(setup->Dialog()->SendConfigBlock());
    EXPECT_TRUE(sent.empty());
}

TEST_F(SetupModeTest, WithoutTheLibraryTheMissingFilesNoticeIsPosted) {
    Make(L"C:\\no such folder");
    // Entering the mode succeeds even without the library. The dialog exists then, but it has no
    // panel and stays hidden.
    EXPECT_TRUE(setup->SetVSPtzMode(1, {}));
    ASSERT_TRUE(setup->Dialog());
    EXPECT_FALSE(setup->Dialog()->IsPanelLoaded());
    EXPECT_FALSE(::GetWindowLongW(setup->Dialog()->Hwnd(), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(poster.posted, (std::vector<ombrix::PrivateMessage>{ombrix::WM_OCX_PTZ_FILES_MISSING}));
    // A further attempt to create the dialog fails without posting the notice again.
    EXPECT_FALSE(setup->CreateVSPtzDlg());
    EXPECT_EQ(poster.posted.size(), 1u);
}

// SetVSPtzMode is not called here, so neither a fill request nor a disconnect has a dialog to
// concern and both stay silent.
TEST_F(SetupModeTest, OutsideTheModeNothingIsPosted) {
    Make(InstallPTZFolder());
    setup->PostFillVSPtzDlg();
    setup->NotifyVSPtzDlgDisconnected();
    EXPECT_TRUE(poster.posted.empty());
}

}  // namespace
