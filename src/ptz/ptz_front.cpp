#include "ptz/ptz_front.h"

#include <memory>

#include "core/menu_items.h"
#include "core/message_box.h"
#include "core/private_messages.h"

namespace ptz {

namespace {

using Record = core::ServerInformation::Record;

const streamclient::CameraEntry* EntryOf(Record info, int32_t camera) noexcept {
    if (!info || !info->cameras || static_cast<uint32_t>(camera) >= info->cameraCount) return nullptr;
    return &info->cameras[camera];
}

bool FileExists(const std::wstring& path) noexcept {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// What the panel is opened with: the camera's blocks, read under the server information's lock.
struct PanelBlocks {
    bool known = false;  // the server information exists
    bool hasPTZ = false;
    domectl::PTZPanelOptions options{};
    domectl::PTZPanelCaps caps{};
};

}  // namespace

bool PTZMenuItemEnabled(UINT id, const PTZMenuFacts& facts) noexcept {
    const bool usable = facts.playing && facts.usable && facts.hasPTZ;
    switch (id) {
        case core::kNormalPTZPanel:
            // The panel and visual PTZ of the server route would hold the same control twice.
            return usable && !(facts.serverRoute && facts.visualOn);
        case core::kVisualPTZ:
            return usable;
        default:
            return false;
    }
}

PTZFrontEnds::PTZFrontEnds(Parts parts)
    : p_(std::move(parts)),
      panelLibrary_(p_.installFolder),
      stickLibrary_(p_.installFolder),
      panel_({panelLibrary_.Api(), p_.driver, p_.poster, nullptr, p_.rightToLeft}),
      stick_(stickLibrary_.Api(), p_.driver) {}

PTZFrontEnds::~PTZFrontEnds() {
    Close();
}

void PTZFrontEnds::Create(HWND control) {
    control_ = control;
    panel_.Attach(control);
    closeAfterTracking_ = false;
    if (menu_) return;
    win::PopupMenu menu;
    menu.Append(core::kNormalPTZPanel, p_.text(L"IDS_NORMAL_PTZ_PANNEL"));
    menu.Append(core::kVisualPTZ, p_.text(L"IDS_VISUAL_PTZ"), true, visualOn_);
    menu_ = std::move(menu);
}

void PTZFrontEnds::Close() noexcept {
    try {
        if (panel_.Exists()) panel_.Delete();
    } catch (...) {
        // The panel's lock could not be had: the panel goes with the library.
    }
    stick_.RemovePTZStick();
    if (tracking_) {
        // The menu goes once its tracking returns.
        closeAfterTracking_ = true;
        ::EndMenu();
        return;
    }
    menu_.reset();
}

void PTZFrontEnds::Register(win::CommandUpdates& updates, win::CommandRoutes& routes) {
    updates.Add(core::kNormalPTZPanel,
                [this](win::CommandUi& ui) { ui.Enable(PTZMenuItemEnabled(core::kNormalPTZPanel, Facts())); });
    updates.Add(core::kVisualPTZ, [this](win::CommandUi& ui) {
        ui.Enable(PTZMenuItemEnabled(core::kVisualPTZ, Facts()));
        ui.Check(visualOn_);
    });
    routes.Add(core::kNormalPTZPanel, [this](UINT) { OnPTZControl(); });
    routes.Add(core::kVisualPTZ, [this](UINT) { EnableVisualPTZ(!visualOn_); });
}

PTZMenuFacts PTZFrontEnds::Facts() {
    PTZMenuFacts facts;
    facts.playing = p_.playing();
    facts.usable = p_.usable();
    facts.hasPTZ = p_.driver.PTZDevice(p_.currentCamera());
    facts.serverRoute = ServerRoute();
    facts.visualOn = visualOn_;
    return facts;
}

void PTZFrontEnds::Message(std::wstring_view key, std::wstring_view captionKey) {
    core::ShowMessageBox(control_, p_.text(key), captionKey.empty() ? std::wstring() : p_.text(captionKey),
                         MB_ICONINFORMATION, p_.rightToLeft);
}

bool PTZFrontEnds::RefuseWithoutRight() {
    Message(L"IDS_2AUDIO_NO_PRIVILEGE", L"IDS_PTZ_CAPTION");
    return false;
}

// The menu and the panel

bool PTZFrontEnds::ShowPTZMenu() {
    if (!p_.loggedIn()) return false;
    if (ServerRoute() && !p_.hasPTZRight()) return RefuseWithoutRight();
    if (!menu_ || !control_ || tracking_) return false;
    tracking_ = true;
    menu_->TrackAtCursor(control_, 0);
    tracking_ = false;
    if (closeAfterTracking_) menu_.reset();
    return true;
}

bool PTZFrontEnds::PTZControlX() {
    OnPTZControl();
    return false;
}

void PTZFrontEnds::OnPTZControl() {
    if (!p_.playing() || !p_.usable()) return;
    SelectPTZStick();
    switch (p_.driver.CurrentRoute()) {
        case Route::Protocol:
            if (LocalPTZ* local = p_.driver.Local()) local->OpenLocalPTZPanel(nullptr);
            return;
        case Route::Server:
            break;
        case Route::None:
            return;
    }
    if (p_.serverVersion() >= kRefreshVisualPTZVersion) p_.poster.Post(ombrix::WM_OCX_REFRESH_VISUAL_PTZ);
    if (!p_.hasPTZRight()) {
        RefuseWithoutRight();
        return;
    }
    OpenPTZPanel({}, std::nullopt);
}

bool PTZFrontEnds::OpenFromPage(std::wstring_view folder, const POINT* at) {
    // Neither route's panel opens over a stream that is not playing, whoever calls.
    if (!p_.playing() || !p_.usable()) return false;
    SelectPTZStick();
    switch (p_.driver.CurrentRoute()) {
        case Route::Protocol: {
            LocalPTZ* local = p_.driver.Local();
            return local && local->OpenLocalPTZPanel(at);
        }
        case Route::Server:
            if (p_.serverVersion() >= kRefreshVisualPTZVersion) p_.poster.Post(ombrix::WM_OCX_REFRESH_VISUAL_PTZ);
            return OpenPTZPanel(folder, at ? std::optional<POINT>(*at) : std::nullopt);
        case Route::None:
            break;
    }
    return false;
}

bool PTZFrontEnds::OpenPTZPanel(std::wstring_view folder, std::optional<POINT> at) {
    const std::wstring files = folder.empty() ? p_.resourceFolder : std::wstring(folder);
    if (!p_.playing() || !p_.usable()) return false;
    // Without the library or one of its entry points there is no panel: the user is told, as for
    // its missing pictures.
    if (!panel_.Available() || files.empty() || !FileExists(files + L"\\" + domectl::kProbePicture)) {
        p_.poster.Post(ombrix::WM_OCX_PTZ_FILES_MISSING);
        return false;
    }
    const int16_t camera = p_.currentCamera();
    auto blocks = std::make_unique<PanelBlocks>();
    const std::wstring presetWord = p_.text(L"IDS_PTZ_PRESET");
    p_.serverInfo.With([&](Record info) {
        if (!info) return;
        blocks->known = true;
        const streamclient::CameraEntry* entry = EntryOf(info, camera);
        blocks->hasPTZ = entry && entry->ptzPresent != 0;
        FillPanelOptions(entry, presetWord, blocks->options);
        FillPanelCaps(entry, blocks->caps);
    });
    // The box is shown once the lock is let go.
    if (blocks->known && !blocks->hasPTZ) {
        Message(L"IDS_VS_PTZ_AVAILABLE", {});
        return false;
    }
    POINT where{};
    if (at)
        where = *at;
    else
        ::GetCursorPos(&where);
    return panel_.Open(camera, files, where, p_.driver.PowerOnOption(), blocks->options, blocks->caps);
}

void PTZFrontEnds::HidePanel() {
    switch (p_.driver.CurrentRoute()) {
        case Route::Protocol:
            if (LocalPTZ* local = p_.driver.Local()) local->HideControlDlg();
            break;
        case Route::Server:
            // The panel's hold goes with it: no panel is left to let go of the control.
            if (panel_.Exists()) panel_.Delete();
            break;
        case Route::None:
            break;
    }
}

// Visual PTZ

void PTZFrontEnds::MarkVisual(bool on) noexcept {
    visualOn_ = on;
    if (menu_) menu_->Check(core::kVisualPTZ, on);
}

bool PTZFrontEnds::EnableVisualPTZ(bool on) {
    if (!p_.playing()) {
        // Switched off after the stream ended (a disconnect): the check and the viewer's buttons
        // go too; the hold went with the disconnect.
        if (!on && visualOn_) {
            MarkVisual(false);
            p_.viewer.Tell(viewpane::VI_VISUAL_PTZ, 0);
        }
        return false;
    }
    SelectPTZStick();
    // In the control's own display visual PTZ is drawn by the analytics panel over the video;
    // without one only the menu's check changes, and the server's control is not taken with
    // nothing on screen to drive it or let it go.
    switch (p_.driver.CurrentRoute()) {
        case Route::Protocol: {
            LocalPTZ* local = p_.driver.Local();
            if (on) {
                if (!local || !local->CheckLocalPTZ()) return false;
                local->LoadLocalPTZCaps();
                MarkVisual(true);
                if (p_.viewer.IsGUIMode() && p_.visualIOGivesWay) p_.visualIOGivesWay();
                const int32_t seconds = kLocalVisualSeconds;
                p_.viewer.Tell(viewpane::VI_VISUAL_PTZ, 1);
                p_.viewer.Tell(viewpane::VI_PTZ_HOLD_TIME, 1, &seconds);
                if (!p_.viewer.IsGUIMode() && p_.analyticsPanel) p_.analyticsPanel(2);
            } else {
                // Every move stops, not only the tilt: a pan under way would go on.
                p_.driver.PTZStop();
                MarkVisual(false);
                const int32_t seconds = 0;
                p_.viewer.Tell(viewpane::VI_VISUAL_PTZ, 0);
                p_.viewer.Tell(viewpane::VI_PTZ_HOLD_TIME, 0, &seconds);
                if (p_.analyticsPanel) p_.analyticsPanel(0);
            }
            return true;
        }
        case Route::Server:
            if (on) {
                if (p_.serverVersion() >= kRefreshVisualPTZVersion) p_.poster.Post(ombrix::WM_OCX_REFRESH_VISUAL_PTZ);
                MarkVisual(true);
                const bool viewerMode = p_.viewer.IsGUIMode();
                if (viewerMode && p_.visualIOGivesWay) p_.visualIOGivesWay();
                if (!viewerMode && (!p_.analyticsPanel || !p_.analyticsPanel(4))) return true;
                p_.driver.ActivePTZ();
                p_.driver.SetHold(Hold::VisualPTZ, true);
                if (viewerMode) p_.viewer.Tell(viewpane::VI_VISUAL_PTZ, 1);
            } else {
                p_.driver.PTZStop();
                p_.driver.SetHold(Hold::VisualPTZ, false);
                MarkVisual(false);
                p_.driver.ReleasePTZIfUnheld();
                p_.viewer.Tell(viewpane::VI_VISUAL_PTZ, 0);
                if (p_.analyticsPanel) p_.analyticsPanel(0);
            }
            return true;
        case Route::None:
            break;
    }
    return true;
}

// The viewer's buttons, camera changes

void PTZFrontEnds::OnViewerPTZ(int32_t code, int32_t value) {
    if (code == viewpane::kPtzHoldOff) {
        const int32_t none = 0;
        p_.viewer.Tell(viewpane::VI_PTZ_HOLD_TIME, 0, &none);
    }
    p_.driver.OnViewerPTZ(code, value);
}

void PTZFrontEnds::OnCameraChange() {
    // Visual PTZ was the camera left's: it goes with its check and its panel.
    if (visualOn_) EnableVisualPTZ(false);
    if (p_.driver.CurrentRoute() == Route::Protocol) {
        if (LocalPTZ* local = p_.driver.Local()) local->OnCameraChanging();
    }
    // The control of the camera left is given back.
    p_.driver.ReleaseAllPTZHolds();
}

void PTZFrontEnds::OnViewerPadGone() {
    if (visualOn_) EnableVisualPTZ(false);
    // The viewer lets go of its own hold as its pane is hidden; this is for one that did not.
    if (p_.driver.IsHeld(Hold::Viewer)) {
        p_.driver.SetHold(Hold::Viewer, false);
        p_.driver.ReleasePTZIfUnheld();
    }
}

// Messages

LRESULT PTZFrontEnds::OnMsgHoldTime(WPARAM wp, LPARAM lp) {
    const HoldTime hold = p_.driver.LastHoldTime();
    if (p_.viewer.IsGUIMode()) {
        const int32_t seconds = hold.seconds;
        if (p_.driver.IsHeld(Hold::VisualPTZ)) p_.viewer.Tell(viewpane::VI_PTZ_HOLD_TIME, hold.running, &seconds);
        if (p_.driver.IsHeld(Hold::Viewer)) p_.viewer.Tell(viewpane::VI_PTZ_HOLD_TIME, hold.running, &seconds);
    }
    if (p_.driver.IsHeld(Hold::PanelPower)) panel_.ShowHoldTime(hold);
    return p_.driver.OnMsgHoldTime(wp, lp);
}

LRESULT PTZFrontEnds::OnMsgDeletePanel(WPARAM, LPARAM) {
    if (panel_.Exists()) panel_.Delete();
    return 0;
}

LRESULT PTZFrontEnds::OnMsgResetPanelTime(WPARAM, LPARAM) {
    panel_.ResetTime();
    return 0;
}

LRESULT PTZFrontEnds::OnMsgFilesMissing(WPARAM, LPARAM) {
    Message(L"IDS_VS_INSATLL_PTZ", {});
    p_.viewer.Tell(viewpane::VI_DISCONNECTED, 2);
    return 0;
}

LRESULT PTZFrontEnds::OnMsgVisualPTZ(WPARAM on, LPARAM) {
    EnableVisualPTZ(on != 0);
    return 0;
}

}  // namespace ptz
