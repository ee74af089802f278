// The control's popup menus: main, camera, option and zoom. They are built when the control's
// window is created, shown by the dispatch methods and by SetInfo, and kept up to date by the
// command updates that run as each popup opens. Everything here runs on the user-interface
// thread; tracking a popup runs a modal loop, during which no lock of ours is held.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <optional>

#include "core/menu_marks.h"
#include "core/server_information.h"
#include "link/link_view.h"
#include "link/menu_rules.h"
#include "win/dialog.h"
#include "win/menu.h"

namespace link {

class ControlMenus final : public core::MenuMarks {
  public:
    // Menu commands whose work belongs to other features; one that is not set does nothing. The
    // items whose handlers are other features' own (show camera name, mega-pixel view, the dialogs)
    // are routed by those features.
    struct Actions {
        std::function<void()> connect;      // main menu: play
        std::function<void()> disconnect;   // main menu: stop, and change server
        std::function<void()> qualityMenu;  // main menu: quality
        std::function<void()> fullScreen;   // main and zoom menus
        // A rebuilt camera menu checked the current camera, of the first list: the viewer is told.
        std::function<void()> cameraChecked;
        // The option menu opened over a server too old for alarm notification.
        std::function<void()> motionNotifyOff;
    };

    struct Setup {
        win::TextLookup text;
        bool rightToLeft = false;
        std::function<HWND()> window;  // the owner of the popups and the target of their posts
        // The camera-name switch, which the video options own: the option menu's item shows it.
        std::function<bool()> cameraNameShown;
        // The DirectDraw option, which the video options own (on when not given).
        std::function<bool()> directDraw;
        // A local recording runs: the server list waits for its end.
        std::function<bool()> recording;
        // The display mode, which the viewer objects own (0, the own display, when not given).
        std::function<int32_t()> displayMode;
    };

    // Registers the update rules of the option menu and the commands of these menus.
    ControlMenus(Setup setup, const LinkView& link, core::ServerInformation& serverInfo, win::CommandUpdates& updates,
                 win::CommandRoutes& routes);
    ControlMenus(const ControlMenus&) = delete;
    ControlMenus& operator=(const ControlMenus&) = delete;

    void SetActions(Actions actions) { actions_ = std::move(actions); }

    // The control's creation builds the menus; its teardown destroys them (a popup still open is
    // closed first).
    void Create();
    void Destroy() noexcept;

    // Dispatch methods.
    bool OptionX();
    bool ShowCamMenuX();
    bool ShowSYSMenu();
    bool ShowZoomMenu();

    // SetInfo: the option menu without `items`, which stay removed until ShowSYSMenu rebuilds it.
    void ShowOptionMenuWithout(std::initializer_list<UINT> items);
    // SetInfo: whether the camera menu lists the second camera list (from the next rebuild).
    void SetSecondListShown(bool shown) noexcept { secondListShown_ = shown; }

    // WM_OCX_REBUILD_CAMERA_MENU, posted at each login. While a popup is open the rebuild waits
    // for it to close.
    LRESULT OnRebuildCameraMenu(WPARAM, LPARAM);
    // A command of these menus: true when the item is one whose work they know.
    bool OnCommand(UINT id);

    // core::MenuMarks
    void MarkCamera(core::CameraList list, int camera) noexcept override;
    void MarkCameraName(bool shown) noexcept override;
    bool IsCameraNameMarked() const noexcept override;
    void MarkDirectDraw(bool on) noexcept override;
    void MarkMegaPixelView(bool on) noexcept override;
    bool IsMegaPixelViewMarked() const noexcept override;

    // What the menus hold (null before Create and after Destroy), and what their items depend on.
    const win::PopupMenu* MainMenu() const noexcept { return main_ ? &*main_ : nullptr; }
    const win::PopupMenu* CameraMenu() const noexcept { return camera_ ? &*camera_ : nullptr; }
    const win::PopupMenu* OptionMenu() const noexcept { return option_ ? &*option_ : nullptr; }
    const win::PopupMenu* ZoomMenu() const noexcept { return zoom_ ? &*zoom_ : nullptr; }
    MenuFacts Facts() const;

  private:
    void BuildOptionMenu();
    void RebuildCameraMenu();
    void Register(win::CommandUpdates& updates, win::CommandRoutes& routes);
    void Track(const std::optional<win::PopupMenu>& menu);
    void Post(UINT message, WPARAM wp) const noexcept;
    static void Run(const std::function<void()>& action) {
        if (action) action();
    }

    Setup setup_;
    const LinkView& link_;
    core::ServerInformation& serverInfo_;
    Actions actions_;

    std::optional<win::PopupMenu> camera_;
    std::optional<win::PopupMenu> option_;
    std::optional<win::PopupMenu> zoom_;
    std::optional<win::PopupMenu> main_;

    bool secondListShown_ = true;
    bool tracking_ = false;
    bool destroyAfterTracking_ = false;
    bool rebuildAfterTracking_ = false;
};

}  // namespace link
