/*
 * Runs visual I/O and visual PTZ over the camera picture, either through the panel library's
 * dialog or, in GUI mode, through messages to the viewer. A login reads the server's settings
 * block or a device's store block, builds the panel description from it and hands the viewer a
 * region table. Later switches check the camera's mask bit, take or release the hold of the
 * outputs and open or close the one dialog. `mode_` tells what the dialog is used for, `on_`
 * whether visual I/O is switched on, and the lock around `panelOpen_` keeps video frames away from
 * a dialog being opened or closed. Panel commands, saves and viewer buttons come back as callbacks
 * and end in the I/O, PTZ or store code.
 */
#include "visual/visual_io.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "core/private_messages.h"
#include "win/text.h"

namespace visual {

namespace sc = streamclient;
namespace ia = iapanel;
using streamclient::InfoCode;

namespace {

// The callbacks the panel library calls with this feature as context.
BOOL __cdecl SendCommandThunk(void* context, int32_t, int32_t second, int32_t third, int32_t, int32_t type,
                              int32_t value) {
    // The caller is a C-style library, so no exception may leave the thunk: it becomes FALSE, as
    // does a null context. The context is the `this` that was given to InitDlg.
    try {
        return context ? static_cast<VisualIO*>(context)->PanelSendCommand(second, third, type, value) : FALSE;
    } catch (...) {
        return FALSE;
    }
}
BOOL __cdecl SaveThunk(void* context, const ia::PanelInfoBlock* block) {
    try {
        return context ? static_cast<VisualIO*>(context)->OnPanelSave(block) : FALSE;
    } catch (...) {
        return FALSE;
    }
}
// The panel library's video, load and status requests need no work here, because frames and pin
// states are pushed to it by TakeFrame and FeedPanel. TRUE just acknowledges them.
BOOL __cdecl IgnoreCamera(void*, int32_t) {
    return TRUE;
}
BOOL __cdecl IgnoreStatus(void*) {
    return TRUE;
}

}  // namespace

// `config_` is allocated here and afterwards only overwritten or zeroed, so the other methods use
// it without a null test. `store_` by contrast is null whenever no usable block was read.
VisualIO::VisualIO(Parts parts)
    : p_(std::move(parts)), config_(std::make_unique<sc::VisualIOConfig>()), panelOpen_(std::in_place, false) {}

// The library holds `this` as its callback context, so the dialog has to be closed before the
// object goes.
VisualIO::~VisualIO() {
    Close();
}

// Unlike SetPanelMode(Closed) this posts no messages, so it also suits the destructor.
void VisualIO::Close() noexcept {
    ClosePanel();
    mode_ = PanelMode::Closed;
}

// ---- Login ----

void VisualIO::OnLogin() {
    // Keeps OpenPanel from working with the previous login's description until FillPanelInfo has
    // finished a new one.
    panelReady_ = false;
    if (p_.deviceMode()) {
        FetchPanelStoreBlock();
        FillPanelInfo(Source::DeviceStore);
        TellDeviceIOStatus();
    } else {
        FetchVisualIOConfig();
        FillPanelInfo(Source::ServerConfig);
    }
    SendRegionTable(false);
}

void VisualIO::FetchVisualIOConfig() {
    // Zeroed before the read, so a failed read leaves a camera mask of 0 and HasVisualIO refuses
    // every camera in server mode.
    std::memset(config_.get(), 0, sizeof *config_);
    auto answer = std::make_unique<sc::VisualIOConfig>();
    if (!p_.readBlock(InfoCode::VisualIOConfig, answer.get())) return;
    // An older server answers the same request with the smaller block, which then lies at the
    // front of the full-sized buffer. It is copied out from there and spread into the full layout.
    if (p_.serverVersion() < sc::kVisualIOVersion) {
        auto legacy = std::make_unique<sc::LegacyVisualIOConfig>();
        std::memcpy(legacy.get(), answer.get(), sizeof *legacy);
        ConvertLegacy(*legacy, *config_);
    } else {
        *config_ = *answer;
    }
}

void VisualIO::FetchPanelStoreBlock() {
    // Only a block read from this server at this login is kept (and so ever sent back).
    store_.reset();
    sc::ConfigBlockSizes sizes{};
    if (!p_.readBlock(InfoCode::ConfigBlockSizes, &sizes)) return;
    // The server must announce at least as many bytes as the structure has. A smaller block counts
    // as no store, and visual I/O and saving are then refused in device mode.
    if (sizes.hasPanelStore == 0 || sizes.panelStoreBytes < sizeof(sc::PanelStoreBlock)) return;
    // Read into a block of its own, so that a failed read cannot leave a half-filled `store_`
    // behind.
    auto read = std::make_unique<sc::PanelStoreBlock>();
    if (!p_.readBlock(InfoCode::PanelStoreBlock, read.get())) return;
    store_ = std::move(read);
}

// Sends `store_` back to the server. The sizes are asked for again before writing, and a null
// `store_` or a server block smaller than the structure means nothing is sent.
bool VisualIO::SendPanelStoreBlock() {
    if (!store_) return false;
    sc::ConfigBlockSizes sizes{};
    if (!p_.readBlock(InfoCode::ConfigBlockSizes, &sizes)) return false;
    if (sizes.panelStoreBytes < sizeof(sc::PanelStoreBlock)) return false;
    sc::PanelStoreBlock copy = *store_;
    return p_.sendBlock(InfoCode::SetPanelBlock, &copy);
}

// Copies what the panel needs out of the server record, so the facts stay usable after With has
// returned. The output states and device rights are read first, which keeps calls into `p_.io` out
// of the lambda.
PanelFacts VisualIO::ReadFacts() {
    PanelFacts facts;
    const std::array<uint16_t, io::kMaxModules> outputs = p_.io.OutputStates();
    const bool inputDevice = p_.io.InputDevice(), outputDevice = p_.io.OutputDevice();
    p_.serverInfo.With([&](const sc::ServerInfo* info) {
        if (!info) return;
        // A record without a camera array counts as zero cameras whatever its count says, and a
        // larger count is cut to the panel's slots.
        const uint32_t count = info->cameras ? std::min<uint32_t>(info->cameraCount, ia::kMaxCameras) : 0;
        for (uint32_t c = 0; c < count; ++c) {
            const sc::CameraEntry& e = info->cameras[c];
            // A name may fill its whole field without a NUL, hence strnlen with the field's size.
            facts.cameras.push_back({e.valid != 0, std::string(e.name, strnlen(e.name, sizeof e.name))});
        }
        // Returning here leaves `modules` without a value, which is not the same as an empty list:
        // it means the server sent no I/O table.
        if (!info->io || !info->io->modules) return;
        std::vector<ModuleFacts> modules;
        const int n = std::clamp(info->io->moduleCount, 0, ia::kMaxModules);
        for (int m = 0; m < n; ++m) {
            const sc::ServerIOModule& module = info->io->modules[m];
            // A pin count is taken only if its pin array exists, otherwise it is 0.
            modules.push_back({module.inputs ? module.inputCount : 0, module.outputs ? module.outputCount : 0,
                               inputDevice, outputDevice, outputs[static_cast<size_t>(m)]});
        }
        facts.modules = std::move(modules);
    });
    return facts;
}

void VisualIO::FillPanelInfo(Source source) {
    // Both blocks are allocated once and reused. `info_` points into `regions_`, so the two must
    // live equally long.
    if (!info_) info_ = std::make_unique<ia::PanelInfoBlock>();
    if (!regions_) regions_ = std::make_unique<PanelRegions>();
    *info_ = {};
    info_->version = ia::kInfoVersion;
    info_->type = ia::kBlockTypeLogin;
    // -1 marks "no camera", for the block as a whole and for each entry that is not filled below.
    // Zero would name the first camera.
    info_->camera = -1;
    for (ia::PanelCameraEntry& e : info_->cameras)
        e.camera = -1;
    // Without a server record the block stays blank, and at login `panelReady_` stays false, so no
    // panel can be opened.
    if (!p_.serverInfo.HasRecord()) return;
    const PanelFacts facts = ReadFacts();
    visual::FillPanelInfo(*info_, facts, source, config_.get(), store_.get(), *regions_, modules_);
    if (library_.Load()) {
        library_.RegReqVideo(&IgnoreCamera);
        library_.RegLoad(&IgnoreCamera);
        library_.RegGetStatus(&IgnoreStatus);
        library_.RegSendCmd(&SendCommandThunk);
        library_.RegSave(&SaveThunk);
    }
    panelReady_ = true;
}

void VisualIO::TellDeviceIOStatus() {
    if (!info_ || !p_.viewer.IsGUIMode()) return;
    // The count is clamped before it indexes `modules_`, here and in the other loops over the
    // modules.
    const int n = std::clamp(info_->moduleCount, 0, ia::kMaxModules);
    for (int m = 0; m < n; ++m) {
        const io::ViewerIOStatus status = ViewerStatusOf(modules_[static_cast<size_t>(m)], m);
        p_.viewer.Tell(viewpane::VI_IO_STATUS, 0, &status);
    }
    // A device shares its outputs with no one: the viewer shows them held.
    const int32_t seconds = 999;
    p_.viewer.Tell(viewpane::VI_OUTPUT_HOLD_TIME, 1, &seconds);
}

void VisualIO::SendRegionTable(bool on) {
    if (!p_.viewer.IsGUIMode()) return;
    PanelFacts facts = ReadFacts();
    // The lock is held until the viewer has been told, so no other thread can replace the table in
    // between. The table is kept as a member because the viewer is given a pointer to its holder;
    // assigning a new one drops the old entries.
    auto table = regionTable_.Lock();
    *table = RegionTable(facts.cameras, p_.deviceMode() ? Source::DeviceStore : Source::ServerConfig, config_.get(),
                         store_.get());
    p_.viewer.Tell(viewpane::VI_VISUAL_IO, on ? 1 : 0, table->Holder());
}

// ---- Switching ----

bool VisualIO::HasVisualIO(int32_t camera) {
    if (p_.deviceMode())
        return StoreUsable(store_.get()) && camera < sc::kPanelCameras && MaskHas(store_->cameraMask, camera);
    return p_.io.OutputDevice() && MaskHas(config_->cameraMask, camera);
}

void VisualIO::TellViewerOff() {
    p_.viewer.Tell(viewpane::VI_VISUAL_IO, 0);
}

// Switches visual I/O for the current camera, in the viewer when it is in GUI mode, otherwise in
// the panel. False means that nothing is playing, the camera has no visual I/O, or the panel did
// not open.
bool VisualIO::SetVisualIO(bool on) {
    if (!p_.playing()) return false;
    const int camera = p_.currentCamera();
    const bool viewerMode = p_.viewer.IsGUIMode();
    if (!HasVisualIO(camera)) return false;
    const bool device = p_.deviceMode();
    if (!on) {
        SwitchOff();
        if (viewerMode) {
            TellViewerOff();
            if (device) {
                const int32_t none = 0;
                p_.viewer.Tell(viewpane::VI_OUTPUT_HOLD_TIME, 0, &none);
            }
        } else {
            SetPanelMode(PanelMode::Closed);
        }
        return true;
    }
    p_.markMenu(true);
    p_.unmarkVisualPTZ();
    if (!device) p_.io.SetVisualIOHold(true);
    // Set before the panel is opened: if that fails, SwitchOff releases the hold taken above only
    // when it finds `on_` true.
    on_ = true;
    if (viewerMode) {
        // The viewer may have come after the login: the table is made again.
        SendRegionTable(true);
        if (device) {
            const int32_t seconds = 999;
            p_.viewer.Tell(viewpane::VI_OUTPUT_HOLD_TIME, 1, &seconds);
        }
    } else {
        const PanelMode wanted = device ? PanelMode::DeviceIO : PanelMode::ServerIO;
        SetPanelMode(wanted);
        // SetPanelMode returns nothing; on failure it leaves `mode_` at Closed, so the comparison
        // is the test for success.
        if (mode_ != wanted) {
            // No panel: nothing would show the regions or let the outputs go.
            SwitchOff();
            return false;
        }
    }
    return true;
}

void VisualIO::SwitchOff() {
    // The exchange lets only the call that finds `on_` true release the hold, so repeated or
    // concurrent calls do not release it twice. A device took no hold and has none to release.
    const bool wasOn = on_.exchange(false);
    p_.markMenu(false);
    if (wasOn && !p_.deviceMode()) p_.io.SetVisualIOHold(false);
}

void VisualIO::OnCameraChange() {
    // Visual PTZ belongs to the camera left as well.
    p_.unmarkVisualPTZ();
    // A visual PTZ panel or the editor can be open while `on_` is false, so both are tested before
    // leaving early.
    if (!on_ && mode_ == PanelMode::Closed) return;
    SwitchOff();
    if (p_.viewer.IsGUIMode()) TellViewerOff();
    // Whatever the panel showed was the old camera's: the editor is opened again for the new one.
    if (mode_ != PanelMode::Closed) SetPanelMode(PanelMode::Closed);
}

void VisualIO::OnDisconnect() {
    OnCameraChange();
    // OnCameraChange may have returned early or left the closing to the mode, so the dialog is
    // closed here in any case.
    ClosePanel();
    mode_ = PanelMode::Closed;
    // The server's blocks go with it: the next login reads its own.
    store_.reset();
    // An empty mask makes HasVisualIO false until the next login has read its own block.
    std::memset(config_.get(), 0, sizeof *config_);
}

void VisualIO::OnCameraNameShown(bool on) noexcept {
    auto open = panelOpen_.Lock();
    if (!*open) return;
    library_.SetInfo(ia::kInfoCameraName, on ? 1 : 0, nullptr, this);
    // The name is shown in one place at a time: the window drops its tip when the panel shows the
    // name, and SetPanelMode gives the tip back on closing.
    if (HWND video = p_.videoWindow(); on && video) ::PostMessageW(video, media::WM_VIDEO_SHOW_TIP, 0, 0);
}

// ---- The panel ----

bool VisualIO::OpenPanel(HWND parent, int camera, int infoMode, bool editor) {
    // Opens the dialog in `parent` for one camera, replacing any dialog this object already has.
    // It needs the description FillPanelInfo made; the editor differs only in being given no info
    // mode.
    if (!parent || !panelReady_ || !info_ || !library_.Load()) return false;
    if (camera < 0 || camera >= ia::kMaxCameras) return false;
    // Held until the dialog is shown. TakeFrame only tries this lock, so frames arriving meanwhile
    // are turned away and never reach a half-built dialog.
    auto open = panelOpen_.Lock();
    library_.CloseDlg(this);
    *open = false;
    // The block was filled with the login type. The same block now opens a panel, so type and
    // camera are set before InitDlg gets it.
    info_->type = ia::kBlockTypePanel;
    info_->camera = camera;
    if (!library_.InitDlg(info_.get(), this) || !library_.CreateDlg(ia::kBlockTypePanel, camera, this)) return false;
    library_.SetObjectPtr(this, this);
    if (!editor) {
        library_.SetInfo(ia::kInfoMode, infoMode, nullptr, this);
    }
    if (!library_.ShowDlg(parent, RECT{0, 0, 0, 0}, this)) {
        library_.CloseDlg(this);
        return false;
    }
    library_.SetInfo(ia::kInfoCameraName, p_.tipShown() ? 1 : 0, nullptr, this);
    library_.SetInfo(ia::kInfoReserved13, 0, nullptr, this);
    library_.SetInfo(ia::kInfoTimeRunning, 1, nullptr, this);
    *open = true;
    return true;
}

void VisualIO::ClosePanel() noexcept {
    if (!library_.Loaded()) return;
    // Waits for a frame being drawn, since TakeFrame keeps the lock during RpyVideo, and turns
    // later frames away before the dialog is destroyed.
    auto open = panelOpen_.Lock();
    *open = false;
    library_.CloseDlg(this);
}

// Opens the panel for a visual I/O or PTZ mode, or closes it. The editor does not come through
// here but through OpenRegionEditor, which has its own parent and camera.
void VisualIO::SetPanelMode(PanelMode mode) {
    HWND video = p_.videoWindow();
    const bool tip = p_.tipShown();
    if (mode == PanelMode::Closed) {
        p_.poster.Post(ombrix::WM_OCX_PANEL_MODE, 0, 0);
        ClosePanel();
        mode_ = PanelMode::Closed;
        if (tip && video) ::PostMessageW(video, media::WM_VIDEO_SHOW_TIP, 1, 0);
        return;
    }
    const bool ptz = mode == PanelMode::LocalPTZ || mode == PanelMode::ServerPTZ;
    if (!OpenPanel(video, p_.currentCamera(), ptz ? ia::kModeVisualPTZ : ia::kModeVisualIO, false)) {
        mode_ = PanelMode::Closed;
        return;
    }
    // Must come before FillVisualPTZPanel, which reads `mode_` to choose between server and local
    // content. OpenPanel has released the `panelOpen_` lock by now, which that method takes again.
    mode_ = mode;
    if (ptz) FillVisualPTZPanel();
    if (tip && video) ::PostMessageW(video, media::WM_VIDEO_SHOW_TIP, 0, 0);
    const bool server = mode == PanelMode::ServerIO || mode == PanelMode::ServerPTZ;
    // The first value is 1 for visual I/O and 2 for visual PTZ, the second 1 for a server mode.
    // ServerPTZ thus posts 2 and 1, DeviceIO posts 1 and 0.
    p_.poster.Post(ombrix::WM_OCX_PANEL_MODE, ptz ? 2 : 1, server ? 1 : 0);
}

bool VisualIO::OpenRegionEditor(HWND parent, int camera) {
    if (!p_.playing()) return false;
    // One panel per control: visual I/O or PTZ over the picture makes way for the editor, and
    // visual I/O lets go of the outputs with it.
    SwitchOff();
    p_.unmarkVisualPTZ();
    if (mode_ != PanelMode::Closed) SetPanelMode(PanelMode::Closed);
    if (!OpenPanel(parent, camera, 0, true)) return false;
    mode_ = PanelMode::Editor;
    FeedPanel();
    return true;
}

void VisualIO::CloseRegionEditor() {
    if (mode_ != PanelMode::Editor) return;
    ClosePanel();
    mode_ = PanelMode::Closed;
}

HWND VisualIO::PanelWindow() {
    return library_.Loaded() ? library_.GetWindow(this) : nullptr;
}

void VisualIO::RefreshModules() {
    if (!info_) return;
    const std::array<uint16_t, io::kMaxModules> outputs = p_.io.OutputStates();
    const int n = std::clamp(info_->moduleCount, 0, ia::kMaxModules);
    for (int m = 0; m < n; ++m) {
        ia::IOModuleRecord& r = modules_[static_cast<size_t>(m)];
        // Spreads the module's output word into one flag per pin. With outputCount 3 and the word
        // 0x0005 the flags are 1, 0, 1, and every pin from 3 up is 0.
        for (int k = 0; k < ia::kMaxPins; ++k)
            r.outputState[k] = k < r.outputCount && ((outputs[static_cast<size_t>(m)] >> k) & 1u) ? 1 : 0;
    }
}

void VisualIO::FeedPanel() {
    if (!library_.Loaded() || !info_ || !*panelOpen_.Lock()) return;
    RefreshModules();
    library_.SetStatus(modules_.data(), this);
    const int n = std::clamp(info_->moduleCount, 0, ia::kMaxModules);
    for (int m = 0; m < n; ++m) {
        // The record and the I/O model can count different numbers of pins; names are set only for
        // pins both know, so 8 and 4 give 4 names.
        const int pins = std::min(modules_[static_cast<size_t>(m)].outputCount, p_.io.Model().OutputPinCount(m));
        for (int pin = 0; pin < pins; ++pin) {
            const std::wstring name = p_.io.GetOutPinName(static_cast<int16_t>(m), static_cast<int16_t>(pin));
            library_.SetPinName(ia::kPinOutput, m, pin, win::ToAnsi(name).c_str(), this);
        }
    }
}

bool VisualIO::TakeFrame(const BITMAPINFOHEADER& header, const void* pixels) noexcept {
    // The caller delivers video and must not wait for a dialog being opened or closed. False
    // leaves the frame to the window; editor frames come through TakeEditorFrame instead.
    auto open = panelOpen_.TryLock();
    if (!open || !**open || mode_ == PanelMode::Editor) return false;
    // A frame the panel refused is the window's to show.
    return library_.RpyVideo(&header, pixels, this) != FALSE;
}

bool VisualIO::TakeEditorFrame(const BITMAPINFOHEADER& header, const void* pixels) noexcept {
    auto open = panelOpen_.TryLock();
    if (!open || !**open || mode_ != PanelMode::Editor) return false;
    return library_.RpyVideo(&header, pixels, this) != FALSE;
}

// Mode 0 closes a visual PTZ panel and leaves any other panel alone, 2 shows the local PTZ, and
// any other value the server's. The result tells whether the wanted panel is open.
bool VisualIO::ShowVisualPTZ(int mode) {
    const bool ptzShown = mode_ == PanelMode::LocalPTZ || mode_ == PanelMode::ServerPTZ;
    if (mode == 0) {
        if (ptzShown) SetPanelMode(PanelMode::Closed);
        return true;
    }
    // One panel: visual I/O gives way, with its hold of the outputs.
    if (on_.exchange(false)) {
        if (!p_.deviceMode()) p_.io.SetVisualIOHold(false);
        p_.markMenu(false);
    }
    const PanelMode wanted = mode == 2 ? PanelMode::LocalPTZ : PanelMode::ServerPTZ;
    SetPanelMode(wanted);
    return mode_ == wanted;
}

void VisualIO::GiveWayToVisualPTZ() {
    if (!on_) return;
    SwitchOff();
    if (p_.viewer.IsGUIMode()) TellViewerOff();
}

namespace {

// A name as the panel keeps it: up to the first NUL of `field`, at most kNameBytes - 1 bytes.
std::string PanelName(std::span<const char> field) {
    // One byte is kept for the terminating NUL. A field without a NUL is cut at this length, never
    // read past its end.
    const size_t room = std::min(field.size(), static_cast<size_t>(ia::kNameBytes - 1));
    const auto end = std::find(field.begin(), field.begin() + static_cast<ptrdiff_t>(room), '\0');
    return std::string(field.begin(), end);
}

std::string DefaultPresetName(std::wstring_view presetText, int index) {
    // Presets count from 0 here and from 1 on the panel: with the text "Preset", index 0 becomes
    // "Preset 1".
    std::string name = win::ToAnsi(presetText) + " " + std::to_string(index + 1);
    return PanelName(name);
}

// Takes 64 bits so that both a signed count from the server and a container size fit before the
// cut. A negative count becomes 0.
int PanelCount(int64_t count) noexcept {
    return static_cast<int>(std::clamp<int64_t>(count, 0, ia::kMaxPtzNames));
}

}  // namespace

// Collects capabilities and names of a server camera as copies, so the result outlives the server
// record. A missing entry or PTZ part gives the default content without names.
VisualPTZContent ServerVisualPTZContent(const streamclient::CameraEntry* entry, std::wstring_view presetText) {
    VisualPTZContent content;
    const streamclient::CameraPTZInfo* ptz = entry ? entry->ptz : nullptr;
    if (!ptz) return content;
    ia::VisualPTZCapsBlock& caps = content.caps;
    // A record whose words are all zero is one the server left unfilled: a PTZ camera without
    // even pan and tilt would have no panel to show, so the panel keeps its defaults.
    const streamclient::PTZCapabilityWords* words = ptz->capabilities;
    if (words && std::any_of(std::begin(words->words), std::end(words->words), [](int32_t w) { return w != 0; })) {
        const auto& w = words->words;
        // The server's words are not in the order of the panel's fields, so each is assigned by
        // its index.
        caps.zoom = w[3];
        caps.focus = w[4];
        caps.home = w[0];
        caps.presets = w[5];
        caps.panTilt = w[6];
        caps.autoFocus = w[1];
        caps.iris = w[2];
    }
    if (const streamclient::PTZTourList* tours = ptz->tours; tours && tours->names) {
        const int n = PanelCount(tours->count);
        for (int i = 0; i < n; ++i)
            content.tours.push_back(PanelName(
                {tours->names + static_cast<size_t>(i) * streamclient::kTourNameBytes, streamclient::kTourNameBytes}));
    }
    if (const streamclient::PTZPresetList* presets = ptz->presets) {
        // The count as GetPresetCnt reads it.
        const int n = PanelCount(presets->count & 0xFFFF);
        for (int i = 0; i < n; ++i) {
            std::string name;
            // A list may have a count but no names. Each preset still gets an entry, with a
            // default name, so that positions keep matching the preset numbers.
            if (presets->names)
                name = PanelName({presets->names + static_cast<size_t>(i) * streamclient::kPresetNameBytes,
                                  streamclient::kPresetNameBytes});
            content.presets.push_back(name.empty() ? DefaultPresetName(presetText, i) : std::move(name));
        }
    }
    // Taken from the lists and not from the server's counts, so they agree with the names the
    // panel is given.
    caps.presetCount = static_cast<int32_t>(content.presets.size());
    caps.tourCount = static_cast<int32_t>(content.tours.size());
    return content;
}

VisualPTZContent LocalVisualPTZContent(const ptz::LocalPTZCaps& library, const streamclient::PTZSettingsBlock* block,
                                       int camera, std::wstring_view presetText) {
    VisualPTZContent content;
    ia::VisualPTZCapsBlock& caps = content.caps;
    caps.zoom = library.autoFunctions ? 1 : 0;
    caps.focus = library.presets ? 1 : 0;
    caps.home = library.home ? 1 : 0;
    caps.presets = library.aux ? 1 : 0;
    // Pan and tilt, like iris below, are reported as present whatever the library says.
    caps.panTilt = 1;
    caps.autoFocus = library.autoFocus ? 1 : 0;
    caps.iris = 1;
    // Section 0 carries a single-camera block's one camera; a block of several cameras has
    // sections for cameras below 8 only, and the others' presets keep their default names.
    const streamclient::PTZCameraSection* section = nullptr;
    if (block) {
        if (block->singleCamera)
            section = &block->sections[0];
        else if (camera >= 0 && static_cast<size_t>(camera) < streamclient::kPTZSections)
            section = &block->sections[static_cast<size_t>(camera)];
    }
    const int presets = PanelCount(library.presetCount);
    for (int i = 0; i < presets; ++i) {
        std::string name;
        // The section names only its first kPTZSectionPresets presets; later ones, and those with
        // an empty name, get the default name.
        if (section && static_cast<size_t>(i) < streamclient::kPTZSectionPresets)
            name = PanelName(section->presetNames[i]);
        content.presets.push_back(name.empty() ? DefaultPresetName(presetText, i) : std::move(name));
    }
    const int tours = PanelCount(static_cast<int64_t>(library.autoFunctionNames.size()));
    for (int i = 0; i < tours; ++i)
        content.tours.push_back(PanelName(library.autoFunctionNames[static_cast<size_t>(i)]));
    caps.presetCount = static_cast<int32_t>(content.presets.size());
    caps.tourCount = static_cast<int32_t>(content.tours.size());
    return content;
}

void VisualIO::FillVisualPTZPanel() {
    if (!library_.Loaded() || !*panelOpen_.Lock()) return;
    const PanelMode mode = mode_;
    const int16_t camera = p_.currentCamera();
    const std::wstring presetText = p_.text(L"IDS_PTZ_PRESET");
    VisualPTZContent content;
    if (mode == PanelMode::ServerPTZ) {
        // The camera entry is used only inside With. What leaves the lambda is content made of
        // copies.
        content = p_.serverInfo.With([&](core::ServerInformation::Record info) {
            const streamclient::CameraEntry* entry = nullptr;
            if (info && info->cameras && camera >= 0 && static_cast<uint32_t>(camera) < info->cameraCount)
                entry = &info->cameras[camera];
            return ServerVisualPTZContent(entry, presetText);
        });
    } else if (mode == PanelMode::LocalPTZ) {
        ptz::LocalPTZ* local = p_.ptz.Local();
        if (!local) return;
        auto block = std::make_unique<streamclient::PTZSettingsBlock>();
        const bool read = p_.readBlock && p_.readBlock(streamclient::InfoCode::PTZSettingsBlock, block.get());
        // If the settings block could not be read, null is passed and the presets show their
        // default names.
        content = LocalVisualPTZContent(local->VisualPTZCaps(), read ? block.get() : nullptr, camera, presetText);
    } else {
        return;
    }
    for (size_t i = 0; i < content.presets.size(); ++i)
        library_.SetInfo(ia::kInfoPresetName, static_cast<int>(i), content.presets[i].c_str(), this);
    for (size_t i = 0; i < content.tours.size(); ++i)
        library_.SetInfo(ia::kInfoTourName, static_cast<int>(i), content.tours[i].c_str(), this);
    // Sent after the names, because it carries the counts of the presets and tours just set.
    library_.SetInfo(ia::kInfoPtzCaps, 0, &content.caps, this);
}

LRESULT VisualIO::OnMsgRefreshVisualPTZ(WPARAM, LPARAM) {
    if (mode_ == PanelMode::LocalPTZ || mode_ == PanelMode::ServerPTZ) FillVisualPTZPanel();
    return 0;
}

// ---- The panel's callbacks ----

BOOL VisualIO::PanelSendCommand(int32_t second, int32_t third, int32_t type, int32_t value) {
    const PanelAction action = ReadPanelCommand(second, third, type, value);
    switch (action.kind) {
        case PanelAction::OutputDown:
            p_.io.SendPinAction(io::PinAction::Press, action.module, action.pin);
            break;
        case PanelAction::OutputUp:
            p_.io.SendPinAction(io::PinAction::Release, action.module, action.pin);
            break;
        case PanelAction::PTZ:
            p_.ptz.OnPanelPTZCommand(action.code, action.value);
            break;
        case PanelAction::None:
            break;
    }
    return TRUE;
}

// Merges the panel's edits into `store_` and sends the whole block to the server. The description
// is rebuilt only after the send succeeded, so a newly opened panel shows regions the server has
// been given.
BOOL VisualIO::OnPanelSave(const ia::PanelInfoBlock* block) {
    if (!block || !store_) return FALSE;  // server mode keeps its regions on the server
    if (!ApplyPanelSave(*block, *store_)) return FALSE;
    const bool sent = SendPanelStoreBlock();
    if (sent) {
        // A panel opened later shows what was saved.
        FillPanelInfo(Source::DeviceStore);
        if (library_.Loaded()) library_.SetInfo(ia::kInfoSaved, 0, nullptr, this);
    }
    return sent ? TRUE : FALSE;
}

// ---- The viewer's output buttons ----

bool VisualIO::GuiOutputCommand(int32_t type, int32_t module, int32_t pin, int32_t value) {
    // The numbers come from the viewer, so module and pin are checked against the I/O model before
    // either path uses them.
    if (module < 0 || module >= io::kMaxModules || pin < 0 || pin >= p_.io.Model().OutputPinCount(module)) return false;
    if (!p_.deviceMode()) {
        // Server mode passes the type on as it is. A device knows only press (1) and release (3),
        // and another type does nothing there.
        p_.outputControl(module, pin, type, value);
    } else if (type == 1) {
        p_.io.SendPinAction(io::PinAction::Press, module, pin);
    } else if (type == 3) {
        p_.io.SendPinAction(io::PinAction::Release, module, pin);
    }
    return false;
}

void VisualIO::OnViewerOutputButton(int code, const int32_t* data) {
    switch (code) {
        case 2:
        case 3:
        case 37:
            // Button codes become command types: 2 gives 1, 3 gives 3 and 37 gives 2. `data` holds
            // the module and then the pin, and without it the button is ignored.
            if (data) GuiOutputCommand(code == 2 ? 1 : code == 3 ? 3 : 2, data[0], data[1], 0);
            break;
        case 4:
            p_.poster.Post(ombrix::WM_OCX_OUTPUTS, 1, 0);
            break;
        case 5:
            p_.poster.Post(ombrix::WM_OCX_OUTPUTS, 0, 0);
            break;
        default:
            break;
    }
}

// ---- Messages ----

LRESULT VisualIO::OnMsgVisualIO(WPARAM on, LPARAM) {
    SetVisualIO(on != 0);
    return 0;
}

LRESULT VisualIO::OnMsgVisualIOOff(WPARAM, LPARAM) {
    if (on_.exchange(false) && !p_.deviceMode()) p_.io.SetVisualIOHold(false);
    p_.unmarkVisualPTZ();
    p_.markMenu(false);
    // An open region editor is left alone, as it does not depend on visual I/O being on.
    if (mode_ != PanelMode::Closed && mode_ != PanelMode::Editor) SetPanelMode(PanelMode::Closed);
    return 0;
}

LRESULT VisualIO::OnMsgPanelPinTable(WPARAM, LPARAM) {
    if (panelReady_ && mode_ != PanelMode::Closed) FeedPanel();
    return 0;
}

void VisualIO::OnOutputHoldTime(bool granted, int32_t seconds) {
    // The count-down is text in the dialog, so it is dropped in GUI mode and, below, for the
    // editor, a PTZ panel or a hidden window.
    if (!on_ || p_.viewer.IsGUIMode() || !library_.Loaded()) return;
    if (mode_ != PanelMode::DeviceIO && mode_ != PanelMode::ServerIO) return;
    HWND panel = PanelWindow();
    if (!panel || !::IsWindowVisible(panel)) return;
    ia::PanelTimeText text{};
    const std::string shown = win::ToAnsi(HoldTimeText(granted, seconds, p_.text ? p_.text(L"IDS_WAIT") : L""));
    // `text` starts zeroed and its last byte is never written, so even a cut text ends in a NUL.
    std::memcpy(text.text, shown.data(), std::min(shown.size(), sizeof text.text - 1));
    library_.SetInfo(ia::kInfoTimeRunning, granted ? 1 : 0, nullptr, this);
    library_.SetInfo(ia::kInfoTimeText, 0, &text, this);
}

// Gives a newly opened panel its pin states and names, or for PTZ its refresh. Mode and flag have
// the values SetPanelMode posts: a server PTZ panel (2 and 1) is refreshed only from server
// version 7020 on.
LRESULT VisualIO::OnMsgPanelMode(WPARAM mode, LPARAM flag) {
    if (mode == 1) FeedPanel();
    if (mode == 2) {
        if (flag == 0)
            FeedPanel();
        else if (p_.serverVersion() >= 7020)
            p_.poster.Post(ombrix::WM_OCX_REFRESH_VISUAL_PTZ);
    }
    return 0;
}

}  // namespace visual
