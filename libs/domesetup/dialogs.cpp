/*
 * Runs a dome's control dialog and its OSD keys and carries what the user does to the engine. A
 * press, click or slider move becomes a relay id, a report code and a value; Report gives these to
 * the host's UI relay or, when there is none, straight to DataAnswer, which turns commands into
 * Engine::DialogCommand and settings into the host's setValue. The way back runs through
 * RelayToDialog to Dialogs::Answer, which moves the controls without raising a new report. Both
 * directions share the pan-tilt speed in g_dialogSpeed. Dialogs owns at most one dialog of each
 * kind at a time.
 */
#include "domesetup/dialogs.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cwchar>
#include <map>
#include <vector>

#include "domesetup/resource_ids.h"
#include "win/handle.h"
#include "win/guarded.h"
#include "win/text.h"

namespace domesetup {

namespace {

// ----- Texts

struct EnglishText {
    std::string_view key;
    const wchar_t* text;
};
constexpr EnglishText kEnglish[] = {
    {"IDS_DOME_ZOOM", L"Zoom"},   {"IDS_DOME_FOCUS", L"Focus"},     {"IDS_DOME_IRIS", L"Iris"},
    {"IDS_DOME_SPEED", L"Speed"}, {"IDS_DOME_PRESET", L"Preset"},   {"IDS_DOME_GO", L"Go"},
    {"IDS_DOME_SET", L"Set"},     {"IDS_DOME_CLEAR", L"Clear"},     {"IDS_DOME_AUTO", L"Auto"},
    {"IDS_DOME_START", L"Start"}, {"IDS_DOME_AUX", L"Aux"},         {"IDS_DOME_ON", L"On"},
    {"IDS_DOME_OFF", L"Off"},     {"IDS_DOME_SAVE", L"Save"},       {"IDS_DOME_CLOSE", L"Close"},
    {"IDS_DOME_HOME", L"Home"},   {"IDS_DOME_AF", L"AF"},           {"IDS_DOME_OSD", L"OSD Menu"},
    {"IDS_DOME_MENU", L"Menu"},   {"IDS_DOME_ENTER", L"Enter"},     {"IDS_DOME_BACK", L"Back"},
    {"IDS_DOME_EXIT", L"Exit"},   {"IDS_DOME_ADDRESS", L"Address"},
};
// Compares the number of entries, not their spelling: a key added to one table must be added to
// the other under the same name.
static_assert(std::size(kEnglish) == std::size(kTextKeys));

// Longer texts given by the host are cut to this many characters.
constexpr int kMaxTextChars = 64;

// Built on first use, so a text can be set before any dialog exists. Whoever reads or writes the
// map holds its lock through Lock().
win::Guarded<std::map<std::string, std::wstring, std::less<>>>& GivenTexts() {
    static win::Guarded<std::map<std::string, std::wstring, std::less<>>> texts;
    return texts;
}

// The pan-tilt speed of the dialogs, 1 .. 63, as the host last gave it or the user set it.
std::atomic<int> g_dialogSpeed{16};
constexpr int kOsdSpeed = 8;  // menu steps move slowly

// GetCallbacks returns a copy, so the host's relay runs without the engine's lock held and may
// call back into the library.
void Report(int dialog, int code, int value) {
    const RelayFn ui = Engine::Instance().GetCallbacks().ui;
    if (ui)
        ui(dialog, code, value);
    else
        DataAnswer(dialog, code, value);
}

// Packs a command into the one int a relay carries: the code in the upper 16 bits, the parameter
// in the lower 16. Code 3 with parameter 5 gives 0x00030005, and DataAnswer takes it apart the
// same way.
int CommandValue(int code, int parameter) {
    return (code << 16) | (parameter & 0xFFFF);
}

// The stop that ends a held movement. Zoom, focus and iris have one stop for both directions; the
// eight arrows share the default, so a new held command that is no arrow needs a case of its own
// here.
int StopOf(int code) {
    switch (code) {
        case kZoomIn:
        case kZoomOut:
            return kStopZoom;
        case kFocusNear:
        case kFocusFar:
            return kStopFocus;
        case kIrisOpen:
        case kIrisClose:
            return kStopIris;
        default:
            return kStopPanTilt;
    }
}

std::wstring Narrowed(const std::string& ansi) {
    return win::FromAnsi(std::span<const char>(ansi.data(), ansi.size()));
}

// `index` counts from 0 and must lie within view.presetNames. The label counts from 1, as the
// command parameters do: index 2 without a name reads "Preset 3".
std::wstring PresetLabel(const DomeView& view, int index) {
    const std::string& name = view.presetNames[static_cast<std::size_t>(index)];
    if (!name.empty()) return Narrowed(name);
    return Text(L"IDS_DOME_PRESET") + L" " + std::to_wstring(index + 1);
}

}  // namespace

// A null or empty text removes the host's text, so the English one shows again. An unknown key is
// refused, so the map holds no key that kEnglish lacks.
bool SetText(std::string_view key, const wchar_t* text) {
    const bool known = std::any_of(std::begin(kEnglish), std::end(kEnglish), [&](auto& e) { return e.key == key; });
    if (!known) return false;
    auto texts = GivenTexts().Lock();
    if (!text || !*text)
        texts->erase(std::string(key));
    else
        (*texts)[std::string(key)] = std::wstring(text, ::wcsnlen(text, kMaxTextChars));
    // Dialogs already open keep the texts they were filled with; a string fetched through Text
    // later, such as a preset label, has the new one.
    return true;
}

std::wstring Text(std::wstring_view key) {
    const std::string narrow(key.begin(), key.end());  // the keys are ASCII
    {
        // The lock ends with this block. The text is returned as a copy, so a later SetText cannot
        // change it under the caller.
        auto texts = GivenTexts().Lock();
        if (auto t = texts->find(narrow); t != texts->end()) return t->second;
    }
    for (const EnglishText& e : kEnglish)
        if (e.key == narrow) return e.text;
    // A key that neither table knows comes back as itself, so a missing text shows up on the
    // control instead of leaving it blank.
    return std::wstring(key);
}

// ----- Hold buttons

void HoldButton::Bind(HWND button, void* owner, Report report) noexcept {
    // Owner and callback are set before the window is subclassed, so the first message that
    // arrives already finds them.
    owner_ = owner;
    report_ = report;
    Subclass(button);
}

void HoldButton::Release() noexcept {
    // Several messages can end one press; the flag lets the first of them report and makes the
    // others do nothing. It is cleared before the callback runs, so a callback that causes another
    // such message does not report twice.
    if (!held_) return;
    held_ = false;
    if (report_) report_(owner_, ::GetDlgCtrlID(Hwnd()), false);
}

bool HoldButton::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as a double click. Without this case it would
        // not start a movement.
        case WM_LBUTTONDBLCLK:
            result = DefaultProc(msg, wp, lp);  // the button takes the capture and shows itself pushed
            // A press already held is not reported again, so starts and stops stay paired.
            if (!held_) {
                held_ = true;
                if (report_) report_(owner_, ::GetDlgCtrlID(Hwnd()), true);
            }
            return true;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
        case WM_KILLFOCUS:
        case WM_ENABLE:
        case WM_SHOWWINDOW:
        case WM_DESTROY:
            // Both messages carry TRUE in wParam when the button becomes enabled or visible; only
            // the change to disabled or hidden ends the press.
            if (msg == WM_ENABLE && wp) return false;
            if (msg == WM_SHOWWINDOW && wp) return false;
            // On button up, the default handling gives up the capture, which brings
            // WM_CAPTURECHANGED in here while this call is still running. That inner call reports
            // the release, and the Release below then finds nothing held.
            result = DefaultProc(msg, wp, lp);
            Release();
            return true;
        case WM_MOUSEMOVE:
            // Dragged off the button: the move ends there, as a click would not count.
            if (held_ && (wp & MK_LBUTTON)) {
                RECT r;
                ::GetClientRect(Hwnd(), &r);
                // With the capture held the mouse can be left of or above the button, so the
                // coordinates must be read as signed values.
                const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                // Moving back onto the button does not start the movement again; that takes a new
                // press.
                if (!::PtInRect(&r, p)) Release();
            }
            return false;
        default:
            return false;
    }
}

// dx and dy are each -1, 0 or 1, with negative meaning left or up. They must not both be 0: the
// straight case divides by the length of that vector.
void DrawArrowButton(const DRAWITEMSTRUCT& item, int dx, int dy) {
    RECT r = item.rcItem;
    const bool pushed = item.itemState & ODS_SELECTED;
    const bool disabled = item.itemState & ODS_DISABLED;
    ::DrawFrameControl(item.hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    // A pushed button draws its arrow one pixel further right and down, so that it moves with the
    // face.
    const int cx = static_cast<int>((r.left + r.right) / 2) + (pushed ? 1 : 0);
    const int cy = static_cast<int>((r.top + r.bottom) / 2) + (pushed ? 1 : 0);
    // A third of the shorter side, but at least 3 pixels so that a tiny button still shows an
    // arrow. A button of 24 by 24 gets size 8.
    const int size = static_cast<int>(std::max<LONG>(3, std::min(r.right - r.left, r.bottom - r.top) / 3));
    // An arrow along (dx, dy): a triangle whose tip points that way; a diagonal one is the corner
    // triangle with its right angle at the tip, which reads as pointing into that corner.
    POINT points[3];
    if (dx != 0 && dy != 0) {
        // For up-left in a 24 by 24 button, centre (12, 12), size 8 gives leg 4: the tip is at (4,
        // 4) and the other corners at (16, 4) and (4, 16).
        const int leg = size * 3 / 5;
        points[0] = {cx + dx * size, cy + dy * size};
        points[1] = {cx - dx * leg, cy + dy * size};
        points[2] = {cx + dx * size, cy - dy * leg};
    } else {
        const double len = std::sqrt(static_cast<double>(dx * dx + dy * dy));
        const double ux = dx / len, uy = dy / len;
        // The base lies behind the centre, and (-uy, ux) runs along it at a right angle to the
        // arrow. Pointing right from (12, 12) with size 8, the tip is (20, 12), the base point (8,
        // 12) and the corners (8, 18) and (8, 6).
        const POINT back{cx - static_cast<int>(ux * size * 0.6), cy - static_cast<int>(uy * size * 0.6)};
        points[0] = {cx + static_cast<int>(ux * size), cy + static_cast<int>(uy * size)};
        points[1] = {back.x + static_cast<int>(-uy * size * 0.8), back.y + static_cast<int>(ux * size * 0.8)};
        points[2] = {back.x - static_cast<int>(-uy * size * 0.8), back.y - static_cast<int>(ux * size * 0.8)};
    }
    const COLORREF colour = ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    win::UniqueBrush brush(::CreateSolidBrush(colour));
    win::UniquePen pen(::CreatePen(PS_SOLID, 1, colour));
    // The old brush and pen go back into the device context before the new ones are deleted at the
    // end of the function, because GDI does not delete an object that is still selected.
    HGDIOBJ oldBrush = ::SelectObject(item.hDC, brush.Get());
    HGDIOBJ oldPen = ::SelectObject(item.hDC, pen.Get());
    ::Polygon(item.hDC, points, 3);
    ::SelectObject(item.hDC, oldBrush);
    ::SelectObject(item.hDC, oldPen);
    if (item.itemState & ODS_FOCUS) {
        RECT f = r;
        ::InflateRect(&f, -3, -3);
        ::DrawFocusRect(item.hDC, &f);
    }
}

namespace {

// Ties a button to the command its press starts. The stop is not stored; StopOf derives it from
// the code.
struct HeldCommand {
    int id;
    int code;
    int dx, dy;  // arrow direction; 0, 0 for a text button
};
// The row number is also the index into ControlDialog::holds_, which takes its size from this
// table. A new row thus gets its hold button without further code, but its control must exist in
// the dialog resource. Rows with a direction are painted by WM_DRAWITEM.
constexpr HeldCommand kControlHolds[] = {
    {IDC_DOME_LEFT_UP, kLeftUp, -1, -1},   {IDC_DOME_UP, kUp, 0, -1},
    {IDC_DOME_RIGHT_UP, kRightUp, 1, -1},  {IDC_DOME_LEFT, kLeft, -1, 0},
    {IDC_DOME_RIGHT, kRight, 1, 0},        {IDC_DOME_LEFT_DOWN, kLeftDown, -1, 1},
    {IDC_DOME_DOWN, kDown, 0, 1},          {IDC_DOME_RIGHT_DOWN, kRightDown, 1, 1},
    {IDC_DOME_ZOOM_IN, kZoomIn, 0, 0},     {IDC_DOME_ZOOM_OUT, kZoomOut, 0, 0},
    {IDC_DOME_FOCUS_FAR, kFocusFar, 0, 0}, {IDC_DOME_FOCUS_NEAR, kFocusNear, 0, 0},
    {IDC_DOME_IRIS_OPEN, kIrisOpen, 0, 0}, {IDC_DOME_IRIS_CLOSE, kIrisClose, 0, 0},
};

constexpr win::DialogText kControlTexts[] = {
    {IDC_DOME_SPEED_LABEL, L"IDS_DOME_SPEED"},   {IDC_DOME_ZOOM_LABEL, L"IDS_DOME_ZOOM"},
    {IDC_DOME_FOCUS_LABEL, L"IDS_DOME_FOCUS"},   {IDC_DOME_IRIS_LABEL, L"IDS_DOME_IRIS"},
    {IDC_DOME_PRESET_LABEL, L"IDS_DOME_PRESET"}, {IDC_DOME_PRESET_GO, L"IDS_DOME_GO"},
    {IDC_DOME_PRESET_SET, L"IDS_DOME_SET"},      {IDC_DOME_PRESET_CLEAR, L"IDS_DOME_CLEAR"},
    {IDC_DOME_AUTO_LABEL, L"IDS_DOME_AUTO"},     {IDC_DOME_AUTO_START, L"IDS_DOME_START"},
    {IDC_DOME_AUX_LABEL, L"IDS_DOME_AUX"},       {IDC_DOME_AUX_ON, L"IDS_DOME_ON"},
    {IDC_DOME_AUX_OFF, L"IDS_DOME_OFF"},         {IDC_DOME_SAVE, L"IDS_DOME_SAVE"},
    {IDC_DOME_CLOSE, L"IDS_DOME_CLOSE"},         {IDC_DOME_HOME, L"IDS_DOME_HOME"},
    {IDC_DOME_AUTO_FOCUS, L"IDS_DOME_AF"},
};

constexpr win::DialogText kOsdTexts[] = {
    {IDC_OSD_GROUP, L"IDS_DOME_OSD"}, {IDC_OSD_ENTER, L"IDS_DOME_ENTER"}, {IDC_OSD_MENU, L"IDS_DOME_MENU"},
    {IDC_OSD_BACK, L"IDS_DOME_BACK"}, {IDC_OSD_EXIT, L"IDS_DOME_EXIT"},
};

// Lets the base dialog look its texts up through Text, so that what the host set with SetText wins
// over the English.
win::DialogLook LibraryLook() {
    win::DialogLook look;
    look.text = [](std::wstring_view key) { return Text(key); };
    return look;
}

}  // namespace

// ----- The control dialog

class ControlDialog : public win::Dialog {
  public:
    ControlDialog(int dome) : win::Dialog(IDD_DOME_CONTROL, kControlTexts), dome_(dome) { SetLook(LibraryLook()); }
    ~ControlDialog() override { ReleaseHolds(); }

    int Dome() const noexcept { return dome_; }
    // The reverse of Dialogs::DomeOfDialog: dome 2 has the relay id 0x1002.
    int RelayId() const noexcept { return Dialogs::kControlBase + dome_; }

    void Refresh();
    // With `show` false the window is moved but keeps its visibility; a dialog already shown is
    // not hidden.
    void ShowAt(POINT p, bool show) {
        ::SetWindowPos(Hwnd(), nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (show) ::ShowWindow(Hwnd(), SW_SHOW);
    }
    // Ends a held movement first, since the user can no longer let go of a button that has
    // vanished. The window itself lives on, so the next OpenControl can show it again.
    void Hide() {
        ReleaseHolds();
        ::ShowWindow(Hwnd(), SW_HIDE);
    }
    // Setting the position by message sends no WM_HSCROLL, so a speed relayed from the data side
    // is not reported back to it.
    void ShowSpeed(int speed) {
        ::SendDlgItemMessageW(Hwnd(), IDC_DOME_SPEED, TBM_SETPOS, TRUE, std::clamp(speed, 1, 63));
    }
    // An index the list does not have, such as -1, leaves the selection alone.
    void ShowAutoIndex(int index) {
        if (index >= 0 && index < static_cast<int>(view_.autoFunctions.size()))
            ::SendDlgItemMessageW(Hwnd(), IDC_DOME_AUTO, CB_SETCURSEL, index, 0);
    }

  protected:
    void BindControls() override {
        for (std::size_t i = 0; i < std::size(kControlHolds); ++i)
            holds_[i].Bind(Item(kControlHolds[i].id), this, &ControlDialog::OnHold);
    }
    bool OnInitDialog() override {
        ::SendDlgItemMessageW(Hwnd(), IDC_DOME_SPEED, TBM_SETRANGE, TRUE, MAKELPARAM(1, 63));
        ::SendDlgItemMessageW(Hwnd(), IDC_DOME_SPEED, TBM_SETPAGESIZE, 0, 8);
        ::SendDlgItemMessageW(Hwnd(), IDC_DOME_SPEED, TBM_SETPOS, TRUE, g_dialogSpeed.load());
        Refresh();
        return true;
    }
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

  private:
    // A static function, as HoldButton takes a plain function pointer; `owner` brings the dialog
    // along. Pressing the left arrow reports kLeft, letting go reports kStopPanTilt.
    static void OnHold(void* owner, int id, bool pressed) {
        auto* self = static_cast<ControlDialog*>(owner);
        for (const HeldCommand& h : kControlHolds)
            if (h.id == id) Report(self->RelayId(), kRelayCommand, CommandValue(pressed ? h.code : StopOf(h.code), 0));
    }
    void ReleaseHolds() noexcept {
        for (HoldButton& h : holds_)
            h.Release();
    }
    // Typing a new name into the combo box drops its selection, and CB_GETCURSEL then gives -1.
    // The preset picked last stands in, so the typed name goes to the entry the user was editing.
    int PresetIndex() const {
        const int sel = static_cast<int>(::SendDlgItemMessageW(Hwnd(), IDC_DOME_PRESET, CB_GETCURSEL, 0, 0));
        return sel >= 0 ? sel : presetIndex_;
    }
    void StorePresetName(int index);
    void OnCommand(int id);

    int dome_;
    // A copy made by Refresh. Changes in the engine after that show up at the next Refresh.
    DomeView view_;
    // Counts from 0. Follows the user's choice in the list, and Refresh keeps it within the preset
    // count.
    int presetIndex_ = 0;
    std::array<HoldButton, std::size(kControlHolds)> holds_;
};

// Fills the dialog anew from the engine. The chosen preset survives, the auto function goes back
// to the first; OpenControl restores the host's choice afterwards.
void ControlDialog::Refresh() {
    auto view = Engine::Instance().View(dome_);
    // An unknown dome leaves the dialog as it was.
    if (!view) return;
    view_ = std::move(*view);
    ::SetWindowTextW(Hwnd(), Narrowed(view_.dialogName).c_str());
    HWND presets = Item(IDC_DOME_PRESET);
    ::SendMessageW(presets, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < view_.presetCount; ++i)
        ::SendMessageW(presets, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PresetLabel(view_, i).c_str()));
    ::SendMessageW(presets, CB_LIMITTEXT, kMaxPresetNameChars, 0);
    // Index 9 with 8 presets left becomes 7. The inner max keeps the upper bound at 0 for a dome
    // without presets, since clamp needs a range that is not reversed.
    presetIndex_ = std::clamp(presetIndex_, 0, std::max(0, view_.presetCount - 1));
    if (view_.presetCount > 0) ::SendMessageW(presets, CB_SETCURSEL, presetIndex_, 0);
    HWND autos = Item(IDC_DOME_AUTO);
    ::SendMessageW(autos, CB_RESETCONTENT, 0, 0);
    for (const std::string& name : view_.autoFunctions)
        ::SendMessageW(autos, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Narrowed(name).c_str()));
    if (!view_.autoFunctions.empty()) ::SendMessageW(autos, CB_SETCURSEL, 0, 0);

    const bool hasPresets = view_.presetCount > 0, hasAuto = !view_.autoFunctions.empty();
    const struct {
        int id;
        bool on;
    } enables[] = {
        {IDC_DOME_HOME, view_.home},       {IDC_DOME_AUTO_FOCUS, view_.autoFocus}, {IDC_DOME_IRIS_OPEN, view_.iris},
        {IDC_DOME_IRIS_CLOSE, view_.iris}, {IDC_DOME_PRESET, hasPresets},          {IDC_DOME_PRESET_GO, hasPresets},
        {IDC_DOME_PRESET_SET, hasPresets}, {IDC_DOME_PRESET_CLEAR, hasPresets},    {IDC_DOME_AUTO, hasAuto},
        {IDC_DOME_AUTO_START, hasAuto},    {IDC_DOME_AUX_ON, view_.aux},           {IDC_DOME_AUX_OFF, view_.aux},
        {IDC_DOME_SPEED, view_.ptSpeed},
    };
    // Disabling an iris button while it is pressed also sends its stop, because HoldButton takes
    // WM_ENABLE as a release.
    for (const auto& e : enables)
        ::EnableWindow(Item(e.id), e.on);

    // The camera setup's address, and Save only where the host lets the dialog store settings.
    const Callbacks cb = Engine::Instance().GetCallbacks();
    void* context = Engine::Instance().Context(dome_);
    // Without a context or a getValue function the first address stands in, as in Engine::View and
    // Engine::DialogCommand, so all three mean the same address.
    const int addressIndex = context && cb.getValue ? cb.getValue(context, kValueAddress) : 0;
    // -1 for an index the dome does not have; the label then shows a dash.
    const int number = Engine::Instance().AddressNumberOf(dome_, addressIndex);
    std::wstring address = Text(L"IDS_DOME_ADDRESS") + L": " + (number >= 0 ? std::to_wstring(number) : L"-");
    ::SetDlgItemTextW(Hwnd(), IDC_DOME_ADDRESS, address.c_str());
    ::EnableWindow(Item(IDC_DOME_SAVE), context && cb.getValue && cb.getValue(context, kValueCanSave) != 0);
}

void ControlDialog::StorePresetName(int index) {
    wchar_t text[kMaxPresetNameChars + 1] = {};
    ::GetDlgItemTextW(Hwnd(), IDC_DOME_PRESET, text, static_cast<int>(std::size(text)));
    // Text equal to the present label is not a new name. An unnamed preset at index 2 shows
    // "Preset 3", and pressing Set must not store that as its name, or it would no longer follow
    // the language.
    if (index < 0 || index >= view_.presetCount || !*text || PresetLabel(view_, index) == text) return;
    char name[kMaxPresetNameChars + 1] = {};
    win::CopyAnsi(text, name);
    Engine& engine = Engine::Instance();
    const Callbacks cb = engine.GetCallbacks();
    void* context = engine.Context(dome_);
    const int addressIndex = context && cb.getValue ? cb.getValue(context, kValueAddress) : 0;
    // The name belongs to this dome and address together; the same preset at another address keeps
    // its own.
    engine.SetPresetName(dome_, addressIndex, index, name);
    if (context && cb.presetName) cb.presetName(context, index, name);
    // PresetLabel reads the view, so the view must have the new name before the list entry is made
    // from it.
    view_.presetNames[static_cast<std::size_t>(index)] = name;
    // A combo box has no message to rename an entry, so it is deleted and inserted at the same
    // place. Deleting the selected entry also drops the selection, which is why it is set again.
    HWND presets = Item(IDC_DOME_PRESET);
    ::SendMessageW(presets, CB_DELETESTRING, index, 0);
    ::SendMessageW(presets, CB_INSERTSTRING, index, reinterpret_cast<LPARAM>(PresetLabel(view_, index).c_str()));
    ::SendMessageW(presets, CB_SETCURSEL, index, 0);
}

void ControlDialog::OnCommand(int id) {
    const int relay = RelayId();
    switch (id) {
        case IDC_DOME_HOME:
            Report(relay, kRelayCommand, CommandValue(kHome, 0));
            break;
        case IDC_DOME_AUTO_FOCUS:
            Report(relay, kRelayCommand, CommandValue(kAutoFocus, 0));
            break;
        case IDC_DOME_PRESET_GO:
            // The list counts from 0, presets go out counted from 1: the third entry sends
            // parameter 3.
            Report(relay, kRelayCommand, CommandValue(kGotoPreset, PresetIndex() + 1));
            break;
        case IDC_DOME_PRESET_SET: {
            // Read once, so the name and the command are certain to mean the same preset.
            const int index = PresetIndex();
            StorePresetName(index);
            Report(relay, kRelayCommand, CommandValue(kSetPreset, index + 1));
            break;
        }
        case IDC_DOME_PRESET_CLEAR:
            Report(relay, kRelayCommand, CommandValue(kClearPreset, PresetIndex() + 1));
            break;
        case IDC_DOME_AUTO_START: {
            const int sel = static_cast<int>(::SendDlgItemMessageW(Hwnd(), IDC_DOME_AUTO, CB_GETCURSEL, 0, 0));
            // Auto functions go out counted from 0, unlike presets, as Engine::Encode uses the
            // number as an index into the dome's list.
            if (sel >= 0) Report(relay, kRelayCommand, CommandValue(kAutoFunction, sel));
            break;
        }
        case IDC_DOME_AUX_ON:
            // The dialog switches output 1 alone; a dome with more outputs reaches the others
            // through Engine::Command.
            Report(relay, kRelayCommand, CommandValue(kAuxOn, 1));
            break;
        case IDC_DOME_AUX_OFF:
            Report(relay, kRelayCommand, CommandValue(kAuxOff, 1));
            break;
        case IDC_DOME_SAVE:
            Report(relay, kRelaySave, 0);
            break;
        case IDC_DOME_CLOSE:
        // Esc arrives as IDCANCEL and hides the dialog like the Close button.
        case IDCANCEL:
            Hide();
            break;
        // The hold buttons end up here too: a full click on one also sends BN_CLICKED. Their press
        // and release are already reported, so the click must add nothing.
        default:
            break;
    }
}

bool ControlDialog::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_COMMAND: {
            const int id = LOWORD(wp), code = HIWORD(wp);
            if (id == IDC_DOME_PRESET && code == CBN_SELCHANGE) {
                // CBN_SELCHANGE comes after the selection has changed, so the new index can be
                // read from the list.
                presetIndex_ = std::max(0, static_cast<int>(::SendMessageW(Item(id), CB_GETCURSEL, 0, 0)));
            } else if (id == IDC_DOME_AUTO && code == CBN_SELCHANGE) {
                Report(RelayId(), kRelayAutoIndex, static_cast<int>(::SendMessageW(Item(id), CB_GETCURSEL, 0, 0)));
            } else if (code == BN_CLICKED) {
                OnCommand(id);
            }
            result = 0;
            return true;
        }
        case WM_HSCROLL:
            // A drag reports when the thumb is let go, not at each step on the way. The position
            // is read from the slider itself, since wParam carries it for the thumb codes alone.
            if (reinterpret_cast<HWND>(lp) == Item(IDC_DOME_SPEED) && LOWORD(wp) != TB_THUMBTRACK)
                Report(RelayId(), kRelaySpeed,
                       static_cast<int>(::SendMessageW(Item(IDC_DOME_SPEED), TBM_GETPOS, 0, 0)));
            result = 0;
            return true;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            // Text buttons among the hold buttons have direction 0, 0 and are left out, which also
            // keeps DrawArrowButton from dividing by zero.
            for (const HeldCommand& h : kControlHolds)
                if (static_cast<int>(item->CtlID) == h.id && (h.dx || h.dy)) DrawArrowButton(*item, h.dx, h.dy);
            result = TRUE;
            return true;
        }
        case WM_ACTIVATE:
            // Changing to another window with a button still pressed must stop the dome.
            if (LOWORD(wp) == WA_INACTIVE) ReleaseHolds();
            return false;
        case WM_CLOSE:
            // The caption's close box hides the window as well; destroying it is left to
            // Dialogs::CloseControl.
            Hide();
            result = 0;
            return true;
        default:
            return win::Dialog::HandleMessage(msg, wp, lp, result);
    }
}

// ----- The OSD dialog

namespace {
// Shares the row type with the control dialog, but these keys act on a click and are not held.
constexpr HeldCommand kOsdKeys[] = {
    {IDC_OSD_UP, kUp, 0, -1},
    {IDC_OSD_LEFT, kLeft, -1, 0},
    {IDC_OSD_RIGHT, kRight, 1, 0},
    {IDC_OSD_DOWN, kDown, 0, 1},
};
}  // namespace

// The menu keys of one dome. It stores nothing but the dome's number and sends commands alone;
// Dialogs::Answer relays nothing back to it.
class OsdDialog : public win::Dialog {
  public:
    explicit OsdDialog(int dome) : win::Dialog(IDD_DOME_OSD, kOsdTexts), dome_(dome) { SetLook(LibraryLook()); }
    int Dome() const noexcept { return dome_; }
    int RelayId() const noexcept { return Dialogs::kOsdBase + dome_; }

  protected:
    bool OnInitDialog() override {
        // Asked once, when the window is made. A dialog never changes its dome: OpenOsd builds a
        // new one for another dome.
        const Family family = Engine::Instance().FamilyOf(dome_);
        // Pelco menus go back with the iris key and have no key of their own to leave; VISCA has
        // a menu off and no back.
        ::EnableWindow(Item(IDC_OSD_BACK), family == Family::PelcoD || family == Family::PelcoP);
        ::EnableWindow(Item(IDC_OSD_EXIT), family == Family::Visca);
        return false;
    }
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        switch (msg) {
            case WM_COMMAND:
                if (HIWORD(wp) == BN_CLICKED) OnCommand(LOWORD(wp));
                result = 0;
                return true;
            case WM_DRAWITEM: {
                const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
                for (const HeldCommand& k : kOsdKeys)
                    if (static_cast<int>(item->CtlID) == k.id) DrawArrowButton(*item, k.dx, k.dy);
                result = TRUE;
                return true;
            }
            default:
                return win::Dialog::HandleMessage(msg, wp, lp, result);
        }
    }

  private:
    void OnCommand(int id) {
        const int relay = RelayId();
        for (const HeldCommand& k : kOsdKeys) {
            if (k.id != id) continue;
            // One menu step: a short move and its stop.
            Report(relay, kRelayCommand, CommandValue(k.code, 0));
            // Sent right behind the move, so that a click cannot leave the dome moving if no
            // further message comes.
            Report(relay, kRelayCommand, CommandValue(kStopPanTilt, 0));
            return;
        }
        switch (id) {
            case IDC_OSD_ENTER:
                Report(relay, kRelayCommand, CommandValue(kMenuEnter, 0));
                break;
            case IDC_OSD_MENU:
                Report(relay, kRelayCommand, CommandValue(kMenuOpen, 0));
                break;
            case IDC_OSD_BACK:
                Report(relay, kRelayCommand, CommandValue(kMenuBack, 0));
                break;
            case IDC_OSD_EXIT:
                Report(relay, kRelayCommand, CommandValue(kMenuClose, 0));
                break;
            default:
                break;
        }
    }

    int dome_;
};

// ----- The dialogs of the copy

Dialogs& Dialogs::Instance() {
    static Dialogs dialogs;
    return dialogs;
}

// Defined here, where ControlDialog and OsdDialog are complete types: the unique_ptr members need
// their destructors, and the header merely declares the two classes.
Dialogs::Dialogs() = default;
Dialogs::~Dialogs() = default;

// The ranges are half open and start at the two bases: 0x2003 is dome 3 of the OSD dialogs. An id
// outside both gives -1. Whether the dome exists is not checked here; DataAnswer does that.
int Dialogs::DomeOfDialog(int dialog) noexcept {
    if (dialog >= kControlBase && dialog < kControlBase + kMaxDomes) return dialog - kControlBase;
    if (dialog >= kOsdBase && dialog < kOsdBase + kMaxDomes) return dialog - kOsdBase;
    return -1;
}

bool Dialogs::OpenControl(int dome, HWND owner, POINT position, bool show) {
    if (!Engine::Instance().View(dome)) return false;
    // The window is used again for the same dome and owner. Otherwise it is built anew, as the
    // dialog is bound to its dome and gets its owner when it is created.
    if (control_ &&
        (control_->Dome() != dome || !control_->IsWindow() || ::GetWindow(control_->Hwnd(), GW_OWNER) != owner))
        CloseControl();
    if (!control_) {
        // The slider's window class must be registered before Create, or the dialog that contains
        // one cannot be made.
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};
        ::InitCommonControlsEx(&icc);
        control_ = std::make_unique<ControlDialog>(dome);
        if (!control_->Create(owner)) {
            // Dropped at once, so that a later call does not take a dialog without a window for an
            // open one.
            control_.reset();
            return false;
        }
    } else {
        control_->Refresh();
    }
    control_->ShowAt(position, show);
    // The data side tells the dialog the speed the host keeps.
    const Callbacks cb = Engine::Instance().GetCallbacks();
    if (void* context = Engine::Instance().Context(dome); context && cb.getValue) {
        const int speed = cb.getValue(context, kValueSpeed);
        // A value outside 1 .. 63 is taken as no speed, and the dialog keeps the one it has.
        if (speed >= 1 && speed <= 63) RelayToDialog(control_->RelayId(), kRelayShowSpeed, speed);
        // Comes after the lists are filled: the index is checked against the auto functions in the
        // view, and Refresh selects the first one.
        RelayToDialog(control_->RelayId(), kRelayShowAuto, cb.getValue(context, kValueAutoIndex));
    }
    return true;
}

// Null also when the open dialog belongs to another dome.
HWND Dialogs::ControlHandle(int dome) const noexcept {
    return control_ && control_->Dome() == dome ? control_->Hwnd() : nullptr;
}

HWND Dialogs::OpenOsd(int dome, HWND parent, bool show) {
    // The OSD dialog is a child window and cannot exist without a living parent. For a new parent
    // it is moved there with SetParent, whereas the control dialog is rebuilt for a new owner.
    if (!parent || !::IsWindow(parent) || !Engine::Instance().View(dome)) return nullptr;
    if (osd_ && (osd_->Dome() != dome || !osd_->IsWindow())) CloseOsd();
    if (!osd_) {
        osd_ = std::make_unique<OsdDialog>(dome);
        if (!osd_->Create(parent)) {
            osd_.reset();
            return nullptr;
        }
    } else if (::GetParent(osd_->Hwnd()) != parent) {
        ::SetParent(osd_->Hwnd(), parent);
    }
    ::ShowWindow(osd_->Hwnd(), show ? SW_SHOW : SW_HIDE);
    return osd_->Hwnd();
}

void Dialogs::CloseControl() noexcept {
    if (control_) {
        // The window is ended first, while the object that handles its messages still exists.
        control_->End(0);
        control_.reset();
    }
}

void Dialogs::CloseOsd() noexcept {
    if (osd_) {
        osd_->End(0);
        osd_.reset();
    }
}

void Dialogs::CloseAll() noexcept {
    CloseControl();
    CloseOsd();
}

// A hidden dialog counts as open, since hiding keeps its window.
bool Dialogs::IsOpen(int dialog) const noexcept {
    if (control_ && control_->IsWindow() && control_->RelayId() == dialog) return true;
    return osd_ && osd_->IsWindow() && osd_->RelayId() == dialog;
}

int Dialogs::Answer(int dialog, int code, int value) noexcept {
    // Takes the control dialog's id alone; an OSD id gets 0, as that dialog has nothing to show.
    if (!control_ || !control_->IsWindow() || control_->RelayId() != dialog) return 0;
    switch (code) {
        case kRelayShowSpeed:
            // Kept beside the slider, so the next arrow press already moves at the speed the host
            // gave.
            g_dialogSpeed = std::clamp(value, 1, 63);
            control_->ShowSpeed(value);
            return 1;
        case kRelayShowAuto:
            control_->ShowAutoIndex(value);
            return 1;
        default:
            return 0;
    }
}

// ----- The data side

int DataAnswer(int dialog, int code, int value) noexcept {
    const int dome = Dialogs::DomeOfDialog(dialog);
    Engine& engine = Engine::Instance();
    // The id range allows for kMaxDomes, the list may be shorter, hence the second check.
    if (dome < 0 || dome >= engine.DomeCount()) return 0;
    const Callbacks cb = engine.GetCallbacks();
    void* context = engine.Context(dome);
    switch (code) {
        case kRelayCommand: {
            const int command = value >> 16, parameter = value & 0xFFFF;
            // DomeOfDialog has already limited the id to the two ranges, so this one comparison
            // tells them apart.
            const bool osd = dialog >= Dialogs::kOsdBase;
            return engine.DialogCommand(dome, command, parameter, osd ? kOsdSpeed : g_dialogSpeed.load(), 0) ? 1 : 0;
        }
        case kRelaySpeed:
            // Stored even when there is no context to save it to, so the next movement uses it in
            // either case.
            g_dialogSpeed = std::clamp(value, 1, 63);
            if (context && cb.setValue) cb.setValue(context, kValueSpeed, g_dialogSpeed);
            return 1;
        case kRelayAutoIndex:
            // A negative index means that nothing is selected and is not passed on.
            if (context && cb.setValue && value >= 0) cb.setValue(context, kValueAutoIndex, value);
            return 1;
        case kRelaySave:
            if (context && cb.setValue) cb.setValue(context, kValueSave, 0);
            return 1;
        default:
            return 0;
    }
}

// The counterpart of Report. Without a data relay, user interface and data side share this copy,
// and the dialog is called directly.
void RelayToDialog(int dialog, int code, int value) noexcept {
    const RelayFn data = Engine::Instance().GetCallbacks().data;
    if (data)
        data(dialog, code, value);
    else
        Dialogs::Instance().Answer(dialog, code, value);
}

}  // namespace domesetup
