// Visual I/O end to end: the analytics panel over the video window, its regions clicked as the
// user clicks them, and the development server's `output` lines and output hold that answer.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/private_messages.h"
#include "iapanel/layout.h"
#include "page_fixture.h"
#include "viewpane/pane.h"

namespace systemtest {
namespace {

constexpr RECT kArea{10, 10, 370, 310};
constexpr int kVideoWindowId = 5000;

// The panel anywhere under `top` (the editor's lies in the detection dialog).
BOOL CALLBACK MatchPanel(HWND hwnd, LPARAM found) {
    wchar_t name[64]{};
    ::GetClassNameW(hwnd, name, 64);
    if (std::wstring(name) != L"OmbrixAnalyticsPanel" || !::IsWindowVisible(hwnd)) return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}
HWND PanelUnder(HWND top) {
    HWND found = nullptr;
    ::EnumChildWindows(top, &MatchPanel, reinterpret_cast<LPARAM>(&found));
    return found;
}

LPARAM CentreOf(const RECT& r) {
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

HWND PanelOf(host::ControlContainer& c) {
    HWND video = ::GetDlgItem(c.ControlWindow(), kVideoWindowId);
    return video ? ::FindWindowExW(video, nullptr, L"OmbrixAnalyticsPanel", nullptr) : nullptr;
}

// The panel's point over a spot of the frame (the panel stretches the frame over its client area).
LPARAM PointOver(HWND panel, int x, int y, const devserver::Size& frame) {
    RECT client{};
    ::GetClientRect(panel, &client);
    return MAKELPARAM(x * client.right / frame.width, y * client.bottom / frame.height);
}

class VisualIOTest : public PageTest {
  protected:
    void Start(const devserver::Options& options) {
        options_ = options;
        server = StartServer(options, [this](const std::string& line) {
            if (line.rfind("output ", 0) != 0 && line.rfind("saved ", 0) != 0 && line.rfind("ptz ", 0) != 0) return;
            std::lock_guard lock(linesLock);
            lines.push_back(line);
        });
    }
    bool Printed(const std::string& line) {
        std::lock_guard lock(linesLock);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool Seen(const std::string& prefix) {
        std::lock_guard lock(linesLock);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    std::unique_ptr<host::ControlContainer> Play(Recorder& recorder) {
        if (!window) window.emplace();
        auto container = EmbedSignedIn(recorder, window->Hwnd(), kArea, *server);
        EXPECT_EQ(Call(*container, L"Connect"), -1);
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
        // The regions are read after the login.
        EXPECT_TRUE(Pump(3000, [&] { return Call(*container, L"HaveVisualIO", {0}) == -1; })) << "no regions";
        return container;
    }

    devserver::Options options_;
    std::unique_ptr<devserver::DevServer> server;
    std::optional<TestWindow> window;
    std::mutex linesLock;
    std::vector<std::string> lines;
};

TEST_F(VisualIOTest, AnOutputIsTakenForcedAndReleasedFromARegion) {
    Start({});
    Recorder recorder;
    auto c = Play(recorder);
    // The server's regions: cameras 0 and 1; the second has a region too, the third none.
    EXPECT_EQ(Call(*c, L"HaveVisualIO", {0}), -1);
    EXPECT_EQ(Call(*c, L"HaveVisualIO", {1}), -1);
    EXPECT_EQ(Call(*c, L"HaveVisualIO", {2}), 0);
    EXPECT_EQ(Call(*c, L"HaveVisualIO", {40}), 0);  // beyond the mask's bits

    ASSERT_EQ(Call(*c, L"VisualIO", {1, 0, 0}), -1);
    HWND panel = nullptr;
    ASSERT_TRUE(Pump(3000, [&] { return (panel = PanelOf(*c)) != nullptr && ::IsWindowVisible(panel); }))
        << "no panel over the video";
    // Taken: the output hold is asked for at the next tick.
    EXPECT_TRUE(Pump(4000, [&] { return server->OutputHolder().has_value(); })) << "the outputs were not taken";
    Pump(500, [] { return false; });  // a frame or two reaches the panel

    // Region 1 (at 55..95 x 5..35 on the server, twice that on the panel) works output 1 of module 0.
    const LPARAM at = PointOver(panel, 150, 40, options_.size);
    ::SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_TRUE(Pump(3000, [&] { return Printed("output 0 1 on"); })) << "the press forced no output";
    ::SendMessageW(panel, WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(Pump(3000, [&] { return Printed("output 0 1 off"); })) << "the release left the output on";

    // Off: the panel goes and the outputs are given back.
    EXPECT_EQ(Call(*c, L"VisualIO", {0, 0, 0}), -1);
    EXPECT_TRUE(Pump(3000, [&] { return PanelOf(*c) == nullptr; })) << "the panel stayed";
    EXPECT_TRUE(Pump(3000, [&] { return !server->OutputHolder().has_value(); })) << "the outputs were kept";
    EXPECT_EQ(c->Close(), 0u);
}

TEST_F(VisualIOTest, TheViewersOutputHoldKeepsTheOutputsWhenVisualIOGoes) {
    Start({});
    Recorder recorder;
    auto c = Play(recorder);
    ASSERT_EQ(Call(*c, L"VisualIO", {1, 0, 0}), -1);
    ASSERT_TRUE(Pump(4000, [&] { return server->OutputHolder().has_value(); }));
    // The viewer's hold button, as its callback posts it.
    ::PostMessageW(c->ControlWindow(), ombrix::WM_OCX_OUTPUTS, 1, 0);
    Pump(300, [] { return false; });
    EXPECT_EQ(Call(*c, L"VisualIO", {0, 0, 0}), -1);
    Pump(2500, [] { return false; });
    EXPECT_TRUE(server->OutputHolder().has_value()) << "released while the viewer's hold still needed it";
    EXPECT_EQ(c->Close(), 0u);
}

TEST_F(VisualIOTest, VisualPTZFromThePanelMovesTheCameraAndItsReleaseStopsIt) {
    Start({});
    Recorder recorder;
    auto c = Play(recorder);
    ASSERT_EQ(Call(*c, L"VisualPTZ", {1, 0, 0}), -1);
    HWND panel = nullptr;
    ASSERT_TRUE(Pump(3000, [&] { return (panel = PanelOf(*c)) != nullptr && ::IsWindowVisible(panel); }))
        << "no panel over the video";
    RECT client{};
    ::GetClientRect(panel, &client);
    const iapanel::Item* left = iapanel::Find(iapanel::PtzLayout(client.right, client.bottom), iapanel::kPtzLeft);
    ASSERT_NE(left, nullptr);
    const LPARAM at = MAKELPARAM((left->rect.left + left->rect.right) / 2, (left->rect.top + left->rect.bottom) / 2);
    ::SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_TRUE(Pump(3000, [&] { return Seen("ptz 1 camera 0 "); })) << "the press moved nothing";
    ::SendMessageW(panel, WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(Pump(3000, [&] { return Seen("ptz 100 camera 0 "); })) << "the release did not stop the move";

    // Visual I/O takes the panel's place, and visual PTZ lets go of the camera.
    ASSERT_EQ(Call(*c, L"VisualIO", {1, 0, 0}), -1);
    EXPECT_TRUE(Pump(3000, [&] { return Seen("ptz 255 camera 0 "); })) << "the camera's control was kept";
    EXPECT_EQ(Call(*c, L"VisualPTZ", {0, 0, 0}), -1);
    EXPECT_EQ(c->Close(), 0u);
}

TEST_F(VisualIOTest, TheViewersOutputButtonsWorkTheOutputs) {
    Start({});
    Recorder recorder;
    auto c = Play(recorder);
    ASSERT_EQ(Call(*c, L"SetGUIMode", {1, 0, 0}), -1);
    HWND pane = nullptr;
    ASSERT_TRUE(Pump(5000, [&] {
        for (HWND w = ::FindWindowExW(c->ControlWindow(), nullptr, L"ViewPaneWindow", nullptr); w;
             w = ::FindWindowExW(c->ControlWindow(), w, L"ViewPaneWindow", nullptr))
            if (::IsWindowVisible(w)) pane = w;
        return pane != nullptr;
    }));
    Pump(500, [] { return false; });
    // Shown, the buttons hold the outputs.
    ASSERT_EQ(Call(*c, L"VisualIO", {1, 0, 0}), -1);
    ASSERT_TRUE(Pump(4000, [&] { return server->OutputHolder().has_value(); })) << "the outputs were not taken";

    // Region 1 of camera 0, over the picture between the toolbar and the status line.
    RECT client;
    ::GetClientRect(pane, &client);
    const RECT area = viewpane::FitPicture({client.left, client.top + 30, client.right, client.bottom - 22},
                                           options_.size.width, options_.size.height);
    const LPARAM at = MAKELPARAM(area.left + 150 * (area.right - area.left) / options_.size.width,
                                 area.top + 40 * (area.bottom - area.top) / options_.size.height);
    ::SendMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_TRUE(Pump(3000, [&] { return Printed("output 0 1 on"); })) << "the button forced no output";
    ::SendMessageW(pane, WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(Pump(3000, [&] { return Printed("output 0 1 off"); })) << "the release left the output on";

    // Hidden, they let go.
    EXPECT_EQ(Call(*c, L"VisualIO", {0, 0, 0}), -1);
    EXPECT_TRUE(Pump(3000, [&] { return !server->OutputHolder().has_value(); })) << "the outputs were kept";
    EXPECT_EQ(c->Close(), 0u);
}

TEST_F(VisualIOTest, AnotherCameraClosesTheVisualPTZPanel) {
    Start({});
    Recorder recorder;
    auto c = Play(recorder);
    ASSERT_EQ(Call(*c, L"VisualPTZ", {1, 0, 0}), -1);
    ASSERT_TRUE(Pump(3000, [&] { return PanelOf(*c) != nullptr; })) << "no panel over the video";
    ::SendMessageW(c->ControlWindow(), ombrix::WM_OCX_CHANGE_CAMERA, 1, 0);
    EXPECT_TRUE(Pump(3000, [&] { return PanelOf(*c) == nullptr; })) << "the old camera's panel stayed";
    EXPECT_EQ(c->Close(), 0u);
}

TEST_F(VisualIOTest, VisualIOIsRefusedBeforePlay) {
    Start({});
    Recorder recorder;
    if (!window) window.emplace();
    auto c = EmbedSignedIn(recorder, window->Hwnd(), kArea, *server);
    EXPECT_EQ(Call(*c, L"VisualIO", {1, 0, 0}), 0);
    EXPECT_EQ(c->Close(), 0u);
}

// The editor of SetVSMotionMode's panel mode, in device mode: a region drawn on camera 0 and saved
// is in the device's store, camera 1's region is kept as it was, and after a new login the control
// reads them back (a second save of what it read leaves the store as it is).
TEST_F(VisualIOTest, RegionsSavedFromTheEditorComeBackAfterANewLogin) {
    devserver::Options options;
    options.deviceMode = true;
    Start(options);
    const streamclient::PanelStoreBlock first = server->PanelStore();
    ASSERT_EQ(first.count[1], 1);  // camera 1's region, which the save must keep

    const auto openEditor = [&](Recorder& recorder) {
        if (!window) window.emplace();
        auto c = EmbedSignedIn(recorder, window->Hwnd(), kArea, *server);
        Put(*c, L"SvrType", int32_t{6000});
        EXPECT_EQ(Call(*c, L"SetVSMotionMode", {1, 2}), -1);
        EXPECT_EQ(Call(*c, L"Connect"), -1);
        HWND panel = nullptr;
        EXPECT_TRUE(Pump(10000, [&] { return (panel = PanelUnder(window->Hwnd())) != nullptr; })) << "no editor";
        Pump(500, [] { return false; });  // a frame or two reaches it
        return std::pair{std::move(c), panel};
    };
    const auto save = [&](HWND panel) {
        RECT client{};
        ::GetClientRect(panel, &client);
        const iapanel::Item* button =
            iapanel::Find(iapanel::EditorLayout(client.right, client.bottom), iapanel::kEditSave);
        EXPECT_NE(button, nullptr);
        {
            std::lock_guard lock(linesLock);
            lines.clear();
        }
        ::SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, CentreOf(button->rect));
        ::SendMessageW(panel, WM_LBUTTONUP, 0, CentreOf(button->rect));
        EXPECT_TRUE(Pump(5000, [&] { return Printed("saved panel-store cameras 3"); })) << "nothing saved";
    };

    Recorder recorder;
    auto [c, panel] = openEditor(recorder);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Call(*c, L"HaveVisualIO", {0}), 0);
    EXPECT_EQ(Call(*c, L"HaveVisualIO", {1}), -1);
    ::SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
    ::SendMessageW(panel, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(80, 60));
    ::SendMessageW(panel, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 90));
    ::SendMessageW(panel, WM_LBUTTONUP, 0, MAKELPARAM(130, 90));
    save(panel);
    const streamclient::PanelStoreBlock saved = server->PanelStore();
    ASSERT_EQ(saved.count[0], 1);
    const streamclient::VisualIORegion& drawn = saved.regions[0][0];
    EXPECT_GT(drawn.right - drawn.left, 10);
    EXPECT_GT(drawn.bottom - drawn.top, 10);
    EXPECT_EQ(saved.count[1], 1);
    EXPECT_EQ(std::memcmp(&saved.regions[1][0], &first.regions[1][0], sizeof first.regions[1][0]), 0);
    EXPECT_EQ(saved.colour[1], first.colour[1]);
    EXPECT_EQ(saved.count[2] + saved.count[3], 0);
    EXPECT_EQ(c->Close(), 0u);
    c.reset();

    Recorder again;
    auto [d, reopened] = openEditor(again);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Call(*d, L"HaveVisualIO", {0}), -1) << "camera 0's regions were not read back";
    EXPECT_EQ(Call(*d, L"HaveVisualIO", {1}), -1);
    EXPECT_EQ(Call(*d, L"HaveVisualIO", {2}), 0);
    save(reopened);
    const streamclient::PanelStoreBlock resaved = server->PanelStore();
    EXPECT_EQ(std::memcmp(&resaved, &saved, sizeof saved), 0) << "what was read back differs";
    EXPECT_EQ(d->Close(), 0u);
}

// The output hold's count-down reaches the open panel: the seconds held, and the panel repaints
// with them.
TEST_F(VisualIOTest, ThePanelShowsTheOutputHoldsCountDown) {
    Start({});
    Recorder recorder;
    auto c = Play(recorder);
    ASSERT_EQ(Call(*c, L"VisualIO", {1, 0, 0}), -1);
    HWND panel = nullptr;
    ASSERT_TRUE(Pump(3000, [&] { return (panel = PanelOf(*c)) != nullptr && ::IsWindowVisible(panel); }));
    ASSERT_TRUE(Pump(5000, [&] { return recorder.Has(L"OutControlTime"); })) << "no count-down from the server";
    std::wstring shown;
    EXPECT_TRUE(Pump(3000, [&] {
        wchar_t text[64]{};
        ::GetWindowTextW(panel, text, 64);
        shown = text;
        return shown.size() == 4 &&
               std::all_of(shown.begin(), shown.end(), [](wchar_t ch) { return std::iswdigit(ch) != 0; });
    })) << "the panel's count-down is not shown";
    EXPECT_EQ(Call(*c, L"VisualIO", {0, 0, 0}), -1);
    EXPECT_EQ(c->Close(), 0u);
}

}  // namespace
}  // namespace systemtest
