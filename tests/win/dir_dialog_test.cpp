// The folder browser: its selection rules, and the shell's browser driven as a user drives it.
#include "win/dir_dialog.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

namespace {

TEST(DirDialogRules, TheSelectionLosesTrailingBlanksAndOneBackslashAndRootsAreNotOffered) {
    EXPECT_EQ(win::TrimmedSelection(L"C:\\Data\\  "), L"C:\\Data");
    EXPECT_EQ(win::TrimmedSelection(L"C:\\Data\\\\"), L"C:\\Data\\");
    EXPECT_EQ(win::TrimmedSelection(L"   "), L"");
    EXPECT_FALSE(win::OffersFolder(L"C:\\"));
    EXPECT_FALSE(win::OffersFolder(L""));
    EXPECT_TRUE(win::OffersFolder(L"C:\\a"));
    // File-system folders with their ancestors; the status line only when asked for.
    EXPECT_EQ(win::BrowseFlags(false), 9u);
    EXPECT_EQ(win::BrowseFlags(true), 13u);
}

// Runs `step` on this thread's timer while the browser's modal loop runs, until it returns true.
struct Driver {
    static inline std::function<bool()> step;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (step && step()) step = nullptr;
    }
    explicit Driver(std::function<bool()> s) {
        step = std::move(s);
        id = ::SetTimer(nullptr, 0, 100, &Tick);
    }
    ~Driver() {
        ::KillTimer(nullptr, id);
        step = nullptr;
    }
    UINT_PTR id;
};

std::wstring TempFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, path);
    wchar_t longPath[MAX_PATH] = {};
    ::GetLongPathNameW(path, longPath, MAX_PATH);
    return longPath;
}

// The browser opens with its caption and initial selection; OK is offered for a folder and
// not for a drive's root.
TEST(DirDialog, TheBrowserSelectsTheInitialFolderAndOffersOKOnlyBelowARoot) {
    const std::wstring temp = TempFolder();
    ASSERT_GT(temp.size(), 3u);
    win::CDirDialog browser;
    browser.caption = L"Alarm snapshots";
    browser.initialSelection = temp + L"  ";  // trailing "\" and blanks are cut
    bool okOffered = false;
    int ticks = 0;
    Driver driver([&] {
        HWND window = ::FindWindowW(L"#32770", L"Alarm snapshots");
        if (!window) return ++ticks > 100;
        okOffered = ::IsWindowEnabled(::GetDlgItem(window, IDOK)) != FALSE;
        ::PostMessageW(window, WM_COMMAND, IDOK, 0);
        return true;
    });
    ASSERT_TRUE(browser.DoBrowse(nullptr));
    EXPECT_TRUE(okOffered);
    std::wstring expected = temp;
    if (expected.back() == L'\\') expected.pop_back();
    EXPECT_EQ(browser.Path(), expected);
}

TEST(DirDialog, ARootFolderSelectedOffersNoOKAndCancelChoosesNothing) {
    win::CDirDialog browser;
    browser.caption = L"Pick a folder";
    browser.initialSelection = L"C:\\";
    const std::wstring before = browser.Path();
    bool okOffered = true;
    int ticks = 0;
    Driver driver([&] {
        HWND window = ::FindWindowW(L"#32770", L"Pick a folder");
        if (!window) return ++ticks > 100;
        okOffered = ::IsWindowEnabled(::GetDlgItem(window, IDOK)) != FALSE;
        ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    EXPECT_FALSE(browser.DoBrowse(nullptr));
    EXPECT_FALSE(okOffered);
    EXPECT_EQ(browser.Path(), before);

    // A root that the shell does not know fails before anything is shown.
    browser.rootFolder = L"Q:\\no such folder\\at all";
    EXPECT_FALSE(browser.DoBrowse(nullptr));
}

}  // namespace
