// Shows one object of ViewPane.dll (loaded from beside the program) with moving pictures:
//   ombrix-viewpane-demo [viewer|multi|overlay|osd|paint] [--seconds N]
// The viewer gets a camera name, rates, levels and its toolbar as the control would send them.
#include <windows.h>
#include <shellapi.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/server_info.h"
#include "platform/viewpane.h"
#include "win/handle.h"
#include "win/window.h"

using namespace viewpane;

namespace {

template <typename F>
F* Entry(HMODULE module, F*, const char* name) {
    return reinterpret_cast<F*>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}
#define VP(name) Entry(module, &::viewpane::name, #name)

// Colour bars with a bright square that moves, so a still picture shows which way is up.
void Paint(std::vector<std::uint8_t>& pixels, int w, int h, int tick, int hue) {
    static const COLORREF bars[] = {RGB(192, 192, 192), RGB(192, 192, 0), RGB(0, 192, 192), RGB(0, 192, 0),
                                    RGB(192, 0, 192),   RGB(192, 0, 0),   RGB(0, 0, 192)};
    const int bx = (tick * 4) % (w - 40), by = h / 2 + static_cast<int>(std::sin(tick / 10.0) * h / 4) - 20;
    for (int y = 0; y < h; ++y) {
        const int top = h - 1 - y;  // rows are stored bottom-up
        for (int x = 0; x < w; ++x) {
            COLORREF c = top < h / 6 ? RGB(30 + hue * 50, 30, 80) : bars[(x * 7 / w + hue) % 7];
            if (x >= bx && x < bx + 40 && top >= by && top < by + 40) c = RGB(255, 255, 255);
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 3];
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
    }
}

class Callback final : public CViewPaneCallBack {
  public:
    BOOL OnQuery(int) noexcept override { return TRUE; }
    BOOL OnNotify(int, int, void*) noexcept override { return TRUE; }
    BOOL OnPtzButton(int, int, void*) noexcept override { return TRUE; }
    BOOL OnMulticastRequest(int, int, int, void*, int, int, int) noexcept override { return TRUE; }
    BOOL OnKeyAction(int, int, void*) noexcept override { return FALSE; }
    BOOL OnSizeNotify(int, int, void*) noexcept override { return TRUE; }
};

class Frame final : public win::Window {
  public:
    void Open(const wchar_t* title, int w, int h) {
        RECT r{0, 0, w, h};
        ::AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        Create(L"ViewPaneDemoFrame", 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, title, 20, 20,
               r.right - r.left, r.bottom - r.top, nullptr, nullptr,
               static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }

  protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        if (msg == WM_DESTROY) ::PostQuitMessage(0);
        return win::Window::HandleMessage(msg, wp, lp, result);
    }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::wstring mode = L"viewer";
    int seconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::wcscmp(argv[i], L"--seconds") && i + 1 < argc)
            seconds = _wtoi(argv[++i]);
        else
            mode = argv[i];
    }
    win::UniqueModule library(::LoadLibraryW(kLibraryFile));
    HMODULE module = library.Get();
    if (!module) return 2;

    const int w = 352, h = 288;
    const bool viewer = mode == L"viewer";
    Frame frame;
    frame.Open((L"ViewPane: " + mode).c_str(), mode == L"multi" ? 640 : (viewer ? w : 560),
               mode == L"multi" ? 480 : (viewer ? h + 52 : (mode == L"overlay" ? h + 34 : h)));
    Callback callback;

    ViewerObject* v = nullptr;
    MultiViewerObject* multi = nullptr;
    TextOverlayObject* overlay = nullptr;
    OsdConfigObject* osd = nullptr;
    PaintDetectObject* paint = nullptr;
    HWND hosted = nullptr;
    streamclient::CameraEntry cameras[1]{};
    std::strcpy(cameras[0].name, "Entrance camera");
    streamclient::ServerInfo info{};
    info.cameraCount = 1;
    info.cameras = cameras;
    if (viewer) {
        v = VP(CViewPaneViewer_Create)();
        VP(CViewPaneViewer_Init)(v, 2);
        VP(CViewPaneViewer_RegCallBack)(v, &callback);
        VP(CViewPaneViewer_ShowDlg)(v, frame.Hwnd(), TRUE);
        VP(CViewPaneViewer_SetInfo)(v, VI_SERVER_INFO, 0, &info);
        const int items[] = {kItemSnapshot, kItemRecord,  kItemFullScreen, kItemListen,
                             kItemTalk,     kItemCounter, kItemGps,        kItemPtz};
        VP(CViewPaneViewer_SetInfo)(v, VI_TOOLBAR, 8, items);
        const int camera = 0;
        VP(CViewPaneViewer_SetInfo)(v, VI_CAMERA, 0, &camera);
        const float listen = 1000;
        VP(CViewPaneViewer_SetInfo)(v, VI_LISTEN_RATE, 1, &listen);
        VP(CViewPaneViewer_SetInfo)(v, VI_RECORD, kRecordByControl, nullptr);
    } else if (mode == L"multi") {
        multi = VP(CMultiViewer_Create)();
        VP(CMultiViewer_Init)(multi);
        VP(CMultiViewer_ShowDlg)(multi, frame.Hwnd(), TRUE);
        VP(CMultiViewer_SetInfo)(multi, MV_SELECT, 1, 0, nullptr, nullptr);
        VP(CMultiViewer_SetInfo)(multi, MV_SHOW_TIME, 1, 0, nullptr, nullptr);
    } else if (mode == L"overlay") {
        overlay = VP(CKrTextOverlay_Create)();
        VP(CKrTextOverlay_ShowDlg)(overlay, frame.Hwnd());
        VP(CKrTextOverlay_SetInfo)(overlay, OV_SERVER_INFO, 0, 0, &info);
    } else if (mode == L"osd") {
        osd = VP(CKrOSDConfig_Create)();
        HWND pane = VP(CKrOSDConfig_ShowDlg)(osd, frame.Hwnd());
        // In place of the dome library's OSD dialog: a plain window with a few controls.
        hosted = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 200, pane, nullptr, nullptr, nullptr);
        ::CreateWindowExW(0, L"BUTTON", L"OSD menu", WS_CHILD | WS_VISIBLE, 10, 10, 120, 26, hosted, nullptr, nullptr,
                          nullptr);
        ::CreateWindowExW(0, L"BUTTON", L"Enter", WS_CHILD | WS_VISIBLE, 10, 44, 120, 26, hosted, nullptr, nullptr,
                          nullptr);
        VP(CKrOSDConfig_ShowOSDDlg)(osd, hosted);
    } else {
        paint = VP(CPaintDetect_Create)();
        HWND pane = VP(CPaintDetect_ShowDlg)(paint, frame.Hwnd());
        hosted = ::CreateWindowExW(0, L"STATIC", L"Areas: 2 marked", WS_POPUP | SS_CENTER, 0, 0, 200, 200, pane,
                                   nullptr, nullptr, nullptr);
        VP(CPaintDetect_Show_PDetectDlg)(paint, hosted);
    }

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
    BITMAPINFOHEADER header{sizeof(header), w, h, 1, 24, BI_RGB, static_cast<DWORD>(pixels.size())};
    const DWORD start = ::GetTickCount();
    for (int tick = 0;; ++tick) {
        MSG msg;
        bool quit = false;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) quit = true;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (quit || (seconds > 0 && ::GetTickCount() - start > static_cast<DWORD>(seconds) * 1000)) break;
        SYSTEMTIME now;
        ::GetLocalTime(&now);
        if (v) {
            Paint(pixels, w, h, tick, 0);
            VP(CViewPaneViewer_SendVideoData)(v, 0, &header, pixels.data(), &now, 0);
            const float rates[2] = {48000.0f + 500 * (tick % 10), 25.0f};
            VP(CViewPaneViewer_SetInfo)(v, VI_RATES, 0, rates);
            std::int16_t level[kLevelBytes / 2];
            for (int i = 0; i < kLevelBytes / 2; ++i)
                level[i] = static_cast<std::int16_t>(std::sin(i / 5.0) * 9000 * (1 + std::sin(tick / 7.0)));
            VP(CViewPaneViewer_SetInfo)(v, VI_SPEAKER_LEVEL, kLevelBytes, level);
        } else if (multi) {
            for (int channel = 0; channel < 4; ++channel) {
                Paint(pixels, w, h, tick + channel * 20, channel);
                char name[32];
                std::snprintf(name, sizeof(name), "Relay channel %d", channel + 1);
                VP(CMultiViewer_SendVideoData)
                (multi, channel, &header, pixels.data(), &now, 0, name, static_cast<int>(std::strlen(name)), 0);
            }
        } else {
            Paint(pixels, w, h, tick, 0);
            if (overlay) VP(CKrTextOverlay_SendVideoData)(overlay, 0, &header, pixels.data(), &now, 0);
            if (osd) VP(CKrOSDConfig_SendVideoData)(osd, 0, &header, pixels.data(), &now, 0);
            if (paint) VP(CPaintDetect_SendVideoData)(paint, 0, &header, pixels.data(), &now, 0);
        }
        ::Sleep(40);
    }
    if (v) VP(CViewPaneViewer_Destroy)(v);
    if (multi) VP(CMultiViewer_Destroy)(multi);
    if (overlay) VP(CKrTextOverlay_Destroy)(overlay);
    if (osd) VP(CKrOSDConfig_Destroy)(osd);
    if (paint) VP(CPaintDetect_Destroy)(paint);
    ::LocalFree(argv);
    return 0;
}
