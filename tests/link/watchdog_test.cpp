#include "link/watchdog.h"

#include "core/server_information.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::StatusCode;
using link::ReconnectWatchdog;

struct Recorder final : link::TimerActions {
    std::vector<std::string> actions;
    std::vector<int32_t> countDowns;
    void DropStream() override { actions.push_back("disconnect"); }
    void ShowReconnecting() override { actions.push_back("notice"); }
    void Reconnect() override { actions.push_back("reconnect"); }
    void RestartRateWindows() override { actions.push_back("rates"); }
    void FireCountDown(int32_t seconds) override { countDowns.push_back(seconds); }
    void GuestTimedOut() override { actions.push_back("timeout"); }
};

// `seconds` ticks of a stream that delivers no frame; the actions of each tick, by tick number.
std::vector<std::pair<int, std::string>> Stall(ReconnectWatchdog& dog, int seconds, int32_t interval = 20,
                                               bool autoReConnect = true, int32_t maxRetries = -1) {
    std::vector<std::pair<int, std::string>> out;
    for (int t = 1; t <= seconds; ++t) {
        Recorder r;
        dog.Tick(interval, {StatusCode::Reconnecting, false, autoReConnect, maxRetries}, r);
        for (auto& a : r.actions)
            out.emplace_back(t, a);
    }
    return out;
}

TEST(ReconnectWatchdog, DropsAStalledStreamShowsTheNoticeAndReconnects) {
    ReconnectWatchdog dog;
    using Timeline = std::vector<std::pair<int, std::string>>;
    // Interval 20: the stall reaches 15 at the 15th tick (disconnect and notice), the notice
    // counts on, and the reconnect comes when the count reaches 20.
    EXPECT_EQ(Stall(dog, 17), (Timeline{{15, "disconnect"}, {15, "notice"}, {16, "notice"}, {17, "reconnect"}}));
    EXPECT_EQ(dog.Stall(), 0);
}

TEST(ReconnectWatchdog, RaisesAShortIntervalAndKeepsTheRaisedValue) {
    ReconnectWatchdog dog;
    Recorder r;
    int32_t interval = 10;
    dog.Tick(interval, {StatusCode::Stopped, false, true, -1}, r);
    EXPECT_EQ(interval, 20);
    interval = 70;
    dog.Tick(interval, {StatusCode::Stopped, false, true, -1}, r);
    EXPECT_EQ(interval, 70);
}

TEST(ReconnectWatchdog, CountsOnlyWatchedStatusesAndFramesRestart) {
    ReconnectWatchdog dog;
    Recorder r;
    int32_t interval = 20;
    for (int i = 0; i < 30; ++i)
        dog.Tick(interval, {StatusCode::Stopped, false, true, -1}, r);
    EXPECT_TRUE(r.actions.empty());
    for (int i = 0; i < 10; ++i)
        dog.Tick(interval, {StatusCode::NewFrame, false, true, -1}, r);
    EXPECT_EQ(dog.Stall(), 10);
    dog.Tick(interval, {StatusCode::NewFrame, true, true, -1}, r);
    EXPECT_EQ(dog.Stall(), 0);
}

TEST(ReconnectWatchdog, RestartsTheRateWindowsEveryEleventhSecondWithFrames) {
    ReconnectWatchdog dog;
    Recorder r;
    int32_t interval = 70;
    for (int i = 0; i < 22; ++i)
        dog.Tick(interval, {StatusCode::NewFrame, true, true, -1}, r);
    EXPECT_EQ(r.actions, (std::vector<std::string>{"rates", "rates"}));
}

TEST(ReconnectWatchdog, WithoutAutoReconnectTheStallCountsButNothingHappens) {
    ReconnectWatchdog dog;
    EXPECT_TRUE(Stall(dog, 40, 20, false).empty());
    EXPECT_EQ(dog.Stall(), 40);
}

int Reconnects(ReconnectWatchdog& dog, int32_t maxRetries) {
    int reconnects = 0;
    for (auto& [tick, action] : Stall(dog, 200, 20, true, maxRetries))
        reconnects += action == "reconnect";
    return reconnects;
}

TEST(ReconnectWatchdog, MaxRetriesAllowsThatManyAttemptsAndOneUntilAFrameArrives) {
    ReconnectWatchdog dog;
    Recorder r;
    int32_t interval = 20;
    dog.Tick(interval, {StatusCode::NewFrame, true, true, 0}, r);  // a stream that ran, then stalls
    EXPECT_EQ(Reconnects(dog, 0), 1);

    // A stream that never delivered a frame, watched from its first tick (Connect before the
    // timer ran, against a closed port), counts its attempts the same.
    for (int32_t maxRetries : {0, 2}) {
        ReconnectWatchdog fresh;
        EXPECT_EQ(Reconnects(fresh, maxRetries), maxRetries + 1) << maxRetries;
    }

    dog.Tick(interval, {StatusCode::Reconnecting, true, true, 0}, r);  // a frame
    EXPECT_EQ(Reconnects(dog, 0), 1);
}

TEST(GuestCountDown, CountsDownDisconnectsAndTimesOutOnce) {
    std::atomic<int32_t> countDown{3};
    Recorder r;
    std::vector<std::vector<std::string>> perTick;
    for (int i = 0; i < 10; ++i) {
        r.actions.clear();
        link::GuestCountDownTick(countDown, 0, r);
        perTick.push_back(r.actions);
    }
    EXPECT_EQ(r.countDowns, (std::vector<int32_t>{3, 2, 1, 0, -1, -2, -3}));
    using A = std::vector<std::string>;
    EXPECT_EQ(perTick[3], A{"disconnect"});
    EXPECT_EQ(perTick[5], A{"disconnect"});
    EXPECT_EQ(perTick[6], A{"timeout"});
    EXPECT_TRUE(perTick[7].empty());
}

TEST(GuestCountDown, NothingWithoutALimitOrACamera) {
    Recorder r;
    std::atomic<int32_t> none{core::kNoGuestLimit};
    link::GuestCountDownTick(none, 0, r);
    std::atomic<int32_t> some{5};
    link::GuestCountDownTick(some, -1, r);
    EXPECT_TRUE(r.countDowns.empty());
    EXPECT_EQ(some, 5);
}

TEST(GuestCountDown, ALimitEndedDuringTheEventStaysEnded) {
    std::atomic<int32_t> countDown{2};
    struct Ending final : link::TimerActions {
        std::atomic<int32_t>* countDown;
        void DropStream() override {}
        void ShowReconnecting() override {}
        void Reconnect() override {}
        void RestartRateWindows() override {}
        void FireCountDown(int32_t) override { *countDown = core::kNoGuestLimit; }  // the page calls Disconnect
        void GuestTimedOut() override {}
    } ending;
    ending.countDown = &countDown;
    link::GuestCountDownTick(countDown, 0, ending);
    EXPECT_EQ(countDown, core::kNoGuestLimit);
}

TEST(ConnectingNotice, RedrawsEveryThirdTickWhileConnecting) {
    link::ConnectingNotice notice;
    std::vector<bool> redraws;
    for (int i = 0; i < 6; ++i)
        redraws.push_back(notice.Tick(StatusCode::Connecting));
    EXPECT_EQ(redraws, (std::vector<bool>{false, false, true, false, false, true}));
    EXPECT_FALSE(notice.Tick(StatusCode::NewFrame));
}

}  // namespace
