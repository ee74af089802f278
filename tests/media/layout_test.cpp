/*
 * Checks where the picture, its caption and the control go, in two stages. The first tests call
 * the placement functions directly, which turn sizes and flags into rectangles without any window.
 * The later ones drive a Layout built by LayoutRig: they set the image size, the view state and
 * the fake site's fields, call the layout as a message or menu item would, and read the outcome
 * from the site's size requests and marks, the fake client's requests and the messages posted to a
 * window.
 */
#include "media/layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/private_messages.h"

#include "layout_rig.h"

namespace {

using media::FrameSize;

// RECT has no comparison operator of its own; this compares all four edges.
bool Same(const RECT& a, const RECT& b) {
    return ::EqualRect(&a, &b) != FALSE;
}

TEST(Layout, RelayoutCentresTheDefaultPictureAndKeepsTheInitialControlSize) {
    // The arguments are the picture, whether the size is fixed, the fixed size and the initial
    // control size. The picture is centred across the control: (400 - 320) / 2 = 20. The caption
    // reaches one pixel past it on either side.
    const auto p = media::RelayoutPlacement({320, 240}, false, SIZE{320, 240}, SIZE{400, 300});
    EXPECT_TRUE(Same(p.video, RECT{20, 41, 340, 281}));
    ASSERT_TRUE(p.caption);
    EXPECT_TRUE(Same(*p.caption, RECT{19, 14, 341, 36}));
    ASSERT_TRUE(p.hostSize);
    EXPECT_EQ(p.hostSize->cx, 400);
    EXPECT_EQ(p.hostSize->cy, 300);
    EXPECT_TRUE(p.announceSize);
}

TEST(Layout, RelayoutNeverGrowsThePictureBeyondTheDefaultAndCentresSmallerOnes) {
    // 640 x 480 is brought down to the default 320 x 240 area at 20, 41. A 160 x 120 picture keeps
    // its size and is centred in that area: 20 + (320 - 160) / 2 = 100 and 41 + (240 - 120) / 2 =
    // 101.
    EXPECT_TRUE(Same(media::RelayoutPlacement({640, 480}, false, {}, {}).video, RECT{20, 41, 340, 281}));
    EXPECT_TRUE(Same(media::RelayoutPlacement({160, 120}, false, {}, {}).video, RECT{100, 101, 260, 221}));
    // A control made without a size of its own is not resized.
    EXPECT_FALSE(media::RelayoutPlacement({320, 240}, false, {}, SIZE{10, 300}).hostSize);
}

TEST(Layout, FixedSizeFillsTheControlWithoutACaption) {
    // With a fixed size the fixed 640 x 360 counts and the initial 400 x 300 is ignored.
    const auto p = media::RelayoutPlacement({320, 240}, true, SIZE{640, 360}, SIZE{400, 300});
    EXPECT_TRUE(Same(p.video, RECT{0, 0, 640, 360}));
    EXPECT_FALSE(p.caption);
    ASSERT_TRUE(p.hostSize);
    EXPECT_EQ(p.hostSize->cx, 640);
    EXPECT_FALSE(p.announceSize);
}

TEST(Layout, ImageSizesGrowTheControlAroundThePicture) {
    struct Case {
        FrameSize image;
        SIZE control;
        RECT video;
    };
    // The control is 40 wider and 80 higher than the picture as shown: 720 x 480 gives 760 x 560.
    // 704 x 288 is shown as 704 x 576, which gives 744 x 656, and 640 x 240 is likewise shown 480
    // high.
    const Case cases[] = {
        {{704, 288}, {744, 656}, {20, 42, 724, 618}},  // a field format, shown at twice its height
        {{720, 480}, {760, 560}, {20, 42, 740, 522}},
        {{640, 240}, {680, 560}, {20, 42, 660, 522}},
        {{176, 144}, {216, 224}, {20, 42, 196, 186}},
    };
    for (const Case& c : cases) {
        const auto layout = media::ImageSizePlacement(c.image, false);
        ASSERT_EQ(layout.kind, media::ImageLayoutKind::Placed);
        const media::Placement& p = layout.placement;
        EXPECT_EQ(p.hostSize->cx, c.control.cx) << c.image.width << "x" << c.image.height;
        EXPECT_EQ(p.hostSize->cy, c.control.cy);
        EXPECT_TRUE(Same(p.video, c.video));
        EXPECT_TRUE(Same(*p.caption, RECT{19, 14, c.video.right, 36}));
    }
    // The default picture size is left to the ordinary relayout, and a control of fixed size does
    // not follow the picture at all.
    EXPECT_EQ(media::ImageSizePlacement({320, 240}, false).kind, media::ImageLayoutKind::Relayout);
    EXPECT_EQ(media::ImageSizePlacement({720, 480}, true).kind, media::ImageLayoutKind::None);
}

TEST(Layout, TheMegaPixelOptionHalvesLargePicturesInTheViewer) {
    struct Case {
        FrameSize image;
        bool option, choice, stopping;
        std::optional<RECT> window;  // nothing: the viewer is left as it is
        // True turns the half-size view on, false ends it, and empty means that the placement says
        // nothing about it.
        std::optional<bool> halfSizeView;
    };
    // A picture counts as large once it exceeds 800 x 600, so 801 x 600 is halved, with the odd
    // width rounded down to 400. Half of 2048 x 1536 would be 1024 x 768 and is held to 800 x 600.
    // While stopping, a large picture with option and choice on yields no placement.
    const Case cases[] = {
        {{1600, 1200}, false, true, false, RECT{0, 0, 1600, 1200}, {}},  // no option: the picture's own size
        {{1600, 1200}, true, true, false, RECT{0, 0, 800, 600}, true},
        {{2048, 1536}, true, true, false, RECT{0, 0, 800, 600}, true},  // half, but no more than 800 x 600
        {{1280, 1024}, true, true, false, RECT{0, 0, 640, 512}, true},
        {{801, 600}, true, true, false, RECT{0, 0, 400, 300}, true},
        {{1600, 1200}, true, false, false, RECT{0, 0, 1600, 1200}, {}},  // the choice is off
        {{1600, 1200}, true, true, true, std::nullopt, {}},              // stopping
        {{1600, 1200}, true, false, true, RECT{0, 0, 1600, 1200}, {}},
        {{800, 600}, true, true, false, RECT{0, 0, 800, 600}, false},  // fits: the view ends, the choice stays
        {{640, 480}, true, true, true, RECT{0, 0, 640, 480}, {}},
        {{640, 480}, true, false, false, RECT{0, 0, 640, 480}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.width << "x" << c.image.height << " option " << c.option
                                        << " choice " << c.choice << " stopping " << c.stopping);
        const auto layout = media::ViewerImagePlacement(c.image, c.option, c.choice, c.stopping);
        ASSERT_EQ(layout.has_value(), c.window.has_value());
        // Without a placement there is nothing further to compare.
        if (!layout) continue;
        EXPECT_TRUE(Same(layout->window, *c.window));
        EXPECT_EQ(layout->halfSizeView, c.halfSizeView);
    }
}

TEST(Layout, TheNearestReceiveWidthWinsAndTheLaterOfEqualsIsTaken) {
    // The arguments are the present size, the wanted width and the sizes on offer. For 700, 704 is
    // 4 away and 720 is 20 away.
    const FrameSize three[] = {{352, 240}, {704, 480}, {720, 480}};
    EXPECT_EQ(media::NearestReceiveSize({352, 240}, 700, three), (FrameSize{704, 480}));
    // 704 and 720 are both 8 away from 712, and the later entry wins.
    const FrameSize two[] = {{704, 480}, {720, 480}};
    EXPECT_EQ(media::NearestReceiveSize({352, 240}, 712, two), (FrameSize{720, 480}));
    // The present size competes as well: 352 is 52 away from 300 and 1280 is 980 away, so nothing
    // changes.
    const FrameSize distant[] = {{1280, 960}};
    EXPECT_EQ(media::NearestReceiveSize({352, 240}, 300, distant), (FrameSize{352, 240}));
}

// A window that the layout posts its messages to.
struct Window {
    // A message-only window is never shown but can be posted to, which is all that the layout
    // needs here.
    Window() : hwnd(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
    ~Window() { ::DestroyWindow(hwnd); }
    // The wParams of the WM_OCX_HALF_SIZE messages posted since the last call.
    std::vector<WPARAM> HalfSizePosts() {
        std::vector<WPARAM> posted;
        MSG msg;
        // Empties the window's queue and drops other messages, so a second call sees only newer
        // posts. PeekMessage reads the calling thread's queue, so this must run on the thread that
        // made the window.
        while (::PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE))
            if (msg.message == ombrix::WM_OCX_HALF_SIZE) posted.push_back(msg.wParam);
        return posted;
    }
    HWND hwnd;
};

// Each test gets a fresh rig, set up with one known camera in the first list that offers three
// sizes, and with that camera selected in the connection settings.
class LayoutTest : public ::testing::Test, protected test::LayoutRig {
  protected:
    LayoutTest() {
        site_.cameras[{core::CameraList::First, 0}] =
            media::CameraCaps{true, {{15, {{352, 240}, {704, 480}, {720, 480}}}}, {}, {}};
        connection_.Lock()->camera = 0;
    }
};

TEST_F(LayoutTest, AutoReceiveSizeAsksForTheNearestSupportedResolution) {
    image_.Update({352, 240});
    EXPECT_EQ(layout_.OnMsgAutoReceiveSize(700, 480), 1);
    ASSERT_EQ(site_.client.requests.size(), 1u);
    EXPECT_EQ(site_.client.requests[0], L"resolution 0 0 0 704 480 0 8330 0");
}

// Each obstacle is removed before the next is set, so every 0 has a single cause: the device mode,
// a running recording, an unchanged size, the second camera list, and a stream that the camera
// lacks. None of them may reach the client.
TEST_F(LayoutTest, AutoReceiveSizeIsDroppedWhereItCannotApply) {
    image_.Update({352, 240});
    site_.mode = core::DeviceMode::Device;
    EXPECT_EQ(layout_.OnMsgAutoReceiveSize(700, 480), 0);
    site_.mode = core::DeviceMode::Server;
    state_.recording = true;
    EXPECT_EQ(layout_.OnMsgAutoReceiveSize(700, 480), 0);
    state_.recording = false;
    EXPECT_EQ(layout_.OnMsgAutoReceiveSize(352, 240), 0);  // the size it has
    connection_.Lock()->cameraList = core::CameraList::Second;
    EXPECT_EQ(layout_.OnMsgAutoReceiveSize(700, 480), 0);
    connection_.Lock()->cameraList = core::CameraList::First;
    state_.stream = 3;  // no such stream
    EXPECT_EQ(layout_.OnMsgAutoReceiveSize(700, 480), 0);
    EXPECT_TRUE(site_.client.requests.empty());
}

TEST_F(LayoutTest, ARequestForTheReceiveSizeIsTakenOnceAndOnlyWhenEnabled) {
    layout_.RequestReceiveSize();
    EXPECT_FALSE(image_.TakeReceiveSizeRequest());
    // Enabling leaves a request behind by itself; the one made while disabled was not kept. Taking
    // the request clears it.
    layout_.AutoChangeReceiveImgSize(true, 1, 1, 0, 0);
    EXPECT_TRUE(image_.TakeReceiveSizeRequest());
    EXPECT_FALSE(image_.TakeReceiveSizeRequest());
}

TEST_F(LayoutTest, ChangeSizeXNeedsFixSize) {
    // The refused call must not ask for a size either: one request is expected after both calls.
    EXPECT_FALSE(layout_.ChangeSizeX(640, 480));
    site_.fixSize = true;
    EXPECT_TRUE(layout_.ChangeSizeX(640, 480));
    EXPECT_EQ(site_.fixed.cx, 640);
    ASSERT_EQ(site_.sizeRequests.size(), 1u);
    EXPECT_EQ(site_.sizeRequests[0].cy, 480);
}

// The zoom menu's mega-pixel view in the control's own display: on, the control is laid out for a
// 720 x 480 picture; off, for the picture's own size. The mark and the half-size message follow.
TEST_F(LayoutTest, MegaPixelViewItemTurnsTheViewOverAndLaysThePictureOut) {
    Window owner;
    // The fake site has no window by default, and the half-size posts need one that can be read
    // back.
    site_.window = owner.hwnd;
    layout_.EnableAutoScreenSize(true);
    image_.Update({352, 240});
    layout_.SetMegaPixelOption(1);
    EXPECT_TRUE(layout_.MegaPixelOption());

    layout_.OnMenuMegaPixelView();
    EXPECT_TRUE(site_.megaPixelMarked);
    EXPECT_TRUE(layout_.HalfSizeChoice());
    layout_.OnMenuMegaPixelView();
    EXPECT_FALSE(site_.megaPixelMarked);
    EXPECT_FALSE(layout_.HalfSizeChoice());
    ASSERT_EQ(site_.sizeRequests.size(), 2u);
    // 720 + 40 and 480 + 80 for the view turned on, then 352 + 40 and 240 + 80 for the picture's
    // own size.
    EXPECT_EQ(site_.sizeRequests[0].cx, 760);
    EXPECT_EQ(site_.sizeRequests[0].cy, 560);
    EXPECT_EQ(site_.sizeRequests[1].cx, 392);
    EXPECT_EQ(site_.sizeRequests[1].cy, 320);
    EXPECT_EQ(owner.HalfSizePosts(), (std::vector<WPARAM>{1, 0}));

    // A camera switch ends the view but keeps the choice; a switch to the first list turns it on.
    layout_.OnMenuMegaPixelView();
    // Removes the mark and posts 0 but leaves the choice on. The next menu call therefore turns
    // the view on again, which shows that the menu goes by the mark and not by the choice.
    layout_.MegaPixelViewOff();
    EXPECT_FALSE(site_.megaPixelMarked);
    EXPECT_TRUE(layout_.HalfSizeChoice());
    layout_.OnMenuMegaPixelView();
    layout_.OnMenuMegaPixelView();
    EXPECT_FALSE(layout_.HalfSizeChoice());
    // Sets the choice back to on without posting: the four messages below come from the three menu
    // calls and MegaPixelViewOff.
    layout_.ResetHalfSizeChoice();
    EXPECT_TRUE(layout_.HalfSizeChoice());
    EXPECT_EQ(owner.HalfSizePosts(), (std::vector<WPARAM>{1, 0, 1, 0}));
}

TEST_F(LayoutTest, ResetSizeForgetsTheImageSize) {
    image_.Update({720, 480});
    EXPECT_EQ(layout_.GetCurrentImageWidth(), 720);
    layout_.OnMsgResetSize(0, 0);
    EXPECT_EQ(layout_.GetCurrentImageWidth(), 0);
    EXPECT_EQ(layout_.GetCurrentImageHeight(), 0);
}

}  // namespace
