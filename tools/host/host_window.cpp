#include "host_window.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string_view>

#include "value_text.h"
#include "win/com.h"

namespace host {

namespace {

// SetGUIMode's arguments for the viewer with its toolbar, and for the control's own display.
constexpr Argument kViewerMode[] = {{VT_I4, L"1"}, {VT_I4, L"0"}, {VT_I4, L"0"}};
constexpr Argument kOwnDisplay[] = {{VT_I4, L"0"}, {VT_I4, L"0"}, {VT_I4, L"0"}};

// The buttons, in the order they show. A method that the control answers with E_NOTIMPL is
// written to the list as such; it is not an error of the host.
constexpr Button kButtons[] = {
    {L"Connect", &HostWindow::CallMethod, L"Connect"},
    {L"Disconnect", &HostWindow::CallMethod, L"Disconnect"},
    {L"PlayX", &HostWindow::CallMethod, L"PlayX"},
    {L"StopX", &HostWindow::CallMethod, L"StopX"},
    {L"OptionX", &HostWindow::CallMethod, L"OptionX"},
    {L"SnapShotX", &HostWindow::CallMethod, L"SnapShotX"},
    {L"FullScreenX", &HostWindow::CallMethod, L"FullScreenX"},
    {L"ShowSYSMenu", &HostWindow::CallMethod, L"ShowSYSMenu"},
    {L"Viewer mode", &HostWindow::CallMethod, L"SetGUIMode", kViewerMode},
    {L"Own display", &HostWindow::CallMethod, L"SetGUIMode", kOwnDisplay},
    {L"Properties", &HostWindow::ShowProperties},
};

using Kind = PropertyField::Kind;
constexpr PropertyField kFields[] = {
    {L"IpAddress", Kind::Text},  {L"CommandPort", Kind::Number}, {L"UserName", Kind::Text},
    {L"Password", Kind::Secret}, {L"DisablePWD", Kind::Check},
};

constexpr wchar_t kClassName[] = L"OmbrixSampleHost";
constexpr wchar_t kTitle[] = L"Ombrix sample host";

// Child window ids.
constexpr UINT kFirstButtonId = 100;
constexpr UINT kFirstFieldId = 200;
constexpr UINT kApplyId = 300;
constexpr UINT kListId = 301;
constexpr UINT_PTR kCloseTimer = 1;
constexpr UINT_PTR kClickTimer = 3;
// The methods called later take the timers from here on, one each.
constexpr UINT_PTR kFirstLaterTimer = 100;
// How often a close that waits for the control's dialogs to end tries again, in milliseconds.
constexpr UINT kCloseRetryMs = 250;

// Layout, in pixels.
constexpr int kMargin = 8;
constexpr int kGap = 4;
constexpr int kEditWidth = 150;
constexpr int kMinListHeight = 160;
// The list keeps the newest lines only, so a host left running for weeks stays small.
constexpr int kMaxLogLines = 2000;

// Closes the windows of this thread that take input, other than `except`: the dialogs and message
// boxes that the control shows modally inside a call (the innermost one is the enabled one).
BOOL CALLBACK CloseIfModal(HWND window, LPARAM except) {
    if (window != reinterpret_cast<HWND>(except) && ::IsWindowVisible(window) && ::IsWindowEnabled(window))
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

void CloseModalWindows(HWND except) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &CloseIfModal, reinterpret_cast<LPARAM>(except));
}

struct WindowSearch {
    const std::wstring& caption;
    HWND found = nullptr;
};

BOOL CALLBACK StopAtCaption(HWND window, LPARAM search) {
    auto& s = *reinterpret_cast<WindowSearch*>(search);
    wchar_t title[256] = {};
    ::GetWindowTextW(window, title, static_cast<int>(std::size(title)));
    const bool prefix = s.caption.ends_with(L'*');
    const std::wstring_view wanted =
        prefix ? std::wstring_view(s.caption).substr(0, s.caption.size() - 1) : std::wstring_view(s.caption);
    if (!::IsWindowVisible(window) || (prefix ? !std::wstring_view(title).starts_with(wanted) : wanted != title))
        return TRUE;
    s.found = window;
    return FALSE;
}

// This thread's visible window titled `caption` ("PTZ - *" matches any title that starts so).
HWND FindThreadWindow(const std::wstring& caption) {
    WindowSearch search{caption};
    ::EnumThreadWindows(::GetCurrentThreadId(), &StopAtCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct ChildSearch {
    int id;
    HWND found = nullptr;
};

BOOL CALLBACK StopAtId(HWND window, LPARAM search) {
    auto& s = *reinterpret_cast<ChildSearch*>(search);
    if (::GetDlgCtrlID(window) != s.id) return TRUE;
    s.found = window;
    return FALSE;
}

// The window `id` among the children of `parent`, or else among their descendants.
HWND FindDescendant(HWND parent, int id) {
    if (HWND child = ::GetDlgItem(parent, id)) return child;
    ChildSearch search{id};
    ::EnumChildWindows(parent, &StopAtId, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool IsPushButton(HWND window) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return ::lstrcmpiW(name, L"Button") == 0;
}

std::wstring Now() {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    wchar_t buffer[16];
    std::swprintf(buffer, std::size(buffer), L"%02u:%02u:%02u.%03u ", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    return buffer;
}

std::wstring WindowText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Why a call failed, in words; E_NOTIMPL is the control's honest "not built yet".
std::wstring Outcome(HRESULT hr, const std::wstring& error) {
    std::wstring text = ResultName(hr);
    switch (hr) {
        case E_NOTIMPL:
            text += L" (not implemented by the control)";
            break;
        case DISP_E_UNKNOWNNAME:
            text += L" (the control has no member of that name)";
            break;
        case DISP_E_MEMBERNOTFOUND:
            text += L" (no such member, or not for this kind of call)";
            break;
        default:
            break;
    }
    if (!error.empty()) text += L": " + error;
    return text;
}

int TextWidth(HDC dc, std::wstring_view text) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

}  // namespace

std::span<const Button> HostWindow::Buttons() {
    return kButtons;
}

std::span<const PropertyField> HostWindow::Fields() {
    return kFields;
}

HostWindow::HostWindow() : container_(*this) {}

HostWindow::~HostWindow() {
    container_.Close();
}

bool HostWindow::Create(int show) {
    NONCLIENTMETRICSW metrics{sizeof(metrics)};
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    font_.Reset(::CreateFontIndirectW(&metrics.lfMessageFont));
    HWND hwnd = win::Window::Create(kClassName, WS_EX_CONTROLPARENT, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, kTitle,
                                    CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, nullptr, nullptr,
                                    ::GetSysColorBrush(COLOR_BTNFACE));
    if (!hwnd) return false;
    GrowToFit();
    ::ShowWindow(hwnd, show);
    ::UpdateWindow(hwnd);
    return true;
}

void HostWindow::OnCreate() {
    HWND hwnd = Hwnd();
    HINSTANCE module = win::ThisModule();
    auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, UINT id) {
        HWND h = ::CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, hwnd,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), module, nullptr);
        ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
        return h;
    };

    HDC dc = ::GetDC(hwnd);
    HGDIOBJ old = ::SelectObject(dc, font_.Get());
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    textHeight_ = tm.tmHeight;
    for (const Button& b : kButtons)
        buttonWidth_ = std::max(buttonWidth_, TextWidth(dc, b.label) + 24);
    for (const PropertyField& f : kFields)
        labelWidth_ = std::max(labelWidth_, TextWidth(dc, f.name) + 8);
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd, dc);

    for (size_t i = 0; i < std::size(kButtons); ++i)
        buttons_.push_back(
            child(L"BUTTON", kButtons[i].label, WS_TABSTOP | BS_PUSHBUTTON, 0, kFirstButtonId + static_cast<UINT>(i)));
    for (size_t i = 0; i < std::size(kFields); ++i) {
        const PropertyField& f = kFields[i];
        const UINT id = kFirstFieldId + static_cast<UINT>(i);
        if (f.kind == Kind::Check) {
            labels_.push_back(nullptr);
            edits_.push_back(child(L"BUTTON", f.name, WS_TABSTOP | BS_AUTOCHECKBOX, 0, id));
            continue;
        }
        labels_.push_back(child(L"STATIC", f.name, SS_LEFT, 0, 0));
        DWORD style = WS_TABSTOP | ES_AUTOHSCROLL;
        if (f.kind == Kind::Number) style |= ES_NUMBER;
        if (f.kind == Kind::Secret) style |= ES_PASSWORD;
        edits_.push_back(child(L"EDIT", L"", style, WS_EX_CLIENTEDGE, id));
    }
    apply_ = child(L"BUTTON", L"Apply", WS_TABSTOP | BS_PUSHBUTTON, 0, kApplyId);
    list_ = child(L"LISTBOX", L"", WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
                  WS_EX_CLIENTEDGE, kListId);
}

// Top row: the control, the buttons (in as many columns as they need), then the property edits.
// Below, the list takes the rest.
RECT HostWindow::ControlRect() const {
    return RECT{kMargin, kMargin, kMargin + controlSize_.cx, kMargin + controlSize_.cy};
}

SIZE HostWindow::MinimumClientSize() const {
    const int buttonHeight = textHeight_ + 10;
    const int rowHeight = textHeight_ + 10;
    const int fieldsHeight = static_cast<int>(std::size(kFields) + 1) * (rowHeight + kGap);
    const int topHeight = std::max<int>({controlSize_.cy, fieldsHeight, buttonHeight});
    const int perColumn = std::max(1, (topHeight + kGap) / (buttonHeight + kGap));
    const int columns = static_cast<int>((std::size(kButtons) + perColumn - 1) / perColumn);
    const int width = kMargin + controlSize_.cx + kMargin + columns * (buttonWidth_ + kGap) + kMargin + labelWidth_ +
                      kEditWidth + kMargin;
    return SIZE{width, kMargin + topHeight + kMargin + kMinListHeight + kMargin};
}

void HostWindow::Layout() {
    if (!list_) return;
    RECT client;
    ::GetClientRect(Hwnd(), &client);
    const int buttonHeight = textHeight_ + 10;
    const int rowHeight = textHeight_ + 10;
    const int fieldsHeight = static_cast<int>(std::size(kFields) + 1) * (rowHeight + kGap);
    const int topHeight = std::max<int>({controlSize_.cy, fieldsHeight, buttonHeight});
    const int perColumn = std::max(1, (topHeight + kGap) / (buttonHeight + kGap));

    HDWP defer = ::BeginDeferWindowPos(static_cast<int>(buttons_.size() + labels_.size() + edits_.size() + 2));
    auto place = [&](HWND h, int x, int y, int w, int hgt) {
        // Not the old bits: a field that moves is drawn afresh, not with what lay there before.
        if (h && defer)
            defer = ::DeferWindowPos(defer, h, nullptr, x, y, w, hgt, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    };
    const int buttonsLeft = kMargin + controlSize_.cx + kMargin;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const int column = static_cast<int>(i) / perColumn, row = static_cast<int>(i) % perColumn;
        place(buttons_[i], buttonsLeft + column * (buttonWidth_ + kGap), kMargin + row * (buttonHeight + kGap),
              buttonWidth_, buttonHeight);
    }
    const int columns = static_cast<int>((buttons_.size() + perColumn - 1) / perColumn);
    const int fieldsLeft = buttonsLeft + columns * (buttonWidth_ + kGap) + kMargin;
    for (size_t i = 0; i < edits_.size(); ++i) {
        const int y = kMargin + static_cast<int>(i) * (rowHeight + kGap);
        if (labels_[i]) {
            place(labels_[i], fieldsLeft, y + (rowHeight - textHeight_) / 2, labelWidth_, textHeight_);
            place(edits_[i], fieldsLeft + labelWidth_, y, kEditWidth, rowHeight);
        } else {
            place(edits_[i], fieldsLeft, y, labelWidth_ + kEditWidth, rowHeight);
        }
    }
    place(apply_, fieldsLeft + labelWidth_ + kEditWidth - buttonWidth_,
          kMargin + static_cast<int>(edits_.size()) * (rowHeight + kGap), buttonWidth_, buttonHeight);
    const int listTop = kMargin + topHeight + kMargin;
    place(list_, kMargin, listTop, std::max<int>(0, client.right - 2 * kMargin),
          std::max<int>(0, client.bottom - listTop - kMargin));
    if (defer) ::EndDeferWindowPos(defer);
    ::RedrawWindow(Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Makes the window large enough for its minimum layout, keeping a larger size.
void HostWindow::GrowToFit() {
    const SIZE need = MinimumClientSize();
    RECT client;
    ::GetClientRect(Hwnd(), &client);
    if (client.right >= need.cx && client.bottom >= need.cy) {
        Layout();
        return;
    }
    RECT frame{0, 0, std::max<LONG>(client.right, need.cx), std::max<LONG>(client.bottom, need.cy)};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(Hwnd(), GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE)));
    ::SetWindowPos(Hwnd(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
}

HRESULT HostWindow::Embed(std::wstring_view progId) {
    embedError_.clear();
    HRESULT hr = container_.Create(progId, Hwnd(), ControlRect());
    if (FAILED(hr)) {
        embedError_ = L"The control " + std::wstring(progId) + L" could not be created: " + ResultName(hr);
        Log(embedError_);
        ::InvalidateRect(Hwnd(), nullptr, TRUE);
        return hr;
    }
    std::wstring events;
    if (const EventInterface* e = container_.Events())
        events = std::to_wstring(e->Events().size()) + L" events";
    else
        events = L"no events (" + ResultName(container_.EventsResult()) + L")";
    Log(L"Created " + std::wstring(progId) + L": in-place active " +
        (container_.IsInPlaceActive() ? std::wstring(L"yes") : std::wstring(L"no")) + L", " + events);
    ReadProperties();
    return hr;
}

void HostWindow::ReadProperties() {
    if (!container_.Dispatch()) {
        Log(L"The control has no dispatch interface: no property or method can be reached");
        return;
    }
    for (size_t i = 0; i < std::size(kFields); ++i) {
        const PropertyField& f = kFields[i];
        win::Variant value;
        HRESULT hr = container_.GetProperty(f.name, value.Get());
        if (FAILED(hr)) {
            Log(std::wstring(L"Reading ") + f.name + L": " + Outcome(hr, {}));
            continue;
        }
        if (f.kind == Kind::Check) {
            const bool on = SUCCEEDED(::VariantChangeType(value.Get(), value.Get(), 0, VT_BOOL)) &&
                            V_BOOL(value.Get()) != VARIANT_FALSE;
            ::SendMessageW(edits_[i], BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        } else if (SUCCEEDED(::VariantChangeType(value.Get(), value.Get(), 0, VT_BSTR))) {
            ::SetWindowTextW(edits_[i], V_BSTR(value.Get()) ? V_BSTR(value.Get()) : L"");
        }
    }
}

void HostWindow::ApplyProperties() {
    IntoControl([&] {
        for (size_t i = 0; i < std::size(kFields) && container_.IsEmbedded(); ++i) {
            const PropertyField& f = kFields[i];
            win::Variant value;
            VARIANT* v = value.Get();
            std::wstring shown;
            if (f.kind == Kind::Check) {
                const bool on = ::SendMessageW(edits_[i], BM_GETCHECK, 0, 0) == BST_CHECKED;
                V_VT(v) = VT_BOOL;
                V_BOOL(v) = on ? VARIANT_TRUE : VARIANT_FALSE;
                shown = on ? L"True" : L"False";
            } else {
                const std::wstring text = WindowText(edits_[i]);
                V_VT(v) = VT_BSTR;
                V_BSTR(v) = win::Bstr(text).Detach();
                if (f.kind == Kind::Number && FAILED(::VariantChangeType(v, v, 0, VT_I4))) {
                    Log(std::wstring(f.name) + L" = \"" + text + L"\": not a number");
                    continue;
                }
                // A password never reaches the list.
                shown = f.kind == Kind::Secret ? std::wstring(L"(hidden)") : ValueText(*v);
            }
            HRESULT hr = container_.PutProperty(f.name, *v);
            Log(std::wstring(f.name) + L" = " + shown + L" -> " + (SUCCEEDED(hr) ? L"ok" : Outcome(hr, {})));
        }
    });
    if (container_.IsEmbedded()) ReadProperties();
}

void HostWindow::PutFromCommandLine(const std::wstring& name, const std::wstring& value) {
    win::Variant v;
    V_VT(v.Get()) = VT_BSTR;
    V_BSTR(v.Get()) = win::Bstr(value).Detach();
    HRESULT hr = E_UNEXPECTED;
    IntoControl([&] { hr = container_.PutProperty(name.c_str(), *v.Get()); });
    const bool secret = ::CompareStringOrdinal(name.c_str(), -1, L"Password", -1, TRUE) == CSTR_EQUAL;
    Log(name + L" = " + (secret ? std::wstring(L"(hidden)") : L"\"" + value + L"\"") + L" -> " +
        (SUCCEEDED(hr) ? std::wstring(L"ok") : Outcome(hr, {})));
    if (container_.IsEmbedded()) ReadProperties();
}

void HostWindow::CallFromCommandLine(const std::wstring& call) {
    // "METHOD ARG ...": whole numbers go as integers, other words as texts.
    std::vector<std::wstring> words;
    for (size_t at = 0; at < call.size();) {
        const size_t end = std::min(call.find(L' ', at), call.size());
        if (end > at) words.push_back(call.substr(at, end - at));
        at = end + 1;
    }
    if (words.empty()) return;
    std::vector<Argument> args;
    for (size_t i = 1; i < words.size(); ++i) {
        wchar_t* end = nullptr;
        std::wcstol(words[i].c_str(), &end, 10);
        args.push_back({*end ? VARTYPE{VT_BSTR} : VARTYPE{VT_I4}, words[i].c_str()});
    }
    Button button{};
    button.member = words[0].c_str();
    button.args = args;
    CallMethod(button);
}

void HostWindow::CallMethod(const Button& button) {
    std::vector<win::Variant> values(button.args.size());
    std::vector<VARIANT> args;
    std::wstring shown;
    for (size_t i = 0; i < button.args.size(); ++i) {
        VARIANT* v = values[i].Get();
        V_VT(v) = VT_BSTR;
        V_BSTR(v) = win::Bstr(button.args[i].text).Detach();
        if (FAILED(::VariantChangeType(v, v, 0, button.args[i].type))) {
            Log(std::wstring(button.member) + L": argument " + button.args[i].text + L" does not fit its type");
            return;
        }
        args.push_back(*v);
        shown += (i ? L", " : L"") + ValueText(*v);
    }
    win::Variant result;
    std::wstring error;
    HRESULT hr = E_UNEXPECTED;
    IntoControl([&] { hr = container_.Invoke(button.member, DISPATCH_METHOD, args, result.Get(), &error); });
    const std::wstring call = std::wstring(button.member) + L"(" + shown + L")";
    if (SUCCEEDED(hr)) {
        const bool none = V_VT(result.Get()) == VT_EMPTY;
        Log(call + (none ? L" -> done" : L" -> " + ValueText(*result.Get())));
    } else {
        Log(call + L": " + Outcome(hr, error));
    }
}

void HostWindow::ShowProperties(const Button&) {
    HRESULT hr = E_UNEXPECTED;
    IntoControl([&] { hr = container_.ShowProperties(); });
    Log(L"Properties: " + (SUCCEEDED(hr) ? std::wstring(L"shown") : Outcome(hr, {})));
    if (container_.IsEmbedded()) ReadProperties();
}

template <typename Body>
void HostWindow::IntoControl(Body&& body) {
    ++callDepth_;
    body();
    if (--callDepth_ == 0 && closePending_) ::PostMessageW(Hwnd(), WM_CLOSE, 0, 0);
}

void HostWindow::OnControlEvent(const EventCall& call) {
    Log(L"event " + call.Text());
    if (observer_) observer_(call);
}

// The control wants another size: its area follows, and the window grows when it must.
void HostWindow::OnControlSizeRequest(ControlContainer& container, const RECT& wanted) {
    const SIZE size{std::max<LONG>(1, wanted.right - wanted.left), std::max<LONG>(1, wanted.bottom - wanted.top)};
    if (size.cx != controlSize_.cx || size.cy != controlSize_.cy)
        Log(L"The control asks for " + std::to_wstring(size.cx) + L" x " + std::to_wstring(size.cy));
    controlSize_ = size;
    container.SetRect(ControlRect());
    GrowToFit();
}

void HostWindow::OnControlStatusText(std::wstring_view text) {
    if (text == lastStatus_) return;
    lastStatus_ = text;
    if (!text.empty()) Log(L"status: " + lastStatus_);
}

void HostWindow::OnControlModal(bool running) {
    Log(running ? L"The control shows a modal dialog" : L"The control's modal dialog ended");
}

void HostWindow::Log(std::wstring line) {
    if (!list_) return;
    line = Now() + line;
    if (::SendMessageW(list_, LB_GETCOUNT, 0, 0) >= kMaxLogLines) ::SendMessageW(list_, LB_DELETESTRING, 0, 0);
    const LRESULT index = ::SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    ::SendMessageW(list_, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    HDC dc = ::GetDC(list_);
    HGDIOBJ old = ::SelectObject(dc, font_.Get());
    const int width = TextWidth(dc, line) + 8;
    ::SelectObject(dc, old);
    ::ReleaseDC(list_, dc);
    if (width > listExtent_) {
        listExtent_ = width;
        ::SendMessageW(list_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(width), 0);
    }
}

std::vector<std::wstring> HostWindow::LogLines() const {
    std::vector<std::wstring> lines;
    const LRESULT count = list_ ? ::SendMessageW(list_, LB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring line(static_cast<size_t>(::SendMessageW(list_, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        line.resize(static_cast<size_t>(
            ::SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line.data()))));
        lines.push_back(std::move(line));
    }
    return lines;
}

bool HostWindow::PreTranslate(MSG& msg) {
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
    if (container_.TranslateAccelerator(msg)) return true;
    // Keys inside the control's window are the control's; the rest move between the host's fields.
    HWND control = container_.ControlWindow();
    if (control && (msg.hwnd == control || ::IsChild(control, msg.hwnd))) return false;
    return ::IsDialogMessageW(Hwnd(), &msg) != FALSE;
}

void HostWindow::CloseAfter(double seconds, std::wstring file) {
    pictureFile_ = std::move(file);
    ::SetTimer(Hwnd(), kCloseTimer, static_cast<UINT>(seconds * 1000), nullptr);
}

void HostWindow::CallAfter(double seconds, std::wstring method) {
    laterMethods_.push_back(std::move(method));
    ::SetTimer(Hwnd(), kFirstLaterTimer + laterMethods_.size() - 1, static_cast<UINT>(seconds * 1000), nullptr);
}

void HostWindow::ClickAfter(double seconds, std::wstring caption, int id) {
    clickCaption_ = std::move(caption);
    clickId_ = id;
    ::SetTimer(Hwnd(), kClickTimer, static_cast<UINT>(seconds * 1000), nullptr);
}

void HostWindow::Click() {
    HWND window = clickCaption_.empty() ? container_.ControlWindow() : FindThreadWindow(clickCaption_);
    HWND button = window ? FindDescendant(window, clickId_) : nullptr;
    const std::wstring which = L"click " + std::to_wstring(clickId_) + L" of " +
                               (clickCaption_.empty() ? L"the control" : L"\"" + clickCaption_ + L"\"");
    if (!button) return Log(which + L": no such button");
    // Posted: the click may open a dialog of its own, whose loop must not run in here. A hidden
    // push button is pressed as its click ends, by its command; a window of another class (a
    // picture button) gets the mouse's press and release inside it.
    if (!IsPushButton(button)) {
        ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
        ::PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    } else if (!::IsWindowVisible(button)) {
        ::PostMessageW(::GetParent(button), WM_COMMAND, MAKEWPARAM(clickId_, BN_CLICKED),
                       reinterpret_cast<LPARAM>(button));
    } else {
        ::PostMessageW(button, BM_CLICK, 0, 0);
    }
    Log(which + L": \"" + WindowText(button) + L"\"");
}

// The window as it shows on the screen, children included, as a 24-bit BMP file.
void HostWindow::SaveWindowPicture(const std::wstring& file) {
    RECT r;
    ::GetWindowRect(Hwnd(), &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = ::GetDC(nullptr);
    win::UniqueDc memory(::CreateCompatibleDC(screen));
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB};
    void* bits = nullptr;
    win::UniqueBitmap bitmap(::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap && memory) {
        HGDIOBJ old = ::SelectObject(memory.Get(), bitmap.Get());
        ::BitBlt(memory.Get(), 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
        ::GdiFlush();
        ::SelectObject(memory.Get(), old);
    }
    ::ReleaseDC(nullptr, screen);
    if (!bits) return;
    const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
    const DWORD size = stride * static_cast<DWORD>(h);
    BITMAPFILEHEADER header{0x4D42, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size, 0, 0,
                            sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    win::UniqueFile out(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    const bool ok = out && ::WriteFile(out.Get(), &header, sizeof(header), &written, nullptr) &&
                    ::WriteFile(out.Get(), &info.bmiHeader, sizeof(info.bmiHeader), &written, nullptr) &&
                    ::WriteFile(out.Get(), bits, size, &written, nullptr);
    if (!ok) Log(L"Could not write " + file);
}

void HostWindow::OnCommand(UINT id, UINT code) {
    if (id >= kFirstButtonId && id < kFirstButtonId + std::size(kButtons) && code == BN_CLICKED) {
        const Button& b = kButtons[id - kFirstButtonId];
        (this->*b.action)(b);
    } else if (id == kApplyId && code == BN_CLICKED) {
        ApplyProperties();
    }
}

void HostWindow::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(Hwnd(), &ps);
    // A line around the control's area, so that its extent shows whatever the control draws.
    RECT around = ControlRect();
    ::InflateRect(&around, 1, 1);
    ::FrameRect(dc, &around, ::GetSysColorBrush(COLOR_BTNSHADOW));
    if (!container_.IsEmbedded() && !embedError_.empty()) {
        // Where the control would be: a frame, and why it is not there.
        RECT r = ControlRect();
        ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_APPWORKSPACE));
        ::DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
        HGDIOBJ old = ::SelectObject(dc, font_.Get());
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOW));
        ::InflateRect(&r, -8, -8);
        ::DrawTextW(dc, embedError_.c_str(), -1, &r, DT_CENTER | DT_WORDBREAK);
        ::SelectObject(dc, old);
    }
    ::EndPaint(Hwnd(), &ps);
}

bool HostWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_CREATE:
            OnCreate();
            return result = 0, true;
        case WM_SIZE:
            Layout();
            return result = 0, true;
        case WM_GETMINMAXINFO: {
            const SIZE need = MinimumClientSize();
            RECT frame{0, 0, need.cx, need.cy};
            ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(Hwnd(), GWL_STYLE)), FALSE,
                                 static_cast<DWORD>(::GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE)));
            auto* info = reinterpret_cast<MINMAXINFO*>(lp);
            info->ptMinTrackSize = POINT{frame.right - frame.left, frame.bottom - frame.top};
            return result = 0, true;
        }
        case WM_COMMAND:
            OnCommand(LOWORD(wp), HIWORD(wp));
            return result = 0, true;
        case WM_PAINT:
            OnPaint();
            return result = 0, true;
        case WM_TIMER:
            if (wp >= kFirstLaterTimer && wp - kFirstLaterTimer < laterMethods_.size()) {
                ::KillTimer(Hwnd(), wp);
                CallFromCommandLine(laterMethods_[wp - kFirstLaterTimer]);
                return result = 0, true;
            }
            if (wp == kClickTimer) {
                ::KillTimer(Hwnd(), kClickTimer);
                Click();
                return result = 0, true;
            }
            if (wp != kCloseTimer) return false;
            ::KillTimer(Hwnd(), kCloseTimer);
            if (!pictureFile_.empty()) SaveWindowPicture(pictureFile_);
            pictureFile_.clear();
            if (callDepth_ > 0) {
                // A menu or a dialog that the control runs inside a call of ours would hold the
                // close back: each is ended, the innermost first, until the call returns.
                ::EndMenu();
                CloseModalWindows(Hwnd());
                ::SetTimer(Hwnd(), kCloseTimer, kCloseRetryMs, nullptr);
            }
            ::PostMessageW(Hwnd(), WM_CLOSE, 0, 0);
            return result = 0, true;
        case WM_CLOSE:
            // Not while the control is inside a call of ours (a modal dialog of its own, say).
            if (callDepth_ > 0) {
                closePending_ = true;
                return result = 0, true;
            }
            container_.Close();
            Destroy();
            return result = 0, true;
        case WM_DESTROY:
            container_.Close();
            ::PostQuitMessage(0);
            return result = 0, true;
        default:
            return false;
    }
}

}  // namespace host
