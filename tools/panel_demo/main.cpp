// Shows the PTZ panel of DomeCtlDLL.dll (loaded from beside the program) as the control opens it:
// a camera with presets and tours, the count-down of the hold ticking, the events it reports
// written to standard output.
//   ombrix-panel-demo [--power] [--waiting] [--hold] [--no-ptz] [--seconds N]
// --power switches it on, --waiting shows the count-down of a client that waits, --hold keeps
// the left button pressed, --no-ptz gives a camera without PTZ.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "domectl/layout.h"
#include "platform/domectl.h"
#include "win/library.h"

using namespace domectl;

namespace {

class Sink final : public CPCDCallBack {
  public:
    void OnPanelClose() noexcept override {
        std::printf("close\n");
        std::fflush(stdout);
        ::PostQuitMessage(0);
    }
    void OnPanelEvent(int type, int a, int b) noexcept override {
        std::printf("event %d a %d b %d\n", type, a, b);
        std::fflush(stdout);
    }
};

struct Entries {
    decltype(&pcdCreateDlg2) create = nullptr;
    decltype(&pcdSetOption2) setOption = nullptr;
    decltype(&pcdRegCallBack) regCallBack = nullptr;
    decltype(&pcdSetTimeColor) setTimeColor = nullptr;
    decltype(&pcdSetTime) setTime = nullptr;
    decltype(&pcdCommand) command = nullptr;
    decltype(&pcdDeleteDlg) deleteDlg = nullptr;
    decltype(&pcdGetWindow) getWindow = nullptr;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    bool power = false, waiting = false, hold = false, noPtz = false;
    int seconds = 0;
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    for (int i = 1; i < argc; ++i) {
        if (!std::wcscmp(argv[i], L"--power")) power = true;
        if (!std::wcscmp(argv[i], L"--waiting")) waiting = true;
        if (!std::wcscmp(argv[i], L"--hold")) hold = true;
        if (!std::wcscmp(argv[i], L"--no-ptz")) noPtz = true;
        if (!std::wcscmp(argv[i], L"--seconds") && i + 1 < argc) seconds = _wtoi(argv[++i]);
    }
    ::LocalFree(argv);

    Entries e;
    win::Library library = win::Library::Load(kLibraryFile);
    if (!library.Require(win::Entry{"pcdCreateDlg2", &e.create}, win::Entry{"pcdSetOption2", &e.setOption},
                         win::Entry{"pcdRegCallBack", &e.regCallBack}, win::Entry{"pcdSetTimeColor", &e.setTimeColor},
                         win::Entry{"pcdSetTime", &e.setTime}, win::Entry{"pcdCommand", &e.command},
                         win::Entry{"pcdDeleteDlg", &e.deleteDlg}, win::Entry{"pcdGetWindow", &e.getWindow})) {
        std::fprintf(stderr, "DomeCtlDLL.dll or one of its entry points is missing\n");
        return 1;
    }
    const std::wstring folder = std::wstring(win::FolderOf(library.Path())) + L"\\PTZ\\PTZSetup_new\\PTZ_Res";

    const PTZPanelCreateParams params{40, 40, nullptr, 0, 0, 0, 0, 0};
    const std::int32_t panel = e.create(L"", L"", L"", L"", 0, 0, 2, folder.c_str(), params);
    if (panel == kNoPanel) return 2;
    Sink sink;
    e.regCallBack(panel, &sink);

    auto options = std::make_unique<PTZPanelOptions>();
    std::strcpy(options->cameraName, "Loading dock");
    options->hasPtz = noPtz ? 0 : 1;
    const char* presets[] = {"Gate", "Ramp 1", "Ramp 2", "Parking", "Preset 5"};
    options->presets.count = 5;
    for (int i = 0; i < 5; ++i)
        std::strcpy(options->presets.names[i], presets[i]);
    auto caps = std::make_unique<PTZPanelCaps>();
    for (int& w : caps->words)
        w = 1;
    caps->word8 = 1;
    caps->word11 = 1;
    caps->tourCount = 2;
    std::strcpy(caps->tourNames[0], "Perimeter");
    std::strcpy(caps->tourNames[1], "Night round");
    e.setOption(panel, options.get(), caps.get(), 0);
    if (power) e.command(panel, kCommandPowerOn, 0);

    int left = 60;
    auto tick = [&] {
        char text[kTimeTextBytes];
        std::snprintf(text, sizeof(text), "%04d", left);
        e.setTimeColor(panel, waiting ? kTimeWaiting : kTimeRunning);
        e.setTime(panel, text);
        if (left > 0) --left;
    };
    tick();
    // Thread timers: the system chooses their ids.
    const UINT_PTR second = ::SetTimer(nullptr, 0, 1000, nullptr);
    const UINT_PTR end = seconds > 0 ? ::SetTimer(nullptr, 0, seconds * 1000, nullptr) : 0;
    bool pressed = false;

    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && !msg.hwnd) {
            if (msg.wParam == end) break;
            if (msg.wParam != second) continue;
            tick();
            if (hold && !pressed) {
                // A press on the left button holds the move.
                HWND button = ::GetDlgItem(e.getWindow(panel), kItemLeft);
                ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
                pressed = true;
            }
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    e.deleteDlg(panel);
    return 0;
}
