#include "win/registry.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <string>

#include "win/com.h"
#include "win/handle.h"
#include "win/library.h"
#include "win/window.h"

namespace {

namespace reg = win::registry;

// Ids of this test's own, so that nothing real is touched.
constexpr GUID kCategory = {0x6f1c2b7a, 0x51d4, 0x4c55, {0x9a, 0x1e, 0x2e, 0x7b, 0x33, 0x40, 0x0c, 0x11}};
constexpr GUID kClass = {0x6f1c2b7a, 0x51d4, 0x4c55, {0x9a, 0x1e, 0x2e, 0x7b, 0x33, 0x40, 0x0c, 0x12}};
constexpr GUID kLibrary = {0x6f1c2b7a, 0x51d4, 0x4c55, {0x9a, 0x1e, 0x2e, 0x7b, 0x33, 0x40, 0x0c, 0x13}};
constexpr wchar_t kProgId[] = L"OmbrixTest.RegistryHelper.1";

bool KeyExists(const std::wstring& path) {
    win::UniqueKey key;
    return ::RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put()) == ERROR_SUCCESS;
}

// The key's value (the default one when `name` is null); "<none>" when there is none.
std::wstring ValueOf(const std::wstring& path, const wchar_t* name = nullptr) {
    wchar_t text[512] = {};
    DWORD size = sizeof(text);
    if (::RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return L"<none>";
    return text;
}

class RegistryTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr))); }
    void TearDown() override {
        reg::UnregisterServerClass({&kClass, kProgId, L""});
        reg::RemoveKeyTree(HKEY_CLASSES_ROOT, L"Component Categories\\" + reg::GuidText(kCategory));
        ::CoUninitialize();
    }
    const std::wstring classKey = L"CLSID\\" + reg::GuidText(kClass);
};

TEST_F(RegistryTest, ACategoryDescriptionIsCutTo127Characters) {
    const std::wstring description(200, L'd');
    ASSERT_EQ(reg::CreateComponentCategory(kCategory, description), S_OK);
    EXPECT_EQ(ValueOf(L"Component Categories\\" + reg::GuidText(kCategory), L"409"), description.substr(0, 127));

    ASSERT_EQ(reg::CreateComponentCategory(kCategory, L"Short"), S_OK);
    EXPECT_EQ(ValueOf(L"Component Categories\\" + reg::GuidText(kCategory), L"409"), L"Short");
}

TEST_F(RegistryTest, AControlClassIsWrittenWhole) {
    ASSERT_EQ(reg::RegisterControlClass({{&kClass, kProgId, L"Test Control"}, &kLibrary, 1, 0, 1, 0x20191}), S_OK);
    EXPECT_EQ(ValueOf(classKey), L"Test Control");
    EXPECT_EQ(ValueOf(classKey + L"\\InprocServer32"), win::ModulePath(win::ThisModule()));
    EXPECT_EQ(ValueOf(classKey + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_EQ(ValueOf(classKey + L"\\ProgID"), kProgId);
    EXPECT_TRUE(KeyExists(classKey + L"\\Control"));
    EXPECT_EQ(ValueOf(classKey + L"\\ToolboxBitmap32"), win::ModulePath(win::ThisModule()) + L", 1");
    EXPECT_EQ(ValueOf(classKey + L"\\MiscStatus\\1"), L"131473");
    EXPECT_EQ(ValueOf(classKey + L"\\TypeLib"), reg::GuidText(kLibrary));
    EXPECT_EQ(ValueOf(classKey + L"\\Version"), L"1.0");
    EXPECT_EQ(ValueOf(std::wstring(kProgId) + L"\\CLSID"), reg::GuidText(kClass));

    ASSERT_EQ(reg::UnregisterServerClass({&kClass, kProgId, L""}), S_OK);
    EXPECT_FALSE(KeyExists(classKey));
    EXPECT_FALSE(KeyExists(kProgId));
    // Removing what is gone already is no failure.
    EXPECT_EQ(reg::UnregisterServerClass({&kClass, kProgId, L""}), S_OK);
}

TEST_F(RegistryTest, AClassLeavesACategoryWithoutRemovingIt) {
    ASSERT_EQ(reg::RegisterServerClass({&kClass, L"", L"Test"}), S_OK);
    ASSERT_EQ(reg::CreateComponentCategory(kCategory, L"Test category"), S_OK);
    ASSERT_EQ(reg::RegisterCLSIDInCategory(kClass, kCategory), S_OK);
    const std::wstring implemented = classKey + L"\\Implemented Categories\\" + reg::GuidText(kCategory);
    EXPECT_TRUE(KeyExists(implemented));

    ASSERT_EQ(reg::UnRegisterCLSIDInCategory(kClass, kCategory), S_OK);
    EXPECT_FALSE(KeyExists(implemented));
    EXPECT_TRUE(KeyExists(L"Component Categories\\" + reg::GuidText(kCategory)));

    // Unregistering a server removes its class key before its categories.
    ASSERT_EQ(reg::RegisterCLSIDInCategory(kClass, kCategory), S_OK);
    ASSERT_EQ(reg::UnregisterServerClass({&kClass, L"", L""}), S_OK);
    EXPECT_EQ(reg::UnRegisterCLSIDInCategory(kClass, kCategory), S_OK);
}

}  // namespace
