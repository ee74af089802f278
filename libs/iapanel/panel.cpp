/*
 * Runs one camera's panel window: it paints the video, lays clickable regions, PTZ controls or a
 * region editor over it, and turns the mouse into calls to the host. Video frames are copied under
 * a lock and painted later from a posted message, while other changes from the host alter the
 * panel's state and invalidate the window. A press that starts an action is kept as held until one
 * common routine ends it and sends the matching stop. Calls to the host are counted, because the
 * host may close the panel from inside one; the window is then destroyed by a later message. While
 * the window exists, the panel holds a reference to itself.
 */
#include "iapanel/panel.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "win/gdi.h"
#include "win/text.h"

namespace iapanel {

namespace {

constexpr wchar_t kPanelClass[] = L"OmbrixAnalyticsPanel";
// Posted to the window: repaint for a new frame; destroy the window (a close inside a callback).
constexpr UINT kFrameMessage = WM_APP + 1;
constexpr UINT kDestroyMessage = WM_APP + 2;
constexpr UINT_PTR kFollowTimer = 1;
// The parent's size is polled at this interval while the panel fills its parent.
constexpr UINT kFollowMs = 250;
// Bounds what one frame can make the panel copy: 4096 by 4096 pixels of 3 bytes are 48 MiB.
constexpr int kMaxFrameSide = 4096;

constexpr COLORREF kNoVideo = RGB(0, 0, 0x60);
constexpr COLORREF kTimeRunningColour = RGB(255, 255, 0);
constexpr COLORREF kTimeWaitingColour = RGB(255, 0, 0);
constexpr COLORREF kSelectedColour = RGB(255, 255, 255);
constexpr COLORREF kDrawingColour = RGB(0, 255, 0);

// The host's text fields have a fixed size and may fill it without a closing zero, so the length
// is cut at size. Null gives an empty string.
std::string Field(const char* text, std::size_t size) {
    return text ? std::string(text, ::strnlen(text, size)) : std::string();
}

std::wstring Wide(const std::string& text) {
    return win::FromAnsi(std::span<const char>(text.data(), text.size()));
}

// Module and pin count from 0, so a zeroed region would be linked to the first output. -1 stands
// for no output: OutputUsable refuses it and the editor labels it so.
VisualIORegion FreshRegion() noexcept {
    VisualIORegion region{};
    region.action = 2;
    region.module = -1;
    region.pin = -1;
    return region;
}

struct PtzLabel {
    int id;
    const wchar_t* text;
};
constexpr PtzLabel kPtzLabels[] = {
    {kPtzZoomIn, L"Z+"},    {kPtzZoomOut, L"Z-"},       {kPtzFocusNear, L"F+"}, {kPtzFocusFar, L"F-"},
    {kPtzAutoFocus, L"AF"}, {kPtzPresetPrevious, L"<"}, {kPtzPresetNext, L">"}, {kPtzTourPrevious, L"<"},
    {kPtzTourNext, L">"},   {kPtzSpeedDown, L"-"},      {kPtzSpeedUp, L"+"},
};

// Moves and the home button have no entry and get an empty text, because PaintPtz draws a picture
// on them.
const wchar_t* PtzText(int id) noexcept {
    for (const PtzLabel& label : kPtzLabels)
        if (label.id == id) return label.text;
    return L"";
}

// Which way a move's arrow points (x right, y down), or {0, 0} for a control without one.
POINT ArrowOf(int id) noexcept {
    switch (id) {
        case kPtzLeft:
            return {-1, 0};
        case kPtzRight:
            return {1, 0};
        case kPtzUp:
            return {0, -1};
        case kPtzDown:
            return {0, 1};
        case kPtzLeftUp:
            return {-1, -1};
        case kPtzLeftDown:
            return {-1, 1};
        case kPtzRightUp:
            return {1, -1};
        case kPtzRightDown:
            return {1, 1};
        default:
            return {0, 0};
    }
}

// Pictures are drawn, not taken from a font, so that no font's missing glyph can show as a box.
void DrawArrow(HDC dc, const RECT& r, POINT way, COLORREF colour) noexcept {
    // The way is scaled to length 1, so that diagonal arrows come out as large as straight ones.
    // {0, 0} would divide by zero; PaintPtz does not call for it.
    const double length = std::hypot(static_cast<double>(way.x), static_cast<double>(way.y));
    const double dx = way.x / length, dy = way.y / length;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double size = std::min(r.right - r.left, r.bottom - r.top) * 0.3;
    // The tip lies size ahead of the centre, the base 0.6 of it behind and 0.55 to either side. A
    // right arrow in a box from 0 to 30 has size 9 and the points (24, 15), (9, 19) and (9, 10).
    const POINT points[] = {
        {static_cast<LONG>(cx + dx * size), static_cast<LONG>(cy + dy * size)},
        {static_cast<LONG>(cx - dx * size * 0.6 - dy * size * 0.55),
         static_cast<LONG>(cy - dy * size * 0.6 + dx * size * 0.55)},
        {static_cast<LONG>(cx - dx * size * 0.6 + dy * size * 0.55),
         static_cast<LONG>(cy - dy * size * 0.6 - dx * size * 0.55)},
    };
    win::UniqueBrush brush = win::SolidBrush(colour);
    win::UniquePen pen(::CreatePen(PS_SOLID, 1, colour));
    // Declared after the brush and the pen, so the selections are destroyed first; GDI objects
    // must not be deleted while a device context still has them selected.
    win::SelectedObject b(dc, brush.Get());
    win::SelectedObject p(dc, pen.Get());
    ::Polygon(dc, points, 3);
}

void DrawHouse(HDC dc, const RECT& r, COLORREF colour) noexcept {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Fixed offsets around the centre, 14 pixels wide and 13 high, so the house fits a bar row of
    // 22 but does not grow with its button.
    const POINT points[] = {{cx, cy - 7},     {cx + 7, cy}, {cx + 5, cy}, {cx + 5, cy + 6},
                            {cx - 5, cy + 6}, {cx - 5, cy}, {cx - 7, cy}};
    win::UniqueBrush brush = win::SolidBrush(colour);
    win::UniquePen pen(::CreatePen(PS_SOLID, 1, colour));
    win::SelectedObject b(dc, brush.Get());
    win::SelectedObject p(dc, pen.Get());
    ::Polygon(dc, points, 7);
}

}  // namespace

// Built at the first use and shared by every panel in the process.
Callbacks& TheCallbacks() noexcept {
    static Callbacks callbacks;
    return callbacks;
}

// Makes a copy that stands on its own: regions go into vectors and the pointers in the header are
// cleared, so nothing refers to the host's memory after the call. Counts are forced into the
// arrays' bounds here, and later loops and index checks rely on that.
PanelModel CopyInfo(const PanelInfoBlock& block) {
    PanelModel info;
    info.header = block;
    info.header.cameraCount = std::clamp(block.cameraCount, 0, kMaxCameras);
    info.header.moduleCount = std::clamp(block.moduleCount, 0, kMaxModules);
    for (IOModuleRecord& module : info.header.modules) {
        module.inputCount = std::clamp(module.inputCount, 0, kMaxPins);
        module.outputCount = std::clamp(module.outputCount, 0, kMaxPins);
    }
    // Every entry is cleaned, not just the first cameraCount, since Save goes through them all
    // again.
    for (int c = 0; c < kMaxCameras; ++c) {
        PanelCameraEntry& entry = info.header.cameras[c];
        CameraInfo& camera = info.cameras[c];
        // A null pointer counts as no regions whatever the count says, and a negative count
        // becomes 0.
        const int count = entry.regions ? std::clamp(entry.regionCount, 0, kMaxRegions) : 0;
        if (count > 0) camera.regions.assign(entry.regions, entry.regions + count);
        entry.regions = nullptr;
        entry.regionCount = count;
        // The last byte is given up so that the name surely ends inside its field.
        entry.name[kCameraNameBytes - 1] = 0;
        camera.entry = entry;
    }
    return info;
}

// The model is copied, so the editor's changes stay within this panel. The object is handed back
// to the host with each callback and is not otherwise used.
Panel::Panel(const std::shared_ptr<const PanelModel>& info, int camera, void* object)
    : info_(*info), camera_(camera), object_(object) {}

Panel::~Panel() = default;

bool Panel::Show(HWND parent, const RECT& rect) {
    // A second call only brings the existing window back; its parent and rectangle are ignored.
    if (Hwnd()) {
        ::ShowWindow(Hwnd(), SW_SHOW);
        return true;
    }
    if (!parent || !::IsWindow(parent)) return false;
    NONCLIENTMETRICSW ncm{sizeof(ncm)};
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    font_.Reset(::CreateFontIndirectW(&ncm.lfMessageFont));
    LOGFONTW bold = ncm.lfMessageFont;
    bold.lfWeight = FW_BOLD;
    boldFont_.Reset(::CreateFontIndirectW(&bold));

    RECT place = rect;
    // An empty rectangle asks for the parent's whole client area, which the timer then keeps
    // matched.
    followParent_ = ::IsRectEmpty(&rect) != FALSE;
    if (followParent_) ::GetClientRect(parent, &place);
    if (!Create(kPanelClass, 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, L"Analytics panel", place.left, place.top,
                place.right - place.left, place.bottom - place.top, parent, nullptr, nullptr, CS_DBLCLKS))
        return false;
    // The handle that TakeFrame posts to. Close and OnFinalMessage clear it, and TakeFrame posts
    // nothing while it is null.
    window_ = Hwnd();
    // Keeps the panel alive as long as its window, even after the table has dropped it. It needs a
    // panel owned by a shared pointer, as IA_CreateDlg makes it.
    self_ = shared_from_this();
    if (followParent_) ::SetTimer(Hwnd(), kFollowTimer, kFollowMs, nullptr);
    ::SetWindowPos(Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    auto& callbacks = TheCallbacks();
    if (auto request = callbacks.requestVideo.load()) {
        // While the depth is above zero, a close only hides the window and posts its destruction,
        // so this method can go on after the callback returns.
        ++callDepth_;
        request(object_, camera_);
        --callDepth_;
    }
    // The video request may have closed the panel, and then the host is asked nothing more.
    if (auto status = callbacks.getStatus.load(); status && !closed_) {
        ++callDepth_;
        status(object_);
        --callDepth_;
    }
    return true;
}

void Panel::Close() noexcept {
    if (closed_) return;
    // Before closed_ is set, because SendCommand is silent afterwards and the camera would not get
    // the stop for a move still held.
    EndHeld();
    closed_ = true;
    // From here on frames that still arrive post no message to a window about to go.
    window_ = nullptr;
    if (!Hwnd()) return;
    // Inside a callback some method of this panel is still running and will use its members, so
    // the window goes only when the posted message is handled.
    if (callDepth_ > 0) {
        ::ShowWindow(Hwnd(), SW_HIDE);
        ::PostMessageW(Hwnd(), kDestroyMessage, 0, 0);
    } else {
        Destroy();
    }
}

void Panel::OnFinalMessage() {
    window_ = nullptr;
    self_.reset();  // may free this object: nothing after it
}

bool Panel::TakeFrame(const BITMAPINFOHEADER& header, const void* pixels) noexcept {
    // A negative height marks rows stored from the top down; the size checks and the copy need its
    // absolute value.
    const int width = header.biWidth, height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (!pixels || header.biBitCount != 24 || header.biCompression != BI_RGB || width <= 0 || height <= 0 ||
        width > kMaxFrameSide || height > kMaxFrameSide)
        return false;
    // Rows of a DIB are padded to a multiple of 4 bytes: 350 pixels take 1050 bytes and a stride
    // of 1052. The host must supply stride times height bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    const auto* bytes = static_cast<const std::uint8_t*>(pixels);
    try {
        // The lock covers pixels and sizes together, so that painting does not see a new size with
        // old pixels. It is released before the message is posted.
        auto frame = frame_.Lock();
        frame->pixels.assign(bytes, bytes + stride * static_cast<std::size_t>(height));
        frame->width = width;
        frame->height = height;
        frame->bottomUp = header.biHeight > 0;
        // A new frame alone ends the state that kInfoVideoLost sets.
        frame->lost = false;
    } catch (...) {
        return false;
    }
    HWND hwnd = window_.load();
    // At most one repaint message is under way. Frames that arrive before it is handled only
    // replace the pixels, so a fast stream cannot fill the message queue.
    if (hwnd && !invalidatePosted_.exchange(true)) ::PostMessageW(hwnd, kFrameMessage, 0, 0);
    return true;
}

// Reads kMaxModules records however many modules are in use, so the host's array must have that
// length. These are the live states; which outputs may be used is still decided by the model from
// InitDlg.
void Panel::SetStatus(const IOModuleRecord* modules) noexcept {
    if (!modules) return;
    std::copy(modules, modules + kMaxModules, modules_.begin());
    for (IOModuleRecord& module : modules_) {
        module.inputCount = std::clamp(module.inputCount, 0, kMaxPins);
        module.outputCount = std::clamp(module.outputCount, 0, kMaxPins);
    }
    if (Hwnd()) ::InvalidateRect(Hwnd(), nullptr, FALSE);
}

void Panel::SetPinName(int kind, int module, int pin, const char* name) noexcept {
    // Only output names are kept, as regions show no others. A null name clears the entry, and the
    // label falls back to the numbers.
    if (kind != kPinOutput || module < 0 || module >= kMaxModules || pin < 0 || pin >= kMaxPins) return;
    try {
        outputNames_[module][pin] = Field(name, kNameBytes);
    } catch (...) {
    }
    if (Hwnd()) ::InvalidateRect(Hwnd(), nullptr, FALSE);
}

// What data points to depends on the id: nothing, a text, or a structure that is copied out
// bytewise and so need not be aligned. Each id that is accepted leads to a repaint at the end;
// false means an unknown id, a missing structure or an index out of range.
bool Panel::SetInfo(int id, int value, const void* data) noexcept {
    try {
        switch (id) {
            case kInfoSaved:
                note_ = L"Saved";
                break;
            case kInfoCameraName:
                showCameraName_ = value != 0;
                break;
            case kInfoMode:
                // SetMode ends what is held first, so a move begun in one mode is stopped before
                // the other is shown.
                SetMode(value == kModeVisualPTZ ? Mode::VisualPTZ : Mode::VisualIO);
                break;
            case kInfoRect: {
                if (!data) return false;
                RECT rect;
                std::memcpy(&rect, data, sizeof(rect));
                // A rectangle from the host ends the following of the parent, or the next timer
                // tick would undo it.
                followParent_ = false;
                if (Hwnd()) {
                    ::KillTimer(Hwnd(), kFollowTimer);
                    ::MoveWindow(Hwnd(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
                }
                break;
            }
            case kInfoPresetName:
            case kInfoTourName:
                // The names' index counts from 0 and is checked against the arrays' size, not the
                // current count, so names may come before the capabilities.
                if (value < 0 || value >= kMaxPtzNames) return false;
                (id == kInfoPresetName ? presets_ : tours_)[value] = Field(static_cast<const char*>(data), kNameBytes);
                break;
            case kInfoTimeText: {
                if (!data) return false;
                PanelTimeText text;
                std::memcpy(&text, data, sizeof(text));
                timeText_ = Field(text.text, sizeof(text.text));
                // Also the window's text, for whoever reads the screen.
                if (Hwnd()) ::SetWindowTextW(Hwnd(), Wide(timeText_).c_str());
                break;
            }
            case kInfoTimeRunning:
                timeRunning_ = value != 0;
                break;
            case kInfoReserved13:
                break;
            case kInfoPtzCaps:
                if (!data) return false;
                std::memcpy(&caps_, data, sizeof(caps_));
                // The counts limit the indexes into the name arrays and divide in PtzClick, so
                // they are bounded before use.
                caps_.presetCount = std::clamp(caps_.presetCount, 0, kMaxPtzNames);
                caps_.tourCount = std::clamp(caps_.tourCount, 0, kMaxPtzNames);
                // Pulls the chosen preset back into a list that has become shorter: choice 9 with
                // 5 presets becomes 4, and with none it becomes 0.
                preset_ = std::min(preset_, std::max(0, caps_.presetCount - 1));
                tour_ = std::min(tour_, std::max(0, caps_.tourCount - 1));
                break;
            case kInfoVideoLost: {
                auto frame = frame_.Lock();
                // The pixels and the size stay, so regions keep their place while the picture
                // shows the plain colour.
                frame->lost = true;
                break;
            }
            default:
                return false;
        }
    } catch (...) {
        return false;
    }
    if (Hwnd()) ::InvalidateRect(Hwnd(), nullptr, FALSE);
    return true;
}

// ---------------------------------------------------------------------------------------------

SIZE Panel::ClientSize() const noexcept {
    RECT rc{};
    ::GetClientRect(Hwnd(), &rc);
    return SIZE{rc.right, rc.bottom};
}

Mapping Panel::PictureMapping() const noexcept {
    // Computed anew at each use, because both the window and the frame may have changed size.
    // Before the first frame the reference size stands in, which keeps the divisors above zero and
    // lets regions be placed without video.
    const SIZE size = ClientSize();
    Mapping mapping{mode_ == Mode::Editor ? EditorPicture(size.cx, size.cy) : RECT{0, 0, size.cx, size.cy},
                    kReferenceWidth, kReferenceHeight};
    auto frame = frame_.Lock();
    if (frame->width > 0) {
        mapping.frameWidth = frame->width;
        mapping.frameHeight = frame->height;
    }
    return mapping;
}

bool Panel::OutputUsable(int module, int pin) const noexcept {
    // The counts were bounded by CopyInfo, so a pair that passes these checks is inside the
    // arrays. Region links come from the host and may hold any number.
    if (module < 0 || module >= info_.header.moduleCount || pin < 0) return false;
    const IOModuleRecord& record = info_.header.modules[module];
    return pin < record.outputCount && record.outputEnabled[pin] != 0;
}

int Panel::RegionAt(POINT point) noexcept {
    // Regions are brought to the window rather than the point to the frame, so the area that
    // answers is exactly the frame that is drawn, rounding included.
    const Mapping mapping = PictureMapping();
    const std::vector<VisualIORegion>& regions = Regions();
    for (int i = static_cast<int>(regions.size()) - 1; i >= 0; --i) {  // the last drawn lies on top
        const RECT rect = mapping.ToWindow(regions[i]);
        if (::PtInRect(&rect, point)) return i;
    }
    return -1;
}

void Panel::SetMode(Mode mode) noexcept {
    if (mode == mode_) return;
    // Must come before the mode changes hands, while the window still shows what is held. A region
    // being drawn is dropped; one being moved stays where it was last put.
    EndHeld();
    if (drag_ != Drag::None && ::GetCapture() == Hwnd()) ::ReleaseCapture();
    drag_ = Drag::None;
    mode_ = mode;
}

void Panel::SendCommand(int first, int second, int third, int fourth, int type, int value) noexcept {
    // A closed panel sends nothing, which is why Close ends a hold before it sets the flag.
    if (closed_) return;
    if (auto send = TheCallbacks().sendCommand.load()) {
        // The host may close the panel from inside this call; the depth puts the destruction off
        // until later.
        ++callDepth_;
        send(object_, first, second, third, fourth, type, value);
        --callDepth_;
    }
}

// ---------------------------------------------------------------------------------------------
// The mouse.

void Panel::Press(POINT point) noexcept {
    // A press while something is held is ignored, so that each start has its one stop.
    if (held_ != Held::None || closed_) return;
    if (mode_ == Mode::Editor) {
        EditorPress(point);
        return;
    }
    if (mode_ == Mode::VisualPTZ) {
        const std::vector<Item> items = PtzLayout(ClientSize().cx, ClientSize().cy);
        const Item* item = Hit(items, point);
        // Disabled controls are still found, and swallow the press without effect.
        if (!item || !PtzEnabled(item->id)) return;
        if (!IsHeldPtz(item->id)) {
            PtzClick(item->id);
            return;
        }
        // Set before the command goes out: if the host closes the panel from inside the callback,
        // Close finds the hold and sends its stop.
        held_ = Held::Ptz;
        heldId_ = item->id;
        heldRect_ = item->rect;
        ::SetCapture(Hwnd());
        ::InvalidateRect(Hwnd(), nullptr, FALSE);
        // The value sent is one above the speed shown: Speed 4 goes out as 5.
        SendCommand(camera_, 0, 0, 0, item->id, speed_ + 1);
        return;
    }
    if (!info_.cameras[camera_].entry.enabled) return;
    const int index = RegionAt(point);
    if (index < 0) return;
    const VisualIORegion& region = Regions()[index];
    // A region without a usable output is drawn but does not react.
    if (!OutputUsable(region.module, region.pin)) return;
    held_ = Held::Region;
    // Module and pin are kept besides the index, so that the release names the same output as the
    // press even if the regions change in between.
    heldId_ = index;
    heldModule_ = region.module;
    heldPin_ = region.pin;
    heldRect_ = PictureMapping().ToWindow(region);
    ::SetCapture(Hwnd());
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
    SendCommand(camera_, heldPin_, heldModule_, heldId_, kCommandOutputDown, 0);
}

void Panel::Move(POINT point) noexcept {
    if (held_ != Held::None) {
        // Sliding off the control or region counts as letting go. Coming back does not start it
        // again; that takes a new press.
        if (!::PtInRect(&heldRect_, point)) EndHeld();
        return;
    }
    if (mode_ != Mode::Editor || drag_ == Drag::None) return;
    current_ = point;
    if (drag_ == Drag::Moving && selected_ >= 0 && selected_ < static_cast<int>(Regions().size())) {
        const Mapping mapping = PictureMapping();
        VisualIORegion& region = Regions()[selected_];
        const int w = region.right - region.left, h = region.bottom - region.top;
        const POINT at = mapping.ToFrame(point);
        // The grab offset keeps the region from jumping to the pointer, and the limit keeps it
        // whole inside the frame: 100 wide in a frame of 704, left is at most 604. One wider than
        // the frame stays at 0.
        region.left = std::clamp(static_cast<int>(at.x - grabOffset_.x), 0, std::max(0, mapping.frameWidth - w));
        region.top = std::clamp(static_cast<int>(at.y - grabOffset_.y), 0, std::max(0, mapping.frameHeight - h));
        region.right = region.left + w;
        region.bottom = region.top + h;
    }
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
}

void Panel::Release(POINT point) noexcept {
    if (held_ != Held::None) {
        EndHeld();
        return;
    }
    if (mode_ == Mode::Editor) EditorRelease(point);
}

void Panel::EndHeld() noexcept {
    // Every way out of a hold comes through here: release, sliding off, loss of the capture, a
    // change of mode, disabling, hiding, closing. The second of two calls returns at once, so the
    // stop goes out once.
    if (held_ == Held::None) return;
    const Held held = std::exchange(held_, Held::None);  // first: the capture's release comes back here
    if (::GetCapture() == Hwnd()) ::ReleaseCapture();
    if (Hwnd()) ::InvalidateRect(Hwnd(), nullptr, FALSE);
    // A region repeats the pin, module and index of its press with the up command. A PTZ control
    // sends its own code plus kStopOffset.
    if (held == Held::Region)
        SendCommand(camera_, heldPin_, heldModule_, heldId_, kCommandOutputUp, 0);
    else
        SendCommand(camera_, 0, 0, 0, heldId_ + kStopOffset, speed_ + 1);
}

// For the controls that act on the press and need no stop. Stepping and speed change only the
// panel's state; the host learns of them with the next command.
void Panel::PtzClick(int id) noexcept {
    switch (id) {
        case kPtzHome:
        case kPtzAutoFocus:
            SendCommand(camera_, 0, 0, 0, id, speed_ + 1);
            break;
        case kPtzPresetPrevious:
        case kPtzPresetNext:
            // Adding the count less one steps back without going negative: from 0 of 5, (0 + 4) %
            // 5 gives 4. The check also keeps the modulo from dividing by zero.
            if (caps_.presetCount > 0)
                preset_ = (preset_ + (id == kPtzPresetNext ? 1 : caps_.presetCount - 1)) % caps_.presetCount;
            break;
        case kPtzTourPrevious:
        case kPtzTourNext:
            if (caps_.tourCount > 0) tour_ = (tour_ + (id == kPtzTourNext ? 1 : caps_.tourCount - 1)) % caps_.tourCount;
            break;
        case kPtzPresetGo:
            // The number sent counts from 0, while the button's text adds 1: Preset 1 is sent as
            // 0.
            SendCommand(camera_, 0, 0, 0, kCommandPreset, preset_);
            break;
        case kPtzTourRun:
            SendCommand(camera_, 0, 0, 0, kCommandTour, tour_);
            break;
        case kPtzSpeedDown:
            speed_ = std::max(kMinSpeed, speed_ - 1);
            break;
        case kPtzSpeedUp:
            speed_ = std::min(kMaxSpeed, speed_ + 1);
            break;
        default:
            break;
    }
    if (Hwnd()) ::InvalidateRect(Hwnd(), nullptr, FALSE);
}

// Asked both by Press and by PaintPtz, so a control painted grey is also one that does nothing.
bool Panel::PtzEnabled(int id) const noexcept {
    switch (id) {
        case kPtzZoomIn:
        case kPtzZoomOut:
            return caps_.zoom != 0;
        case kPtzFocusNear:
        case kPtzFocusFar:
            return caps_.focus != 0;
        case kPtzAutoFocus:
            return caps_.autoFocus != 0;
        case kPtzHome:
            return caps_.home != 0;
        case kPtzPresetPrevious:
        case kPtzPresetGo:
        case kPtzPresetNext:
            return caps_.presets != 0 && caps_.presetCount > 0;
        case kPtzTourPrevious:
        case kPtzTourRun:
        case kPtzTourNext:
            return caps_.tourCount > 0;
        case kPtzSpeedDown:
        case kPtzSpeedUp:
        case kPtzSpeedText:
        case kPtzTime:
            return true;
        default:
            // Zoom and focus were answered above, so of the held controls only the moves come
            // here. An unknown id is refused.
            return IsHeldPtz(id) && caps_.panTilt != 0;
    }
}

// The editor: a press on a region chooses it and starts moving it, elsewhere in the picture it starts
// a new one; the strip's buttons act on the chosen region.
void Panel::EditorPress(POINT point) noexcept {
    const SIZE size = ClientSize();
    const std::vector<Item> strip = EditorLayout(size.cx, size.cy);
    // The strip is tried first, and a press there leaves the chosen region alone so that the
    // buttons can act on it.
    if (const Item* item = Hit(strip, point)) {
        EditorCommand(item->id);
        return;
    }
    const RECT picture = EditorPicture(size.cx, size.cy);
    if (!::PtInRect(&picture, point)) return;
    note_.clear();
    const int index = RegionAt(point);
    // A press on an empty spot gives -1, which drops the choice even if no region gets drawn.
    selected_ = index;
    anchor_ = current_ = point;
    if (index >= 0) {
        const POINT at = PictureMapping().ToFrame(point);
        const VisualIORegion& region = Regions()[index];
        // Kept in frame pixels, like the region: a press at 150 on a region starting at 100 stores
        // 50, and Move takes it off again.
        grabOffset_ = POINT{at.x - region.left, at.y - region.top};
        drag_ = Drag::Moving;
    } else {
        drag_ = Drag::Drawing;
    }
    ::SetCapture(Hwnd());
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
}

void Panel::EditorRelease(POINT point) noexcept {
    // Also the case when the button went down on the strip, or when the drag was ended by a loss
    // of the capture.
    if (drag_ == Drag::None) return;
    // Taken before the capture is released, because that release makes WM_CAPTURECHANGED clear
    // drag_ at once.
    const Drag drag = std::exchange(drag_, Drag::None);
    if (::GetCapture() == Hwnd()) ::ReleaseCapture();
    // Both sides must reach the minimum, so a plain click or a thin line adds nothing. A moved
    // region needs no work here, as Move has already written its new place.
    if (drag == Drag::Drawing && std::abs(point.x - anchor_.x) >= kMinRegionSide &&
        std::abs(point.y - anchor_.y) >= kMinRegionSide) {
        std::vector<VisualIORegion>& regions = Regions();
        if (static_cast<int>(regions.size()) >= kMaxStoredRegions) {
            note_ = L"No room for more regions";
        } else {
            const Mapping mapping = PictureMapping();
            const POINT a = mapping.ToFrame(anchor_), b = mapping.ToFrame(point);
            VisualIORegion region = FreshRegion();
            // The drag may run in any direction; the smaller coordinate becomes left and top.
            region.left = std::min(a.x, b.x);
            region.top = std::min(a.y, b.y);
            region.right = std::max(a.x, b.x);
            region.bottom = std::max(a.y, b.y);
            try {
                // Growing the vector can throw, and this method must not; the region is then
                // simply not added and the choice stays as it was.
                regions.push_back(region);
                selected_ = static_cast<int>(regions.size()) - 1;
            } catch (...) {
            }
        }
    }
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
}

void Panel::EditorCommand(int id) noexcept {
    std::vector<VisualIORegion>& regions = Regions();
    // Checked against the present size at each use, so an index that no longer fits counts as no
    // choice.
    const bool chosen = selected_ >= 0 && selected_ < static_cast<int>(regions.size());
    note_.clear();
    switch (id) {
        case kEditDelete:
            if (chosen) {
                regions.erase(regions.begin() + selected_);
                // The following regions have moved down by one, so keeping the index would choose
                // a different region.
                selected_ = -1;
            }
            break;
        case kEditOutput:
            if (chosen) {
                // The next usable output after the region's, then none, then the first again.
                VisualIORegion& region = regions[selected_];
                // Filled by module and then by pin, which gives the order in which repeated
                // presses step through.
                std::vector<std::pair<int, int>> outputs;
                for (int m = 0; m < info_.header.moduleCount; ++m)
                    for (int p = 0; p < info_.header.modules[m].outputCount; ++p)
                        if (OutputUsable(m, p)) outputs.emplace_back(m, p);
                // With 1-1, 1-2 and 2-1 usable, a region at 1-2 goes to 2-1 and one at 2-1 to
                // none. A region with no output, or with one no longer usable, is not found and
                // gets 1-1.
                auto it = std::find(outputs.begin(), outputs.end(), std::pair{region.module, region.pin});
                if (it == outputs.end())
                    it = outputs.begin();
                else
                    ++it;
                region.module = it == outputs.end() ? -1 : it->first;
                region.pin = it == outputs.end() ? -1 : it->second;
            }
            break;
        case kEditReload:
            if (auto load = TheCallbacks().load.load()) {
                // Loading is left to the host, which may close this panel on the way.
                ++callDepth_;
                load(object_, camera_);
                --callDepth_;
            }
            break;
        case kEditSave:
            Save();
            break;
        default:
            break;
    }
    if (Hwnd()) ::InvalidateRect(Hwnd(), nullptr, FALSE);
}

void Panel::Save() noexcept {
    // Hands the host a block of the same shape as the one InitDlg took. Its region pointers lead
    // into this panel's vectors, so the host must copy what it keeps before the callback returns.
    auto save = TheCallbacks().save.load();
    if (!save || closed_) return;
    PanelInfoBlock block = info_.header;
    for (int c = 0; c < kMaxCameras; ++c) {
        PanelCameraEntry& entry = block.cameras[c];
        std::vector<VisualIORegion>& regions = info_.cameras[c].regions;
        // The camera being edited has its own, separate limit, the same one that EditorRelease
        // holds new regions to.
        const std::size_t limit = c == camera_ ? kMaxStoredRegions : kMaxRegions;
        entry.regionCount = static_cast<std::int32_t>(std::min(regions.size(), limit));
        entry.regions = regions.empty() ? nullptr : regions.data();
        // The edited camera has visual I/O exactly when it has regions to click.
        if (c == camera_ && mode_ == Mode::Editor) entry.enabled = regions.empty() ? 0 : 1;
    }
    // Set before the call, because the host may report kInfoSaved from inside it and this text
    // would then overwrite the answer.
    note_ = L"Saving...";
    ++callDepth_;
    save(object_, &block);
    --callDepth_;
}

void Panel::FollowParent() noexcept {
    HWND parent = ::GetParent(Hwnd());
    RECT want{}, have{};
    ::GetClientRect(parent, &want);
    ::GetClientRect(Hwnd(), &have);
    // The window is moved only when the sizes differ, or every tick would force a repaint. It then
    // covers the parent's client area from its corner.
    if (want.right != have.right || want.bottom != have.bottom)
        ::MoveWindow(Hwnd(), 0, 0, want.right, want.bottom, TRUE);
}

// ---------------------------------------------------------------------------------------------
// Painting: into a buffer, then to the screen.

void Panel::Paint(HDC target) noexcept {
    const SIZE size = ClientSize();
    win::UniqueDc dc(::CreateCompatibleDC(target));
    // At least 1 by 1, so that a window without any area still gets a bitmap to select.
    win::UniqueBitmap bitmap(::CreateCompatibleBitmap(target, std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1)));
    win::SelectedObject selectedBitmap(dc.Get(), bitmap.Get());
    win::SelectedObject selectedFont(dc.Get(), font_.Get());
    ::SetBkMode(dc.Get(), TRANSPARENT);
    const RECT client{0, 0, size.cx, size.cy};
    win::FillSolid(dc.Get(), client, ::GetSysColor(COLOR_BTNFACE));

    const Mapping mapping = PictureMapping();
    // The order is the stacking: picture, regions, controls, and last the count-down and the name.
    PaintPicture(dc.Get(), mapping.area);
    if (mode_ != Mode::VisualPTZ) PaintRegions(dc.Get(), mapping);
    if (mode_ == Mode::VisualPTZ) PaintPtz(dc.Get());
    if (mode_ == Mode::Editor) PaintEditorStrip(dc.Get());
    if (mode_ == Mode::VisualIO && !timeText_.empty()) {
        // The output hold's count-down, in the colours of the PTZ bar's, in a corner that hides
        // no region's frame and not the camera's name.
        const std::wstring time = Wide(timeText_);
        // Selected before measuring, so that the badge is sized for the font it is drawn in.
        win::SelectedObject bold(dc.Get(), boldFont_.Get());
        RECT at{0, 0, 0, 0};
        ::DrawTextW(dc.Get(), time.c_str(), -1, &at, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        std::vector<RECT> avoid;
        const CameraInfo& camera = info_.cameras[camera_];
        // Regions of a disabled camera are not drawn in this mode and need not be avoided.
        if (camera.entry.enabled)
            for (const VisualIORegion& region : camera.regions)
                avoid.push_back(mapping.ToWindow(region));
        if (showCameraName_) {
            const std::wstring name = Wide(Field(camera.entry.name, kCameraNameBytes));
            RECT text{0, 0, 0, 0};
            ::DrawTextW(dc.Get(), name.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            // The place the name takes below, one pixel more to the right and at the bottom for
            // its shadow: a text 80 wide ends at 87.
            avoid.push_back(RECT{6, 4, std::min<LONG>(6 + text.right + 1, size.cx - 6), 25});
        }
        // The text is centred, so the 10 extra pixels leave 5 on either side.
        at = CornerPlace(size.cx, size.cy, SIZE{at.right + 10, kBarHeight}, avoid);
        win::FillSolid(dc.Get(), at, RGB(16, 16, 16));
        ::SetTextColor(dc.Get(), timeRunning_ ? kTimeRunningColour : kTimeWaitingColour);
        ::DrawTextW(dc.Get(), time.c_str(), -1, &at, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (showCameraName_) {
        const std::wstring name = Wide(Field(info_.cameras[camera_].entry.name, kCameraNameBytes));
        win::SelectedObject bold(dc.Get(), boldFont_.Get());
        // The name is drawn twice, black one pixel down and to the right, then white over it, so
        // it can be read on light and dark pictures alike.
        RECT at{6, 4, size.cx - 6, 24};
        // Starts right of the upper left arrow, which ends at 32; the name starts at 38.
        if (mode_ == Mode::VisualPTZ) at.left = kArrowSize + 8;
        ::SetTextColor(dc.Get(), RGB(0, 0, 0));
        ::OffsetRect(&at, 1, 1);
        ::DrawTextW(dc.Get(), name.c_str(), -1, &at, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        ::OffsetRect(&at, -1, -1);
        ::SetTextColor(dc.Get(), RGB(255, 255, 255));
        ::DrawTextW(dc.Get(), name.c_str(), -1, &at, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    ::BitBlt(target, 0, 0, size.cx, size.cy, dc.Get(), 0, 0, SRCCOPY);
}

void Panel::PaintPicture(HDC dc, const RECT& area) noexcept {
    // Held until the picture is drawn, so that TakeFrame cannot replace the pixels while GDI reads
    // them.
    auto frame = frame_.Lock();
    if (frame->width <= 0 || frame->lost) {
        win::FillSolid(dc, area, kNoVideo);
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader = {
        sizeof(BITMAPINFOHEADER), frame->width, frame->bottomUp ? frame->height : -frame->height, 1, 24, BI_RGB};
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchDIBits(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, 0, 0, frame->width,
                    frame->height, frame->pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

void Panel::PaintRegions(HDC dc, const Mapping& mapping) noexcept {
    const CameraInfo& camera = info_.cameras[camera_];
    // The editor shows the regions all the same, since a camera without visual I/O is given it by
    // drawing some.
    if (mode_ == Mode::VisualIO && !camera.entry.enabled) return;
    // The top byte of a COLORREF is not part of the colour and has to be zero for a plain RGB
    // value.
    const COLORREF colour = camera.entry.colour & 0x00FFFFFF;
    win::UniqueBrush frameBrush = win::SolidBrush(colour);
    win::UniqueBrush selectedBrush = win::SolidBrush(kSelectedColour);
    win::UniqueBrush hatch(::CreateHatchBrush(HS_DIAGCROSS, colour));
    const std::vector<VisualIORegion>& regions = camera.regions;
    for (int i = 0; i < static_cast<int>(regions.size()); ++i) {
        const VisualIORegion& region = regions[i];
        RECT rect = mapping.ToWindow(region);
        // The link comes from the host or the editor, and these checks guard the two arrays
        // indexed with it below.
        const bool linked =
            region.module >= 0 && region.module < kMaxModules && region.pin >= 0 && region.pin < kMaxPins;
        // The held region is marked at once, without waiting for the host to report the output as
        // on.
        const bool on =
            (linked && modules_[region.module].outputState[region.pin] != 0) || (held_ == Held::Region && heldId_ == i);
        if (on) {
            win::SelectedObject brush(dc, hatch.Get());
            ::PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0x00A000C9);
        }
        HBRUSH border = mode_ == Mode::Editor && i == selected_ ? selectedBrush.Get() : frameBrush.Get();
        ::FrameRect(dc, &rect, border);
        // A second frame one pixel further in makes the border two pixels thick.
        RECT inner = rect;
        ::InflateRect(&inner, -1, -1);
        ::FrameRect(dc, &inner, border);

        std::wstring label;
        if (linked) {
            const std::string& name = outputNames_[region.module][region.pin];
            wchar_t text[48];
            // Numbers are shown from 1: module 0, pin 2 reads 1-3.
            std::swprintf(text, 48, L"%d-%d", region.module + 1, region.pin + 1);
            label = name.empty() ? std::wstring(text) : Wide(name);
        } else if (mode_ == Mode::Editor) {
            label = L"(no output)";
        }
        ::InflateRect(&inner, -3, -2);
        ::SetTextColor(dc, colour);
        ::DrawTextW(dc, label.c_str(), -1, &inner, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (mode_ == Mode::Editor && drag_ == Drag::Drawing) {
        // The right and bottom edges of a RECT are not part of it, so one is added to take in the
        // pixel under the pointer.
        const RECT rect{std::min(anchor_.x, current_.x), std::min(anchor_.y, current_.y),
                        std::max(anchor_.x, current_.x) + 1, std::max(anchor_.y, current_.y) + 1};
        win::UniqueBrush drawing = win::SolidBrush(kDrawingColour);
        ::FrameRect(dc, &rect, drawing.Get());
    }
}

void Panel::PaintButton(HDC dc, const RECT& rect, const wchar_t* text, bool enabled, bool down) noexcept {
    // The enabled flag changes only the text's colour; refusing the press is up to the mouse code.
    RECT r = rect;
    win::FillSolid(dc, r, down ? RGB(255, 220, 120) : ::GetSysColor(COLOR_BTNFACE));
    ::DrawEdge(dc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    ::SetTextColor(dc, ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    ::DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void Panel::PaintPtz(HDC dc) noexcept {
    const SIZE size = ClientSize();
    // The same layout that Press asks for, so picture and hit areas agree at any window size.
    for (const Item& item : PtzLayout(size.cx, size.cy)) {
        const bool enabled = PtzEnabled(item.id);
        const bool down = held_ == Held::Ptz && heldId_ == item.id;
        wchar_t text[64];
        switch (item.id) {
            case kPtzPresetGo: {
                // The two branches differ in kind, so the result is a temporary string, which the
                // reference keeps alive to the end of the block.
                const std::string& name = caps_.presetCount > 0 ? presets_[preset_] : std::string();
                // A preset without a name is shown by its number, counted from 1. No preset
                // appears only when the count is 0.
                if (name.empty() && caps_.presetCount > 0)
                    std::swprintf(text, 64, L"Preset %d", preset_ + 1);
                else
                    std::swprintf(text, 64, L"%ls", caps_.presetCount > 0 ? Wide(name).c_str() : L"No preset");
                PaintButton(dc, item.rect, text, enabled, false);
                break;
            }
            case kPtzTourRun: {
                const std::string& name = caps_.tourCount > 0 ? tours_[tour_] : std::string();
                if (name.empty() && caps_.tourCount > 0)
                    std::swprintf(text, 64, L"Tour %d", tour_ + 1);
                else
                    std::swprintf(text, 64, L"%ls", caps_.tourCount > 0 ? Wide(name).c_str() : L"No tour");
                PaintButton(dc, item.rect, text, enabled, false);
                break;
            }
            case kPtzSpeedText: {
                RECT r = item.rect;
                win::FillSolid(dc, r, RGB(16, 16, 16));
                std::swprintf(text, 64, L"Speed %d", speed_);
                ::SetTextColor(dc, RGB(255, 255, 255));
                ::DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                break;
            }
            case kPtzTime: {
                RECT r = item.rect;
                // In a narrow window the layout leaves no room for the count-down.
                if (r.right <= r.left) break;
                win::FillSolid(dc, r, RGB(16, 16, 16));
                const std::wstring time = Wide(timeText_);
                ::SetTextColor(dc, timeRunning_ ? kTimeRunningColour : kTimeWaitingColour);
                win::SelectedObject bold(dc, boldFont_.Get());
                ::DrawTextW(dc, time.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                break;
            }
            default: {
                PaintButton(dc, item.rect, PtzText(item.id), enabled, down);
                const COLORREF ink = ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
                // Drawn after the button, whose filling would cover it. Home and the moves have no
                // text underneath.
                if (item.id == kPtzHome) DrawHouse(dc, item.rect, ink);
                const POINT way = ArrowOf(item.id);
                if (way.x || way.y) DrawArrow(dc, item.rect, way, ink);
                break;
            }
        }
    }
}

void Panel::PaintEditorStrip(HDC dc) noexcept {
    const SIZE size = ClientSize();
    const std::vector<VisualIORegion>& regions = Regions();
    // The same test as in EditorCommand: Delete and the output button are grey exactly when
    // pressing them would do nothing.
    const bool chosen = selected_ >= 0 && selected_ < static_cast<int>(regions.size());
    for (const Item& item : EditorLayout(size.cx, size.cy)) {
        wchar_t text[96];
        switch (item.id) {
            case kEditDelete:
                PaintButton(dc, item.rect, L"Delete", chosen, false);
                break;
            case kEditOutput:
                // An unlinked region has module -1 and reads No output; module 0, pin 2 reads
                // Output 1-3.
                if (chosen && regions[selected_].module >= 0)
                    std::swprintf(text, 96, L"Output %d-%d", regions[selected_].module + 1, regions[selected_].pin + 1);
                else
                    std::swprintf(text, 96, L"No output");
                PaintButton(dc, item.rect, text, chosen, false);
                break;
            case kEditReload:
                PaintButton(dc, item.rect, L"Reload", true, false);
                break;
            case kEditSave:
                PaintButton(dc, item.rect, L"Save", true, false);
                break;
            case kEditNote: {
                std::swprintf(text, 96, L"%d/%d  %ls", static_cast<int>(regions.size()), kMaxStoredRegions,
                              note_.c_str());
                RECT r = item.rect;
                ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
                ::DrawTextW(dc, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
                break;
            }
            default:
                break;
        }
    }
}

bool Panel::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // Read as signed numbers, because while the mouse is captured the pointer may be left of or
    // above the window. Only the mouse messages use it.
    const POINT point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    switch (msg) {
        case WM_LBUTTONDOWN:
        // The class asks for double-clicks, so the second of two quick presses arrives as this
        // message. Without it, fast clicking on a step button would lose every other press.
        case WM_LBUTTONDBLCLK:
            Press(point);
            return true;
        case WM_MOUSEMOVE:
            Move(point);
            return true;
        case WM_LBUTTONUP:
            Release(point);
            return true;
        case WM_KEYDOWN:
            if (wp == VK_DELETE && mode_ == Mode::Editor) EditorCommand(kEditDelete);
            return true;
        case WM_CAPTURECHANGED:
            // lp names the window that gets the capture. If that is not this one, the button's
            // release will not arrive here, so the hold and the drag end now.
            if (reinterpret_cast<HWND>(lp) != Hwnd()) {
                EndHeld();
                drag_ = Drag::None;
            }
            return true;
        case WM_CANCELMODE:
            EndHeld();
            return false;
        case WM_ENABLE:
            // Once disabled or hidden the window may never see the button come up, and the camera
            // would go on moving.
            if (!wp) EndHeld();
            return false;
        case WM_SHOWWINDOW:
            if (!wp) EndHeld();
            return false;
        case WM_DESTROY:
            // Covers a window destroyed together with its parent, without Close: the stop for a
            // held control still goes out.
            EndHeld();
            ::KillTimer(Hwnd(), kFollowTimer);
            return false;
        case WM_TIMER:
            if (wp == kFollowTimer && followParent_) FollowParent();
            return true;
        case WM_SIZE:
            ::InvalidateRect(Hwnd(), nullptr, FALSE);
            return false;
        case kFrameMessage:
            // Cleared before the repaint, so a frame that arrives from now on posts a message of
            // its own and is not missed.
            invalidatePosted_ = false;
            ::InvalidateRect(Hwnd(), nullptr, FALSE);
            return true;
        case kDestroyMessage:
            Destroy();
            return true;
        case WM_ERASEBKGND:
            // Says the background is done. Paint covers the whole client area from its buffer, and
            // erasing first would flicker.
            result = 1;
            return true;
        case WM_PAINT: {
            win::PaintDc dc(Hwnd());
            Paint(dc.Get());
            return true;
        }
        default:
            return false;
    }
}

}  // namespace iapanel
