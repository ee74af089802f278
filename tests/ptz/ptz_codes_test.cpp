#include "ptz/ptz_codes.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using ptz::LocalCode;
using ptz::Move;
using ptz::PTZCommand;
using ptz::Route;
using ptz::Source;

TEST(PTZCodes, EachMoveHasItsCodeOnBothRoutes) {
    struct Row {
        Move move;
        int server;
        int local;
    };
    constexpr Row kRows[] = {
        {Move::Left, 1, 4},     {Move::Right, 2, 5},      {Move::Up, 3, 6},         {Move::Down, 4, 7},
        {Move::ZoomIn, 5, 8},   {Move::ZoomOut, 6, 9},    {Move::FocusNear, 9, 10}, {Move::FocusFar, 10, 11},
        {Move::LeftUp, 79, 28}, {Move::LeftDown, 81, 29}, {Move::RightUp, 80, 30},  {Move::RightDown, 82, 31},
    };
    for (const Row& row : kRows) {
        EXPECT_EQ(static_cast<int>(ptz::CodesOf(row.move).server), row.server) << row.server;
        EXPECT_EQ(static_cast<int>(ptz::CodesOf(row.move).local), row.local) << row.server;
    }
    // A full stop on the protocol route: pan and tilt, then zoom, then focus.
    std::vector<int> stops;
    for (LocalCode code : ptz::kStopAll)
        stops.push_back(static_cast<int>(code));
    EXPECT_EQ(stops, (std::vector<int>{13, 12, 32, 14, 20}));
}

TEST(PTZCodes, AutoScanTakesSixteenAsAnOffsetAndRefusesANegativeValue) {
    struct Row {
        int value;
        std::optional<std::pair<int, int>> call;  // command, parameter
    };
    const Row kRows[] = {
        {0, {{63, 0}}},     {1, {{64, 0}}},     {16, {{79, 0}}},     {17, {{86, 17}}},
        {200, {{86, 200}}}, {-1, std::nullopt}, {-48, std::nullopt},  // -48 would be set preset (15)
    };
    for (const Row& row : kRows) {
        const auto call = ptz::AutoScanCall(row.value);
        ASSERT_EQ(call.has_value(), row.call.has_value()) << row.value;
        if (!call) continue;
        EXPECT_EQ(static_cast<int>(call->command), row.call->first) << row.value;
        EXPECT_EQ(call->param, row.call->second) << row.value;
    }
}

TEST(PTZCodes, SpeedsCarryTheOffsetOfTheRouteTheServerAndTheSender) {
    struct Row {
        Route route;
        int version;
        Source source;
        int speed;
        int sent;
    };
    constexpr Row kRows[] = {
        {Route::Protocol, 0, Source::Panel, 4, 15},     {Route::Protocol, 0, Source::Panel, 0, 11},
        {Route::Protocol, 0, Source::Panel, 9, 15},     {Route::Server, 8000, Source::Joystick, 4, 4},
        {Route::Server, 8100, Source::Panel, 4, 14},    {Route::Server, 8100, Source::Panel, 5, 14},
        {Route::Server, 8300, Source::Joystick, 4, 24}, {Route::Server, 8300, Source::Joystick, 5, 24},
        {Route::None, 8300, Source::Joystick, 3, 3},
    };
    for (const Row& row : kRows)
        EXPECT_EQ(ptz::MapSpeed(row.route, row.version, row.source, row.speed), row.sent)
            << row.version << " " << row.speed;

    // A repeated move's speed: +10 without a cap for 0..5, else as it is.
    EXPECT_EQ(ptz::IoSpeed(8100, 0), 10);
    EXPECT_EQ(ptz::IoSpeed(8100, 5), 15);
    EXPECT_EQ(ptz::IoSpeed(8100, 6), 6);
    EXPECT_EQ(ptz::IoSpeed(8100, -1), -1);
    EXPECT_EQ(ptz::IoSpeed(8099, 4), 4);
}

TEST(PTZCodes, AMoveToCoordinateIsOneByteFromTheMiddle) {
    EXPECT_EQ(ptz::MoveToByte(0), 32);
    EXPECT_EQ(ptz::MoveToByte(-32), 0);
    EXPECT_EQ(ptz::MoveToByte(-33), 255);
    EXPECT_EQ(ptz::MoveToByte(224), 0);
}

}  // namespace
