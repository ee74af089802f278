// The viewer display modes against the development server, with the viewer library itself: moving
// video in each mode that shows one camera, read back from the library's window, and the own
// display again in mode 0; a toolbar button that reaches the server; and switching modes while
// frames arrive, and closing in every mode, again and again.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "pictures.h"
#include "support/canvas.h"

namespace systemtest {

namespace {

constexpr RECT kArea{10, 10, 370, 310};
constexpr wchar_t kPaneClass[] = L"ViewPaneWindow";

// What a window shows over `area` of its client rectangle (all of it when empty), read back from
// its device context as the screen has it.
class Shown {
  public:
    Shown(HWND window, RECT area) : area_(area) {
        if (!window) return;
        if (::IsRectEmpty(&area_)) ::GetClientRect(window, &area_);
        const int w = area_.right - area_.left, h = area_.bottom - area_.top;
        if (w <= 0 || h <= 0) return;
        canvas_ = std::make_unique<test::Canvas>(w, h);
        HDC dc = ::GetDC(window);
        ::BitBlt(canvas_->Dc(), 0, 0, w, h, dc, area_.left, area_.top, SRCCOPY);
        ::ReleaseDC(window, dc);
    }

    COLORREF At(double fx, double fy) const {
        return canvas_->Pixel(static_cast<int>(fx * (area_.right - area_.left)),
                              static_cast<int>(fy * (area_.bottom - area_.top)));
    }
    bool Shows(double fx, double fy, devserver::Rgb expected) const {
        if (!canvas_) return false;
        const COLORREF c = At(fx, fy);
        return std::abs(GetRValue(c) - expected.r) < 40 && std::abs(GetGValue(c) - expected.g) < 40 &&
               std::abs(GetBValue(c) - expected.b) < 40;
    }
    // The camera's colour over the upper part (clear of the name over the picture's top left and
    // of the number at the top right) and the bars along the bottom, the right way up.
    bool ShowsCamera(int camera) const {
        for (double fx : {0.1, 0.3, 0.55})
            for (double fy : {0.2, 0.3})
                if (!Shows(fx, fy, devserver::CameraColour(camera))) return false;
        for (int bar = 0; bar < devserver::kBarCount; ++bar)
            if (!Shows((bar + 0.5) / devserver::kBarCount, 0.95, devserver::BarColour(bar))) return false;
        return true;
    }
    // The row across the middle, where the block moves.
    std::vector<COLORREF> Middle() const {
        std::vector<COLORREF> row;
        if (!canvas_) return row;
        for (int i = 0; i < 32; ++i)
            row.push_back(At((i + 0.5) / 32, 0.5));
        return row;
    }

  private:
    RECT area_;
    std::unique_ptr<test::Canvas> canvas_;
};

// The library's visible window in the control's.
HWND VisiblePane(host::ControlContainer& c) {
    for (HWND w = ::FindWindowExW(c.ControlWindow(), nullptr, kPaneClass, nullptr); w;
         w = ::FindWindowExW(c.ControlWindow(), w, kPaneClass, nullptr))
        if (::IsWindowVisible(w)) return w;
    return nullptr;
}

// Where each mode's pane draws the server's 320 x 240 picture: below the toolbar and above the
// status line (1, 2), in the whole window (3), above the text field (11); as large as fits there
// with its shape kept, centred.
RECT PictureArea(HWND pane, int mode) {
    RECT r{};
    ::GetClientRect(pane, &r);
    switch (mode) {
        case 1:
        case 2:
            r.top += 30;
            r.bottom -= 22;
            break;
        case 11:
            r.bottom -= 34;
            break;
        default:
            break;
    }
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int fitW = std::min(w, h * 4 / 3), fitH = std::min(h, w * 3 / 4);
    r.left += (w - fitW) / 2;
    r.top += (h - fitH) / 2;
    return RECT{r.left, r.top, r.left + fitW, r.top + fitH};
}

class ViewerModesTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        devserver::Options options;
        server = StartServer(options, [this](const std::string& line) {
            std::lock_guard lock(linesLock);
            lines.push_back(line);
        });
        window.emplace();
    }
    void TearDown() override {
        server.reset();
        window.reset();
        PageTest::TearDown();
    }

    std::unique_ptr<host::ControlContainer> Play(Recorder& recorder) {
        auto container = EmbedSignedIn(recorder, window->Hwnd(), kArea, *server);
        Put(*container, L"AudioDataPort", int32_t{server->AudioPort()});
        Call(*container, L"Connect");
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
        return container;
    }

    // Waits until the mode's pane shows camera 1 and the picture moves.
    static bool WaitForMovingVideo(host::ControlContainer& c, int mode) {
        std::vector<COLORREF> first;
        return Pump(10000, [&] {
            HWND pane = VisiblePane(c);
            const Shown shown(pane, PictureArea(pane, mode));
            if (!shown.ShowsCamera(0)) return false;
            if (first.empty()) {
                first = shown.Middle();
                return false;
            }
            return shown.Middle() != first;
        });
    }

    static HWND VideoWindow(host::ControlContainer& c) {
        return ::FindWindowExW(c.ControlWindow(), nullptr, L"OmbrixVideoWindow", nullptr);
    }

    bool Heard(const std::string& start) {
        std::lock_guard lock(linesLock);
        for (const std::string& line : lines)
            if (line.rfind(start, 0) == 0) return true;
        return false;
    }

    std::unique_ptr<devserver::DevServer> server;
    std::optional<TestWindow> window;
    std::mutex linesLock;
    std::vector<std::string> lines;
};

TEST_F(ViewerModesTest, EachModeShowsTheMovingCameraAndModeZeroTheOwnDisplayAgain) {
    Recorder recorder;
    auto container = Play(recorder);
    for (int mode : {1, 2, 3, 11}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Call(*container, L"SetGUIMode", {mode, 0, 0}), -1);
        EXPECT_TRUE(WaitForMovingVideo(*container, mode)) << "no moving picture of camera 1";
        EXPECT_FALSE(::IsWindowVisible(VideoWindow(*container)));
    }
    EXPECT_EQ(Call(*container, L"SetGUIMode", {0, 0, 0}), -1);
    EXPECT_TRUE(Pump(5000, [&] { return !VisiblePane(*container); })) << "a viewer window is still shown";
    EXPECT_TRUE(Pump(10000, [&] { return Shown(VideoWindow(*container), {}).ShowsCamera(0); }))
        << "the own display does not show the camera again";
    EXPECT_EQ(container->Close(), 0u);
}

// The toolbar's talk button, clicked as the user clicks it: the server receives the talk-back
// and counts its bytes once the second click ends it.
TEST_F(ViewerModesTest, TheToolbarsTalkButtonReachesTheServer) {
    Recorder recorder;
    auto container = Play(recorder);
    ASSERT_EQ(Call(*container, L"SetGUIMode", {1, 0, 0}), -1);
    ASSERT_TRUE(WaitForMovingVideo(*container, 1));
    HWND pane = VisiblePane(*container);
    // The seventh button shown: snapshot, record, full screen, update, PTZ, listen, talk; 26 pixels
    // each, 4 apart.
    constexpr int kTalkX = 4 + 6 * 30 + 13, kButtonY = 15;
    PostClick(pane, kTalkX, kButtonY);
    EXPECT_TRUE(Pump(5000, [&] { return Call(*container, L"IsMicPlay") == -1; })) << "talk-back did not start";
    Pump(1500);
    PostClick(pane, kTalkX, kButtonY);
    EXPECT_TRUE(Pump(5000, [&] { return Call(*container, L"IsMicPlay") == 0; })) << "talk-back did not stop";
    EXPECT_TRUE(Pump(5000, [&] { return Heard("talk-back ") && !Heard("talk-back 0 "); }))
        << "the server counted no talk-back";
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(ViewerModesTest, SwitchingModesWhileFramesArriveAndClosingInEveryModeIsSafe) {
    for (int round = 0; round < 2; ++round) {
        for (int closeIn : {0, 1, 2, 3, 10, 11, 13, 14, 5}) {
            SCOPED_TRACE(closeIn);
            Recorder recorder;
            auto container = Play(recorder);
            for (int mode : {1, 11, 3, 14, 13, 0, 2, 10, 14, 1, 0, closeIn}) {
                Call(*container, L"SetGUIMode", {mode, 0, 0});
                Pump(150);
            }
            EXPECT_EQ(container->Close(), 0u);
        }
    }
    // The control still works after all of it.
    Recorder recorder;
    auto container = Play(recorder);
    Call(*container, L"SetGUIMode", {3, 0, 0});
    EXPECT_TRUE(WaitForMovingVideo(*container, 3));
    EXPECT_EQ(container->Close(), 0u);
}

}  // namespace

}  // namespace systemtest
