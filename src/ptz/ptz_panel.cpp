#include "ptz/ptz_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "core/private_messages.h"
#include "win/text.h"

namespace ptz {

namespace {

// The longest tour name the panel shows, in characters; its field keeps the terminator.
constexpr size_t kTourNameChars = domectl::kTourNameBytes - 1;

// A library record's ANSI text copied into a field, cut to fit with its terminator.
void CopyField(std::span<const char> from, std::span<char> to) noexcept {
    if (to.empty()) return;
    const size_t length = std::min(::strnlen(from.data(), from.size()), to.size() - 1);
    std::memcpy(to.data(), from.data(), length);
    to[length] = '\0';
}

}  // namespace

bool PanelEntries::Complete() const noexcept {
    return createDlg2 && setOption2 && regCallBack && setTimeColor && setTime && command && deleteDlg;
}

PanelLibrary::PanelLibrary(std::wstring_view folder) : library_(win::Library::LoadFrom(folder, domectl::kLibraryFile)) {
    if (!library_) return;
    // A library without one of them is freed at once: the panel stays off.
    library_.Require(win::Entry{"pcdCreateDlg2", &api_.createDlg2}, win::Entry{"pcdSetOption2", &api_.setOption2},
                     win::Entry{"pcdRegCallBack", &api_.regCallBack}, win::Entry{"pcdSetTimeColor", &api_.setTimeColor},
                     win::Entry{"pcdSetTime", &api_.setTime}, win::Entry{"pcdCommand", &api_.command},
                     win::Entry{"pcdDeleteDlg", &api_.deleteDlg});
}

void FillPanelOptions(const streamclient::CameraEntry* entry, std::wstring_view presetWord,
                      domectl::PTZPanelOptions& out) {
    out = {};
    if (!entry) return;
    CopyField(entry->name, out.cameraName);
    out.hasPtz = entry->ptzPresent;
    const streamclient::PTZPresetList* presets = entry->ptz ? entry->ptz->presets : nullptr;
    if (!presets) return;
    const auto count = static_cast<int32_t>(std::min<uint32_t>(presets->count, domectl::kMaxPresets));
    out.presets.count = count;
    for (int32_t i = 0; i < count; ++i) {
        std::span<char> name(out.presets.names[i]);
        if (presets->names) {
            CopyField({presets->names + static_cast<size_t>(i) * streamclient::kPresetNameBytes,
                       streamclient::kPresetNameBytes},
                      name);
        }
        if (name[0] == '\0') {
            wchar_t text[domectl::kPresetNameBytes];
            std::swprintf(text, std::size(text), L"%.*ls %d", static_cast<int>(presetWord.size()), presetWord.data(),
                          i + 1);
            win::CopyAnsi(text, name);
        }
    }
}

void FillPanelCaps(const streamclient::CameraEntry* entry, domectl::PTZPanelCaps& out) {
    out = {};
    const streamclient::CameraPTZInfo* ptz = entry ? entry->ptz : nullptr;
    if (!ptz || !ptz->capabilities) return;
    const auto& words = ptz->capabilities->words;
    std::copy_n(words, std::size(out.words), out.words);
    out.word11 = words[11];
    out.word8 = words[8];
    const streamclient::PTZTourList* tours = ptz->tours;
    if (!tours || !tours->names) return;
    const auto count = static_cast<int32_t>(std::min<uint32_t>(tours->count, domectl::kMaxTours));
    out.tourCount = count;
    for (int32_t i = 0; i < count; ++i)
        CopyField({tours->names + static_cast<size_t>(i) * streamclient::kTourNameBytes,
                   std::min(kTourNameChars, streamclient::kTourNameBytes)},
                  out.tourNames[i]);
}

CountDown PanelCountDown(const HoldTime& hold) noexcept {
    CountDown shown;
    std::snprintf(shown.text.data(), shown.text.size(), "%04d", static_cast<int>(hold.seconds));
    shown.colour = hold.running ? domectl::kTimeRunning : domectl::kTimeWaiting;
    return shown;
}

PTZPanel::~PTZPanel() {
    auto handle = handle_.Lock();
    if (*handle != domectl::kNoPanel) DeleteLocked(*handle);
}

bool PTZPanel::Open(int32_t camera, const std::wstring& folder, POINT at, int32_t powerOnOption,
                    const domectl::PTZPanelOptions& options, const domectl::PTZPanelCaps& caps) {
    if (!Available()) return false;
    // The panel replaced goes as a deletion takes it, with its power hold: the new one starts
    // powered off and holds nothing until it is powered on.
    if (Exists()) Delete();
    auto handle = handle_.Lock();
    domectl::PTZPanelCreateParams params{};
    params.x = at.x;
    params.y = at.y;
    params.owner = p_.control;
    params.rightToLeft = p_.rightToLeft ? 1 : 0;
    params.powerOnOption = powerOnOption;
    *handle = p_.api.createDlg2(L"", L"", L"", L"", 0, 0, camera, folder.c_str(), params);
    if (*handle == domectl::kNoPanel) return false;
    // A panel without its names still moves the camera; one whose clicks never come back does not.
    p_.api.setOption2(*handle, &options, &caps, 0);
    sink_ = std::make_unique<CTaviPTZCallBack>(this);
    if (!p_.api.regCallBack(*handle, sink_.get())) {
        DeleteLocked(*handle);
        return false;
    }
    ShowTimeLocked(*handle, PanelCountDown({true, 0}));
    // The panel then reports its power on, which activates PTZ.
    if (powerOnOption == 1) p_.api.command(*handle, domectl::kCommandPowerOn, 0);
    return true;
}

void PTZPanel::Delete() {
    {
        auto handle = handle_.Lock();
        if (*handle != domectl::kNoPanel) DeleteLocked(*handle);
    }
    p_.driver.SetHold(Hold::PanelPower, false);
    p_.driver.ReleasePTZIfUnheld();
}

void PTZPanel::DeleteLocked(int32_t& handle) noexcept {
    // A held move gets its stop from inside the call; the sink is called no more once it returns.
    p_.api.deleteDlg(handle);
    handle = domectl::kNoPanel;
    sink_.reset();
}

void PTZPanel::ResetTime() {
    auto handle = handle_.Lock();
    if (*handle != domectl::kNoPanel) ShowTimeLocked(*handle, PanelCountDown({true, 0}));
}

void PTZPanel::ShowHoldTime(const HoldTime& hold) {
    auto handle = handle_.Lock();
    if (*handle != domectl::kNoPanel) ShowTimeLocked(*handle, PanelCountDown(hold));
}

void PTZPanel::ShowTimeLocked(int32_t handle, const CountDown& shown) noexcept {
    p_.api.setTimeColor(handle, shown.colour);
    p_.api.setTime(handle, shown.text.data());
}

void PTZPanel::CTaviPTZCallBack::OnPanelClose() noexcept {
    try {
        owner_->p_.driver.SetHold(Hold::PanelPower, false);
        owner_->p_.driver.ReleasePTZIfUnheld();
    } catch (...) {
        // The release is tried again by the next front end that lets go, or by the disconnect.
    }
}

void PTZPanel::CTaviPTZCallBack::OnPanelEvent(int type, int a, int b) noexcept {
    PTZDriver& driver = owner_->p_.driver;
    core::MessagePoster& poster = owner_->p_.poster;
    try {
        switch (type) {
            case domectl::kPanelPreset:
            case domectl::kPanelTour:
            case domectl::kPanelAux:
            case domectl::kPanelPresetSet:
                poster.Post(ombrix::WM_OCX_PTZ_PANEL_VALUE, static_cast<WPARAM>(type), a);
                break;
            case domectl::kPanelSpeed:
                poster.Post(ombrix::WM_OCX_PTZ_PANEL_ACTION, static_cast<WPARAM>(type), a);
                break;
            case domectl::kPanelPowerOn:
                ::OutputDebugStringW(L"<PTZ> Power ON \n");
                poster.Post(ombrix::WM_OCX_ACTIVATE_PTZ, 1);
                driver.SetHold(Hold::PanelPower, true);
                break;
            case domectl::kPanelPowerOff:
                driver.SetHold(Hold::PanelPower, false);
                poster.Post(ombrix::WM_OCX_RESET_PTZ_PANEL_TIME);
                driver.ReleasePTZIfUnheld();
                break;
            default:
                poster.Post(ombrix::WM_OCX_PTZ_PANEL_ACTION, static_cast<WPARAM>(type), b);
                break;
        }
    } catch (...) {
        // A release that failed leaves the control to the next release or the disconnect.
    }
}

}  // namespace ptz
