// Multicast from the viewer's own windows, end to end on this host (loopback interface, TTL 0):
// control A plays the development server's camera in display mode 1 and is made to relay it from
// its toolbar's relay window; control B, in display mode 10, is made to receive and join the same
// group from its multi-viewer's context menu, and shows A's camera and the announced stream's
// name. Closing either while the frames flow is safe.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "page_fixture.h"
#include "pictures.h"
#include "viewpane/resource_ids.h"

namespace systemtest {

namespace {

constexpr wchar_t kPaneClass[] = L"ViewPaneWindow";
constexpr RECT kAreaA{10, 10, 340, 290};
constexpr RECT kAreaB{350, 10, 680, 290};

// The library's visible window in the control's.
HWND VisiblePane(host::ControlContainer& c) {
    for (HWND w = ::FindWindowExW(c.ControlWindow(), nullptr, kPaneClass, nullptr); w;
         w = ::FindWindowExW(c.ControlWindow(), w, kPaneClass, nullptr))
        if (::IsWindowVisible(w)) return w;
    return nullptr;
}

// Where a 320 x 240 picture lies in `area`: as large as fits with its shape kept, centred.
RECT Fitted(RECT area) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    const int fitW = std::min(w, h * 4 / 3), fitH = std::min(h, w * 3 / 4);
    const LONG left = area.left + (w - fitW) / 2, top = area.top + (h - fitH) / 2;
    return {left, top, left + fitW, top + fitH};
}

COLORREF ScreenPixel(HWND window, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(window, &p);
    HDC dc = ::GetDC(nullptr);
    const COLORREF c = ::GetPixel(dc, p.x, p.y);
    ::ReleaseDC(nullptr, dc);
    return c;
}

bool Near(COLORREF c, devserver::Rgb e) {
    return std::abs(GetRValue(c) - e.r) < 40 && std::abs(GetGValue(c) - e.g) < 40 && std::abs(GetBValue(c) - e.b) < 40;
}

// Whether `area` of the window shows camera 1's colour over its upper part (clear of the name at
// the top left) and its bars along the bottom, the right way up.
bool ShowsCamera(HWND window, RECT area) {
    if (!window) return false;
    const auto at = [&](double fx, double fy) {
        return ScreenPixel(window, area.left + static_cast<int>(fx * (area.right - area.left)),
                           area.top + static_cast<int>(fy * (area.bottom - area.top)));
    };
    for (double fx : {0.1, 0.3, 0.55})
        for (double fy : {0.25, 0.35})
            if (!Near(at(fx, fy), devserver::CameraColour(0))) return false;
    for (int bar = 0; bar < devserver::kBarCount; ++bar)
        if (!Near(at((bar + 0.5) / devserver::kBarCount, 0.95), devserver::BarColour(bar))) return false;
    return true;
}

// Pixels of the names' colour in `area` of the window.
int NamePixels(HWND window, RECT area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (Near(ScreenPixel(window, x, y), {225, 228, 232})) ++n;
    return n;
}

// A pause for screenshots, when asked for.
void PauseForScreenshot() {
    if (const char* pause = std::getenv("OMBRIX_SCREENSHOT_PAUSE")) Pump(static_cast<DWORD>(std::atoi(pause)));
}

// Groups and ports nobody else in this run uses: the media's port and the next, per round.
int MediaPort(int round) {
    return 20000 + static_cast<int>(::GetCurrentProcessId() % 4000) * 4 + round * 2;
}

class MulticastTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        server = StartServer();
        window.emplace();
    }
    void TearDown() override {
        server.reset();
        window.reset();
        PageTest::TearDown();
    }

    // A plays the camera in mode 1 and relays it through its viewer's relay window.
    std::unique_ptr<host::ControlContainer> Relay(Recorder& recorder, const std::wstring& group, int port) {
        auto a = EmbedSignedIn(recorder, window->Hwnd(), kAreaA, *server);
        Call(*a, L"Connect");
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
        EXPECT_EQ(Call(*a, L"SetGUIMode", {1, 0, 0}), -1);
        HWND pane = nullptr;
        EXPECT_TRUE(Pump(10000, [&] {
            pane = VisiblePane(*a);
            RECT r{};
            ::GetClientRect(pane, &r);
            r.top += 30;  // below the toolbar, above the status line
            r.bottom -= 22;
            return ShowsCamera(pane, Fitted(r));
        })) << "A does not show its camera";
        RECT client{};
        ::GetClientRect(pane, &client);
        PostClick(pane, client.right - 4 - 13, 15);  // the relay's button, at the toolbar's right end
        HWND box = nullptr;
        EXPECT_TRUE(Pump(5000, [&] { return (box = FindDialog(L"Multicast relay", true)) != nullptr; }))
            << "the relay's window did not open";
        if (!box) return a;
        Type(box, IDC_MC_GROUP, group);
        Type(box, IDC_MC_PORT, std::to_wstring(port));
        Type(box, IDC_MC_TTL, L"0");
        Type(box, IDC_MC_INTERFACE, L"127.0.0.1");
        Type(box, IDC_MC_NAME, L"lobby");
        Press(box, IDC_MC_START);
        EXPECT_TRUE(Pump(5000, [&] { return TextOf(::GetDlgItem(box, IDC_MC_STATUS)).rfind(L"Relaying", 0) == 0; }))
            << "the relay did not start";
        PauseForScreenshot();
        Press(box, IDCANCEL);  // the window goes, the relay stays on
        EXPECT_TRUE(Pump(5000, [&] { return !::IsWindow(box); }));
        return a;
    }

    // B in mode 10 receives and joins the group for its first cell through the context menu.
    std::unique_ptr<host::ControlContainer> Receive(Recorder& recorder, const std::wstring& group, int port,
                                                    HWND& grid) {
        auto b = EmbedControl(recorder, window->Hwnd(), kAreaB, *server);
        EXPECT_EQ(Call(*b, L"SetGUIMode", {10, 0, 0}), -1);
        EXPECT_TRUE(Pump(5000, [&] { return (grid = VisiblePane(*b)) != nullptr; })) << "no multi-viewer";
        PauseForScreenshot();
        // A right click, then the menu's first item by the keyboard, as the user does it.
        ::PostMessageW(grid, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(60, 60));
        ::PostMessageW(grid, WM_RBUTTONUP, 0, MAKELPARAM(60, 60));
        ::PostMessageW(grid, WM_KEYDOWN, VK_DOWN, 0);
        ::PostMessageW(grid, WM_KEYDOWN, VK_RETURN, 0);
        HWND box = nullptr;
        EXPECT_TRUE(Pump(5000, [&] { return (box = FindDialog(L"Multicast reception", true)) != nullptr; }))
            << "the reception's window did not open";
        if (!box) return b;
        Type(box, IDC_MC_GROUP, group);
        Type(box, IDC_MC_PORT, std::to_wstring(port));
        Type(box, IDC_MC_INTERFACE, L"127.0.0.1");
        Type(box, IDC_MC_NAME, L"lobby");
        Type(box, IDC_MC_CHANNEL, L"1");
        Press(box, IDC_MC_START);
        EXPECT_TRUE(Pump(5000, [&] { return TextOf(::GetDlgItem(box, IDC_MC_STATUS)).rfind(L"Channel 1", 0) == 0; }))
            << "the join was not made";
        PauseForScreenshot();
        Press(box, IDCANCEL);
        EXPECT_TRUE(Pump(5000, [&] { return !::IsWindow(box); }));
        return b;
    }

    std::unique_ptr<devserver::DevServer> server;
    std::optional<TestWindow> window;
};

TEST_F(MulticastTest, OneControlRelaysFromItsViewerAndASecondShowsTheStreamInModeTenAndEitherClosesFirst) {
    for (int round = 0; round < 2; ++round) {
        const bool relayClosesFirst = round == 0;
        SCOPED_TRACE(relayClosesFirst ? "the relay closes first" : "the receiver closes first");
        const std::wstring group = L"239.255.77." + std::to_wstring(round + 1);
        const int port = MediaPort(round);
        Recorder ra, rb;
        auto a = Relay(ra, group, port);
        HWND grid = nullptr;
        auto b = Receive(rb, group, port, grid);
        RECT client{};
        ::GetClientRect(grid, &client);
        const RECT picture = Fitted({client.left + 1, client.top + 1, client.right - 1, client.bottom - 1});
        EXPECT_TRUE(Pump(15000, [&] { return ShowsCamera(grid, picture); })) << "B does not show A's camera";
        EXPECT_TRUE(Pump(5000, [&] { return TextOf(grid) == L"Channel 1: lobby"; }))
            << "B's cell is not named after the announced stream";
        // The name at the cell's top left.
        const RECT nameArea{1, 1, 90, 24};
        EXPECT_GT(NamePixels(grid, nameArea), 10) << "no name over B's picture";
        PauseForScreenshot();

        // Either closes while the frames flow; the other keeps working until it closes too.
        auto& first = relayClosesFirst ? a : b;
        auto& second = relayClosesFirst ? b : a;
        EXPECT_EQ(first->Close(), 0u);
        first.reset();
        Pump(1000);
        if (relayClosesFirst) {
            EXPECT_EQ(Call(*second, L"SetGUIMode", {10, 0, 0}), -1);
        } else {
            HWND pane = VisiblePane(*second);
            RECT r{};
            ::GetClientRect(pane, &r);
            r.top += 30;
            r.bottom -= 22;
            EXPECT_TRUE(Pump(5000, [&] { return ShowsCamera(pane, Fitted(r)); })) << "A stopped showing its camera";
        }
        EXPECT_EQ(second->Close(), 0u);
    }
}

}  // namespace

}  // namespace systemtest
