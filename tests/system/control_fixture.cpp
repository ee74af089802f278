/*
 * Loads the control's DLL by path and gives the tests its class factory, a window and a message
 * loop. ControlModule::Get loads the library on the first call and keeps the one instance;
 * SystemTest::SetUp starts OLE first, then checks that the load succeeded. CreateControl asks the
 * factory for a new control and returns an empty pointer when there is no factory. Posted clicks
 * are handled only once messages are dispatched, as Pump does.
 */
#include "control_fixture.h"

#include <cstdlib>
#include <string>

#include "ombrix_idl.h"

namespace systemtest {

namespace {

constexpr wchar_t kControlFile[] = L"Ombrix_8300.ocx";

// The install folder as CTest gives it (a path of the build machine, which under Wine is drive
// Z:), or beside the tests' folder when run by hand.
std::wstring ControlPath() {
    if (const wchar_t* install = ::_wgetenv(L"OMBRIX_INSTALL"); install && *install) {
        std::wstring path = install;
        // A path such as /build/install becomes Z:\build\install\Ombrix_8300.ocx: the drive goes
        // in front, then the loop turns each slash.
        if (path.starts_with(L'/')) path = L"Z:" + path;
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        return path + L'\\' + kControlFile;
    }
    wchar_t exe[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe, n);
    path.resize(path.find_last_of(L'\\') + 1);
    return path + L"..\\install\\" + kControlFile;
}

}  // namespace

ControlModule& ControlModule::Get() {
    static ControlModule module;
    return module;
}

ControlModule::ControlModule() {
    module_ = ::LoadLibraryW(ControlPath().c_str());
    if (!module_) return;
    getClassObject_ = reinterpret_cast<decltype(getClassObject_)>(::GetProcAddress(module_, "DllGetClassObject"));
    canUnloadNow_ = reinterpret_cast<decltype(canUnloadNow_)>(::GetProcAddress(module_, "DllCanUnloadNow"));
}

win::ComPtr<IClassFactory> ControlModule::Factory() const {
    win::ComPtr<IClassFactory> factory;
    if (getClassObject_) getClassObject_(CLSID_Ombrix, IID_IClassFactory, factory.PutVoid());
    return factory;
}

HRESULT ControlModule::CanUnloadNow() const {
    return canUnloadNow_ ? canUnloadNow_() : E_NOTIMPL;
}

TestWindow::TestWindow() {
    Create(L"OmbrixSystemTestWindow", 0, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, L"Ombrix system test", 40,
           40, 700, 520, nullptr, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
}

bool Pump(DWORD timeoutMs, const std::function<bool()>& until) {
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            if (until && until()) return true;
        }
        // Checked again once the queue is empty, for conditions that no message brings about and
        // for a timeout of 0, which still gives one full round. The wait below ends with new input
        // or at the deadline, so a change that comes without a message may be noticed only then.
        if (until && until()) return true;
        const ULONGLONG now = ::GetTickCount64();
        if (now >= end) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    }
}

void PostClick(HWND hwnd, int x, int y) {
    ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void SystemTest::SetUp() {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    ASSERT_TRUE(Module().IsLoaded()) << "the control's DLL did not load";
}

void SystemTest::TearDown() {
    ::OleUninitialize();
}

win::ComPtr<IUnknown> SystemTest::CreateControl() {
    win::ComPtr<IUnknown> control;
    auto factory = Module().Factory();
    if (factory) factory->CreateInstance(nullptr, IID_IUnknown, control.PutVoid());
    return control;
}

}  // namespace systemtest
