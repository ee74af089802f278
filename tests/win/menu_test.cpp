#include "win/menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "win/window.h"

namespace {

// A window that runs the command updates when one of its popups opens.
class Owner : public win::Window {
  public:
    Owner() { Create(L"OmbrixMenuTestOwner", 0, WS_POPUP, L"", 0, 0, 100, 100, nullptr, nullptr); }

    win::CommandUpdates updates;
    std::vector<UINT> asked;
    bool endOnTimer = false;

  protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        if (updates.HandleMessage(msg, wp, lp)) {
            result = 0;
            return true;
        }
        if (msg == WM_TIMER && endOnTimer) {
            ::KillTimer(Hwnd(), 1);
            ::EndMenu();
            return true;
        }
        return false;
    }
};

void Open(Owner& owner, const win::PopupMenu& menu) {
    ::SendMessageW(owner.Hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu.Get()), MAKELPARAM(0, FALSE));
}

TEST(PopupMenu, ItemsAreAddedCheckedEnabledAndRemoved) {
    win::PopupMenu menu;
    menu.Append(3000, L"Play");
    menu.Append(164, L"Alarm Notification", false);
    menu.AppendSeparator();
    menu.Append(173, L"Enable DirectDraw", true, true);
    EXPECT_EQ(menu.Count(), 4);
    EXPECT_FALSE(menu.IsEnabled(164));
    EXPECT_TRUE(menu.IsChecked(173));
    menu.Enable(164, true);
    menu.Check(3000, true);
    EXPECT_TRUE(menu.IsEnabled(164));
    menu.UncheckAll();
    EXPECT_FALSE(menu.IsChecked(3000));
    EXPECT_FALSE(menu.IsChecked(173));
    EXPECT_TRUE(menu.Remove(164));
    EXPECT_FALSE(menu.Contains(164));
    EXPECT_FALSE(menu.Remove(164));
    menu.Clear();
    EXPECT_EQ(menu.Count(), 0);
}

TEST(CommandUpdates, EachItemWithAHandlerIsAskedWhenThePopupOpens) {
    Owner owner;
    win::PopupMenu menu;
    menu.Append(163, L"Change Server");
    menu.Append(164, L"Alarm Notification", false);
    menu.AppendSeparator();
    menu.Append(186, L"Show Camera Name", false, true);  // no handler: keeps its state
    menu.Append(64001, L"Camera 2");
    owner.updates.Add(163, [](win::CommandUi& ui) { ui.Enable(false); });
    owner.updates.Add(164, [](win::CommandUi& ui) {
        ui.Enable(true);
        ui.Check(true);
    });
    owner.updates.AddRange(64000, 64500, [&](win::CommandUi& ui) { owner.asked.push_back(ui.Id()); });
    Open(owner, menu);
    EXPECT_FALSE(menu.IsEnabled(163));
    EXPECT_TRUE(menu.IsEnabled(164));
    EXPECT_TRUE(menu.IsChecked(164));
    EXPECT_FALSE(menu.IsEnabled(186));
    EXPECT_TRUE(menu.IsChecked(186));
    EXPECT_EQ(owner.asked, std::vector<UINT>{64001});
}

TEST(CommandUpdates, ASubmenuIsAskedUnderItsFirstItemAndMayBeRefilled) {
    Owner owner;
    win::PopupMenu menu, codecs;
    codecs.Append(50000, L"MPEG4");
    HMENU sub = menu.AppendSubmenu(L"Codec", std::move(codecs));
    menu.Append(21262, L"Full Screen");
    owner.updates.AddRange(50000, 53000, [](win::CommandUi& ui) {
        ASSERT_NE(ui.Submenu(), nullptr);
        ::AppendMenuW(ui.Submenu(), MF_STRING, 50001, L"H.264");
        ui.Enable(false);  // the submenu's own item in its parent
    });
    Open(owner, menu);
    EXPECT_EQ(::GetMenuItemCount(sub), 2);
    EXPECT_TRUE(::GetMenuState(menu.Get(), 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_TRUE(menu.IsEnabled(21262));
}

TEST(CommandUpdates, AHandlerThatRemovesItsItemDoesNotSkipTheNext) {
    Owner owner;
    win::PopupMenu menu;
    menu.Append(163, L"Change Server");
    menu.Append(173, L"Enable DirectDraw");
    menu.Append(5191, L"Image Enhancement");
    owner.updates.Add(173, [&](win::CommandUi& ui) { menu.Remove(ui.Id()); });
    owner.updates.Add(5191, [&](win::CommandUi& ui) { owner.asked.push_back(ui.Id()); });
    Open(owner, menu);
    EXPECT_EQ(menu.Count(), 2);
    EXPECT_EQ(owner.asked, std::vector<UINT>{5191});
}

TEST(CommandUpdates, TrackingAPopupRunsTheUpdatesFirst) {
    Owner owner;
    win::PopupMenu menu;
    menu.Append(7251, L"PTZ Control Panel...", false);
    menu.Append(7252, L"Visual PTZ", false);
    owner.updates.AddRange(7251, 7252, [&](win::CommandUi& ui) {
        owner.asked.push_back(ui.Id());
        ui.Enable(true);
    });
    owner.endOnTimer = true;
    ::SetTimer(owner.Hwnd(), 1, 100, nullptr);
    EXPECT_EQ(menu.TrackAtCursor(owner.Hwnd(), TPM_RIGHTBUTTON | TPM_RETURNCMD), 0u);  // ended, none chosen
    EXPECT_EQ(owner.asked, (std::vector<UINT>{7251, 7252}));
    EXPECT_TRUE(menu.IsEnabled(7251));
}

}  // namespace

namespace {

TEST(CommandRoutes, AMenuCommandReachesTheHandlerOfItsIdOrRange) {
    win::CommandRoutes routes;
    std::vector<UINT> heard;
    routes.Add(163, [&](UINT id) { heard.push_back(id); });
    routes.AddRange(64000, 64500, [&](UINT id) { heard.push_back(id); });

    EXPECT_TRUE(routes.HandleMessage(WM_COMMAND, MAKEWPARAM(163, 0), 0));
    EXPECT_TRUE(routes.HandleMessage(WM_COMMAND, MAKEWPARAM(64003, 0), 0));
    EXPECT_FALSE(routes.HandleMessage(WM_COMMAND, MAKEWPARAM(64501, 0), 0));              // outside every range
    EXPECT_FALSE(routes.HandleMessage(WM_COMMAND, MAKEWPARAM(163, 1), 0));                // an accelerator
    EXPECT_FALSE(routes.HandleMessage(WM_COMMAND, MAKEWPARAM(163, BN_CLICKED), 0x1234));  // a control
    EXPECT_FALSE(routes.HandleMessage(WM_TIMER, 163, 0));
    EXPECT_EQ(heard, (std::vector<UINT>{163, 64003}));
}

}  // namespace
