// The server PTZ setup mode through the dispatch interface, against the development server: the
// setup dialog in place of the video, filled at the login with a tab per camera, a setup changed
// in it and saved, and a preset name saved, each read back by a new login.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "page_fixture.h"

namespace systemtest {
namespace {

constexpr RECT kArea{10, 10, 370, 310};

// Ids of the dialog, its page and the preset dialog.
constexpr int kTab = 437, kStatus = 434;
constexpr int kDome = 1002, kBaud = 1003, kAddress = 228, kParity = 1005, kEnable = 351, kSave = 1018;
constexpr int kPresetSetup = 300, kFirstName = 900, kPresetSave = 470;

std::wstring Selected(HWND page, int id) {
    HWND combo = ::GetDlgItem(page, id);
    const auto i = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (i < 0) return {};
    wchar_t text[64] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return text;
}

// The entry of this text chosen, as the user's choice tells the page.
bool Choose(HWND page, int id, const wchar_t* text) {
    HWND combo = ::GetDlgItem(page, id);
    const auto i = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    if (i < 0) return false;
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    return true;
}

std::vector<std::wstring> TabTexts(HWND dialog) {
    HWND tabs = ::GetDlgItem(dialog, kTab);
    std::vector<std::wstring> texts;
    const auto n = ::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        wchar_t text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        ::SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        texts.push_back(text);
    }
    return texts;
}

// The tab at `position` selected, as the user's click tells the dialog.
void SelectTab(HWND dialog, int position) {
    HWND tabs = ::GetDlgItem(dialog, kTab);
    ::SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(position), 0);
    NMHDR header{tabs, static_cast<UINT_PTR>(kTab), static_cast<UINT>(TCN_SELCHANGE)};
    ::SendMessageW(dialog, WM_NOTIFY, kTab, reinterpret_cast<LPARAM>(&header));
}

// A pause for screenshots, when asked for.
void PauseForScreenshot() {
    if (const char* pause = std::getenv("OMBRIX_SCREENSHOT_PAUSE")) Pump(static_cast<DWORD>(std::atoi(pause)));
}

class PTZSetupTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        devserver::Options options;
        options.deviceMode = true;  // camera 0 has a Pelco-D dome at address 1
        options.deviceId = 4001;
        server = StartServer(options);
    }

    // A control in the setup mode, logged in; its dialog once the login filled it.
    std::unique_ptr<host::ControlContainer> Open(Recorder& recorder, HWND& dialog, HWND& page) {
        auto container = EmbedSignedIn(recorder, window.Hwnd(), kArea, *server);
        Put(*container, L"SvrType", int32_t{6000});
        win::Variant mode, reserved;
        V_VT(mode.Get()) = VT_I4;
        V_I4(mode.Get()) = 1;
        EXPECT_EQ(CallWith(*container, L"SetVSPtzMode", {*mode.Get(), *reserved.Get()}), -1);
        dialog = ChildDialogWith(window.Hwnd(), kTab);
        EXPECT_TRUE(dialog) << "no setup dialog";
        if (!dialog) return container;
        page = ChildDialogWith(dialog, kDome);
        EXPECT_TRUE(::IsWindowVisible(dialog));
        EXPECT_EQ(Call(*container, L"Connect"), -1);
        EXPECT_TRUE(Pump(10000, [&] {
            return TabTexts(dialog).size() == 4 && !::IsWindowVisible(::GetDlgItem(dialog, kStatus));
        })) << "the dialog was not filled";
        return container;
    }

    std::unique_ptr<devserver::DevServer> server;
    TestWindow window;
};

TEST_F(PTZSetupTest, TheLoginFillsTheDialogAndASavedSetupIsReadBack) {
    {
        Recorder recorder;
        HWND dialog = nullptr, page = nullptr;
        auto container = Open(recorder, dialog, page);
        ASSERT_TRUE(dialog && page);
        EXPECT_EQ(TabTexts(dialog),
                  (std::vector<std::wstring>{L"Camera(1)", L"Camera(2)", L"Camera(3)", L"Camera(4)"}));
        // Camera 0's dome, as the device keeps it.
        EXPECT_EQ(::SendMessageW(::GetDlgItem(page, kEnable), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(Selected(page, kDome), L"Pelco-D");
        EXPECT_EQ(Selected(page, kBaud), L"2400");
        EXPECT_EQ(Selected(page, kAddress), L"Addr: 1");
        EXPECT_EQ(Selected(page, kParity), L"None");
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, kDome)));
        EXPECT_FALSE(recorder.Has(L"OnPlay")) << "the setup mode played the camera";
        PauseForScreenshot();

        // Camera 2 (index 1): no dome yet, then Pelco-P at address 5, 9600 baud.
        SelectTab(dialog, 1);
        EXPECT_EQ(::SendMessageW(::GetDlgItem(page, kEnable), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, kDome)));
        ::SendMessageW(::GetDlgItem(page, kEnable), BM_SETCHECK, BST_CHECKED, 0);
        ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(kEnable, BN_CLICKED), 0);
        ASSERT_TRUE(Choose(page, kDome, L"Pelco-P"));
        ASSERT_TRUE(Choose(page, kAddress, L"Addr: 5"));
        ASSERT_TRUE(Choose(page, kBaud, L"9600"));
        ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(kSave, BN_CLICKED), 0);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, kSave)));
        Pump(300);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, kStatus))) << "the save failed";
        EXPECT_EQ(container->Close(), 0u);
    }
    Recorder recorder;
    HWND dialog = nullptr, page = nullptr;
    auto container = Open(recorder, dialog, page);
    ASSERT_TRUE(dialog && page);
    SelectTab(dialog, 1);
    EXPECT_EQ(::SendMessageW(::GetDlgItem(page, kEnable), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Selected(page, kDome), L"Pelco-P");
    EXPECT_EQ(Selected(page, kAddress), L"Addr: 5");
    EXPECT_EQ(Selected(page, kBaud), L"9600");
    // Camera 0's setup stayed.
    SelectTab(dialog, 0);
    EXPECT_EQ(Selected(page, kDome), L"Pelco-D");
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(PTZSetupTest, AServerThatCantBeReachedIsShownInTheStatusText) {
    Recorder recorder;
    auto container = EmbedSignedIn(recorder, window.Hwnd(), kArea, *server);
    server->Stop();
    win::Variant mode, reserved;
    V_VT(mode.Get()) = VT_I4;
    V_I4(mode.Get()) = 1;
    EXPECT_EQ(CallWith(*container, L"SetVSPtzMode", {*mode.Get(), *reserved.Get()}), -1);
    HWND dialog = ChildDialogWith(window.Hwnd(), kTab);
    ASSERT_TRUE(dialog);
    HWND status = ::GetDlgItem(dialog, kStatus);
    EXPECT_EQ(TextOf(status), L"Connecting to server...");
    EXPECT_EQ(Call(*container, L"Connect"), -1);
    EXPECT_TRUE(Pump(15000, [&] { return TextOf(status) == L"Cannot connect to the server."; }));
    EXPECT_TRUE(::IsWindowVisible(status));
    HWND page = ChildDialogWith(dialog, kDome);
    ASSERT_TRUE(page);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, kEnable)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, kSave)));
    EXPECT_TRUE(TabTexts(dialog).empty());
    PauseForScreenshot();
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(PTZSetupTest, APresetNameSavedReachesTheServersBlock) {
    // The page's Preset Setup button is hidden in its template; its command opens the dialog,
    // modally: `step` runs on the timer inside its loop with the dialog, and may end it.
    const auto withPresets = [](HWND page, const std::function<void(HWND)>& step) {
        bool done = false;
        const DWORD pause =
            std::getenv("OMBRIX_SCREENSHOT_PAUSE") ? std::atoi(std::getenv("OMBRIX_SCREENSHOT_PAUSE")) : 0;
        DWORD shown = 0;
        Script script([&] {
            HWND presets = FindDialog(L"Preset", true);
            if (!presets) return false;
            // A pause for screenshots, when asked for: the dialog stays open meanwhile.
            if (!shown) shown = ::GetTickCount();
            if (::GetTickCount() - shown < pause) return false;
            step(presets);
            done = true;
            return true;
        });
        ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(kPresetSetup, BN_CLICKED), 0);
        EXPECT_TRUE(Pump(5000 + pause, [&] { return done; })) << "no preset dialog";
        EXPECT_TRUE(Pump(3000, [] { return FindDialog(L"Preset", true) == nullptr; })) << "the dialog stayed";
    };
    const auto name = [](HWND presets, int i) {
        wchar_t text[64] = {};
        ::GetDlgItemTextW(presets, kFirstName + i, text, 64);
        return std::wstring(text);
    };
    {
        Recorder recorder;
        HWND dialog = nullptr, page = nullptr;
        auto container = Open(recorder, dialog, page);
        ASSERT_TRUE(dialog && page);
        withPresets(page, [&](HWND presets) {
            EXPECT_EQ(name(presets, 0), L"Preset 1");
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(presets, kPresetSave)));
            Type(presets, kFirstName + 1, L"Gate");
            Press(presets, kPresetSave);
        });
        EXPECT_EQ(container->Close(), 0u);
    }
    Recorder recorder;
    HWND dialog = nullptr, page = nullptr;
    auto container = Open(recorder, dialog, page);
    ASSERT_TRUE(dialog && page);
    withPresets(page, [&](HWND presets) {
        EXPECT_EQ(name(presets, 0), L"Preset 1");
        EXPECT_EQ(name(presets, 1), L"Gate");
        Press(presets, IDCANCEL);
    });
    EXPECT_EQ(container->Close(), 0u);
}

// The host closes the control while the preset dialog is modal: the dialog ends with it, and the
// control goes once the dialog's loop has returned.
TEST_F(PTZSetupTest, TheHostMayCloseTheControlWhileThePresetDialogIsOpen) {
    Recorder recorder;
    HWND dialog = nullptr, page = nullptr;
    auto container = Open(recorder, dialog, page);
    ASSERT_TRUE(dialog && page);
    bool closed = false;
    Script script([&] {
        if (!FindDialog(L"Preset", true)) return false;
        container->Close();
        closed = true;
        return true;
    });
    ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(kPresetSetup, BN_CLICKED), 0);
    EXPECT_TRUE(Pump(5000, [&] { return closed; }));
    EXPECT_TRUE(Pump(3000, [] { return FindDialog(L"Preset", true) == nullptr; })) << "the dialog stayed";
    EXPECT_FALSE(::IsWindow(dialog));
    container.reset();
    Pump(300);
}

}  // namespace
}  // namespace systemtest
