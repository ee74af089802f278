#include "core/private_messages.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>

namespace {

// Every private message must survive PostMessage: the system refuses to post some numbers below
// WM_USER (those whose parameters carry pointers), and a refused post loses the notice.
TEST(PrivateMessages, EveryOneCanBePostedAndNumbersAreDistinct) {
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    std::set<uint32_t> seen;
    for (auto message : ombrix::kAllPrivateMessages) {
        EXPECT_TRUE(seen.insert(message).second) << std::hex << message;
        EXPECT_TRUE(::PostMessageW(window, message, 0, 0)) << std::hex << message << " error " << ::GetLastError();
    }
    MSG m;
    while (::PeekMessageW(&m, window, 0, 0, PM_REMOVE)) {
    }
    ::DestroyWindow(window);
}

}  // namespace
