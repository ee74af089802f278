#include "link/control_menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/menu_items.h"
#include "core/private_messages.h"
#include "fixture.h"
#include "link_fixture.h"
#include "win/window.h"

namespace {

// The control's window as far as the menus see it: it runs the command updates when a popup
// opens, notes which popups opened, and ends a popup on its timer.
class Owner : public win::Window {
  public:
    explicit Owner(win::CommandUpdates& updates) : updates_(updates) {
        Create(L"OmbrixLinkMenuOwner", 0, WS_POPUP, L"", 0, 0, 100, 100, nullptr, nullptr);
    }
    std::vector<HMENU> opened;
    std::function<void()> whileOpen;

    // The next popup ends as soon as it has opened.
    void EndNextPopup() { ::SetTimer(Hwnd(), 1, 50, nullptr); }

  protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        if (msg == WM_INITMENUPOPUP) {
            opened.push_back(reinterpret_cast<HMENU>(wp));
            updates_.HandleMessage(msg, wp, lp);
            result = 0;
            return true;
        }
        if (msg == WM_TIMER) {
            ::KillTimer(Hwnd(), 1);
            if (whileOpen) whileOpen();
            ::EndMenu();
            return true;
        }
        return false;
    }

  private:
    win::CommandUpdates& updates_;
};

std::vector<UINT> Ids(const win::PopupMenu* menu) {
    std::vector<UINT> ids;
    for (int i = 0; menu && i < menu->Count(); ++i)
        ids.push_back(::GetMenuItemID(menu->Get(), i));
    return ids;
}

class Menus : public test::LinkFixture {
  protected:
    Menus() : owner(updates) {
        window = owner.Hwnd();
        menus.Create();
        Drain();
    }
    ~Menus() override { menus.Destroy(); }

    void Play(int version, bool device = false) {
        state.serverVersion = version;
        status.SetPlayState(core::PlayState::Playing);
        connection.Lock()->device.mode = device ? core::DeviceMode::Device : core::DeviceMode::Server;
    }
    // The private messages posted to the window since the last call.
    std::vector<std::pair<UINT, WPARAM>> Drain() {
        std::vector<std::pair<UINT, WPARAM>> posted;
        MSG msg;
        while (::PeekMessageW(&msg, window, WM_USER - 0x400, 0x7FFF, PM_REMOVE))
            if (msg.message != WM_TIMER) posted.emplace_back(msg.message, msg.wParam);
        return posted;
    }

    Owner owner;
};

TEST_F(Menus, CreationBuildsEachMenu) {
    EXPECT_EQ(Ids(menus.MainMenu()), (std::vector<UINT>{3000, 3001, 3002, 3006, 3007, 3005, 3003, 3004}));
    EXPECT_EQ(Ids(menus.OptionMenu()), (std::vector<UINT>{164, 2855, 179, 163, 186, 5191, 173}));
    EXPECT_EQ(Ids(menus.ZoomMenu()), (std::vector<UINT>{8258, 21262}));
    EXPECT_EQ(menus.CameraMenu()->Count(), 0);
    const win::PopupMenu& option = *menus.OptionMenu();
    EXPECT_FALSE(option.IsEnabled(164));
    EXPECT_FALSE(option.IsEnabled(2855));
    EXPECT_FALSE(option.IsEnabled(179));
    EXPECT_TRUE(option.IsEnabled(163));
    EXPECT_TRUE(option.IsChecked(173));

    wchar_t text[64] = {};
    ::GetMenuStringW(menus.MainMenu()->Get(), 3007, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"IDS_FULLSCREEN");  // the fixture's texts are their keys
}

// In the display mode that shows the camera names the item is offered even without a stream.
TEST_F(Menus, TheCameraNameItemIsOfferedInItsDisplayModeAlone) {
    displayMode = 10;
    owner.EndNextPopup();
    menus.ShowSYSMenu();
    EXPECT_TRUE(menus.OptionMenu()->IsEnabled(186));
    displayMode = 0;
    owner.EndNextPopup();
    menus.ShowSYSMenu();
    EXPECT_FALSE(menus.OptionMenu()->IsEnabled(186));
}

TEST_F(Menus, BeforeLoginTheCameraAndZoomMenusStayClosed) {
    EXPECT_FALSE(menus.ShowCamMenuX());
    EXPECT_TRUE(menus.ShowZoomMenu());
    EXPECT_TRUE(owner.opened.empty());

    connection.Lock()->loggedIn = true;
    owner.EndNextPopup();
    EXPECT_TRUE(menus.ShowCamMenuX());
    EXPECT_EQ(owner.opened, std::vector<HMENU>{menus.CameraMenu()->Get()});
}

TEST_F(Menus, SystemMenuIsRebuiltAndRuledAsItOpens) {
    int motionOff = 0;
    menus.SetActions({.motionNotifyOff = [&] { ++motionOff; }});
    Play(6000);
    cameraNameSwitch = true;
    owner.EndNextPopup();
    EXPECT_TRUE(menus.ShowSYSMenu());
    EXPECT_EQ(motionOff, 1);  // a server too old for alarm notification
    ASSERT_EQ(owner.opened, std::vector<HMENU>{menus.OptionMenu()->Get()});
    const win::PopupMenu& option = *menus.OptionMenu();
    EXPECT_EQ(Ids(&option), (std::vector<UINT>{164, 2855, 179, 163, 186, 5191}));
    EXPECT_FALSE(option.IsEnabled(164));  // a server below 6100
    EXPECT_FALSE(option.IsEnabled(2855));
    EXPECT_FALSE(option.IsEnabled(179));
    EXPECT_TRUE(option.IsEnabled(5191));
    EXPECT_FALSE(option.IsEnabled(186));
    EXPECT_TRUE(option.IsChecked(186));

    Play(8300, true);
    owner.EndNextPopup();
    menus.ShowSYSMenu();
    EXPECT_EQ(Ids(menus.OptionMenu()), (std::vector<UINT>{164, 2855, 179, 186, 5191}));
    EXPECT_TRUE(menus.OptionMenu()->IsEnabled(179));
    EXPECT_EQ(motionOff, 1);
}

TEST_F(Menus, ShortOptionMenusLackTheirItemsUntilTheNextRebuild) {
    owner.EndNextPopup();
    Set(106);
    EXPECT_EQ(Ids(menus.OptionMenu()), (std::vector<UINT>{186, 173}));
    owner.EndNextPopup();
    Set(219);
    EXPECT_EQ(Ids(menus.OptionMenu()), (std::vector<UINT>{186, 173}));
    owner.EndNextPopup();
    menus.ShowSYSMenu();
    owner.EndNextPopup();
    Set(219);
    EXPECT_EQ(Ids(menus.OptionMenu()), (std::vector<UINT>{164, 186, 5191}));
    EXPECT_EQ(owner.opened.size(), 4u);
}

TEST_F(Menus, CameraMenuIsRebuiltAtLogin) {
    std::vector<streamclient::CameraEntry> first(3), second(2);
    const char* names[] = {"Gate", "Hall", "Yard"};
    for (int i = 0; i < 3; ++i) {
        std::strcpy(first[i].name, names[i]);
        first[i].valid = i != 1;
    }
    std::strcpy(second[0].name, "Sub");
    second[0].valid = 1;
    streamclient::ServerInfo info{};
    info.cameraCount = 3;
    info.cameras = first.data();
    info.subCameraCount = 2;
    info.subCameras = second.data();
    Login(info);
    connection.Lock()->camera = 2;

    menus.OnRebuildCameraMenu(0, 0);
    const win::PopupMenu& camera = *menus.CameraMenu();
    EXPECT_EQ(Ids(&camera), (std::vector<UINT>{64000, 64002, 0, 65000}));
    EXPECT_TRUE(camera.IsChecked(64002));
    EXPECT_FALSE(camera.IsChecked(64000));

    Set(134, 0);  // the second list is left out from now on
    menus.OnRebuildCameraMenu(0, 0);
    EXPECT_EQ(Ids(&camera), (std::vector<UINT>{64000, 64002}));

    menus.MarkCamera(core::CameraList::First, 0);
    EXPECT_TRUE(camera.IsChecked(64000));
    EXPECT_FALSE(camera.IsChecked(64002));
    menus.MarkCamera(core::CameraList::Second, 5);  // beyond the menu: nothing checked
    EXPECT_FALSE(camera.IsChecked(64000));
}

// A login that ends while a popup is open rebuilds the camera menu once the popup has closed, and
// a teardown meanwhile leaves nothing to rebuild.
TEST_F(Menus, ARebuildDuringAPopupWaitsForItToClose) {
    test::TestServer first(1), second(3);
    Login(first.info);
    menus.OnRebuildCameraMenu(0, 0);
    Login(second.info);
    int whileOpen = -1;
    owner.whileOpen = [&] {
        menus.OnRebuildCameraMenu(0, 0);
        menus.OnRebuildCameraMenu(0, 0);
        whileOpen = menus.CameraMenu()->Count();
    };
    owner.EndNextPopup();
    EXPECT_TRUE(menus.ShowCamMenuX());
    EXPECT_EQ(whileOpen, 1);  // the open menu was left alone
    EXPECT_EQ(Ids(menus.CameraMenu()), (std::vector<UINT>{64000, 64001, 64002}));

    owner.whileOpen = [&] {
        menus.OnRebuildCameraMenu(0, 0);
        menus.Destroy();
    };
    owner.EndNextPopup();
    menus.OptionX();
    EXPECT_EQ(menus.CameraMenu(), nullptr);
}

TEST_F(Menus, CommandsPostOrRunTheirWork) {
    int connects = 0, fullScreens = 0;
    menus.SetActions({.connect = [&] { ++connects; }, .fullScreen = [&] { ++fullScreens; }});
    EXPECT_TRUE(routes.HandleMessage(WM_COMMAND, 64003, 0));  // as the window gets it
    EXPECT_TRUE(routes.HandleMessage(WM_COMMAND, 65010, 0));
    EXPECT_FALSE(routes.HandleMessage(WM_COMMAND, 8258, 0));  // the layout's own
    EXPECT_TRUE(menus.OnCommand(3000));
    EXPECT_TRUE(menus.OnCommand(3007));
    EXPECT_TRUE(menus.OnCommand(21262));
    EXPECT_TRUE(menus.OnCommand(3001));  // its action is not set: nothing happens
    EXPECT_FALSE(menus.OnCommand(64501));
    EXPECT_FALSE(menus.OnCommand(65011));
    EXPECT_FALSE(menus.OnCommand(3002));  // the snapshot's own
    EXPECT_FALSE(menus.OnCommand(3004));  // the server list's own
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(fullScreens, 2);
    Set(141, 4);
    EXPECT_EQ(Drain(), (std::vector<std::pair<UINT, WPARAM>>{
                           {ombrix::WM_OCX_CHANGE_CAMERA, 3},
                           {ombrix::WM_OCX_CHANGE_SUB_CAMERA, 10},
                           {ombrix::WM_OCX_CHANGE_SUB_CAMERA, 4},
                       }));
}

TEST_F(Menus, MarksOfOtherFeatures) {
    menus.MarkMegaPixelView(true);
    EXPECT_TRUE(menus.IsMegaPixelViewMarked());
    EXPECT_TRUE(menus.ZoomMenu()->IsChecked(8258));
    // No rule touches the zoom menu's items as it opens: the mark is the layout's alone.
    connection.Lock()->loggedIn = true;
    Play(8300);
    owner.EndNextPopup();
    menus.ShowZoomMenu();
    EXPECT_EQ(owner.opened, std::vector<HMENU>{menus.ZoomMenu()->Get()});
    EXPECT_TRUE(menus.IsMegaPixelViewMarked());
    EXPECT_TRUE(menus.ZoomMenu()->IsEnabled(8258));
    menus.MarkMegaPixelView(false);
    EXPECT_FALSE(menus.ZoomMenu()->IsChecked(8258));
    menus.MarkCameraName(true);
    EXPECT_TRUE(menus.IsCameraNameMarked());
    menus.MarkCameraName(false);
    EXPECT_FALSE(menus.IsCameraNameMarked());
    EXPECT_FALSE(menus.OptionMenu()->IsChecked(186));
    menus.MarkDirectDraw(false);
    EXPECT_FALSE(menus.OptionMenu()->IsChecked(173));
}

TEST_F(Menus, TeardownWhileAPopupIsOpen) {
    owner.whileOpen = [this] { menus.Destroy(); };
    owner.EndNextPopup();
    EXPECT_TRUE(menus.OptionX());
    EXPECT_EQ(menus.MainMenu(), nullptr);
    EXPECT_TRUE(menus.OptionX());  // nothing left to show
    EXPECT_EQ(owner.opened.size(), 1u);
}

}  // namespace
