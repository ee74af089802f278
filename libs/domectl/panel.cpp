/*
 * Drives a floating camera-control window that turns presses, lists and a speed slider into
 * numbered events for a sink. Values from other threads are stored in a locked inbox and one
 * posted message brings them to the window's thread, where ApplyInbox takes them out and updates
 * the controls. Events leave through Fire, and the close through HidePanel; both count the calls
 * under way, so that Delete can tell whether it runs inside one. A held move is remembered by its
 * stop event in heldStop_, which whoever ends the move first takes out and sends. Open has to
 * succeed before posted changes can arrive.
 */
#include "domectl/panel.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "win/gdi.h"
#include "win/text.h"

namespace domectl {

namespace {

constexpr wchar_t kPanelClass[] = L"OmbrixPtzPanel";
constexpr wchar_t kButtonClass[] = L"OmbrixPtzButton";
// Posted to the panel: apply what other threads stored; destroy the window.
constexpr UINT kApplyMessage = WM_APP + 1;
constexpr UINT kDestroyMessage = WM_APP + 2;

constexpr DWORD kPanelStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kPanelExStyle = WS_EX_TOOLWINDOW;
// Added to the combo boxes' height in MakeChildren, because the height given at creation includes
// the open list.
constexpr int kDropDownHeight = 220;  // a drop-down list's height when open
constexpr COLORREF kTimeBack = RGB(16, 16, 16);
constexpr COLORREF kCheckedFace = RGB(196, 232, 196);

struct TextItem {
    int id;
    const wchar_t* text;
    const wchar_t* tip;
};
constexpr TextItem kLabels[] = {
    {kItemZoomLabel, L"Zoom", nullptr},   {kItemFocusLabel, L"Focus", nullptr},   {kItemIrisLabel, L"Iris", nullptr},
    {kItemSpeedLabel, L"Speed", nullptr}, {kItemPresetLabel, L"Preset", nullptr}, {kItemTourLabel, L"Tour", nullptr},
};
constexpr TextItem kWordButtons[] = {
    {kItemPresetGo, L"Go", L"Go to the chosen preset"},
    {kItemPresetSet, L"Set", L"Store the camera's position as the chosen preset"},
    {kItemTourRun, L"Run", L"Run the chosen tour"},
};

// Measures with the font selected into dc at that moment, so the caller selects the font first.
int TextWidth(HDC dc, const wchar_t* text) noexcept {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
    return size.cx;
}

// A text field's bytes up to its terminator or its end.
std::string Field(const char* field, std::size_t size) {
    return std::string(field, ::strnlen(field, size));
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void SinkSlot::Set(CPCDCallBack* sink) noexcept {
    std::lock_guard lock(mutex_);
    sink_ = sink;
}

// The lock is held through the sink's own code, so a Set on another thread returns only after the
// call has ended. With no sink the event is dropped.
void SinkSlot::Event(int type, int a, int b) noexcept {
    std::lock_guard lock(mutex_);
    if (sink_) sink_->OnPanelEvent(type, a, b);
}

void SinkSlot::Close() noexcept {
    std::lock_guard lock(mutex_);
    if (sink_) sink_->OnPanelClose();
}

// ---------------------------------------------------------------------------------------------

PictureButton::~PictureButton() = default;

// For a child window the menu argument carries the control id.
HWND PictureButton::Make(HWND parent, const RECT& r) {
    return Create(kButtonClass, 0, WS_CHILD | WS_VISIBLE, def_.shortName, r.left, r.top, r.right - r.left,
                  r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(def_.id)));
}

// Works before the window exists too: the picture is kept and the first paint shows it.
void PictureButton::SetPicture(win::UniqueBitmap picture) noexcept {
    picture_ = std::move(picture);
    if (Hwnd()) ::InvalidateRect(Hwnd(), nullptr, FALSE);
}

void PictureButton::SetChecked(bool checked) noexcept {
    if (checked == checked_) return;
    checked_ = checked;
    if (Hwnd()) ::InvalidateRect(Hwnd(), nullptr, FALSE);
}

void PictureButton::Press() noexcept {
    // A second press during the first would store and send its start again, so it is ignored until
    // EndPress has run.
    if (pressed_ || !::IsWindowEnabled(Hwnd())) return;
    ::SetCapture(Hwnd());
    // Set before the panel is told: the sink's code may come back and disable this button, and
    // EndPress must then find the press to report its release.
    pressed_ = true;
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
    panel_.ButtonPressed(*this);
}

// However many endings arrive, the first one wins. A button-up inside calls EndPress(true);
// releasing the capture then sends WM_CAPTURECHANGED, whose EndPress(false) finds pressed_ already
// false and returns, so the panel hears only of the release inside.
void PictureButton::EndPress(bool inside) noexcept {
    if (!pressed_) return;
    pressed_ = false;  // first: the capture's release below comes back as WM_CAPTURECHANGED
    if (::GetCapture() == Hwnd()) ::ReleaseCapture();
    if (Hwnd()) ::InvalidateRect(Hwnd(), nullptr, FALSE);
    panel_.ButtonReleased(*this, inside);
}

bool PictureButton::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_LBUTTONDOWN:
        // The second press of a quick pair can arrive as a double click instead of a button-down;
        // both count as a press.
        case WM_LBUTTONDBLCLK:
            Press();
            return true;
        case WM_MOUSEMOVE:
            if (pressed_) {
                RECT rc;
                ::GetClientRect(Hwnd(), &rc);
                // Leaving the button ends the press for good: coming back with the mouse button
                // still down does nothing until the next button-down. The right and bottom edges
                // are outside, so on a button 40 wide x = 39 is in and x = 40 is out.
                if (!::PtInRect(&rc, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)})) EndPress(false);
            }
            return true;
        case WM_LBUTTONUP:
            if (pressed_) {
                RECT rc;
                ::GetClientRect(Hwnd(), &rc);
                EndPress(::PtInRect(&rc, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}) != FALSE);
            }
            return true;
        // These endings count as outside the button: a Hold button still gets its stop, while a
        // Click or Toggle button does not act.
        case WM_CAPTURECHANGED:
        case WM_CANCELMODE:
        case WM_DESTROY:
            EndPress(false);
            return false;
        case WM_ENABLE:
            // wp is zero when the window is being disabled, which ApplyEnabling may do in the
            // middle of a press.
            if (!wp) EndPress(false);
            ::InvalidateRect(Hwnd(), nullptr, FALSE);
            return true;
        case WM_ERASEBKGND:
            // Says that the background is done. Paint fills the whole rectangle itself, so an
            // erase would only add flicker.
            result = 1;
            return true;
        case WM_PAINT: {
            win::PaintDc dc(Hwnd());
            RECT rc;
            ::GetClientRect(Hwnd(), &rc);
            Paint(dc.Get(), rc);
            return true;
        }
        default:
            return false;
    }
}

void PictureButton::Paint(HDC dc, const RECT& rc) noexcept {
    const bool enabled = ::IsWindowEnabled(Hwnd()) != FALSE;
    // A checked button looks sunken like a pressed one, but only a real press shifts its contents
    // by a pixel.
    const bool down = pressed_ || checked_;
    win::FillSolid(dc, rc, checked_ && enabled ? kCheckedFace : ::GetSysColor(COLOR_BTNFACE));
    RECT edge = rc;
    ::DrawEdge(dc, &edge, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const int shift = pressed_ ? 1 : 0;

    BITMAP info{};
    // When the bitmap is absent or can't be queried, the drawing falls through to the short name.
    if (picture_ && ::GetObjectW(picture_.Get(), sizeof(info), &info)) {
        win::UniqueDc memory(::CreateCompatibleDC(dc));
        win::SelectedObject selected(memory.Get(), picture_.Get());
        // Centred: a picture 24 wide on a button 40 wide starts at x = 8, or at 9 while pressed. A
        // picture larger than the button gets a negative start and is cut on both sides.
        const int x = (rc.right - info.bmWidth) / 2 + shift;
        const int y = (rc.bottom - info.bmHeight) / 2 + shift;
        // AC_SRC_ALPHA expects colours already multiplied by their alpha. A disabled button's
        // picture is blended at 80 of 255, about a third of its strength.
        if (info.bmBitsPixel == 32) {
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(enabled ? 255 : 80), AC_SRC_ALPHA};
            ::AlphaBlend(dc, x, y, info.bmWidth, info.bmHeight, memory.Get(), 0, 0, info.bmWidth, info.bmHeight, blend);
        } else {
            ::BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory.Get(), 0, 0, SRCCOPY);
        }
        return;
    }
    // No picture: the button's short name.
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(::GetParent(Hwnd()), WM_GETFONT, 0, 0));
    // The panel answers WM_GETFONT with its font_, so the button holds no font of its own.
    win::SelectedObject selected(dc, font);
    win::ColourScope colours(dc, ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT), std::nullopt);
    RECT text = rc;
    ::OffsetRect(&text, shift, shift);
    ::DrawTextW(dc, def_.shortName, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// ---------------------------------------------------------------------------------------------

Panel::Panel(int camera, std::wstring resourceFolder, const PTZPanelCreateParams& params)
    : camera_(camera), folder_(std::move(resourceFolder)), params_(params) {}

Panel::~Panel() = default;

// The steps depend on each other: the fonts give the text sizes, these give the layout, and the
// layout gives the window's size. The panel must already be owned by a shared_ptr, or
// shared_from_this throws.
bool Panel::Open() {
    // Delete compares against this, as only the thread that made a window can destroy it.
    thread_ = ::GetCurrentThreadId();
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&icc);

    NONCLIENTMETRICSW ncm{sizeof(ncm)};
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    font_.Reset(::CreateFontIndirectW(&ncm.lfMessageFont));
    LOGFONTW digits = ncm.lfMessageFont;
    // Scales by 1.6 and keeps the sign, which tells character height (negative) from cell height:
    // -12 * 8 / 5 gives -19.
    digits.lfHeight = digits.lfHeight * 8 / 5;
    digits.lfWeight = FW_BOLD;
    digitsFont_.Reset(::CreateFontIndirectW(&digits));
    if (!font_ || !digitsFont_) return false;

    Metrics m{};
    {
        // There is no window yet, so the text is measured before anything can be sized.
        win::ClientDc dc(nullptr);
        win::SelectedObject selected(dc.Get(), font_.Get());
        TEXTMETRICW tm{};
        ::GetTextMetricsW(dc.Get(), &tm);
        m.textHeight = tm.tmHeight;
        // The widest label sets the width for all of them, and the same goes for the word buttons
        // below.
        for (const TextItem& label : kLabels)
            m.labelWidth = std::max(m.labelWidth, TextWidth(dc.Get(), label.text));
        for (const TextItem& word : kWordButtons)
            m.wordWidth = std::max(m.wordWidth, TextWidth(dc.Get(), word.text));
        win::SelectedObject big(dc.Get(), digitsFont_.Get());
        ::GetTextMetricsW(dc.Get(), &tm);
        m.digitsHeight = tm.tmHeight;
        m.digitsWidth = TextWidth(dc.Get(), L"00000");  // room for a fifth digit or a sign
    }
    layout_ = ComputeLayout(m);

    const DWORD exStyle = kPanelExStyle | (params_.rightToLeft == 1 ? WS_EX_RTLREADING : 0);
    RECT frame{0, 0, layout_.client.cx, layout_.client.cy};
    ::AdjustWindowRectEx(&frame, kPanelStyle, FALSE, exStyle);
    // The adjusted frame usually starts at negative coordinates, so its width is a difference: a
    // client area 300 wide with 3-pixel borders runs from -3 to 303 and gives 306.
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    // At the point asked for, kept inside the work area of its monitor.
    MONITORINFO monitor{sizeof(monitor)};
    ::GetMonitorInfoW(::MonitorFromPoint(POINT{params_.x, params_.y}, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    // With a work area from 0 to 1920 and a panel 300 wide, an x of 1800 becomes 1620 and an x of
    // -50 becomes 0. The left and top limits are applied last, so a panel larger than the work
    // area keeps its caption's start in view.
    const int x = std::max<int>(work.left, std::min<int>(params_.x, work.right - w));
    const int y = std::max<int>(work.top, std::min<int>(params_.y, work.bottom - h));

    // A handle that is no longer a window leaves the panel without an owner; a child control is
    // replaced by its top-level window.
    HWND owner = params_.owner && ::IsWindow(params_.owner) ? ::GetAncestor(params_.owner, GA_ROOT) : nullptr;
    // camera_ counts from 0, so camera 0 is titled "Camera 1".
    const std::wstring title = L"PTZ - Camera " + std::to_wstring(camera_ + 1);
    if (!Create(kPanelClass, exStyle, kPanelStyle, title.c_str(), x, y, w, h, owner, nullptr,
                reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)))
        return false;
    // From here Post reaches the window. What was stored earlier was not posted and waits in the
    // inbox for the ApplyInbox call below.
    window_ = Hwnd();
    // A deliberate hold on itself: the object outlives its window even if every other owner lets
    // go. OnFinalMessage ends it.
    self_ = shared_from_this();
    // The children come first, because the two calls after it look the controls up by id.
    MakeChildren();
    ApplyEnabling();
    ApplyInbox();
    ::ShowWindow(Hwnd(), SW_SHOW);
    return true;
}

void Panel::MakeChildren() {
    HWND hwnd = Hwnd();
    HINSTANCE module = win::ThisModule();
    auto setFont = [&](HWND child) { ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE); };
    auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int id, int extraHeight = 0) {
        // The same id is the index into layout_ and the control's id, so GetDlgItem finds each
        // control later.
        const RECT& r = layout_[id];
        HWND c =
            ::CreateWindowExW(params_.rightToLeft == 1 ? WS_EX_RTLREADING : 0, cls, text, WS_CHILD | WS_VISIBLE | style,
                              r.left, r.top, r.right - r.left, r.bottom - r.top + extraHeight, hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), module, nullptr);
        setFont(c);
        return c;
    };

    tooltip_ =
        ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr, module, nullptr);
    // A tip is left out when the tooltip window, the control or the text is null.
    auto addTip = [&](HWND tool, const wchar_t* text) {
        if (!tooltip_ || !tool || !text) return;
        TOOLINFOW ti{sizeof(ti)};
        // With TTF_IDISHWND the tool is a whole window and uId holds its handle; TTF_SUBCLASS lets
        // the tooltip see that window's mouse messages by itself.
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = hwnd;
        ti.uId = reinterpret_cast<UINT_PTR>(tool);
        ti.lpszText = const_cast<wchar_t*>(text);
        ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    };

    for (const ButtonDef& def : Buttons()) {
        auto button = std::make_unique<PictureButton>(*this, def);
        HWND b = button->Make(hwnd, layout_[def.id]);
        win::UniqueBitmap picture(
            static_cast<HBITMAP>(::LoadImageW(nullptr, (folder_ + L"\\" + def.picture).c_str(), IMAGE_BITMAP, 0, 0,
                                              LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
        // A file that fails to load leaves a null bitmap here, and the button shows its short name
        // instead.
        button->SetPicture(std::move(picture));
        addTip(b, def.tip);
        buttons_.push_back(std::move(button));
    }
    for (const TextItem& label : kLabels)
        child(WC_STATICW, label.text, SS_LEFT | SS_NOPREFIX, label.id);
    for (const TextItem& word : kWordButtons)
        addTip(child(WC_BUTTONW, word.text, WS_TABSTOP | BS_PUSHBUTTON, word.id), word.tip);

    // NOLINTNEXTLINE(misc-redundant-expression): TBS_HORZ and TBS_BOTTOM are both 0, named for the reader
    HWND speed = child(TRACKBAR_CLASSW, nullptr, WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM, kItemSpeed);
    ::SendMessageW(speed, TBM_SETRANGE, TRUE, MAKELPARAM(kMinSpeed, kMaxSpeed));
    ::SendMessageW(speed, TBM_SETPAGESIZE, 0, 1);
    ::SendMessageW(speed, TBM_SETPOS, TRUE, speed_.load());
    addTip(speed, L"Speed of the moves");
    // Speeds are kept from 0 but shown from 1, so a stored 3 reads "4".
    child(WC_STATICW, std::to_wstring(speed_ + 1).c_str(), SS_CENTER | SS_NOPREFIX, kItemSpeedValue);

    addTip(child(WC_COMBOBOXW, nullptr, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kItemPresets, kDropDownHeight),
           L"The camera's presets");
    addTip(child(WC_COMBOBOXW, nullptr, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kItemTours, kDropDownHeight),
           L"The camera's tours");

    // The count-down is drawn by the panel; its tip is a rectangle of the panel's.
    if (tooltip_) {
        TOOLINFOW ti{sizeof(ti)};
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = hwnd;
        ti.uId = kItemTime;
        ti.rect = layout_[kItemTime];
        ti.lpszText = const_cast<wchar_t*>(L"Seconds left of the PTZ control (red: waiting for it)");
        ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void Panel::Post() noexcept {
    // One message at a time: a caller that sets the time in a loop does not fill the queue.
    HWND hwnd = window_.load();
    // exchange returns the old flag, so only the first caller posts: three SetTime calls before
    // the window gets its turn make one message, and the last text is shown. If posting fails the
    // flag is cleared again, or no later call would ever post.
    if (hwnd && !applyPosted_.exchange(true) && !::PostMessageW(hwnd, kApplyMessage, 0, 0)) applyPosted_ = false;
}

// A null text empties the count-down. When memory runs out the update is dropped and the stored
// text stays.
void Panel::SetTime(const char* text) noexcept {
    try {
        inbox_.Lock()->timeText = text ? Field(text, kTimeTextBytes) : std::string();
    } catch (...) {
        return;
    }
    Post();
}

void Panel::SetTimeColour(COLORREF colour) noexcept {
    inbox_.Lock()->timeColour = colour;
    Post();
}

// Either pointer may be null and that half is then left as it was. Two calls before the window
// applies them merge: the newer values win, and a flag set by the first call stays set.
void Panel::SetOptions(const PTZPanelOptions* options, const PTZPanelCaps* caps) noexcept {
    try {
        auto inbox = inbox_.Lock();
        if (options) {
            inbox->haveOptions = true;
            inbox->cameraName = Field(options->cameraName, kCameraNameBytes);
            inbox->hasPtz = options->hasPtz != 0;
            // The count comes from the caller and bounds the reads of names below: -1 becomes 0,
            // and a count above kMaxPresets is cut to it.
            const int count = std::clamp<int>(options->presets.count, 0, kMaxPresets);
            inbox->presets.clear();
            for (int i = 0; i < count; ++i)
                inbox->presets.push_back(Field(options->presets.names[i], kPresetNameBytes));
        }
        if (caps) {
            inbox->haveCaps = true;
            // Cleared first, so that entries not written below read as 0.
            inbox->caps = {};
            std::copy(std::begin(caps->words), std::end(caps->words), inbox->caps.begin());
            // Two of the words lie outside the words array and are put at their own indexes after
            // the copy.
            inbox->caps[kCapAux] = caps->word8;
            inbox->caps[kCapPresetSet] = caps->word11;
            const int count = std::clamp<int>(caps->tourCount, 0, kMaxTours);
            inbox->tours.clear();
            for (int i = 0; i < count; ++i)
                inbox->tours.push_back(Field(caps->tourNames[i], kTourNameBytes));
        }
    } catch (...) {
        return;
    }
    Post();
}

// Commands are queued, not overwritten as the time is: an "on" followed by an "off" must both be
// carried out, in that order.
void Panel::Command(int command) noexcept {
    try {
        inbox_.Lock()->commands.push_back(command);
    } catch (...) {
        return;
    }
    Post();
}

// Everything is taken out under the lock and acted on after it, so other threads don't wait for
// window messages or sink calls.
void Panel::ApplyInbox() noexcept {
    applyPosted_ = false;  // first: what is stored from now on posts again
    PanelInbox in;
    {
        auto inbox = inbox_.Lock();
        // Copied, not moved: the inbox keeps the current time, so a later SetTimeColour alone
        // doesn't blank the text.
        in.timeText = inbox->timeText;
        in.timeColour = inbox->timeColour;
        // Leaves the inbox's list empty, so each command runs once.
        std::swap(in.commands, inbox->commands);
        if ((in.haveOptions = std::exchange(inbox->haveOptions, false))) {
            in.cameraName = inbox->cameraName;
            in.hasPtz = inbox->hasPtz;
            // Moving is fine here, since SetOptions clears the list before it fills it and the
            // flag just cleared keeps it from being read before that.
            in.presets = std::move(inbox->presets);
        }
        if ((in.haveCaps = std::exchange(inbox->haveCaps, false))) {
            in.caps = inbox->caps;
            in.tours = std::move(inbox->tours);
        }
    }
    HWND hwnd = Hwnd();
    if (!hwnd) return;
    // A time set again to the same value costs no repaint.
    if (in.timeText != timeText_ || in.timeColour != timeColour_) {
        timeText_ = in.timeText;
        timeColour_ = in.timeColour;
        ::InvalidateRect(hwnd, &layout_[kItemTime], FALSE);
    }
    // The combo boxes have no CBS_SORT, so an entry's position is its index in names, and that
    // index is what OnCommand sends. An empty list gets no selection.
    auto fill = [&](int id, const std::vector<std::string>& names) {
        HWND combo = ::GetDlgItem(hwnd, id);
        ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        for (const std::string& name : names)
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win::FromAnsi(name).c_str()));
        ::SendMessageW(combo, CB_SETCURSEL, names.empty() ? -1 : 0, 0);
    };
    if (in.haveOptions) {
        hasPtz_ = in.hasPtz;
        presetCount_ = static_cast<int>(in.presets.size());
        fill(kItemPresets, in.presets);
        const std::wstring name = win::FromAnsi(in.cameraName);
        const std::wstring title = L"PTZ - " + (name.empty() ? L"Camera " + std::to_wstring(camera_ + 1) : name);
        ::SetWindowTextW(hwnd, title.c_str());
        // A camera without PTZ can't stay powered; this also stops a held move.
        if (!hasPtz_) SetPowered(false, true);
    }
    if (in.haveCaps) {
        caps_ = in.caps;
        tourCount_ = static_cast<int>(in.tours.size());
        fill(kItemTours, in.tours);
    }
    if (in.haveOptions || in.haveCaps) ApplyEnabling();
    for (int command : in.commands) {
        // Commands run after the options, so one that came with new options is judged by the new
        // hasPtz_.
        if (command == kCommandPowerOn && hasPtz_) SetPowered(true, true);
        if (command == kCommandPowerOff) SetPowered(false, true);
        if (!Hwnd()) return;  // the sink deleted the panel
    }
}

// A negative capability means that none is needed. Words that are all 0 count as nothing reported,
// and everything is available; as soon as one word is set, the words that are 0 switch their
// features off.
bool Panel::Available(int capability) const noexcept {
    if (capability < 0) return true;
    const bool none = std::all_of(caps_.begin(), caps_.end(), [](std::int32_t w) { return w == 0; });
    return none || caps_[capability] != 0;
}

void Panel::ApplyEnabling() noexcept {
    HWND hwnd = Hwnd();
    if (!hwnd) return;
    const bool on = powered_ && hasPtz_;
    for (const auto& button : buttons_) {
        const ButtonDef& def = button->Def();
        // The power button depends on hasPtz_ alone: if it needed power as well, a panel that is
        // off could never be switched on.
        const bool enable = def.id == kItemPower ? hasPtz_ : on && Available(def.capability);
        ::EnableWindow(button->Hwnd(), enable);
    }
    auto enable = [&](int id, bool e) { ::EnableWindow(::GetDlgItem(hwnd, id), e); };
    for (int id : {kItemZoomLabel, kItemFocusLabel, kItemIrisLabel, kItemSpeedLabel, kItemSpeed, kItemSpeedValue})
        enable(id, on);
    const bool presets = on && Available(kCapPresets) && presetCount_ > 0;
    const bool tours = on && Available(kCapTours) && tourCount_ > 0;
    enable(kItemPresetLabel, presets);
    enable(kItemPresets, presets);
    enable(kItemPresetGo, presets);
    // Storing has its own capability, but still needs an entry in the list to choose as its
    // target.
    enable(kItemPresetSet, on && Available(kCapPresetSet) && presetCount_ > 0);
    enable(kItemTourLabel, tours);
    enable(kItemTours, tours);
    enable(kItemTourRun, tours);
}

// While the count is above zero, a Delete made by the sink posts the destruction instead of
// pulling the window from under the code that is still running.
void Panel::Fire(int type, int a, int b) noexcept {
    ++sinkCalls_;
    sink_.Event(type, a, b);
    --sinkCalls_;
}

// The exchange under the lock lets only one of several threads get the stop. The event is sent
// after the lock is released, because the sink may call Delete, which comes back here, and a
// std::mutex can't be locked twice by one thread. 0 means that no move is held.
void Panel::ReleaseHeld() noexcept {
    int stop = 0;
    {
        std::lock_guard lock(heldMutex_);
        stop = std::exchange(heldStop_, 0);
    }
    if (stop) Fire(stop, 0, speed_);
}

void Panel::SetPowered(bool on, bool report) noexcept {
    // Switching to the state already in force does nothing and reports nothing.
    if (on == powered_) return;
    // The stop goes out before the power-off. When ApplyEnabling then disables the pressed button,
    // its release finds no stop left to send.
    if (!on) ReleaseHeld();
    powered_ = on;
    for (const auto& button : buttons_)
        if (button->Def().id == kItemPower) button->SetChecked(on);
    ApplyEnabling();
    if (report) Fire(on ? kPanelPowerOn : kPanelPowerOff, 0, 0);
}

// Only Hold buttons act on the press; the other kinds wait for ButtonReleased.
void Panel::ButtonPressed(const PictureButton& button) noexcept {
    const ButtonDef& def = button.Def();
    if (def.kind != ButtonKind::Hold) return;
    ReleaseHeld();  // one move at a time
    {
        std::lock_guard lock(heldMutex_);
        // Stored before the start is fired, so that a Delete made inside that sink call still
        // finds the stop and sends it.
        heldStop_ = def.stop;
    }
    Fire(def.event, 0, speed_);
}

void Panel::ButtonReleased(const PictureButton& button, bool inside) noexcept {
    const ButtonDef& def = button.Def();
    switch (def.kind) {
        case ButtonKind::Hold:
            // Sent wherever the pointer is, since the move must end in either case.
            ReleaseHeld();
            break;
        case ButtonKind::Click:
            if (inside) Fire(def.event, 0, speed_);
            break;
        case ButtonKind::Toggle:
            if (!inside) break;
            if (def.id == kItemPower) {
                SetPowered(!powered_, true);
            } else {
                // Every toggle other than power shares this one flag.
                auxOn_ = !auxOn_;
                // The button arrives as const, so its changeable entry is found by the address of
                // its definition.
                for (const auto& b : buttons_)
                    if (&b->Def() == &def) b->SetChecked(auxOn_);
                Fire(kPanelAux, auxOn_ ? 1 : 0, 0);
            }
            break;
    }
}

void Panel::OnCommand(int id, int code) noexcept {
    HWND hwnd = Hwnd();
    // Drops the combo boxes' notifications, such as a changed selection; only clicks go on.
    if (code != BN_CLICKED) return;
    const int list = id == kItemTourRun ? kItemTours : kItemPresets;
    const int index = static_cast<int>(::SendMessageW(::GetDlgItem(hwnd, list), CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL gives -1 when nothing is chosen, and then no event is sent.
    if (index < 0) return;
    if (id == kItemPresetGo) Fire(kPanelPreset, index, 0);
    if (id == kItemPresetSet) Fire(kPanelPresetSet, index, 0);
    if (id == kItemTourRun) Fire(kPanelTour, index, 0);
}

// Closing only hides: the window and the object live on until Delete.
void Panel::HidePanel() noexcept {
    ReleaseHeld();
    if (powered_) SetPowered(false, false);  // the close tells the control that the power is gone
    ::ShowWindow(Hwnd(), SW_HIDE);
    // Counted as in Fire, so a sink may delete the panel from its close call.
    ++sinkCalls_;
    sink_.Close();
    --sinkCalls_;
}

void Panel::PaintTime(HDC dc) noexcept {
    RECT r = layout_[kItemTime];
    // ApplyInbox invalidates without an erase, so this fill is what removes the old digits.
    win::FillSolid(dc, r, kTimeBack);
    ::DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    win::SelectedObject selected(dc, digitsFont_.Get());
    win::ColourScope colours(dc, timeColour_, std::nullopt);
    const std::wstring text = win::FromAnsi(timeText_);
    ::DrawTextW(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void Panel::Delete() noexcept {
    // Must come before the sink is let go, or the stop would have nobody to go to.
    ReleaseHeld();
    sink_.Set(nullptr);  // waits for a call under way on another thread
    HWND hwnd = window_.load();
    if (!hwnd) return;
    // Destroying at once needs the window's own thread and no sink call on the stack, as it can
    // drop the last hold on this object. Otherwise the window is hidden without waiting and
    // destroyed when its posted message is handled.
    if (::GetCurrentThreadId() == thread_ && sinkCalls_ == 0) {
        ::DestroyWindow(hwnd);
    } else {
        ::ShowWindowAsync(hwnd, SW_HIDE);
        ::PostMessageW(hwnd, kDestroyMessage, 0, 0);
    }
}

bool Panel::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case kApplyMessage:
            ApplyInbox();
            return true;
        case kDestroyMessage:
            ::DestroyWindow(Hwnd());
            return true;
        case WM_GETFONT:
            result = reinterpret_cast<LRESULT>(font_.Get());
            return true;
        case WM_COMMAND:
            OnCommand(LOWORD(wp), HIWORD(wp));
            return true;
        case WM_HSCROLL:
            if (reinterpret_cast<HWND>(lp) == ::GetDlgItem(Hwnd(), kItemSpeed)) {
                // The position is asked for because only some scroll messages carry it in wp.
                const int pos = static_cast<int>(::SendMessageW(reinterpret_cast<HWND>(lp), TBM_GETPOS, 0, 0));
                // One drag sends several messages with the same position; only a change is
                // reported.
                if (pos != speed_ && pos >= kMinSpeed && pos <= kMaxSpeed) {
                    speed_ = pos;
                    ::SetDlgItemTextW(Hwnd(), kItemSpeedValue, std::to_wstring(pos + 1).c_str());
                    Fire(kPanelSpeed, pos, 0);
                }
            }
            return true;
        case WM_PAINT: {
            win::PaintDc dc(Hwnd());
            PaintTime(dc.Get());
            return true;
        }
        // Handled here because the default for WM_CLOSE destroys the window.
        case WM_CLOSE:
            HidePanel();
            return true;
        case WM_SHOWWINDOW:
            // Catches hides that don't pass through HidePanel, such as the owner being minimised.
            if (!wp) ReleaseHeld();
            return false;
        case WM_DESTROY:
            // A parent gets WM_DESTROY before its children, so the stop is sent here and the
            // buttons' own endings find none left.
            ReleaseHeld();
            return false;
        default:
            return false;
    }
}

// Clearing window_ turns later Post and Delete calls into no-ops. self_ is moved to a local so
// that the object, if this was its last hold, dies at the closing brace and not while its own
// member is being reset.
void Panel::OnFinalMessage() {
    window_ = nullptr;
    auto last = std::move(self_);  // may be the last hold on this object: nothing is touched after it
}

}  // namespace domectl
