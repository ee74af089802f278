#include "link/control_menus.h"

#include "core/menu_items.h"
#include "core/private_messages.h"

namespace link {

namespace {

// The option menu's items, in their order, with their text keys; the first three start greyed
// and only their update rules enable them while the popup is open.
struct OptionEntry {
    UINT id;
    const wchar_t* key;
    bool enabled;
};
constexpr OptionEntry kOptionEntries[] = {
    {core::kAlarmNotify, L"IDS_LIVE_ALARM_NOTIFY", false},
    {core::kStreamSettings, L"IDS_VS_VIDEO_AUDIO_SETTING", false},
    {core::kRemoteConfig, L"IDS_LIVE_REMOTE_CONFIG", false},
    {core::kServerList, L"IDS_CHANGESERVER_CAPTION", true},
    {core::kShowCameraName, L"IDS_LIVE_SHOW_CAMERA_NAME", true},
    {core::kImageEnhance, L"IDS_VS_IMAGE_ENHANCE", true},
    {core::kDirectDraw, L"IDS_LIVE_ENABLE_DIRECTDRAW", true},
};

struct MenuEntry {
    UINT id;
    const wchar_t* key;
};
constexpr MenuEntry kMainEntries[] = {
    {core::kPlay, L"IDS_PLAY"},
    {core::kStop, L"IDS_STOP"},
    {core::kSnapshot, L"IDS_SNAPSHOT_CAPTION"},
    {core::kSave, L"IDS_SAVE"},
    {core::kMainFullScreen, L"IDS_FULLSCREEN"},
    {core::kQualityMenu, L"IDS_QUALITY"},
    {core::kCameraMenu, L"IDS_CHANGECAM"},
    {core::kChangeServer, L"IDS_CHANGESERVER_CAPTION"},
};
constexpr MenuEntry kZoomEntries[] = {
    {core::kMegaPixelView, L"IDS_VS_MEGA_PIXEL_VIEW"},
    {core::kFullScreen, L"IDS_FULLSCREEN"},
};

// Items whose state the update rules decide.
constexpr UINT kRuledItems[] = {core::kServerList,   core::kAlarmNotify,  core::kStreamSettings,
                                core::kRemoteConfig, core::kImageEnhance, core::kShowCameraName};

// Items whose commands these menus carry out; the snapshot and the server list take their own.
constexpr UINT kRoutedItems[] = {core::kPlay,        core::kStop,           core::kCameraMenu,
                                 core::kQualityMenu, core::kMainFullScreen, core::kFullScreen};

constexpr UINT kTrackFlags = TPM_LEFTALIGN | TPM_RIGHTBUTTON;

}  // namespace

ControlMenus::ControlMenus(Setup setup, const LinkView& link, core::ServerInformation& serverInfo,
                           win::CommandUpdates& updates, win::CommandRoutes& routes)
    : setup_(std::move(setup)), link_(link), serverInfo_(serverInfo) {
    Register(updates, routes);
}

void ControlMenus::Register(win::CommandUpdates& updates, win::CommandRoutes& routes) {
    for (UINT id : kRuledItems) {
        updates.Add(id, [this](win::CommandUi& ui) {
            const MenuFacts facts = Facts();
            if (std::optional<ItemState> state = OptionItemState(ui.Id(), facts)) {
                ui.Enable(state->enabled);
                if (state->checked) ui.Check(*state->checked);
            }
            if (ui.Id() == core::kAlarmNotify && TurnsMotionNotifyOff(facts)) Run(actions_.motionNotifyOff);
        });
    }
    auto command = [this](UINT id) { OnCommand(id); };
    routes.AddRange(core::kFirstListCamera, core::kFirstListCameraLast, command);
    routes.AddRange(core::kSecondListCamera, core::kSecondListCameraLast, command);
    for (UINT id : kRoutedItems)
        routes.Add(id, command);
}

void ControlMenus::Create() {
    auto text = [this](const wchar_t* key) { return setup_.text ? setup_.text(key) : std::wstring(); };
    camera_.emplace();
    option_.emplace();
    BuildOptionMenu();
    zoom_.emplace();
    for (const MenuEntry& e : kZoomEntries)
        zoom_->Append(e.id, text(e.key));
    main_.emplace();
    for (const MenuEntry& e : kMainEntries)
        main_->Append(e.id, text(e.key));
}

void ControlMenus::BuildOptionMenu() {
    option_->Clear();
    const bool directDraw = !setup_.directDraw || setup_.directDraw();
    for (const OptionEntry& e : kOptionEntries) {
        bool checked = e.id == core::kDirectDraw && directDraw;
        option_->Append(e.id, setup_.text ? setup_.text(e.key) : std::wstring(), e.enabled, checked);
    }
}

void ControlMenus::Destroy() noexcept {
    if (tracking_) {
        // A popup is open below us on this thread: close it, and let the tracking free the menus.
        destroyAfterTracking_ = true;
        ::EndMenu();
        return;
    }
    camera_.reset();
    option_.reset();
    zoom_.reset();
    main_.reset();
}

bool ControlMenus::OptionX() {
    Track(main_);
    return true;
}

bool ControlMenus::ShowCamMenuX() {
    if (!link_.IsLoggedIn()) return false;
    Track(camera_);
    return true;
}

bool ControlMenus::ShowSYSMenu() {
    if (!option_ || tracking_) return true;
    BuildOptionMenu();
    if (link_.IsDeviceMode()) option_->Remove(core::kServerList);
    option_->Remove(core::kDirectDraw);
    Track(option_);
    return true;
}

bool ControlMenus::ShowZoomMenu() {
    if (link_.IsLoggedIn() && link_.IsPlaying()) Track(zoom_);
    return true;
}

void ControlMenus::ShowOptionMenuWithout(std::initializer_list<UINT> items) {
    if (!option_ || tracking_) return;
    for (UINT id : items)
        option_->Remove(id);
    Track(option_);
}

void ControlMenus::Track(const std::optional<win::PopupMenu>& menu) {
    HWND owner = setup_.window ? setup_.window() : nullptr;
    if (!menu || tracking_ || !owner) return;
    tracking_ = true;
    // A right-to-left language reads its menus from the right, like its dialogs.
    menu->TrackAtCursor(owner, kTrackFlags | (setup_.rightToLeft ? TPM_LAYOUTRTL : 0u));
    tracking_ = false;
    if (std::exchange(destroyAfterTracking_, false)) {
        rebuildAfterTracking_ = false;
        Destroy();
        return;
    }
    if (std::exchange(rebuildAfterTracking_, false)) RebuildCameraMenu();
}

LRESULT ControlMenus::OnRebuildCameraMenu(WPARAM, LPARAM) {
    // A popup that is open may be the camera menu itself: it is rebuilt once the popup closes.
    if (tracking_)
        rebuildAfterTracking_ = true;
    else
        RebuildCameraMenu();
    return 0;
}

void ControlMenus::RebuildCameraMenu() {
    if (!camera_) return;
    camera_->Clear();
    CameraMenuPlan plan = serverInfo_.With([this](const streamclient::ServerInfo* info) {
        return PlanCameraMenu(info, setup_.rightToLeft, secondListShown_);
    });
    for (const CameraMenuItem& item : plan.items) {
        if (item.id == 0)
            camera_->AppendSeparator();
        else
            camera_->Append(item.id, item.text);
    }
    camera_->UncheckAll();
    int32_t camera = link_.CurrentCamera();
    if (camera >= 0 && static_cast<uint32_t>(camera) < plan.firstListCount) {
        camera_->Check(core::kFirstListCamera + camera, true);
        if (actions_.cameraChecked) actions_.cameraChecked();
    }
}

bool ControlMenus::OnCommand(UINT id) {
    if (id >= core::kFirstListCamera && id <= core::kFirstListCameraLast) {
        Post(ombrix::WM_OCX_CHANGE_CAMERA, id - core::kFirstListCamera);
        return true;
    }
    if (id >= core::kSecondListCamera && id <= core::kSecondListCameraLast) {
        Post(ombrix::WM_OCX_CHANGE_SUB_CAMERA, id - core::kSecondListCamera);
        return true;
    }
    switch (id) {
        case core::kPlay:
            Run(actions_.connect);
            return true;
        case core::kStop:
            Run(actions_.disconnect);
            return true;
        case core::kCameraMenu:
            ShowCamMenuX();
            return true;
        case core::kQualityMenu:
            Run(actions_.qualityMenu);
            return true;
        case core::kMainFullScreen:
        case core::kFullScreen:
            Run(actions_.fullScreen);
            return true;
        default:
            return false;
    }
}

void ControlMenus::MarkCamera(core::CameraList list, int camera) noexcept {
    if (!camera_) return;
    camera_->UncheckAll();
    if (camera < 0) return;
    if (list == core::CameraList::First) {
        if (camera <= static_cast<int>(core::kFirstListCameraLast - core::kFirstListCamera))
            camera_->Check(core::kFirstListCamera + camera, true);
    } else if (camera < camera_->Count() &&
               camera <= static_cast<int>(core::kSecondListCameraLast - core::kSecondListCamera)) {
        camera_->Check(core::kSecondListCamera + camera, true);
    }
}

void ControlMenus::MarkCameraName(bool shown) noexcept {
    if (option_) option_->Check(core::kShowCameraName, shown);
}

bool ControlMenus::IsCameraNameMarked() const noexcept {
    return option_ && option_->IsChecked(core::kShowCameraName);
}

void ControlMenus::MarkDirectDraw(bool on) noexcept {
    if (option_) option_->Check(core::kDirectDraw, on);
}

void ControlMenus::MarkMegaPixelView(bool on) noexcept {
    if (zoom_) zoom_->Check(core::kMegaPixelView, on);
}

bool ControlMenus::IsMegaPixelViewMarked() const noexcept {
    return zoom_ && zoom_->IsChecked(core::kMegaPixelView);
}

MenuFacts ControlMenus::Facts() const {
    LinkView::Reading now = link_.Read();
    MenuFacts facts;
    facts.playing = link_.IsPlaying();
    facts.usable = link_.IsSessionUsable();
    facts.deviceMode = now.deviceMode;
    facts.serverVersion = link_.ServerVersion();
    facts.secondList = now.list == core::CameraList::Second;
    facts.cameraNameShown = setup_.cameraNameShown && setup_.cameraNameShown();
    facts.recording = setup_.recording && setup_.recording();
    facts.displayMode = setup_.displayMode ? setup_.displayMode() : 0;
    return facts;
}

void ControlMenus::Post(UINT message, WPARAM wp) const noexcept {
    if (HWND window = setup_.window ? setup_.window() : nullptr) ::PostMessageW(window, message, wp, 0);
}

}  // namespace link
