// The DLL: its static objects, its entry point and the four exports of an in-process server.
#include <windows.h>
#include <objsafe.h>
#include <olectl.h>

#include <array>
#include <string>

#include "control/control.h"
#include "core/shared_login.h"
#include "module/app.h"
#include "module/prop_page.h"
#include "win/library.h"
#include "ombrix_idl.h"
#include "resource.h"
#include "win/com.h"
#include "win/module.h"
#include "win/library.h"
#include "win/registry.h"
#include "win/window.h"

namespace ombrix {

namespace {

namespace reg = win::registry;

// Built in this order when the module loads, destroyed in the reverse order when it unloads.
COmbrixApp theApp;
// The process's shared login and its named event exist from the module's load on.
[[maybe_unused]] const bool kSharedLoginMade = (core::SharedLoginState(), core::SharedLoginEvent(), true);
win::ax::ClassFactory<COmbrixCtrl> COmbrixCtrlFactory;
win::ax::ClassFactory<COmbrixPropPage> COmbrixPropPageFactory;

constexpr wchar_t kControlProgId[] = L"Ombrix_v8330";
constexpr wchar_t kPropPageProgId[] = L"OMBRIX.OmbrixPropPage.1";

std::wstring ModuleString(UINT id) {
    const wchar_t* text = nullptr;
    int length = ::LoadStringW(win::ThisModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

HRESULT UpdateControlRegistry(bool registering) {
    const std::wstring typeName = ModuleString(IDS_OMBRIX);
    const reg::ServerClass server{&CLSID_Ombrix, kControlProgId, typeName};
    if (!registering) return reg::UnregisterServerClass(server);
    const win::ax::ControlClass& cls = COmbrixCtrl::kClass;
    return reg::RegisterControlClass(
        {server, cls.libid, cls.versionMajor, cls.versionMinor, IDB_OMBRIX, cls.miscStatus});
}

HRESULT UpdatePropPageRegistry(bool registering) {
    const std::wstring typeName = ModuleString(IDS_OMBRIX_PPG);
    const reg::ServerClass server{&CLSID_OmbrixPropPage, kPropPageProgId, typeName};
    return registering ? reg::RegisterServerClass(server) : reg::UnregisterServerClass(server);
}

struct ServedClass {
    const CLSID* clsid;
    IClassFactory* factory;
    HRESULT (*updateRegistry)(bool registering);
};

const std::array<ServedClass, 2> kServedClasses = {{
    {&CLSID_Ombrix, &COmbrixCtrlFactory, &UpdateControlRegistry},
    {&CLSID_OmbrixPropPage, &COmbrixPropPageFactory, &UpdatePropPageRegistry},
}};

// The categories a container reads before it lets a page script the control or hand it data.
struct SafetyCategory {
    const CATID* id;
    const wchar_t* description;
};
const std::array<SafetyCategory, 2> kSafetyCategories = {{
    {&CATID_SafeForInitializing, L"Controls safely initializable from persistent data!"},
    {&CATID_SafeForScripting, L"Controls safely scriptable!"},
}};

// Registered under the module's path as loaded, with the module's folder for help.
HRESULT RegisterTypeLibrary() {
    std::wstring path = win::ModulePath(win::ThisModule());
    std::wstring folder(win::FolderOf(path));
    win::ComPtr<ITypeLib> library;
    HRESULT hr = ::LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Put());
    if (FAILED(hr)) return hr;
    return ::RegisterTypeLib(library.Get(), path.data(), folder.empty() ? nullptr : folder.data());
}

HRESULT UnregisterTypeLibrary() {
    const win::ax::ControlClass& cls = COmbrixCtrl::kClass;
    return ::UnRegisterTypeLib(*cls.libid, cls.versionMajor, cls.versionMinor, 0, SYS_WIN32);
}

}  // namespace

}  // namespace ombrix

using namespace ombrix;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            ::DisableThreadLibraryCalls(instance);
            break;
        case DLL_PROCESS_DETACH:
            break;
    }
    (void)reserved;
    return TRUE;
}

// Winsock and COM must not be started or stopped under the loader lock, so the application object
// starts with the first request for a class and stops when the module agrees to be unloaded.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    theApp.Start();
    for (const ServedClass& served : kServedClasses)
        if (IsEqualCLSID(clsid, *served.clsid)) return served.factory->QueryInterface(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() {
    HRESULT hr = win::module::CanUnloadNow();
    if (hr == S_OK) {
        theApp.Stop();
        win::UnregisterWindowClasses();
        win::ReleaseKeptLibraries();
    }
    return hr;
}

STDAPI DllRegisterServer() {
    return win::ComBoundary([] {
        if (FAILED(RegisterTypeLibrary())) return SELFREG_E_TYPELIB;
        for (const ServedClass& served : kServedClasses)
            if (FAILED(served.updateRegistry(true))) return SELFREG_E_CLASS;
        for (const SafetyCategory& category : kSafetyCategories) {
            HRESULT hr = reg::CreateComponentCategory(*category.id, category.description);
            if (SUCCEEDED(hr)) hr = reg::RegisterCLSIDInCategory(CLSID_Ombrix, *category.id);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    });
}

STDAPI DllUnregisterServer() {
    return win::ComBoundary([] {
        if (FAILED(UnregisterTypeLibrary())) return SELFREG_E_TYPELIB;
        for (const ServedClass& served : kServedClasses)
            if (FAILED(served.updateRegistry(false))) return SELFREG_E_CLASS;
        // The categories themselves stay: other controls may be in them.
        for (const SafetyCategory& category : kSafetyCategories) {
            HRESULT hr = reg::UnRegisterCLSIDInCategory(CLSID_Ombrix, *category.id);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    });
}
