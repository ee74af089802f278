#include "core/busy_notice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cwchar>
#include <string>

#include "notice_ids.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Search {
    HWND except, found = nullptr;
};

BOOL CALLBACK IsNotice(HWND h, LPARAM p) {
    auto* s = reinterpret_cast<Search*>(p);
    DWORD process = 0;
    ::GetWindowThreadProcessId(h, &process);
    wchar_t cls[16] = {};
    ::GetClassNameW(h, cls, 16);
    if (h == s->except || process != ::GetCurrentProcessId() || std::wcscmp(cls, L"#32770") != 0 ||
        !::IsWindowVisible(h) || !::GetDlgItem(h, IDC_BUSY_NOTICE_BAR))
        return TRUE;
    s->found = h;
    return FALSE;
}

// The visible busy notice of this process other than `except`, waited for up to `wait`.
HWND FindNotice(milliseconds wait, HWND except = nullptr) {
    Search search{except};
    auto start = Clock::now();
    do {
        ::EnumWindows(&IsNotice, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        ::Sleep(10);
    } while (Clock::now() - start < wait);
    return nullptr;
}

DWORD ExStyle(HWND h) {
    return static_cast<DWORD>(::GetWindowLongW(h, GWL_EXSTYLE));
}

// How long until `notice` is gone, up to `wait`.
milliseconds TimeToClose(HWND notice, milliseconds wait = milliseconds(3000)) {
    auto start = Clock::now();
    while (::IsWindow(notice) && Clock::now() - start < wait)
        ::Sleep(10);
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

// A timer that never fires while a test runs.
constexpr milliseconds kTicksByHand = std::chrono::hours(24);

// One tick of `notice`, run on its own thread before this returns.
void Tick(HWND notice) {
    ::SendMessageW(notice, WM_TIMER, core::CProgress::kTickTimer, 0);
}

std::wstring BarText(HWND notice) {
    wchar_t text[64] = {};
    ::GetWindowTextW(::GetDlgItem(notice, IDC_BUSY_NOTICE_BAR), text, 64);
    return text;
}

class Notice : public ::testing::Test {
  protected:
    Notice() {
        owner_ = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 300, 200, 400, 300, nullptr, nullptr,
                                   nullptr, nullptr);
        font_.Reset(::CreateFontW(-12, 0, 0, 0, 500, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0x32, L"Arial"));
    }
    ~Notice() override { ::DestroyWindow(owner_); }

    // `tick`: the notice's own timer; kTicksByHand leaves the ticks to Tick().
    core::BusyNotice::Setup Setup(bool rightToLeft = false, milliseconds tick = milliseconds(500)) {
        return {[](std::wstring_view key) { return L"text of " + std::wstring(key); },
                font_.Get(),
                rightToLeft,
                [this] { return owner_; },
                milliseconds(5000),
                tick};
    }

    HWND owner_;
    win::UniqueFont font_;
};

TEST_F(Notice, ShowsTheTextOverTheControlWithoutTakingTheFocus) {
    core::BusyNotice busy(Setup());
    busy.ShowDataSending(L"IDS_LIVE_DATA_SENDING");
    HWND notice = FindNotice(milliseconds(3000));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(BarText(notice), L"text of IDS_LIVE_DATA_SENDING");
    RECT n{}, o{};
    ::GetWindowRect(notice, &n);
    ::GetWindowRect(owner_, &o);
    EXPECT_NEAR((n.left + n.right) / 2, (o.left + o.right) / 2, 1);
    EXPECT_NEAR((n.top + n.bottom) / 2, (o.top + o.bottom) / 2, 1);
    EXPECT_NE(::GetForegroundWindow(), notice);
    EXPECT_EQ(ExStyle(notice) & win::Dialog::kRightToLeftStyles, 0u);
    busy.SetProgressValue(2);
    TimeToClose(notice, milliseconds(10000));
    EXPECT_FALSE(::IsWindow(notice));  // its own timer ended it
}

TEST_F(Notice, ClosesOneToTwoTicksAfterTheCommandEnds) {
    core::BusyNotice busy(Setup(false, kTicksByHand));
    busy.ShowDataSending(L"IDS_LIVE_DATA_SENDING");
    HWND notice = FindNotice(milliseconds(3000));
    ASSERT_NE(notice, nullptr);
    // The command runs on: each write of 3 holds the notice for two more ticks.
    for (int i = 0; i < 3; ++i) {
        busy.SetProgressValue(3);
        Tick(notice);
        Tick(notice);
        ASSERT_TRUE(::IsWindow(notice));
    }
    // It ends: a counter of 2 keeps the notice for its next tick and ends it on the one after.
    busy.SetProgressValue(2);
    Tick(notice);
    EXPECT_TRUE(::IsWindow(notice));
    Tick(notice);
    EXPECT_FALSE(::IsWindow(notice));
}

TEST_F(Notice, ANoticeNobodyClosesEndsOnItsSecondTick) {
    core::BusyNotice busy(Setup(true, kTicksByHand));
    busy.ShowDataSending(L"IDS_LIVE_DATA_SENDING");
    HWND notice = FindNotice(milliseconds(3000));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(ExStyle(notice) & win::Dialog::kRightToLeftStyles, win::Dialog::kRightToLeftStyles);
    Tick(notice);
    EXPECT_TRUE(::IsWindow(notice));
    Tick(notice);
    EXPECT_FALSE(::IsWindow(notice));
}

TEST_F(Notice, TheFirstOfTwoNoticesInQuickSuccessionIsClosedAndAwaited) {
    core::BusyNotice busy(Setup());
    busy.ShowDataSending(L"IDS_FIRST");
    HWND first = FindNotice(milliseconds(3000));
    ASSERT_NE(first, nullptr);
    auto start = Clock::now();
    busy.ShowDataSending(L"IDS_SECOND");
    EXPECT_LT(Clock::now() - start, milliseconds(4000));  // the first ends on its next tick, well within the wait
    EXPECT_FALSE(::IsWindow(first));
    HWND second = FindNotice(milliseconds(3000), first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(BarText(second), L"text of IDS_SECOND");

    // And two at once, before the first has even shown.
    busy.ShowDataSending(L"IDS_THIRD");
    busy.ShowDataSending(L"IDS_FOURTH");
    HWND fourth = FindNotice(milliseconds(3000), second);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(BarText(fourth), L"text of IDS_FOURTH");
}

// Holds a thread inside its message loop until released.
win::UniqueHandle stallRelease;
LRESULT CALLBACK Stall(int code, WPARAM wp, LPARAM lp) {
    ::WaitForSingleObject(stallRelease.Get(), INFINITE);
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(Notice, AThreadThatOutlivesTheWaitTouchesNothingOfTheControl) {
    auto busy = std::make_unique<core::BusyNotice>(
        core::BusyNotice::Setup{[](std::wstring_view) { return std::wstring(L"Sending data..."); }, font_.Get(), false,
                                [this] { return owner_; }, milliseconds(200)});
    busy->ShowDataSending(L"IDS_LIVE_DATA_SENDING");
    HWND notice = FindNotice(milliseconds(3000));
    ASSERT_NE(notice, nullptr);
    auto barFont = reinterpret_cast<HFONT>(::SendMessageW(::GetDlgItem(notice, IDC_BUSY_NOTICE_BAR), WM_GETFONT, 0, 0));
    DWORD threadId = ::GetWindowThreadProcessId(notice, nullptr);
    win::UniqueHandle thread(::OpenThread(SYNCHRONIZE, FALSE, threadId));

    stallRelease.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, &Stall, nullptr, threadId);
    ASSERT_NE(hook, nullptr);
    ::PostMessageW(notice, WM_NULL, 0, 0);
    ::Sleep(100);

    // The control goes, and with it everything it handed the notice.
    auto start = Clock::now();
    busy.reset();
    EXPECT_GE(Clock::now() - start, milliseconds(190));   // it gave up waiting
    EXPECT_LT(Clock::now() - start, milliseconds(3000));  // and did not wait for the stalled thread
    HFONT ownerFont = font_.Get();
    font_.Reset();
    ::DestroyWindow(owner_);
    ASSERT_NE(barFont, nullptr);
    EXPECT_NE(barFont, ownerFont);
    EXPECT_EQ(::GetObjectType(barFont), static_cast<DWORD>(OBJ_FONT));  // the notice's own copy
    ::Sleep(700);                                                       // a tick that ran would have closed it by now
    EXPECT_TRUE(::IsWindow(notice));

    ::SetEvent(stallRelease.Get());
    EXPECT_EQ(::WaitForSingleObject(thread.Get(), 3000), WAIT_OBJECT_0);
    EXPECT_FALSE(::IsWindow(notice));
    ::UnhookWindowsHookEx(hook);
}

}  // namespace
