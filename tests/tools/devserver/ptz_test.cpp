// The development server's PTZ on a clock of the test's own: who holds control, how a camera's view
// moves and stops, and what its Pelco-D dome makes of the bytes it hears.
#include "ptz.h"

#include <gtest/gtest.h>

#include "pictures.h"

namespace {

using namespace devserver::ptz;
using Kind = Arbiter::NoticeKind;
using Notice = Arbiter::Notice;

constexpr Ms kHold = 5000;
constexpr Arbiter::Client kFirst = 1, kSecond = 2, kThird = 3;

TEST(PTZArbiter, OneHoldsTheOthersWaitAndSilenceHandsControlOn) {
    Arbiter arbiter(kHold);
    std::vector<Notice> told;
    ASSERT_TRUE(arbiter.Ask(kFirst, 0, 1000, true, told));
    EXPECT_EQ(told, (std::vector<Notice>{{kFirst, Kind::Held, 0, 5}}));

    told.clear();
    EXPECT_FALSE(arbiter.Ask(kSecond, 0, 3000, true, told));
    EXPECT_EQ(told, (std::vector<Notice>{{kSecond, Kind::Waiting, 0, 3}})) << "the first's hold runs out at 6000";
    EXPECT_TRUE(arbiter.Ask(kSecond, 1, 3000, false, told)) << "other cameras are free";
    arbiter.Release(kSecond, 1, 3000, told);

    // The holder's keep-alive renews the hold, and the wait told grows with it.
    told.clear();
    EXPECT_TRUE(arbiter.Ask(kFirst, 0, 4000, false, told));
    EXPECT_TRUE(told.empty()) << "a move of the holder tells nothing";
    EXPECT_FALSE(arbiter.Ask(kSecond, 0, 4500, true, told));
    EXPECT_EQ(told.back(), (Notice{kSecond, Kind::Waiting, 0, 5}));
    EXPECT_FALSE(arbiter.Ask(kThird, 0, 4600, true, told));

    // Silent past the hold time: taken back, and handed to the first waiter still asking.
    told.clear();
    arbiter.Tick(8999, told);
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(arbiter.Ask(kSecond, 0, 8999, true, told));
    told.clear();
    arbiter.Tick(9000, told);
    EXPECT_EQ(told, (std::vector<Notice>{{kFirst, Kind::TakenBack, 0, 0}, {kSecond, Kind::Held, 0, 5}}));
    EXPECT_EQ(arbiter.Holder(0), kSecond);
    told.clear();
    EXPECT_FALSE(arbiter.Ask(kFirst, 0, 9100, true, told)) << "the old holder now waits";

    // The third stopped asking at 4600: it fell silent waiting and is passed over.
    told.clear();
    arbiter.Release(kSecond, 0, 9700, told);
    EXPECT_EQ(told, (std::vector<Notice>{{kFirst, Kind::Held, 0, 5}}));
    told.clear();
    arbiter.Leave(kFirst, 9800, told);
    EXPECT_FALSE(arbiter.Holder(0));
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(arbiter.Ask(kThird, 0, 9900, false, told));
}

TEST(PTZArbiter, TheChangesOfHandsAreCollectedForTheCameraToStop) {
    Arbiter arbiter(kHold);
    std::vector<Notice> told;
    arbiter.Ask(kFirst, 2, 0, false, told);
    arbiter.Ask(kFirst, 2, 100, false, told);
    EXPECT_EQ(arbiter.TakeChanged(), std::vector<int>{2});
    arbiter.Tick(100 + kHold, told);
    EXPECT_EQ(arbiter.TakeChanged(), std::vector<int>{2}) << "taken back";
    EXPECT_TRUE(arbiter.TakeChanged().empty());
}

TEST(PTZMount, MovesWhileHeldAndStopsAtTheStopOrTheLeaseEnd) {
    Mount mount;
    mount.Move({100, -200, 0}, 1000);
    EXPECT_EQ(mount.At(1500), (View{50, -100, 1000}));
    EXPECT_TRUE(mount.Moving(1500));
    mount.Stop(2000);
    EXPECT_EQ(mount.At(2000), (View{100, -200, 1000}));
    EXPECT_EQ(mount.At(9000), mount.At(2000));
    EXPECT_FALSE(mount.Moving(9000));

    // A leased move ends by itself; renewing it carries on from where it is.
    mount.Move({-400, 0, 0}, 10000, 10000 + kMoveLeaseMs);
    EXPECT_EQ(mount.At(20000).pan, 100 - 400 * static_cast<int>(kMoveLeaseMs) / 1000 + kPanTurn);
    EXPECT_FALSE(mount.Moving(10000 + kMoveLeaseMs));

    // Pan wraps round, tilt and zoom stop at their ends.
    mount.Jump({990, 300, 3900}, 0);
    mount.Move({100, 1000, 1000}, 0);
    EXPECT_EQ(mount.At(1000), (View{90, kTiltLimit, kZoomTele}));
}

TEST(PTZMount, ServerRouteSpeedsLoseTheClientsOffset) {
    for (auto [speed, step] : {std::pair{0, 0}, {4, 4}, {14, 4}, {24, 4}, {10, 0}, {99, 5}, {-3, 0}})
        EXPECT_EQ(ServerRouteStep(speed), step) << speed;
    EXPECT_LT(PanTiltRate(0), PanTiltRate(5));
}

// Frames written out by hand: FF, address, command 1, command 2, data 1, data 2, checksum.
constexpr std::uint8_t kRight[] = {0xFF, 0x01, 0x00, 0x02, 0x20, 0x00, 0x23};
constexpr std::uint8_t kUpLeft[] = {0xFF, 0x01, 0x00, 0x0C, 0x10, 0x3F, 0x5C};
constexpr std::uint8_t kStop[] = {0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01};
constexpr std::uint8_t kSetPreset3[] = {0xFF, 0x01, 0x00, 0x03, 0x00, 0x03, 0x07};
constexpr std::uint8_t kGoToPreset3[] = {0xFF, 0x01, 0x00, 0x07, 0x00, 0x03, 0x0B};
constexpr std::uint8_t kRightAddress2[] = {0xFF, 0x02, 0x00, 0x02, 0x20, 0x00, 0x24};

TEST(PelcoD, FramesComeOutHoweverTheBytesAreSplitAndNoiseIsSkipped) {
    PelcoDReader reader;
    EXPECT_TRUE(reader.Feed(wire::ByteView(kRight, 3)).empty());
    EXPECT_EQ(reader.Feed(wire::ByteView(kRight + 3, 4)), (std::vector<PelcoDFrame>{{1, 0, 2, 0x20, 0}}));

    wire::Bytes noisy = {0x12, 0xFF, 0x01, 0x00, 0x02, 0x20, 0x00, 0x99};  // a bad checksum
    noisy.insert(noisy.end(), std::begin(kUpLeft), std::end(kUpLeft));
    noisy.insert(noisy.end(), std::begin(kStop), std::end(kStop));
    EXPECT_EQ(reader.Feed(noisy), (std::vector<PelcoDFrame>{{1, 0, 0x0C, 0x10, 0x3F}, {1, 0, 0, 0, 0}}));
}

TEST(PelcoD, TheDomeMovesUntilTheStopAndKeepsItsPresets) {
    PelcoDDome dome(1);
    Mount mount;
    dome.Hear(kRight, mount, 0);
    EXPECT_EQ(mount.At(1000).pan, PelcoDRate(0x20));
    EXPECT_EQ(mount.At(60000).pan, 60 * PelcoDRate(0x20) % kPanTurn) << "a dome moves until it is told to stop";
    dome.Hear(kStop, mount, 2000);
    const View stopped = mount.At(2000);
    EXPECT_EQ(mount.At(9000), stopped);

    dome.Hear(kSetPreset3, mount, 9000);
    dome.Hear(kUpLeft, mount, 9000);
    EXPECT_LT(mount.At(9500).pan, stopped.pan);
    EXPECT_GT(mount.At(9500).tilt, stopped.tilt);
    dome.Hear(kGoToPreset3, mount, 9500);
    EXPECT_EQ(mount.At(20000), stopped);

    dome.Hear(kRightAddress2, mount, 20000);
    EXPECT_FALSE(mount.Moving(21000)) << "another address is not this dome";
}

TEST(PTZPicture, TheLandmarkShowsWhereTheCameraLooks) {
    constexpr int kWidth = 320, kHeight = 240;
    const auto at = [](const std::vector<std::uint8_t>& rgb, int x, int y) {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
        return p[0] == devserver::kLandmarkColour.r && p[1] == devserver::kLandmarkColour.g &&
               p[2] == devserver::kLandmarkColour.b;
    };
    // The ring's left edge: the middle at home, a tenth of the width further left after panning right
    // by 100, and lower after tilting up.
    const int half = kHeight / 6 / 2;
    EXPECT_TRUE(at(devserver::TestPicture(0, 0, kWidth, kHeight), kWidth / 2 - half, kHeight / 2));
    const std::vector<std::uint8_t> panned = devserver::TestPicture(0, 0, kWidth, kHeight, {100, 0, 1000});
    EXPECT_FALSE(at(panned, kWidth / 2 - half, kHeight / 2));
    EXPECT_TRUE(at(panned, kWidth / 2 - kWidth / 10 - half, kHeight / 2));
    const devserver::Landmark tilted = devserver::LandmarkIn({0, 100, 1000}, kWidth, kHeight);
    EXPECT_EQ(tilted.y, kHeight / 2 + kHeight / 10);
    EXPECT_GT(devserver::LandmarkIn({0, 0, 2000}, kWidth, kHeight).side,
              devserver::LandmarkIn({}, kWidth, kHeight).side);
    // Turned away by more than half a turn, it comes back in from the other side.
    EXPECT_TRUE(at(devserver::TestPicture(0, 0, kWidth, kHeight, {kPanTurn - 100, 0, 1000}),
                   kWidth / 2 + kWidth / 10 - half, kHeight / 2));
}

TEST(PTZFormat, SerialBytesAsUpperCaseHex) {
    EXPECT_EQ(Hex(kUpLeft), "FF 01 00 0C 10 3F 5C");
    EXPECT_EQ(Hex({}), "");
}

}  // namespace
