// Frames drawn as the video window draws them, read back pixel by pixel.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fake_site.h"
#include "fake_viewer_link.h"
#include "media/frame_queue.h"
#include "media/full_screen.h"
#include "media/presenter.h"
#include "media/video_options.h"
#include "media/video_window.h"
#include "support/canvas.h"

namespace {

// The tests count exact matches of these two colours, so a pixel mixed from both would count as
// neither.
constexpr COLORREF kInside = RGB(10, 200, 30);
constexpr COLORREF kRing = RGB(250, 0, 250);

// Tight rows of BGR triples, bottom-up, as the decoder delivers them; (x, y) counts from the top.
struct Picture {
    int width, height;
    std::vector<std::uint8_t> bytes;

    // Rows carry no padding: 5 pixels take 15 bytes, where a GDI bitmap row would take 16. The
    // vector starts zeroed, so pixels that are not set stay black.
    Picture(int w, int h) : width(w), height(h), bytes(static_cast<size_t>(w) * h * 3) {}
    void Set(int x, int y, COLORREF c) {
        // The last row in memory is the top one. In a picture 5 wide and 4 high, (2, 0) lies at
        // ((4 - 1 - 0) * 5 + 2) * 3 = byte 51. Both coordinates must lie inside the picture.
        std::uint8_t* p = &bytes[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
    }
    // Red follows x, green follows y and blue follows both: (1, 0) gives 37, 0, 13 and (0, 1)
    // gives 0, 91, 13. A shifted row, a flipped picture or swapped channels therefore show up as
    // other colours.
    static COLORREF Pattern(int x, int y) { return RGB(x * 37 % 256, y * 91 % 256, (x + y) * 13 % 256); }
};

struct DrawDib {
    media::UniqueDrawDib handle{::DrawDibOpen()};
};

// None of these widths makes a row a multiple of four bytes: 1 gives 3 and 321 gives 963. GDI
// reads bitmap rows padded to four bytes, so tight rows passed on unchanged would come out skewed.
TEST(Presentation, FramesOfOddWidthsAreDrawnRight) {
    for (int width : {1, 2, 3, 5, 7, 321}) {
        const int height = 4;
        Picture picture(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.Set(x, y, Picture::Pattern(x, y));
        media::CBufferControl queue;
        // The lock is held to the end of the loop body because the frame pointer below is taken
        // from the locked queue and used for drawing.
        auto q = queue.Lock();
        ASSERT_EQ(q.AddBuffer(width, height, picture.bytes.data(), SYSTEMTIME{}), 0);
        const media::CVideoBuffer* frame = q.GetAt(0);

        DrawDib dd;
        test::Canvas canvas(width, height);
        // A pixel the drawing misses stays black and counts as wrong, except at (0, 0), where the
        // pattern is black too.
        canvas.Fill(RGB(0, 0, 0));
        // Source and target rectangles have the same size, so nothing is scaled and each pixel can
        // be compared exactly.
        ASSERT_TRUE(media::DrawPicture(dd.handle.Get(), canvas.Dc(), RECT{0, 0, width, height}, frame->Header(),
                                       frame->GetData(), RECT{0, 0, width, height}));
        // Mismatches are summed so that a failure prints one line for the width instead of one for
        // each pixel.
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                wrong += canvas.Pixel(x, y) != Picture::Pattern(x, y);
        EXPECT_EQ(wrong, 0) << "width " << width;
    }
}

// A shown video window in a top-level window of its own.
class VideoWindowTest : public ::testing::Test, protected media::VideoMouseSink {
  protected:
    // The video window measures 322 by 242: a picture of 320 by 240 and one border pixel on each
    // side. Its show message is posted, not sent, so it takes effect in Pump, before the test body
    // starts.
    void SetUp() override {
        // The parent has to be visible, since a window under a hidden parent has an empty visible
        // region and nothing could be read back from it.
        parent_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                    nullptr);
        ASSERT_TRUE(parent_);
        site_.window = parent_;
        ASSERT_TRUE(window_.Create(parent_));
        ::MoveWindow(window_.Hwnd(), 10, 10, 322, 242, FALSE);
        ::PostMessageW(window_.Hwnd(), media::WM_VIDEO_SHOW, TRUE, 0);
        Pump();
    }
    // Destroying the parent would take its child along, so the video window is first ended through
    // its own object.
    void TearDown() override {
        window_.Destroy();
        ::DestroyWindow(parent_);
    }
    // Handles the messages of the calling thread, which must be the one that created the windows.
    // Five rounds with a pause of 10 ms also catch what a handler posts in its turn and what
    // arrives slightly later.
    static void Pump() {
        MSG msg;
        for (int i = 0; i < 5; ++i) {
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&msg);
            ::Sleep(10);
        }
    }
    // What the window shows, read back.
    void ReadBack(test::Canvas& canvas) {
        HDC dc = ::GetDC(window_.Hwnd());
        ::BitBlt(canvas.Dc(), 0, 0, 322, 242, dc, 0, 0, SRCCOPY);
        ::ReleaseDC(window_.Hwnd(), dc);
    }
    // Events are kept in order of arrival, which the mouse test compares. The key flags are
    // dropped.
    void OnVideoMouse(core::EventId event, WPARAM, int x, int y) override { events_.push_back({event, x, y}); }
    // The fixture has no COM owner to hold. TearDown destroys the window while the fixture still
    // exists.
    IUnknown* KeepOwnerAlive() noexcept override { return nullptr; }

    struct Event {
        core::EventId event;
        int x, y;
    };
    // The order of these members matters: closing_ goes into state_ and state_ into window_, and
    // members are constructed in the order they are declared.
    std::atomic<bool> closing_{false};
    media::ViewState state_{closing_};
    test::FakeSite site_;
    media::CCurWnd window_{state_, *this, false};
    HWND parent_ = nullptr;
    std::vector<Event> events_;
};

// The picture is as large as the window's interior, yet its outermost ring must not appear. What
// lies inside the ring is therefore stretched over the full 320 by 240 pixels, and all 76,800 of
// them must have the inner colour.
TEST_F(VideoWindowTest, AFrameFillsTheWindowInsideItsBorderWithoutItsOuterPixels) {
    Picture picture(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            picture.Set(x, y, x == 0 || y == 0 || x == 319 || y == 239 ? kRing : kInside);
    media::CBufferControl queue;
    // The lock lives only for this statement, so the queue is free again before the presenter
    // runs.
    queue.Lock().AddBuffer(320, 240, picture.bytes.data(), SYSTEMTIME{});
    core::StatusStore status;
    core::ColorStatic label;
    media::FullScreen fullScreen(queue, state_, site_);
    media::FramePresenter presenter(queue, state_, window_, fullScreen, status, label, site_);

    presenter.OnFrameReady();
    Pump();  // the border follows as a posted message

    test::Canvas canvas(322, 242);
    ReadBack(canvas);
    // The right and bottom edges of a RECT are exclusive: 1 to 321 covers columns 1 to 320.
    EXPECT_EQ(canvas.Count(kInside, RECT{1, 1, 321, 241}), 320 * 240);
    EXPECT_EQ(canvas.Count(kRing, RECT{0, 0, 322, 242}), 0);
    EXPECT_EQ(canvas.Pixel(0, 0), media::CCurWnd::kBorder);
    EXPECT_EQ(canvas.Pixel(321, 241), media::CCurWnd::kBorder);
    EXPECT_TRUE(state_.videoShown);
    EXPECT_EQ(site_.statusRefreshes, 1);
    EXPECT_EQ(site_.previews, 1);  // the camera page's preview is offered each drawn frame
    // The newest frame stays queued for full screen and snapshots.
    EXPECT_EQ(queue.Lock().GetCount(), 1);
}

// Three obstacles are tried in turn: a held format lock, busy connection settings and a hidden
// window. For the first two, videoShown staying false is the sign that nothing was drawn, since a
// drawn frame sets it.
TEST_F(VideoWindowTest, ABusyFormatOrConnectionOrAHiddenWindowDrawsNothing) {
    Picture picture(8, 8);
    media::CBufferControl queue;
    queue.Lock().AddBuffer(8, 8, picture.bytes.data(), SYSTEMTIME{});
    core::StatusStore status;
    core::ColorStatic label;
    media::FullScreen fullScreen(queue, state_, site_);
    media::FramePresenter presenter(queue, state_, window_, fullScreen, status, label, site_);
    {
        auto format = state_.format.Lock();  // the status callback refreshing it
        // This thread holds the format lock itself, so a presenter that waited for it would hang
        // the test. It has to give the frame up instead.
        presenter.OnFrameReady();
    }
    EXPECT_FALSE(state_.videoShown);
    site_.connectionBusy = true;  // the user-interface thread holding the connection settings
    presenter.OnFrameReady();
    EXPECT_FALSE(state_.videoShown);
    site_.connectionBusy = false;
    ::PostMessageW(window_.Hwnd(), media::WM_VIDEO_SHOW, FALSE, 0);
    // Until the posted message is dispatched the window is still shown.
    Pump();
    auto q = queue.Lock();
    // The window is called directly here, so it is its own refusal that is checked and not one the
    // presenter makes earlier.
    EXPECT_FALSE(window_.DrawFrame(q.GetAt(0)->Header(), q.GetAt(0)->GetData()));
}

// A timer procedure gets no pointer of its own, so it reaches the test's objects through these
// globals. They point at locals of the test and hold good only while those exist, so the timer
// must be killed before the test returns.
std::atomic<bool>* presenterDone = nullptr;
media::FullScreen* fullScreenShown = nullptr;

// Runs on the thread that set the timer, out of the message loop that full screen keeps going. It
// posts the key only once the presenter is done and the full-screen window exists; until then the
// next tick looks again.
void CALLBACK EndFullScreenWhenDone(HWND, UINT, UINT_PTR, DWORD) {
    if (*presenterDone && fullScreenShown->IsWindow())
        ::PostMessageW(fullScreenShown->Hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
}

// In device mode the presenting thread draws each new frame over the screen itself, holding the
// format's lock as it does.
TEST_F(VideoWindowTest, InDeviceModeFullScreenShowsEachNewFrameFromThePresenter) {
    site_.mode = core::DeviceMode::Device;
    // The frames differ in both colour and size, so the pixel on the screen and the format read at
    // the end each tell which of them was shown last.
    Picture first(64, 48), second(32, 24);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            first.Set(x, y, kRing);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            second.Set(x, y, kInside);
    media::CBufferControl queue;
    queue.Lock().AddBuffer(64, 48, first.bytes.data(), SYSTEMTIME{});
    state_.videoShown = true;
    core::StatusStore status;
    core::ColorStatic label;
    media::FullScreen fullScreen(queue, state_, site_);
    media::FramePresenter presenter(queue, state_, window_, fullScreen, status, label, site_);

    const POINT centre{::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2};
    // A null window gives the DC of the whole screen, so this reads what is really displayed,
    // whichever window drew it.
    auto screenPixel = [&] {
        HDC dc = ::GetDC(nullptr);
        const COLORREF c = ::GetPixel(dc, centre.x, centre.y);
        ::ReleaseDC(nullptr, dc);
        return c;
    };
    std::atomic<bool> done{false};
    bool drawnByPresenter = false;
    std::thread presenting([&] {
        // Until full screen runs, the presenter draws into the video window (and refreshes the
        // status line); then full screen takes the frames.
        for (int i = 0; i < 500; ++i) {
            const int before = site_.statusRefreshes;
            presenter.OnFrameReady();
            if (site_.statusRefreshes == before) break;
            ::Sleep(10);
        }
        // The second frame is added only after the first loop ends, which is when full screen has
        // taken over or after 500 tries. The first frame has no pixel of kInside.
        queue.Lock().AddBuffer(32, 24, second.bytes.data(), SYSTEMTIME{});
        for (int i = 0; i < 1000 && !drawnByPresenter; ++i) {  // up to 10 s under load
            const int before = site_.statusRefreshes;
            presenter.OnFrameReady();
            // Both halves are needed: the unchanged count says the frame did not go to the video
            // window, and the colour at the centre says the second frame reached the screen.
            drawnByPresenter = site_.statusRefreshes == before && screenPixel() == kInside;
            ::Sleep(10);
        }
        // Set even when the loop above gave up, so that full screen is still ended and the test
        // fails instead of hanging.
        done = true;
    });
    // The user-interface thread ends full screen by a key press once the presenter is through.
    presenterDone = &done;
    fullScreenShown = &fullScreen;
    // With a null window the system picks the timer's id, and KillTimer needs the id returned
    // here.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &EndFullScreenWhenDone);
    // The call comes back only after full screen has been ended, here by the posted Escape key.
    EXPECT_TRUE(fullScreen.FullScreenX());
    ::KillTimer(nullptr, timer);
    // drawnByPresenter is a plain bool written by the other thread, so it may be read only after
    // the join. The thread also uses locals of this test.
    presenting.join();

    EXPECT_TRUE(drawnByPresenter);
    // The header is copied out while the temporary lock is held. It must describe the second
    // frame, 32 by 24, and no longer the first one.
    const BITMAPINFOHEADER format = *state_.format.Lock();
    EXPECT_EQ(format.biWidth, 32);
    EXPECT_EQ(format.biHeight, 24);
}

TEST_F(VideoWindowTest, WithoutAPictureTheBackgroundShowsTheCaptionAndTheBorderItsColour) {
    window_.SetCaption(L"Connecting", RGB(255, 255, 255), media::CCurWnd::kBackground);
    window_.SetBackColour(RGB(0, 0, 128));
    window_.SetBorderColour(RGB(255, 255, 0));
    state_.recording = true;  // a colour set by the page wins over the recording's red
    ::UpdateWindow(window_.Hwnd());
    Pump();
    test::Canvas canvas(322, 242);
    ReadBack(canvas);
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(255, 255, 0));
    EXPECT_EQ(canvas.Pixel(5, 5), RGB(0, 0, 128));
    // How many pixels come out pure white depends on the font and its smoothing, so only a lower
    // bound is checked, in a rectangle around the middle of the window.
    EXPECT_GT(canvas.Count(RGB(255, 255, 255), RECT{100, 100, 222, 142}), 10);  // the caption's text
}

TEST_F(VideoWindowTest, TheCameraTipFollowsTheCurrentCameraAndTheRecording) {
    constexpr COLORREF kText = RGB(255, 255, 255), kBack = RGB(0, 0, 160);
    media::VideoOptions options(window_, site_);
    options.SetTipFormat(0, static_cast<int32_t>(kText), static_cast<int32_t>(kBack));  // 0: number and name
    options.ShowCameraName(true);
    // Messages are pumped first so that the tip has changed and painted itself. The corner pixel
    // shows its background, clear of the text.
    auto tipBack = [this] {
        Pump();
        HDC dc = ::GetDC(window_.TipWindow());
        const COLORREF c = ::GetPixel(dc, 0, 0);
        ::ReleaseDC(window_.TipWindow(), dc);
        return c;
    };

    site_.currentCamera = media::NamedCamera{1, L"Gate"};
    options.UpdateCameraCaption(false);
    // The camera number counts from zero but is shown from one with two digits, so camera 1 reads
    // 02. A space follows the name.
    EXPECT_EQ(window_.TipText(), L"02 Gate ");
    EXPECT_EQ(tipBack(), kBack);
    EXPECT_TRUE(::IsWindowVisible(window_.TipWindow()));
    // The argument says whether a recording runs. The recording's colour covers the one set by
    // SetTipFormat only for that time, and the next call with false brings the set colour back.
    options.UpdateCameraCaption(true);
    EXPECT_EQ(tipBack(), core::kRecordingTipBack);
    options.UpdateCameraCaption(false);
    EXPECT_EQ(tipBack(), kBack);

    // Busy connection settings leave the tip as it is; without server information it is empty.
    site_.currentCamera.reset();
    site_.connectionBusy = true;
    options.UpdateCameraCaption(false);
    // The camera is already gone at this point, so the old text shows that the busy settings
    // stopped the update. Had it gone through, the text would be empty, as it is below.
    EXPECT_EQ(window_.TipText(), L"02 Gate ");
    site_.connectionBusy = false;
    options.UpdateCameraCaption(false);
    EXPECT_EQ(window_.TipText(), L"");
}

TEST_F(VideoWindowTest, TheDisconnectTurnsTheCameraNameOffSoThatTheMenuItemTurnsItOnAgain) {
    media::VideoOptions options(window_, site_);
    EXPECT_EQ(options.ShowCameraName(true), 0);
    EXPECT_TRUE(site_.cameraNameMarked);
    // The menu item turns the present state over. If only its mark were cleared here and the name
    // stayed on, the next click would switch the name off.
    options.ResetCameraName();
    EXPECT_FALSE(options.CameraNameShown());
    EXPECT_FALSE(site_.cameraNameMarked);
    options.OnMenuCameraName();  // the unchecked item is clicked
    EXPECT_TRUE(options.CameraNameShown());
    EXPECT_TRUE(site_.cameraNameMarked);
}

TEST_F(VideoWindowTest, TheDirectDrawOptionAndItsMenuItem) {
    media::VideoOptions options(window_, site_);
    EXPECT_TRUE(options.DirectDrawEnabled());  // on from the start
    EXPECT_FALSE(options.EnableDirectDraw(false));
    EXPECT_FALSE(site_.directDrawMarked);

    // The menu item turns it over and notes the new state in the server list's settings file.
    const std::wstring ini = media::ServerListIniPath();
    ASSERT_FALSE(ini.empty());
    // The empty default tells a missing key from a noted 0. The key is written to the real
    // settings file, so the test ends by passing a null value, which deletes it.
    auto noted = [&] {
        wchar_t value[8] = {};
        ::GetPrivateProfileStringW(L"LIVEConfig", L"EnableDirectDraw", L"", value, 8, ini.c_str());
        return std::wstring(value);
    };
    // The option was switched off above, so the first click turns it on and notes 1, and the
    // second turns it off and notes 0.
    options.OnMenuDirectDraw();
    EXPECT_TRUE(options.DirectDrawEnabled());
    EXPECT_TRUE(site_.directDrawMarked);
    EXPECT_EQ(noted(), L"1");
    options.OnMenuDirectDraw();
    EXPECT_FALSE(options.DirectDrawEnabled());
    EXPECT_EQ(noted(), L"0");
    ::WritePrivateProfileStringW(L"LIVEConfig", L"EnableDirectDraw", nullptr, ini.c_str());
}

// The stream option word: the display options, the camera's defog and stabilizer, and the flag.
TEST(StreamOptionWord, EachInputHasItsBit) {
    // De-interlace is bit 0x1, de-block 0x2, and the two camera features are 0x200 and 0x400. The
    // fourth row adds up as 0x10000 + 0x200 + 0x4 + 0x1 = 0x10205. Switching directDraw off in the
    // last row leaves 0x4 set, so that bit does not belong to it.
    struct Case {
        media::DisplayOptions options;
        uint32_t cameraFeatures;
        // This input works in reverse: bit 0x10000 is set while the flag is false.
        bool flag;
        uint32_t word;
    } cases[] = {
        {{}, 0, true, 0x5},  // from the start: de-interlace and the option that is always on
        {{}, 0, false, 0x10005},
        {{.deInterlace = false, .deBlock = true}, 0, false, 0x10006},
        {{}, 1, false, 0x10205},
        {{}, 2, false, 0x10405},
        {{}, 0xFF, true, 0x00605},  // only the feature word's two low bits count
        {{.directDraw = false, .deInterlace = false}, 0, true, 0x4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(media::StreamOptionWord(c.options, c.cameraFeatures, c.flag), c.word) << std::hex << c.word;
}

// The word the control sends: the flag is on from the start; the login's clear and the viewer's key
// change it.
TEST_F(VideoWindowTest, TheStreamOptionWordSentFollowsTheFlag) {
    std::vector<uint32_t> sent;
    // The camera features are fixed at zero, so the words can differ only by the flag.
    media::VideoOptions options(
        window_, site_, {.cameraFeatures = [] { return 0u; }, .send = [&](uint32_t word) { sent.push_back(word); }});
    options.OnMsgSendStreamOptions(0, 0);
    // Changing the flag sends nothing by itself: the three words recorded come from the three
    // message calls.
    options.ClearStreamOptionFlag();
    options.OnMsgSendStreamOptions(0, 0);
    options.SetStreamOptionFlag(true);
    options.OnMsgSendStreamOptions(0, 0);
    EXPECT_EQ(sent, (std::vector<uint32_t>{0x5, 0x10005, 0x5}));
}

// SendMessage calls the window procedure directly, so no pumping is needed. A press gives the
// Mouse event first and the On event second, a double click the other way round, and the middle
// button gives none, which leaves four.
TEST_F(VideoWindowTest, MouseMessagesBecomeTheHostsEventsInOrder) {
    ::SendMessageW(window_.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 34));
    ::SendMessageW(window_.Hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(1, 2));
    ::SendMessageW(window_.Hwnd(), WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(1, 2));
    using E = core::EventId;
    // The display's own pointer may pass over the window meanwhile: its moves are not these.
    std::erase_if(events_, [](const Event& e) { return e.event == E::OCXMouseMove; });
    // An ASSERT, because the lines below index the list and must not run with fewer entries.
    ASSERT_EQ(events_.size(), 4u);
    EXPECT_EQ(events_[0].event, E::MouseLButtonDown);
    EXPECT_EQ(events_[0].x, 12);
    EXPECT_EQ(events_[0].y, 34);
    EXPECT_EQ(events_[1].event, E::OnLButtonDown);
    EXPECT_EQ(events_[2].event, E::OnDBClick);
    EXPECT_EQ(events_[3].event, E::MouseLButtonDblClk);
}

}  // namespace

namespace {

// False means that the control did not open a full screen of its own but passed the request on.
TEST_F(VideoWindowTest, FullScreenInAViewerModeIsTheViewersAndAnswersFalse) {
    media::CBufferControl queue;
    state_.videoShown = true;
    media::FullScreen fullScreen(queue, state_, site_);
    std::vector<std::wstring> told;
    test::FakeViewerLink viewer(told);
    viewer.multiViewer = true;
    fullScreen.AttachViewer(&viewer);
    EXPECT_FALSE(fullScreen.FullScreenX());
    EXPECT_EQ(told, (std::vector<std::wstring>{L"multi 38 1 -", L"viewer 38 1 -"}));
    told.clear();
    // Without a playing picture the multi-viewer is still told, but the viewer no longer is.
    site_.playing = false;
    EXPECT_FALSE(fullScreen.FullScreenX());
    EXPECT_EQ(told, (std::vector<std::wstring>{L"multi 38 1 -"}));
}

TEST_F(VideoWindowTest, TheCameraTipInAViewerModeIsTheViewersWhileACameraIsSelected) {
    media::VideoOptions options(window_, site_);
    std::vector<std::wstring> told;
    test::FakeViewerLink viewer(told);
    viewer.multiViewer = true;
    options.AttachViewer(&viewer);
    // The format 3 is what the viewers receive as the tip's value. The three ShowTipMessage calls
    // give 0 while no camera is selected, 3 once one is, and 0 when the tip is turned off, each
    // told to both viewers.
    options.SetTipFormat(3, 0, 0);
    options.ShowTipMessage(true);
    site_.currentCamera = media::NamedCamera{1, L"Gate"};
    options.ShowTipMessage(true);
    options.ShowTipMessage(false);
    const std::vector<std::wstring> expected{L"viewer 2 0 -", L"multi 2 0 -",  L"viewer 2 3 -",
                                             L"multi 2 3 -",  L"viewer 2 0 -", L"multi 2 0 -"};
    EXPECT_EQ(told, expected);
    // The answer is 0 until the camera name is turned on, then the format set above.
    EXPECT_EQ(options.ViewerNameTip(), 0);
    options.ShowCameraName(true);
    EXPECT_EQ(options.ViewerNameTip(), 3);
}

}  // namespace
