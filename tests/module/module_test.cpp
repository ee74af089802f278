// The module as a host loads it: by path, through its exports, with no registration.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <ocidl.h>

#include <algorithm>
#include <string>

#include "ombrix_idl.h"
#include "win/com.h"
#include "win/handle.h"

namespace {

using win::ComPtr;

// OMBRIX_INSTALL names the install folder as a path of the build machine; Wine shows that
// machine's root as drive Z:.
std::wstring OcxPath() {
    wchar_t folder[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"OMBRIX_INSTALL", folder, MAX_PATH);
    std::wstring path = folder;
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path + L"\\Ombrix_8300.ocx";
}

class LoadedModule : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
        module.Reset(::LoadLibraryW(OcxPath().c_str()));
        ASSERT_TRUE(module);
        getClassObject = reinterpret_cast<GetClassObject>(::GetProcAddress(module.Get(), "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<CanUnloadNow>(::GetProcAddress(module.Get(), "DllCanUnloadNow"));
        ASSERT_TRUE(getClassObject && canUnloadNow);
    }
    void TearDown() override {
        module.Reset();
        ::CoUninitialize();
    }

    ComPtr<IClassFactory> Factory(REFCLSID clsid) {
        ComPtr<IClassFactory> factory;
        EXPECT_EQ(getClassObject(clsid, IID_IClassFactory, factory.PutVoid()), S_OK);
        return factory;
    }

    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    win::UniqueModule module;
    GetClassObject getClassObject = nullptr;
    CanUnloadNow canUnloadNow = nullptr;
};

TEST_F(LoadedModule, ServesItsTwoClassesAndNoOther) {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(getClassObject(CLSID_NULL, IID_IClassFactory, factory.PutVoid()), CLASS_E_CLASSNOTAVAILABLE);
    for (const CLSID* clsid : {&CLSID_Ombrix, &CLSID_OmbrixPropPage}) {
        factory = Factory(*clsid);
        ASSERT_TRUE(factory);
        ComPtr<IUnknown> object;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.PutVoid()), S_OK);
        ComPtr<IUnknown> outer(object.Get());
        ComPtr<IUnknown> aggregated;
        EXPECT_EQ(factory->CreateInstance(outer.Get(), IID_IUnknown, aggregated.PutVoid()), CLASS_E_NOAGGREGATION);
    }
}

TEST_F(LoadedModule, CanUnloadOnlyWhenNoObjectOrLockIsLeft) {
    EXPECT_EQ(canUnloadNow(), S_OK);
    {
        ComPtr<IClassFactory> factory = Factory(CLSID_Ombrix);
        EXPECT_EQ(canUnloadNow(), S_FALSE);  // a reference on a factory locks the module
        ComPtr<IDispatch> control;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, control.PutVoid()), S_OK);
        ASSERT_EQ(factory->LockServer(TRUE), S_OK);
        factory.Reset();
        EXPECT_EQ(canUnloadNow(), S_FALSE);
        Factory(CLSID_Ombrix)->LockServer(FALSE);
        EXPECT_EQ(canUnloadNow(), S_FALSE);  // the control is alive
        control.Reset();
        EXPECT_EQ(canUnloadNow(), S_OK);
    }
    {
        ComPtr<IPropertyPage> page;
        ASSERT_EQ(Factory(CLSID_OmbrixPropPage)->CreateInstance(nullptr, IID_IPropertyPage, page.PutVoid()), S_OK);
        EXPECT_EQ(canUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(LoadedModule, ThePageIsTheTabGeneralOverItsDialog) {
    ComPtr<IPropertyPage> page;
    ASSERT_EQ(Factory(CLSID_OmbrixPropPage)->CreateInstance(nullptr, IID_IPropertyPage, page.PutVoid()), S_OK);
    PROPPAGEINFO info{sizeof(info)};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_STREQ(info.pszTitle, L"General");
    ::CoTaskMemFree(info.pszTitle);
    // 250 x 62 dialog units: some hundreds of pixels across, about a quarter as high.
    EXPECT_GT(info.size.cx, 250);
    EXPECT_GT(info.size.cy, 62);
    EXPECT_GT(info.size.cx, 3 * info.size.cy);

    win::Unique<win::HandleTraits<HWND, ::DestroyWindow>> parent(
        ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 600, 300, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(parent);
    RECT rect{10, 10, 10 + info.size.cx, 10 + info.size.cy};
    ASSERT_EQ(page->Activate(parent.Get(), &rect, TRUE), S_OK);
    HWND dialog = ::GetWindow(parent.Get(), GW_CHILD);
    ASSERT_TRUE(dialog);
    RECT shown{};
    ::GetWindowRect(dialog, &shown);
    EXPECT_EQ(shown.right - shown.left, info.size.cx);
    EXPECT_EQ(shown.bottom - shown.top, info.size.cy);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_FALSE(::IsWindow(dialog));
}

TEST_F(LoadedModule, CarriesTheToolboxPictureAndTheTypeNames) {
    win::UniqueBitmap picture(
        static_cast<HBITMAP>(::LoadImageW(module.Get(), MAKEINTRESOURCEW(1), IMAGE_BITMAP, 0, 0, 0)));
    ASSERT_TRUE(picture);
    BITMAP info{};
    ASSERT_TRUE(::GetObjectW(picture.Get(), sizeof(info), &info));
    EXPECT_EQ(info.bmWidth, 16);
    EXPECT_EQ(info.bmHeight, 15);

    auto text = [&](UINT id) {
        wchar_t buffer[64] = {};
        ::LoadStringW(module.Get(), id, buffer, 64);
        return std::wstring(buffer);
    };
    EXPECT_EQ(text(1), L"Ombrix_v8330");
    EXPECT_EQ(text(2), L"Live Property Page");
    EXPECT_EQ(text(200), L"General");
}

}  // namespace
