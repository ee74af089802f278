#include "media/full_screen.h"

#include <chrono>
#include <cstdlib>

#include "media_ids.h"
#include "win/gdi.h"

namespace media {

namespace {

constexpr UINT_PTR kRedrawTimer = 1;
constexpr UINT WM_FULL_SCREEN_STARTED = 0x1882;  // the dialog is up: from now on it may be drawn into
constexpr auto kQueueWait = std::chrono::milliseconds(250);

}  // namespace

FullScreen::FullScreen(CBufferControl& queue, ViewState& state, MediaSite& site) noexcept
    : win::Dialog(IDD_FULL_SCREEN), queue_(queue), state_(state), site_(site) {}

bool FullScreen::FullScreenX() {
    if (viewer_ && viewer_->IsGUIMode()) {
        viewer_->TellMultiViewer(viewpane::MV_FULL_SCREEN, 1);
        if (site_.IsPlaying()) viewer_->Tell(viewpane::VI_FULL_SCREEN, 1);
        return false;
    }
    if (IsWindow() || !site_.IsPlaying() || !state_.videoShown) return false;
    DoModal(site_.ControlWindow());
    return true;
}

bool FullScreen::OnInitDialog() {
    const SIZE size{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    {
        auto screen = screen_.Lock();
        screen->size = size;
        screen->drawDib.Reset(::DrawDibOpen());
    }
    ::SetWindowPos(Hwnd(), HWND_TOPMOST, 0, 0, size.cx, size.cy, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    ::SetTimer(Hwnd(), kRedrawTimer, kRedrawMs, nullptr);
    ::PostMessageW(Hwnd(), WM_FULL_SCREEN_STARTED, 0, 0);
    return true;
}

bool FullScreen::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_FULL_SCREEN_STARTED: {
            auto screen = screen_.Lock();
            screen->running = true;
            screen->window = Hwnd();
            return true;
        }
        case WM_TIMER:
            // In device mode the status-notice thread draws each frame itself.
            if (wp == kRedrawTimer && site_.DeviceMode() == core::DeviceMode::Server) {
                ::InvalidateRect(Hwnd(), nullptr, TRUE);
                ::UpdateWindow(Hwnd());
            }
            return true;
        case WM_ERASEBKGND:
            Redraw(reinterpret_cast<HDC>(wp));
            result = 1;
            return true;
        case WM_LBUTTONDOWN:
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            screen_.Lock()->running = false;
            End(IDOK);
            return true;
        case WM_DESTROY:
            Stop();
            return false;
        default:
            (void)lp;
            return false;
    }
}

void FullScreen::Stop() {
    ::KillTimer(Hwnd(), kRedrawTimer);
    auto screen = screen_.Lock();
    screen->running = false;
    screen->window = nullptr;
    screen->drawDib.Reset();
}

void FullScreen::Redraw(HDC dc) {
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    if (!state_.videoShown) {
        win::FillSolid(dc, client, kNoPicture);
        return;
    }
    auto queue = queue_.Lock(kQueueWait);
    if (!queue) return;  // the screen stays as it was for this redraw
    const CVideoBuffer* frame = queue->GetAt(0);
    if (!frame || !frame->GetData()) return;
    const BITMAPINFOHEADER header = frame->Header();
    if (auto format = state_.format.TryLock()) KeepFormatSize(**format, header);
    HDRAWDIB drawDib = nullptr;
    SIZE size{};
    {
        auto screen = screen_.Lock();
        drawDib = screen->drawDib.Get();
        size = screen->size;
    }
    // The whole frame, no border and no crop.
    DrawPicture(drawDib, dc, RECT{0, 0, size.cx, size.cy}, header, frame->GetData(),
                RECT{0, 0, header.biWidth, std::abs(header.biHeight)});
    if (queue->GetCount() > 1) queue->RemoveHead();
}

FullScreen::Drawn FullScreen::DrawFrame(const BITMAPINFOHEADER& header, const void* pixels) noexcept {
    auto screen = screen_.TryLock();
    if (!screen) return Drawn::Busy;
    if (!(*screen)->running) return Drawn::NotRunning;
    HWND hwnd = (*screen)->window;
    win::ClientDc dc(hwnd);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    if (!state_.videoShown || !pixels) {
        win::FillSolid(dc.Get(), client, kNoPicture);
        return Drawn::Done;
    }
    // The presenter that calls this holds the format's lock and has kept its size already.
    DrawPicture((*screen)->drawDib.Get(), dc.Get(), client, header, pixels,
                RECT{0, 0, header.biWidth, std::abs(header.biHeight)});
    return Drawn::Done;
}

}  // namespace media
