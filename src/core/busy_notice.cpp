#include "core/busy_notice.h"

#include <algorithm>

#include "notice_ids.h"

namespace core {

namespace {

constexpr size_t kStackBytes = 512 * 1024;

}  // namespace

CProgress::CProgress(std::shared_ptr<NoticeState> state) : Dialog(IDD_BUSY_NOTICE), state_(std::move(state)) {}

void CProgress::Run() {
    if (state_->font) font_.Reset(::CreateFontIndirectW(&*state_->font));
    SetLook(win::DialogLook{nullptr, font_.Get(), state_->rightToLeft});
    if (!win::KRProgressCtrl::RegisterClass() || !Create(nullptr)) return;
    ::ShowWindow(Hwnd(), SW_SHOWNOACTIVATE);
    MSG msg;
    while (IsWindow()) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // for whoever runs the loop outside
            break;
        }
        if (got < 0) break;
        if (!::IsDialogMessageW(Hwnd(), &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    if (IsWindow()) ::DestroyWindow(Hwnd());
}

void CProgress::Place() {
    RECT own{};
    ::GetWindowRect(Hwnd(), &own);
    int w = own.right - own.left, h = own.bottom - own.top;
    const RECT& over = state_->over;
    MONITORINFO monitor{sizeof(monitor)};
    HMONITOR m = ::IsRectEmpty(&over) ? ::MonitorFromWindow(Hwnd(), MONITOR_DEFAULTTOPRIMARY)
                                      : ::MonitorFromRect(&over, MONITOR_DEFAULTTONEAREST);
    if (!::GetMonitorInfoW(m, &monitor)) return;
    const RECT& area = monitor.rcWork;
    const RECT& centre = ::IsRectEmpty(&over) ? area : over;
    int x = (centre.left + centre.right - w) / 2, y = (centre.top + centre.bottom - h) / 2;
    x = std::clamp(x, static_cast<int>(area.left), std::max<int>(area.left, area.right - w));
    y = std::clamp(y, static_cast<int>(area.top), std::max<int>(area.top, area.bottom - h));
    ::SetWindowPos(Hwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CProgress::BindControls() {
    HWND bar = Item(IDC_BUSY_NOTICE_BAR);
    bar_.Subclass(bar);
    // The template asks for a plain border. The dialog manager may turn it into an edge, which the
    // common control then drops, leaving the bar's light part to melt into the dialog.
    LONG style = ::GetWindowLongW(bar, GWL_STYLE), ex = ::GetWindowLongW(bar, GWL_EXSTYLE);
    if (!(style & WS_BORDER) && !(ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))) {
        ::SetWindowLongW(bar, GWL_STYLE, style | WS_BORDER);
        ::SetWindowPos(bar, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

bool CProgress::OnInitDialog() {
    Place();
    bar_.SetText(state_->text);
    ::SetTimer(Hwnd(), kTickTimer, state_->tickMs, nullptr);
    return false;  // the focus stays where it is
}

void CProgress::Tick() {
    if (barPosition_ > 100) {
        barPosition_ = 0;
    } else {
        bar_.SetPos(barPosition_);
        barPosition_ += 15;
    }
    // The control may write the counter meanwhile; its write wins over this tick's step.
    int close = state_->closeCounter.load();
    if (close == 1)
        End(0);
    else if (close > 1)
        state_->closeCounter.compare_exchange_strong(close, close - 1);
    else
        state_->closeCounter.compare_exchange_strong(close, 1);
}

bool CProgress::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    switch (msg) {
        case WM_TIMER:
            if (wp != kTickTimer) return false;
            Tick();
            result = 0;
            return true;
        case WM_DESTROY:
            ::KillTimer(Hwnd(), kTickTimer);
            return false;
        default:
            return false;
    }
}

BusyNotice::BusyNotice(Setup setup) : setup_(std::move(setup)) {
    LOGFONTW font{};
    if (setup_.font && ::GetObjectW(setup_.font, sizeof(font), &font) == sizeof(font)) font_ = font;
    setup_.font = nullptr;  // only the copy is used
}

void BusyNotice::ShowDataSending(std::wstring_view key) {
    auto state = std::make_shared<NoticeState>();
    if (setup_.text) state->text = setup_.text(key);
    state->font = font_;
    state->rightToLeft = setup_.rightToLeft;
    state->tickMs = static_cast<UINT>(
        std::clamp<std::chrono::milliseconds::rep>(setup_.tick.count(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM));
    if (HWND window = setup_.window ? setup_.window() : nullptr; window && ::IsWindow(window))
        ::GetWindowRect(window, &state->over);

    Close();
    state_ = state;
    thread_.Start([state] { CProgress(state).Run(); }, kStackBytes);
}

void BusyNotice::SetProgressValue(int value) noexcept {
    if (state_) state_->closeCounter = value;
}

void BusyNotice::Close() noexcept {
    if (!thread_.Joinable()) return;
    if (state_) state_->closeCounter = 1;
    if (!thread_.Join(static_cast<DWORD>(setup_.closeWait.count()))) thread_.Detach();
    state_.reset();
}

}  // namespace core
