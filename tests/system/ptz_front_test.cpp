// The PTZ front ends end to end: the on-screen panel that the page opens, clicked as the user
// clicks it, the count-down of the server's hold shown on it, what closes it, the PTZ menu, and
// the viewer's PTZ buttons; each move seen as the development server's `ptz` lines.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "domectl/layout.h"
#include "ptz_fixture.h"
#include "platform/viewpane.h"
#include "viewpane/pane.h"
#include "win/gdi.h"

namespace systemtest {
namespace {

// The speed of the panel's and the viewer's moves: the default 2 with the offset of the panel's
// source for a server of version 8300.
constexpr char kLeft[] = "ptz 1 camera 0 speed 12 param 0";
constexpr char kEnd[] = "ptz 100 camera 0 speed 12 param 0";
constexpr char kRelease[] = "ptz 255 camera 0 ";

HWND Panel() {
    HWND panel = ::FindWindowW(L"OmbrixPtzPanel", nullptr);
    return panel && ::IsWindowVisible(panel) ? panel : nullptr;
}

// A press and a release on one of the panel's buttons, as the mouse gives them.
void Press(HWND panel, int item) {
    ::SendMessageW(::GetDlgItem(panel, item), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
}
void Release(HWND panel, int item) {
    ::SendMessageW(::GetDlgItem(panel, item), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}
void Click(HWND panel, int item) {
    Press(panel, item);
    Release(panel, item);
}

// How many pixels of `colour` the window shows, read from the screen in one copy.
int CountColour(HWND window, COLORREF colour) {
    RECT r;
    ::GetWindowRect(window, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return 0;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    win::UniqueDc memory(::CreateCompatibleDC(screen));
    win::UniqueBitmap bitmap(::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    int count = 0;
    if (memory && bitmap && bits) {
        win::SelectedObject selected(memory.Get(), bitmap.Get());
        ::BitBlt(memory.Get(), 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
        ::GdiFlush();
        const auto* pixels = static_cast<const uint32_t*>(bits);
        // DIB pixels are 0x00RRGGBB; a COLORREF is 0x00BBGGRR.
        const uint32_t wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
        for (int i = 0; i < width * height; ++i)
            count += (pixels[i] & 0xFFFFFF) == wanted;
    }
    ::ReleaseDC(nullptr, screen);
    return count;
}

HWND VisiblePane(host::ControlContainer& c) {
    for (HWND w = ::FindWindowExW(c.ControlWindow(), nullptr, L"ViewPaneWindow", nullptr); w;
         w = ::FindWindowExW(c.ControlWindow(), w, L"ViewPaneWindow", nullptr))
        if (::IsWindowVisible(w)) return w;
    return nullptr;
}

class PTZFrontTest : public PTZPageTest {
  protected:
    // SetInfo (code, 0, 0, text, v) with v the address of `at`, or empty.
    int32_t SetInfo(host::ControlContainer& c, int32_t code, const POINT* at = nullptr, const wchar_t* folder = L"") {
        std::vector<VARIANT> args(5);
        V_VT(&args[0]) = VT_I4;
        V_I4(&args[0]) = code;
        V_VT(&args[1]) = VT_I4;
        V_VT(&args[2]) = VT_I4;
        win::Variant text;
        V_VT(text.Get()) = VT_BSTR;
        V_BSTR(text.Get()) = ::SysAllocString(folder);
        args[3] = *text.Get();
        if (at) {
            V_VT(&args[4]) = VT_I4;
            V_I4(&args[4]) = static_cast<LONG>(reinterpret_cast<INT_PTR>(at));
        }
        return CallWith(c, L"SetInfo", std::move(args));
    }

    // The panel powered on from its button: the server's control is asked for.
    HWND PoweredPanel() {
        EXPECT_TRUE(Pump(3000, [] { return Panel() != nullptr; })) << "no panel";
        HWND panel = Panel();
        if (!panel) return nullptr;
        Click(panel, domectl::kItemPower);
        EXPECT_TRUE(Pump(3000, [&] { return Seen("ptz 0 camera 0 "); })) << "no keep-alive after the power on";
        return panel;
    }
};

TEST_F(PTZFrontTest, APanelHeldLeftMovesTheCameraUntilTheButtonIsLetGo) {
    Recorder recorder;
    auto container = Play(recorder);
    EXPECT_EQ(Call(*container, L"PTZControlX"), 0);  // always FALSE, the panel opens all the same
    HWND panel = PoweredPanel();
    ASSERT_TRUE(panel);

    Press(panel, domectl::kItemLeft);
    Pump(1000);
    EXPECT_GE(Count(kLeft), 2u) << "the held move was not repeated";
    Release(panel, domectl::kItemLeft);
    ASSERT_TRUE(Pump(3000, [&] { return Count(kEnd) == 1; })) << "no end of the move";
    const size_t after = Lines().size();
    Pump(700);
    EXPECT_EQ(Count(kLeft, after), 0u) << "the move went on after the button was let go";

    // The hold's count-down reached the panel: "%04d" in yellow while this client holds control.
    EXPECT_TRUE(recorder.Has(L"OnPTZTime"));
    EXPECT_GT(CountColour(panel, RGB(255, 255, 0)), 20);

    // Powered off, the control is given back.
    Click(panel, domectl::kItemPower);
    EXPECT_TRUE(Pump(3000, [&] { return Seen(kRelease); })) << "the power off did not give the control back";
    EXPECT_EQ(container->Close(), 0u);
    EXPECT_FALSE(Panel()) << "the panel outlived the control";
}

TEST_F(PTZFrontTest, AWaitingClientsPanelCountsDownInRedAndSetInfo116ClosesItAndGivesBack) {
    Recorder first, second;
    auto holder = Play(first);
    auto waiter = Play(second, RECT{380, 10, 740, 310});
    ASSERT_EQ(Call(*holder, L"ActivePTZ"), -1);
    ASSERT_EQ(Call(*holder, L"PTZUp"), -1);
    ASSERT_TRUE(Pump(3000, [&] { return first.Has(L"OnPTZTime"); }));

    // The page's point, on the waiter.
    const POINT at{420, 340};
    EXPECT_EQ(SetInfo(*waiter, 105, &at), -1);
    ASSERT_TRUE(Pump(3000, [] { return Panel() != nullptr; }));
    ::UpdateWindow(Panel());
    EXPECT_EQ(CountColour(Panel(), RGB(255, 0, 0)), 0) << "red before any report";
    HWND panel = PoweredPanel();
    ASSERT_TRUE(panel);
    RECT where;
    ::GetWindowRect(panel, &where);
    EXPECT_EQ(where.left, at.x);
    EXPECT_EQ(where.top, at.y);
    EXPECT_TRUE(Pump(4000, [&] { return CountColour(panel, RGB(255, 0, 0)) > 20; }))
        << "the wait was not shown in red on the panel";

    EXPECT_EQ(Call(*holder, L"PTZStop"), -1);
    EXPECT_EQ(Call(*holder, L"InActivePTZ"), -1);
    // Given control now, the waiter's panel turns yellow.
    EXPECT_TRUE(Pump(5000, [&] { return CountColour(panel, RGB(255, 255, 0)) > 20; }))
        << "the hold was not shown in yellow";

    const size_t before = Lines().size();
    EXPECT_EQ(SetInfo(*waiter, 116), -1);
    EXPECT_FALSE(Panel());
    EXPECT_TRUE(Pump(3000, [&] { return Seen(kRelease, before); })) << "SetInfo 116 kept the control";
    EXPECT_EQ(waiter->Close(), 0u);
    EXPECT_EQ(holder->Close(), 0u);
}

TEST_F(PTZFrontTest, AFolderWithoutThePanelsPicturesOpensNoPanelAndSaysSo) {
    Recorder recorder;
    auto container = Play(recorder);
    wchar_t empty[MAX_PATH];
    ::GetTempPathW(MAX_PATH, empty);
    std::wstring notice;
    {
        Script acknowledge([&] {
            HWND box = FindDialog([](HWND h) { return ::FindWindowExW(h, nullptr, L"Edit", nullptr) == nullptr; });
            if (!box) return false;
            notice = Acknowledge(box);
            return true;
        });
        EXPECT_EQ(SetInfo(*container, 105, nullptr, empty), 0);
        EXPECT_TRUE(Pump(3000, [&] { return !notice.empty(); })) << "no notice of the missing pictures";
    }
    EXPECT_EQ(notice, L"The PTZ files are missing. Please install the PTZ components.");
    EXPECT_FALSE(Panel());
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(PTZFrontTest, ADisconnectDuringAHeldPanelMoveClosesThePanelAndTheMoveEnds) {
    Recorder recorder;
    auto container = Play(recorder);
    Call(*container, L"PTZControlX");
    HWND panel = PoweredPanel();
    ASSERT_TRUE(panel);
    Press(panel, domectl::kItemLeft);
    ASSERT_TRUE(Pump(3000, [&] { return Count(kLeft) > 0; }));

    Call(*container, L"Disconnect");
    ASSERT_TRUE(Pump(5000, [&] { return recorder.Has(L"OnDisconnect"); }));
    EXPECT_TRUE(Pump(3000, [] { return !Panel(); })) << "the panel stayed open";
    EXPECT_TRUE(Seen(kRelease)) << "the control was not given back";
    const size_t after = Lines().size();
    Pump(700);
    EXPECT_EQ(Count(kLeft, after), 0u) << "the move went on";
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(PTZFrontTest, ACameraChangeDuringAHeldPanelMoveClosesThePanelAndGivesTheCameraBack) {
    Recorder recorder;
    auto container = Play(recorder);
    Call(*container, L"PTZControlX");
    HWND panel = PoweredPanel();
    ASSERT_TRUE(panel);
    Press(panel, domectl::kItemLeft);
    ASSERT_TRUE(Pump(3000, [&] { return Count(kLeft) > 0; }));

    EXPECT_EQ(Call(*container, L"ChangeCamX", {1}), -1);
    EXPECT_TRUE(Pump(3000, [] { return !Panel(); })) << "the panel stayed open";
    EXPECT_TRUE(Seen(kRelease)) << "camera 0 was not given back";
    const size_t after = Lines().size();
    Pump(700);
    EXPECT_EQ(Count(kLeft, after), 0u) << "the move went on";
    EXPECT_FALSE(Seen("ptz 1 camera 1 ", after)) << "the move went to the new camera";
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(PTZFrontTest, ThePTZMenuOpensWithItsItemsEnabledAndTheViewersButtonsMoveTheCamera) {
    Recorder recorder;
    auto container = Play(recorder);
    // The menu of SetInfo 94 tracks modally: it is looked at and closed from the loop.
    bool shown = false;
    {
        Script close([&] {
            HWND menu = ::FindWindowW(L"#32768", nullptr);
            if (!menu || !::IsWindowVisible(menu)) return false;
            shown = true;
            ::EndMenu();
            return true;
        });
        SetInfo(*container, 94);
    }
    EXPECT_TRUE(shown) << "no PTZ menu";

    ASSERT_EQ(Call(*container, L"SetGUIMode", {1, 0, 0}), -1);
    HWND pane = nullptr;
    ASSERT_TRUE(Pump(5000, [&] { return (pane = VisiblePane(*container)) != nullptr; }));
    Pump(500);
    // The fifth button shown: snapshot, record, full screen, update, PTZ.
    constexpr int kPtzX = 4 + 4 * 30 + 13, kButtonY = 15;
    ::SendMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kPtzX, kButtonY));
    ::SendMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(kPtzX, kButtonY));
    ASSERT_TRUE(Pump(3000, [&] { return Seen("ptz 0 camera 0 "); })) << "the viewer's hold asked for no control";

    RECT client;
    ::GetClientRect(pane, &client);
    const RECT picture{client.left, client.top + 30, client.right, client.bottom - 22};
    const RECT left = viewpane::PtzPad(picture)[3].rect;
    ASSERT_EQ(viewpane::PtzPad(picture)[3].code, viewpane::kPtzLeft);
    const LPARAM middle = MAKELPARAM((left.left + left.right) / 2, (left.top + left.bottom) / 2);
    ::SendMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    Pump(1000);
    ::SendMessageW(pane, WM_LBUTTONUP, 0, middle);
    EXPECT_GE(Count(kLeft), 2u) << "the viewer's held move was not repeated";
    EXPECT_TRUE(Pump(3000, [&] { return Count(kEnd) == 1; })) << "no end of the viewer's move";

    // The PTZ item off gives the control back.
    ::SendMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kPtzX, kButtonY));
    ::SendMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(kPtzX, kButtonY));
    EXPECT_TRUE(Pump(3000, [&] { return Seen(kRelease); })) << "the viewer's hold kept the control";

    // On again, the hold goes with the viewer mode that showed the item.
    ::SendMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kPtzX, kButtonY));
    ::SendMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(kPtzX, kButtonY));
    const size_t held = Lines().size();
    ASSERT_TRUE(Pump(3000, [&] { return Seen("ptz 0 camera 0 ", held); })) << "no hold the second time";
    ASSERT_EQ(Call(*container, L"SetGUIMode", {0, 0, 0}), -1);
    EXPECT_TRUE(Pump(3000, [&] { return Seen(kRelease, held); })) << "the hold outlived the viewer mode";
    EXPECT_EQ(container->Close(), 0u);
}

}  // namespace
}  // namespace systemtest
