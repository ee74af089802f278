// PTZ on the server route, end to end: the moves that the page asks for through IDispatch reach the
// development server as its `ptz` lines, with the codes and speeds the server takes.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ptz_fixture.h"

namespace systemtest {
namespace {

using PTZTest = PTZPageTest;

// The server is of version 8300: a speed carries the panel's offset of 10.
TEST_F(PTZTest, AHeldLeftRepeatsUntilTheStopEndsItAndTheReleaseGivesControlBack) {
    Recorder recorder;
    auto container = Play(recorder);

    // Before the activation a move is refused and nothing is sent.
    EXPECT_EQ(Call(*container, L"PTZLeft"), 0);
    EXPECT_EQ(Call(*container, L"ActivePTZ"), -1);
    EXPECT_EQ(Call(*container, L"GetPTZSpeed"), 2);

    EXPECT_EQ(Call(*container, L"PTZLeft"), -1);
    Pump(1000);  // about three passes of the repeat thread
    EXPECT_EQ(Call(*container, L"PTZStop"), -1);
    ASSERT_TRUE(Pump(3000, [&] {
        const auto seen = Lines();
        return std::find(seen.begin(), seen.end(), "ptz 100 camera 0 speed 12 param 0") != seen.end();
    })) << "no end of the move";
    Pump(700);  // nothing more follows the stop

    const std::vector<std::string> seen = Lines();
    ASSERT_FALSE(seen.empty());
    const auto end = std::find(seen.begin(), seen.end(), "ptz 100 camera 0 speed 12 param 0");
    const auto lefts = std::count(seen.begin(), end, "ptz 1 camera 0 speed 12 param 0");
    EXPECT_GE(lefts, 2) << "the held move was not repeated";
    // Around the move only the keep-alive of each second.
    const auto isKeepAlive = [](const std::string& l) { return l.rfind("ptz 0 camera 0 ", 0) == 0; };
    EXPECT_EQ(lefts + std::count_if(seen.begin(), end, isKeepAlive), end - seen.begin());
    EXPECT_TRUE(std::all_of(end + 1, seen.end(), isKeepAlive)) << "the move went on after its end";

    // A single command and the speed it carries; the release.
    EXPECT_EQ(Call(*container, L"PTZSpeed", {4}), -1);
    EXPECT_EQ(Call(*container, L"PTZHome"), -1);
    EXPECT_EQ(Call(*container, L"PTZAutoScan", {-48}), 0);  // would be set preset 15
    EXPECT_EQ(Call(*container, L"InActivePTZ"), -1);
    const std::vector<std::string> after = Lines();
    ASSERT_GE(after.size(), seen.size() + 2);
    EXPECT_EQ(after[after.size() - 2], "ptz 7 camera 0 speed 14 param 0");
    EXPECT_EQ(after.back(), "ptz 255 camera 0 speed 14 param 0");
    EXPECT_EQ(Call(*container, L"PTZLeft"), 0);  // released: no more moves

    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(PTZTest, ADisconnectDuringAHeldMoveReleasesTheControlAndTheMoveEnds) {
    Recorder recorder;
    auto container = Play(recorder);
    ASSERT_EQ(Call(*container, L"ActivePTZ"), -1);
    ASSERT_EQ(Call(*container, L"PTZRight"), -1);
    ASSERT_TRUE(Pump(3000, [&] { return !Lines().empty(); }));
    EXPECT_TRUE(Pump(3000, [&] { return recorder.Has(L"OnPTZTime"); })) << "the hold was not reported";

    Call(*container, L"Disconnect");
    ASSERT_TRUE(Pump(5000, [&] { return recorder.Has(L"OnDisconnect"); }));
    Pump(700);
    const std::vector<std::string> seen = Lines();
    const auto release = std::find(seen.begin(), seen.end(), "ptz 255 camera 0 speed 12 param 0");
    ASSERT_NE(release, seen.end()) << "the control was not given back";
    ASSERT_NE(release, seen.begin());
    EXPECT_EQ(*(release - 1), "ptz 100 camera 0 speed 12 param 0") << "the move was not ended before the release";
    EXPECT_EQ(std::count(release, seen.end(), "ptz 2 camera 0 speed 12 param 0"), 0) << "the move went on";
    EXPECT_EQ(Call(*container, L"PTZRight"), 0);
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(PTZTest, ASecondClientWaitsForTheControlAndHearsHowLong) {
    Recorder first, second;
    auto holder = Play(first);
    auto waiter = Play(second, RECT{380, 10, 740, 310});
    ASSERT_EQ(Call(*holder, L"ActivePTZ"), -1);
    ASSERT_EQ(Call(*holder, L"PTZUp"), -1);
    ASSERT_TRUE(Pump(3000, [&] { return first.Has(L"OnPTZTime"); }));

    ASSERT_EQ(Call(*waiter, L"ActivePTZ"), -1);
    ASSERT_EQ(Call(*waiter, L"PTZDown"), -1);  // queued; the server refuses it while the first holds
    EXPECT_TRUE(Pump(3000, [&] { return second.Has(L"OnPTZTime"); })) << "the wait was not reported";
    EXPECT_EQ(Call(*holder, L"PTZStop"), -1);
    EXPECT_EQ(Call(*waiter, L"PTZStop"), -1);
    Pump(500);
    EXPECT_EQ(Call(*holder, L"InActivePTZ"), -1);
    EXPECT_EQ(waiter->Close(), 0u);
    EXPECT_EQ(holder->Close(), 0u);
}

}  // namespace
}  // namespace systemtest
