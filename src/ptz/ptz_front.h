// The PTZ front ends of a control, besides the page's own calls: the PTZ menu (the panel and visual
// PTZ), the server route's on-screen panel with its count-down, the joystick, the viewer's PTZ
// buttons and visual PTZ in the viewer display modes. Each turns what the user does into the PTZ
// driver's operations; the driver holds the server's control and lets go when the last front end
// does. On the protocol route the panel and visual PTZ are the protocol library host's.
//
// Everything runs on the user-interface thread, but the joystick's callbacks (ptz_stick.h).
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/poster.h"
#include "core/server_information.h"
#include "media/viewer_link.h"
#include "ptz/ptz_driver.h"
#include "ptz/ptz_panel.h"
#include "ptz/ptz_stick.h"
#include "win/menu.h"

namespace ptz {

// What the PTZ menu's items depend on when it opens.
struct PTZMenuFacts {
    bool playing = false;
    bool usable = false;  // the video is not lost, the camera not off, the server not closed
    bool hasPTZ = false;  // the current camera's has-PTZ word
    bool serverRoute = false;
    bool visualOn = false;  // item 7252 is checked
};
// Whether item 7251 (the panel) or 7252 (visual PTZ) is enabled; false for other items.
bool PTZMenuItemEnabled(UINT id, const PTZMenuFacts& facts) noexcept;

// Servers from this version on refresh visual PTZ's preset and tour names on request.
inline constexpr int32_t kRefreshVisualPTZVersion = 7020;
// The hold time the viewer shows while visual PTZ of the protocol route is on.
inline constexpr int32_t kLocalVisualSeconds = 999;

class PTZFrontEnds {
  public:
    struct Parts {
        PTZDriver& driver;
        core::ServerInformation& serverInfo;
        core::MessagePoster& poster;
        media::ViewerLink& viewer;
        std::wstring installFolder;   // where the panel and joystick libraries lie
        std::wstring resourceFolder;  // the panel's pictures
        bool rightToLeft = false;
        std::function<std::wstring(std::wstring_view)> text;  // translated texts
        std::function<bool()> loggedIn;
        std::function<bool()> playing;
        std::function<bool()> usable;
        std::function<bool()> hasPTZRight;  // the user's right 4 on the control link
        std::function<int32_t()> serverVersion;
        std::function<int16_t()> currentCamera;
        // The control's own display: the analytics panel over the video shows visual PTZ (mode 2
        // the protocol route's, 4 the server's) or stops (0); true when it does. None: nothing to
        // show it with.
        std::function<bool(int mode)> analyticsPanel = {};
        // The viewer's display: visual I/O gives way to visual PTZ, with its check and its hold
        // of the outputs (the analytics panel does so itself in the control's own display).
        std::function<void()> visualIOGivesWay = {};
    };

    explicit PTZFrontEnds(Parts parts);
    PTZFrontEnds(const PTZFrontEnds&) = delete;
    PTZFrontEnds& operator=(const PTZFrontEnds&) = delete;
    ~PTZFrontEnds();

    // The control's window is made: the menu is built; it goes again at Close, with the panel and
    // the joystick's registration (the server's control is let go when nothing else holds it).
    void Create(HWND control);
    void Close() noexcept;
    // The update rules and commands of items 7251 and 7252.
    void Register(win::CommandUpdates& updates, win::CommandRoutes& routes);

    // Dispatch.
    bool PTZControlX();
    bool VisualPTZ(int32_t iEnable, int32_t /*reserve1*/, int32_t /*reserve2*/) { return EnableVisualPTZ(iEnable > 0); }

    // SetInfo. The panel at the page's point (null: the cursor) from its folder (empty: the
    // control's own); 94's menu; 116's hide.
    bool OpenFromPage(std::wstring_view folder, const POINT* at);
    bool ShowPTZMenu();
    bool EnableVisualPTZ(bool on);
    void HidePanel();

    // Menu 7251 and PTZControlX.
    void OnPTZControl();
    // The panel of the server route at `at` (none: the cursor), its pictures from `folder` (empty:
    // the control's own).
    bool OpenPTZPanel(std::wstring_view folder, std::optional<POINT> at);
    // The joystick: registered once, then selected.
    bool SelectPTZStick() { return stick_.SelectPTZStick(); }

    // The viewer's PTZ buttons (codes 6 to 36).
    void OnViewerPTZ(int32_t code, int32_t value);
    // A camera change: every hold goes, with the panel, visual PTZ and the protocol library's dialog.
    void OnCameraChange();
    // The viewer's PTZ buttons left the screen (a mode without them): so do the holds of the
    // server's control they kept (visual PTZ is switched off).
    void OnViewerPadGone();
    // Every disconnect: the joystick's registration goes.
    void OnDisconnect() noexcept { stick_.RemovePTZStick(); }

    // Private messages.
    LRESULT OnMsgHoldTime(WPARAM wp, LPARAM lp);
    LRESULT OnMsgDeletePanel(WPARAM, LPARAM);
    LRESULT OnMsgResetPanelTime(WPARAM, LPARAM);
    LRESULT OnMsgFilesMissing(WPARAM, LPARAM);
    LRESULT OnMsgVisualPTZ(WPARAM on, LPARAM);

    // What the menu shows, for the tests: null before Create and after Close.
    const win::PopupMenu* Menu() const noexcept { return menu_ ? &*menu_ : nullptr; }
    bool VisualOn() const noexcept { return visualOn_; }
    PTZMenuFacts Facts();

  private:
    bool ServerRoute() const { return p_.driver.CurrentRoute() == Route::Server; }
    // The box that tells a user without the PTZ right; false.
    bool RefuseWithoutRight();
    void MarkVisual(bool on) noexcept;
    void Message(std::wstring_view key, std::wstring_view captionKey);

    Parts p_;
    HWND control_ = nullptr;
    PanelLibrary panelLibrary_;
    StickLibrary stickLibrary_;
    PTZPanel panel_;
    PTZStick stick_;
    std::optional<win::PopupMenu> menu_;
    bool visualOn_ = false;  // item 7252's check, kept between showings
    bool tracking_ = false;
    bool closeAfterTracking_ = false;
};

}  // namespace ptz
