#include "win/registry.h"

#include <algorithm>
#include <cwchar>

#include "win/com.h"
#include "win/handle.h"
#include "win/library.h"
#include "win/window.h"

namespace win::registry {

namespace {

// Creates HKCR\path and sets its default value (when given) and one named value (when given).
LSTATUS WriteKey(const std::wstring& path, const wchar_t* defaultValue, const wchar_t* name = nullptr,
                 const wchar_t* value = nullptr) {
    UniqueKey key;
    LSTATUS status = ::RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                       KEY_SET_VALUE, nullptr, key.Put(), nullptr);
    if (status != ERROR_SUCCESS) return status;
    auto set = [&](const wchar_t* valueName, const wchar_t* text) {
        auto bytes = static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t));
        return ::RegSetValueExW(key.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
    };
    if (defaultValue && (status = set(nullptr, defaultValue)) != ERROR_SUCCESS) return status;
    if (name && (status = set(name, value)) != ERROR_SUCCESS) return status;
    return ERROR_SUCCESS;
}

// Runs the writes in order and stops at the first failure.
template <typename... Writes>
HRESULT AllOf(Writes&&... writes) {
    LSTATUS status = ERROR_SUCCESS;
    ((status == ERROR_SUCCESS ? (status = writes(), 0) : 0), ...);
    return HRESULT_FROM_WIN32(status);
}

ComPtr<ICatRegister> CategoryManager(HRESULT& hr) {
    ComPtr<ICatRegister> manager;
    hr = ::CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                            manager.PutVoid());
    return manager;
}

}  // namespace

std::wstring GuidText(REFGUID guid) {
    wchar_t text[39] = {};
    ::StringFromGUID2(guid, text, static_cast<int>(std::size(text)));
    return text;
}

HRESULT RegisterServerClass(const ServerClass& cls) {
    const std::wstring clsid = GuidText(*cls.clsid);
    const std::wstring key = L"CLSID\\" + clsid;
    const std::wstring typeName(cls.typeName), progId(cls.progId), module = ModulePath(ThisModule());
    HRESULT hr =
        AllOf([&] { return WriteKey(key, typeName.c_str()); },
              [&] { return WriteKey(key + L"\\InprocServer32", module.c_str(), L"ThreadingModel", L"Apartment"); });
    if (FAILED(hr) || progId.empty()) return hr;
    return AllOf([&] { return WriteKey(key + L"\\ProgID", progId.c_str()); },
                 [&] { return WriteKey(progId, typeName.c_str()); },
                 [&] { return WriteKey(progId + L"\\CLSID", clsid.c_str()); });
}

HRESULT RegisterControlClass(const ControlClassInfo& cls) {
    HRESULT hr = RegisterServerClass(cls.server);
    if (FAILED(hr)) return hr;
    const std::wstring key = L"CLSID\\" + GuidText(*cls.server.clsid);
    const std::wstring bitmap = ModulePath(ThisModule()) + L", " + std::to_wstring(cls.toolboxBitmapId);
    const std::wstring misc = std::to_wstring(cls.miscStatus);
    const std::wstring libid = GuidText(*cls.libid);
    const std::wstring version = std::to_wstring(cls.versionMajor) + L"." + std::to_wstring(cls.versionMinor);
    return AllOf([&] { return WriteKey(key + L"\\Control", nullptr); },
                 [&] { return WriteKey(key + L"\\ToolboxBitmap32", bitmap.c_str()); },
                 // The flags for every aspect; the content aspect (1) has the same.
                 [&] { return WriteKey(key + L"\\MiscStatus", L"0"); },
                 [&] { return WriteKey(key + L"\\MiscStatus\\1", misc.c_str()); },
                 [&] { return WriteKey(key + L"\\TypeLib", libid.c_str()); },
                 [&] { return WriteKey(key + L"\\Version", version.c_str()); });
}

HRESULT UnregisterServerClass(const ServerClass& cls) {
    LSTATUS status = RemoveKeyTree(HKEY_CLASSES_ROOT, L"CLSID\\" + GuidText(*cls.clsid));
    if (status == ERROR_SUCCESS && !cls.progId.empty())
        status = RemoveKeyTree(HKEY_CLASSES_ROOT, std::wstring(cls.progId));
    return HRESULT_FROM_WIN32(status);
}

LSTATUS RemoveKeyTree(HKEY root, const std::wstring& path) {
    LSTATUS status = ::RegDeleteTreeW(root, path.c_str());
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

HRESULT CreateComponentCategory(REFCATID category, std::wstring_view description) {
    HRESULT hr;
    auto manager = CategoryManager(hr);
    if (!manager) return hr;
    CATEGORYINFO info{};
    info.catid = category;
    info.lcid = 0x409;  // English (United States)
    size_t length = std::min(description.size(), std::size(info.szDescription) - 1);
    description.copy(info.szDescription, length);
    info.szDescription[length] = L'\0';
    return manager->RegisterCategories(1, &info);
}

HRESULT RegisterCLSIDInCategory(REFCLSID clsid, REFCATID category) {
    HRESULT hr;
    auto manager = CategoryManager(hr);
    if (!manager) return hr;
    CATID ids[] = {category};
    return manager->RegisterClassImplCategories(clsid, 1, ids);
}

HRESULT UnRegisterCLSIDInCategory(REFCLSID clsid, REFCATID category) {
    // Unregistering removes the class's key first, and the manager fails on a class it can't find:
    // an entry that is gone already has been removed.
    const std::wstring entry = L"CLSID\\" + GuidText(clsid) + L"\\Implemented Categories\\" + GuidText(category);
    UniqueKey key;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, entry.c_str(), 0, KEY_READ, key.Put()) == ERROR_FILE_NOT_FOUND) return S_OK;
    HRESULT hr;
    auto manager = CategoryManager(hr);
    if (!manager) return hr;
    CATID ids[] = {category};
    return manager->UnRegisterClassImplCategories(clsid, 1, ids);
}

}  // namespace win::registry
