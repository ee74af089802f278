// Shows a caption label with its three zones over a video area, and the busy notice running over
// it, for a given number of seconds: uidemo [SECONDS] [LANGUAGE-ID]. The language id (hexadecimal,
// 0x040D for Hebrew) picks the texts' language and so the right-to-left layout.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <memory>
#include <string>

#include "core/busy_notice.h"
#include "core/color_static.h"
#include "core/status_line.h"
#include "lang/language.h"
#include "win/gdi.h"
#include "win/window.h"

namespace {

constexpr UINT_PTR kKeepBusy = 1, kQuit = 2;

class DemoWindow : public win::Window {
  public:
    DemoWindow(lang::CLanguage& language, int seconds) : language_(language), seconds_(seconds) {}

    bool Open() {
        RECT r{0, 0, 480, 300};
        ::AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
        return Create(L"OmbrixUiDemo", 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"Ombrix", 60, 60, r.right - r.left,
                      r.bottom - r.top, nullptr, nullptr, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }

  private:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        switch (msg) {
            case WM_CREATE:
                OnCreate();
                return true;
            case WM_CTLCOLORSTATIC:
                if (reinterpret_cast<HWND>(lp) != label_.Hwnd()) return false;
                result = reinterpret_cast<LRESULT>(label_.OnCtlColor(reinterpret_cast<HDC>(wp)));
                return true;
            case WM_PAINT: {  // where the video would be
                win::PaintDc dc(Hwnd());
                win::FillSolid(dc.Get(), RECT{0, 20, 480, 300}, RGB(0, 0, 150));
                return true;
            }
            case WM_APP:  // once the window shows
                busy_->ShowDataSending(L"IDS_LIVE_DATA_SENDING");
                return true;
            case WM_TIMER:
                if (wp == kKeepBusy) busy_->SetProgressValue(3);  // a command that keeps running
                if (wp == kQuit) ::DestroyWindow(Hwnd());
                return true;
            case WM_DESTROY:
                busy_.reset();
                ::PostQuitMessage(0);
                return true;
            default:
                return false;
        }
    }

    void OnCreate() {
        label_.Create(Hwnd(), 1, RECT{0, 0, 480, 20});
        ::SendMessageW(label_.Hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(language_.GetFont()), FALSE);
        label_.SetLeftText(language_.GetString(L"IDS_PLAY"), core::kStatusColour, 0);
        label_.SetMiddleText(language_.GetString(L"IDS_LIVE_MOTION_NOTIFY"), core::kAlertColour, 0);
        label_.SetRightText(L"12:34:56", core::kStatusColour, 0);

        busy_ = std::make_unique<core::BusyNotice>(
            core::BusyNotice::Setup{[this](std::wstring_view key) { return language_.GetString(key); },
                                    language_.GetFont(), language_.IsRightToLeft(), [this] { return Hwnd(); }});
        ::PostMessageW(Hwnd(), WM_APP, 0, 0);
        ::SetTimer(Hwnd(), kKeepBusy, 400, nullptr);
        ::SetTimer(Hwnd(), kQuit, static_cast<UINT>(seconds_) * 1000, nullptr);
    }

    lang::CLanguage& language_;
    int seconds_;
    core::ColorStatic label_;
    std::unique_ptr<core::BusyNotice> busy_;
};

std::wstring StringTablePath() {
    wchar_t exe[MAX_PATH];
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe);
    path.resize(path.rfind(L'\\'));  // build/tools
    path.resize(path.rfind(L'\\'));  // build
    return path + L"\\install\\" + lang::kStringTableFile;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    PWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    int seconds = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 8;
    auto languageId = static_cast<uint16_t>(argc > 2 ? std::wcstoul(argv[2], nullptr, 16) : ::GetSystemDefaultLangID());
    ::LocalFree(argv);

    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int code = 0;
    {
        lang::CLanguage language(languageId);
        language.Load(StringTablePath());
        DemoWindow window(language, seconds > 0 ? seconds : 8);
        if (!window.Open()) return 1;
        MSG msg;
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        code = static_cast<int>(msg.wParam);
    }
    ::CoUninitialize();
    return code;
}
