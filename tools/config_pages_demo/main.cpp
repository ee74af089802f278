// Shows the remote configuration's recording page and its I/O monitoring and schedule page side by
// side, as a user who may start but not stop recording sees them, for a given number of seconds:
// config-pages-demo [SECONDS] [LANGUAGE-ID]. The language id (hexadecimal, 0x040D for Hebrew) picks
// the texts' language and so the right-to-left layout. Nothing is sent anywhere.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "config/io_page.h"
#include "config/quiet_site.h"
#include "config/record_page.h"
#include "io/io_config.h"
#include "io/io_images.h"
#include "lang/language.h"
#include "win/window.h"

namespace {

constexpr UINT_PTR kQuit = 1;
constexpr int kImageServer = 20;

// The control's side of the pages, with a recorder of four cameras of which one is gone.
class DemoSite final : public config::QuietConfigSite {
  public:
    explicit DemoSite(lang::CLanguage& language) : language_(language), images_(io::MakeIOImages()) {
        // The I/O list has the camera; the server comes from the I/O settings' pictures.
        io::UniqueImageList server = io::MakeConfigImages();
        if (HICON icon = ::ImageList_GetIcon(server.Get(), io::kConfigImageServer, ILD_NORMAL)) {
            ::ImageList_ReplaceIcon(images_.Get(), kImageServer, icon);
            ::DestroyIcon(icon);
        }
    }
    win::DialogLook Look() override {
        return {.text = [this](std::wstring_view key) { return language_.GetString(key); },
                .font = language_.GetFont(),
                .rightToLeft = language_.IsRightToLeft()};
    }
    std::wstring Text(std::wstring_view key) override { return language_.GetString(key); }
    int ShowMessage(HWND owner, std::wstring_view key, UINT type) override {
        return ::MessageBoxW(owner, Text(key).c_str(), L"", type);
    }
    bool SendBlock(streamclient::InfoCode, void*) override { return true; }
    std::wstring HostText() override { return L"192.168.1.20"; }
    HIMAGELIST SmallImages() override { return images_.Get(); }
    std::vector<ServerCamera> ServerCameras() override { return {{0, L"Entrance"}, {1, L"Yard"}, {3, L"Loading bay"}}; }
    int32_t ServerVersion() noexcept override { return 8330; }
    // Recording and both rows may be switched, as the server last reported.
    ServerEnables LastServerEnables() override { return {.recording = 1, .monitoring = 1, .schedule = 1}; }

  private:
    lang::CLanguage& language_;
    io::UniqueImageList images_;
};

class DemoWindow : public win::Window {
  public:
    DemoWindow(DemoSite& site, int seconds) : record_(site), io_(site), seconds_(seconds) {}

    bool Open() {
        RECT r{0, 0, 880, 300};
        ::AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
        return Create(L"OmbrixConfigPagesDemo", 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                      L"Recording pages", 40, 40, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                      ::GetSysColorBrush(COLOR_BTNFACE));
    }

  private:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT&) override {
        switch (msg) {
            case WM_CREATE:
                OnCreate();
                return true;
            case WM_TIMER:
                if (wp == kQuit) ::DestroyWindow(Hwnd());
                return true;
            case WM_DESTROY:
                ::PostQuitMessage(0);
                return true;
            default:
                return false;
        }
    }

    void OnCreate() {
        // Camera 0 records; this user may start recording and monitoring and stop the schedule.
        record_.SetMask(0x1, 0);
        record_.SetRights(true, false);
        record_.SetEnable(1);
        io_.SetMonitorState(0);
        io_.SetScheduleState(1);
        io_.SetCaps(true, false, false, true);
        io_.SetMonitorRowEnable(1);
        io_.SetScheduleRowEnable(1);
        if (record_.Create(Hwnd()))
            ::SetWindowPos(record_.Hwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        if (io_.Create(Hwnd()))
            ::SetWindowPos(io_.Hwnd(), nullptr, 440, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        ::SetTimer(Hwnd(), kQuit, static_cast<UINT>(seconds_) * 1000, nullptr);
    }

    config::CRecordCfgDlg record_;
    config::CIOCfgDlg io_;
    int seconds_;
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

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int code = 0;
    {
        lang::CLanguage language(languageId);
        language.Load(StringTablePath());
        DemoSite site(language);
        DemoWindow window(site, seconds > 0 ? seconds : 8);
        if (!window.Open()) return 1;
        MSG msg;
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (::IsDialogMessageW(::GetActiveWindow(), &msg)) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        code = static_cast<int>(msg.wParam);
    }
    ::CoUninitialize();
    return code;
}
