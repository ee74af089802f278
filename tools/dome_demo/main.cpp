// ombrix-dome-demo.exe: the protocol library's control and OSD dialogs for a dome, for looking at
// them. It loads DomeSetup.dll from the install folder's PTZ folder as the control does, prints each
// frame the dialogs produce, and ends after the given seconds (or when its window is closed).
//   ombrix-dome-demo [DOME-NAME] [SECONDS]
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/domesetup.h"
#include "win/handle.h"
#include "win/library.h"

using namespace domesetup;

namespace {

int g_address = 0;

int __cdecl OnSend(void*, int count, const std::uint8_t* const* buffers, const int* lengths) {
    for (int i = 0; i < count; ++i) {
        std::printf("serial");
        for (int k = 0; k < lengths[i]; ++k)
            std::printf(" %02X", buffers[i][k]);
        std::printf("\n");
    }
    std::fflush(stdout);
    return 1;
}
int __cdecl OnSetValue(void*, int type, int value) {
    std::printf("value %d := %d\n", type, value);
    std::fflush(stdout);
    return 1;
}
int __cdecl OnGetValue(void*, int type) {
    switch (type) {
        case kValueAddress:
            return g_address;
        case kValueSpeed:
            return 16;
        case kValueCanSave:
            return 1;
        default:
            return 0;
    }
}
void __cdecl Ignore1(int) {}
void __cdecl Ignore2(int, int) {}
void __cdecl Ignore3(int, int, int) {}
int __cdecl Zero(int) {
    return 0;
}
void __cdecl SetCurrent(void*) {}

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) ::PostQuitMessage(0);
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::string name = "Pelco-D";
    if (argc > 1) {
        char buffer[64] = {};
        ::WideCharToMultiByte(CP_ACP, 0, argv[1], -1, buffer, sizeof(buffer) - 1, nullptr, nullptr);
        name = buffer;
    }
    const int seconds = argc > 2 ? _wtoi(argv[2]) : 0;

    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring ptz = std::wstring(win::FolderOf(self)) + L"\\PTZ";
    win::Library library = win::Library::LoadFrom(ptz, kLibraryFile);
    if (!library) {
        std::fprintf(stderr, "no DomeSetup.dll in the PTZ folder\n");
        return 1;
    }
// NOLINTNEXTLINE(bugprone-macro-parentheses): `fn` names the variable and the entry point
#define FIND(fn) auto fn = library.Find<decltype(&::fn)>(#fn)
    FIND(DomeSetup_SetIPCAMCallBack);
    FIND(DomeSetup_SetIPCamData);
    FIND(DomeSetup_New);
    FIND(DomeSetup_Delete);
    FIND(DomeSetup_GetNewDomeNo);
    FIND(DomeSetup_GetNewDomeName);
    FIND(DomeSetup_SetIPCAMParent);
    FIND(DomeSetup_SetIPCAMPresetName);
    FIND(DomeSetup_InitDlg);
    FIND(DomeSetup_KrUI_Dialog);
    FIND(DomeSetup_OSDDlg);
#undef FIND
    char folder[MAX_PATH] = {}, resources[MAX_PATH] = {};
    ::WideCharToMultiByte(CP_ACP, 0, ptz.c_str(), -1, folder, MAX_PATH - 1, nullptr, nullptr);
    std::snprintf(resources, sizeof(resources), "%s\\PTZSetup_new\\PTZ_Res", folder);
    DomeSetup_SetIPCAMCallBack(&SetCurrent, resources);
    DomeSetup_SetIPCamData(&OnSend, &OnSetValue, &OnGetValue, folder);
    DomeSetup_New(&Ignore2, &Ignore1, &Ignore2, &Ignore2, &Zero, &Ignore3, &Ignore1, 2, 1, &Zero, &Zero, &Ignore2);

    int dome = -1;
    for (int i = 0; i < DomeSetup_GetNewDomeNo(); ++i)
        if (name == DomeSetup_GetNewDomeName(i, 1)) dome = i;
    if (dome < 0) {
        std::fprintf(stderr, "Can't find (%s) ptz files\n", name.c_str());
        return 1;
    }
    static int context = 0;
    DomeSetup_SetIPCAMParent(dome, &context);
    DomeSetup_SetIPCAMPresetName(dome, 0, 0, "Gate");
    DomeSetup_SetIPCAMPresetName(dome, 0, 1, "Car park");

    // The host window that takes the OSD dialog, as the viewer's OSD pane does.
    WNDCLASSW wc{};
    wc.lpfnWndProc = &HostProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"OmbrixDomeDemo";
    ::RegisterClassW(&wc);
    HWND host = ::CreateWindowExW(0, wc.lpszClassName, L"OSD host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 480, 40, 260, 240,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    HWND osd = DomeSetup_OSDDlg(dome, 0, 1, host);
    if (osd) {
        RECT client;
        ::GetClientRect(host, &client);
        ::MoveWindow(osd, 0, 0, client.right, client.bottom, TRUE);
    }

    int dialog = 0, found = 0;
    const char* dialogName = DomeSetup_GetNewDomeName(dome, 2);
    if (!DomeSetup_InitDlg(dialogName, kControlDialogKind, &dialog, &found, 0, 0, 1, POINT{40, 40}) ||
        !DomeSetup_KrUI_Dialog(dialogName, host, dialog, found)) {
        std::fprintf(stderr, "the control dialog did not open\n");
        return 1;
    }
    if (seconds > 0) ::SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000, nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && !msg.hwnd) break;
        if (!::IsDialogMessageW(::GetActiveWindow(), &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    DomeSetup_Delete();
    return 0;
}
