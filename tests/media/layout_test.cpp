#include "media/layout.h"

#include <gtest/gtest.h>

#include "fake_site.h"

namespace {

using media::FrameSize;

bool Same(const RECT& a, const RECT& b) {
    return ::EqualRect(&a, &b) != FALSE;
}

TEST(Layout, RelayoutCentresTheDefaultPictureAndKeepsTheInitialControlSize) {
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
    EXPECT_TRUE(Same(media::RelayoutPlacement({640, 480}, false, {}, {}).video, RECT{20, 41, 340, 281}));
    EXPECT_TRUE(Same(media::RelayoutPlacement({160, 120}, false, {}, {}).video, RECT{100, 101, 260, 221}));
    // A control made without a size of its own is not resized.
    EXPECT_FALSE(media::RelayoutPlacement({320, 240}, false, {}, SIZE{10, 300}).hostSize);
}

TEST(Layout, FixedSizeFillsTheControlWithoutACaption) {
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
    EXPECT_EQ(media::ImageSizePlacement({320, 240}, false).kind, media::ImageLayoutKind::Relayout);
    EXPECT_EQ(media::ImageSizePlacement({720, 480}, true).kind, media::ImageLayoutKind::None);
}

TEST(Layout, TheNearestReceiveWidthWinsAndTheLaterOfEqualsIsTaken) {
    const FrameSize three[] = {{352, 240}, {704, 480}, {720, 480}};
    EXPECT_EQ(media::NearestReceiveSize({352, 240}, 700, three), (FrameSize{704, 480}));
    const FrameSize two[] = {{704, 480}, {720, 480}};
    EXPECT_EQ(media::NearestReceiveSize({352, 240}, 712, two), (FrameSize{720, 480}));
    const FrameSize distant[] = {{1280, 960}};
    EXPECT_EQ(media::NearestReceiveSize({352, 240}, 300, distant), (FrameSize{352, 240}));
}

class LayoutTest : public ::testing::Test {
  protected:
    LayoutTest() {
        site_.cameras[{core::CameraList::First, 0}] =
            media::CameraCaps{true, {{15, {{352, 240}, {704, 480}, {720, 480}}}}, {}, {}};
        connection_.Lock()->camera = 0;
    }
    std::atomic<bool> closing_{false};
    media::ViewState state_{closing_};
    test::FakeSite site_;
    struct : media::VideoMouseSink {
        void OnVideoMouse(media::VideoMouseEvent, WPARAM, int, int) override {}
        IUnknown* KeepOwnerAlive() noexcept override { return nullptr; }
    } mouse_;
    media::CCurWnd video_{state_, mouse_, false};
    core::ColorStatic caption_;
    media::ImageSize image_;
    win::Guarded<core::ConnectionSettings> connection_;
    std::atomic<int> stream_{0};
    media::Layout layout_{video_, caption_, image_, state_, connection_, stream_, site_};
};

TEST_F(LayoutTest, AutoReceiveSizeAsksForTheNearestSupportedResolution) {
    image_.Update({352, 240});
    EXPECT_EQ(layout_.OnMsgAutoReceiveSize(700, 480), 1);
    ASSERT_EQ(site_.client.requests.size(), 1u);
    EXPECT_EQ(site_.client.requests[0], L"resolution 0 0 0 704 480 0 8330 0");
}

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
    stream_ = 3;  // no such stream
    EXPECT_EQ(layout_.OnMsgAutoReceiveSize(700, 480), 0);
    EXPECT_TRUE(site_.client.requests.empty());
}

TEST_F(LayoutTest, ARequestForTheReceiveSizeIsTakenOnceAndOnlyWhenEnabled) {
    layout_.RequestReceiveSize();
    EXPECT_FALSE(layout_.TakeReceiveSizeRequest());
    layout_.AutoChangeReceiveImgSize(true, 1, 1, 0, 0);
    EXPECT_TRUE(layout_.TakeReceiveSizeRequest());
    EXPECT_FALSE(layout_.TakeReceiveSizeRequest());
}

TEST_F(LayoutTest, ChangeSizeXNeedsFixSize) {
    EXPECT_FALSE(layout_.ChangeSizeX(640, 480));
    site_.fixSize = true;
    EXPECT_TRUE(layout_.ChangeSizeX(640, 480));
    EXPECT_EQ(site_.fixed.cx, 640);
    ASSERT_EQ(site_.sizeRequests.size(), 1u);
    EXPECT_EQ(site_.sizeRequests[0].cy, 480);
}

TEST_F(LayoutTest, ResetSizeForgetsTheImageSize) {
    image_.Update({720, 480});
    EXPECT_EQ(layout_.GetCurrentImageWidth(), 720);
    layout_.OnMsgResetSize(0, 0);
    EXPECT_EQ(layout_.GetCurrentImageWidth(), 0);
    EXPECT_EQ(layout_.GetCurrentImageHeight(), 0);
}

}  // namespace
