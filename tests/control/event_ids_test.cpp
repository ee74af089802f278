#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>

#include "core/events.h"
#include "ombrix_idl.h"
#include "win/com.h"
#include "win/window.h"

namespace {

// The event ids the features fire are those of the event interface, name by name.
TEST(EventIds, AgreeWithTheTypeLibrary) {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(win::ThisModule(), path.data(), MAX_PATH));
    win::ComPtr<ITypeLib> library;
    ASSERT_EQ(::LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Put()), S_OK);
    win::ComPtr<ITypeInfo> events;
    ASSERT_EQ(library->GetTypeInfoOfGuid(DIID__DOmbrixEvents, events.Put()), S_OK);
    for (const core::EventName& e : core::kEventNames) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(e.name)};
        MEMBERID id = DISPID_UNKNOWN;
        ASSERT_EQ(events->GetIDsOfNames(names, 1, &id), S_OK) << e.name;
        EXPECT_EQ(id, static_cast<MEMBERID>(e.id)) << e.name;
    }
    EXPECT_EQ(std::size(core::kEventNames), 83u);  // all but the stock MouseDown
}

}  // namespace
