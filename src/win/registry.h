// Self-registration of an in-process server: its classes under HKEY_CLASSES_ROOT, and the
// component categories that a container reads before it trusts a control.
#pragma once

#include <windows.h>
#include <comcat.h>

#include <string>
#include <string_view>

namespace win::registry {

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
std::wstring GuidText(REFGUID guid);

// A class that the module serves in process, in the apartment of its caller.
struct ServerClass {
    const CLSID* clsid;
    std::wstring_view progId;    // empty: none
    std::wstring_view typeName;  // the name shown to users
};

// An ActiveX control: a server class with its type library, toolbox picture and OLEMISC_ flags.
struct ControlClassInfo {
    ServerClass server;
    const GUID* libid;
    WORD versionMajor, versionMinor;
    int toolboxBitmapId;  // a bitmap resource of the module
    DWORD miscStatus;
};

// Writes HKCR\CLSID\{clsid} (with InprocServer32 naming this module) and the ProgID's key.
HRESULT RegisterServerClass(const ServerClass& cls);
// Writes a server class and what marks it as a control.
HRESULT RegisterControlClass(const ControlClassInfo& cls);
// Removes HKCR\CLSID\{clsid} and the ProgID's key, with everything below them. A key that is
// already gone is no failure.
HRESULT UnregisterServerClass(const ServerClass& cls);

// Removes a key with all its subkeys and values; a missing key is no failure.
LSTATUS RemoveKeyTree(HKEY root, const std::wstring& path);

// Over the system's component categories manager. The description (locale 0x409) is cut to the
// 127 characters that the manager's record holds.
HRESULT CreateComponentCategory(REFCATID category, std::wstring_view description);
HRESULT RegisterCLSIDInCategory(REFCLSID clsid, REFCATID category);
// A class that is not in the category, or whose key is gone, is no failure.
HRESULT UnRegisterCLSIDInCategory(REFCLSID clsid, REFCATID category);

}  // namespace win::registry
