// A page's Close ends the remote-configuration dialog that holds it, and nothing else: a page
// shown in a host's own window never closes that window.
#include <windows.h>

#include <gtest/gtest.h>

#include "config/page_close.h"

namespace {

HWND Make(const wchar_t* cls, DWORD style, HWND parent) {
    return ::CreateWindowExW(0, cls, L"", style, 0, 0, 300, 200, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

bool ClosePosted(HWND window) {
    MSG msg{};
    return ::PeekMessageW(&msg, window, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
}

TEST(PageClose, OnlyTheDialogWhoseTabsHoldThePageIsClosed) {
    const struct {
        const char* what;
        bool dialogIsChild;  // the dialog inside the host's window instead of a window of its own
        bool inTabs;         // the page in the dialog's tab control, or straight in the host
        bool closes;
    } cases[] = {
        {"the configuration dialog", false, true, true},
        {"a page straight in a host's window", false, false, false},
        {"a dialog that is itself a child", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND host = Make(L"STATIC", WS_OVERLAPPEDWINDOW, nullptr);
        HWND dialog =
            Make(L"#32770", c.dialogIsChild ? WS_CHILD : WS_POPUP | WS_CAPTION, c.dialogIsChild ? host : nullptr);
        HWND tabs = Make(L"STATIC", WS_CHILD, dialog);  // stands for the tab control
        HWND page = Make(L"STATIC", WS_CHILD, c.inTabs ? tabs : host);
        ASSERT_TRUE(host && dialog && tabs && page);

        config::CloseConfigDialog(page);
        EXPECT_EQ(ClosePosted(dialog), c.closes);
        EXPECT_FALSE(ClosePosted(host));
        EXPECT_FALSE(ClosePosted(tabs));
        ::DestroyWindow(dialog);
        ::DestroyWindow(host);
    }
}

}  // namespace
