#include "core/message_box.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Shows a box with `owner` and reports the owner the box really got, closing it at once.
HWND OwnerOfBox(HWND owner) {
    static constexpr wchar_t kCaption[] = L"Ombrix owner test";
    std::atomic<HWND> got{reinterpret_cast<HWND>(-1)};
    std::thread closer([&] {
        for (int i = 0; i < 500; ++i) {
            if (HWND box = ::FindWindowW(L"#32770", kCaption)) {
                got = ::GetWindow(box, GW_OWNER);
                ::PostMessageW(box, WM_COMMAND, IDOK, 0);
                return;
            }
            ::Sleep(10);
        }
    });
    int result = core::ShowMessageBox(owner, L"text", kCaption, MB_OK, false);
    closer.join();
    EXPECT_EQ(result, IDOK);
    return got;
}

TEST(MessageBox, IsOwnedOnlyByAWindowThatStillExists) {
    HWND owner = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(OwnerOfBox(owner), owner);
    ::DestroyWindow(owner);
    EXPECT_EQ(OwnerOfBox(owner), nullptr);
    EXPECT_EQ(OwnerOfBox(nullptr), nullptr);
}

}  // namespace
