/*
 * Drives a rate meter from a tick counter set by hand, so that averages over seconds are checked
 * without waiting. The tests add bytes or frames, move the counter on and compare the result with
 * the total divided by the time since the meter's start or reset. The last test uses a counter
 * that stalls, so that a second thread holds the meter's lock while the first reads and resets.
 */
#include "media/rate_meter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct Clock {
    std::atomic<std::uint32_t> now{1000};
    // The function returned points at this Clock, which must therefore outlive the meter.
    media::CCalculateRate::TickSource Source() {
        return [this] { return now.load(); };
    }
};

TEST(RateMeter, AveragesSinceTheResetAfterThreeSecondsOfWarmUp) {
    Clock clock;
    media::CCalculateRate rates(clock.Source());
    rates.ResetDataRate(42.0f);
    EXPECT_EQ(rates.AddBytes(100'000), 0.0f);
    clock.now += 3000;
    EXPECT_EQ(rates.AddBytes(100'000), 0.0f);
    EXPECT_EQ(rates.GetDataRate(), 42.0f);  // the seed, until the first average
    clock.now += 3000;
    // The bytes of the warm-up count too: 600,000 over 6 s. At exactly 3,000 ms the average was
    // still withheld.
    EXPECT_FLOAT_EQ(rates.AddBytes(400'000), 100'000.0f);
    EXPECT_FLOAT_EQ(rates.GetDataRate(), 100'000.0f);
}

TEST(RateMeter, NegativeByteCountsAddNothingButFramesAddAsGiven) {
    Clock clock;
    media::CCalculateRate rates(clock.Source());
    rates.AddBytes(1000);
    rates.AddFrames(10);
    clock.now += 5000;
    EXPECT_FLOAT_EQ(rates.AddBytes(-5), 200.0f);
    // (10 - 5) frames over 5 s.
    EXPECT_FLOAT_EQ(rates.AddFrames(-5), 1.0f);
}

TEST(RateMeter, TotalsBeyondTwoGigabytesDoNotWrap) {
    Clock clock;
    media::CCalculateRate rates(clock.Source());
    for (int i = 0; i < 3000; ++i)
        rates.AddBytes(1'000'000);  // 3 GB
    clock.now += 10'000;
    EXPECT_FLOAT_EQ(rates.AddBytes(0), 300'000'000.0f);
}

TEST(RateMeter, OneWrapOfTheTickCounterIsAbsorbed) {
    Clock clock;
    clock.now = 0xFFFFF000u;
    media::CCalculateRate rates(clock.Source());
    rates.AddFrames(0);
    // The counter ends at 5,904, but the unsigned difference is still 10,000 ms.
    clock.now += 10'000;  // wraps
    for (int i = 0; i < 100; ++i)
        rates.AddFrames(1);
    EXPECT_FLOAT_EQ(rates.GetFrameRate(), 10.0f);
}

TEST(RateMeter, StartKeepsTheTotalAndClearResetsToZero) {
    Clock clock;
    media::CCalculateRate rates(clock.Source());
    rates.AddBytes(800);
    clock.now += 1000;
    rates.StartBytes();  // the clock starts again now, the 800 bytes stay counted
    clock.now += 4000;
    // 800 bytes over 4 s; counted from the first start it would be 160.
    EXPECT_FLOAT_EQ(rates.AddBytes(0), 200.0f);
    EXPECT_TRUE(rates.ClearDataRate());
    EXPECT_EQ(rates.GetDataRate(), 0.0f);
}

TEST(RateMeter, ReadersNeverWaitAndAResetGivesUpOnABusyMeter) {
    // The meter's lock is held while the clock is read: a clock that stalls holds it.
    std::atomic<bool> stall{false}, inside{false};
    std::atomic<std::uint32_t> now{1000};
    media::CCalculateRate rates([&]() -> std::uint32_t {
        if (stall) {
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        return now.load();
    });
    rates.AddBytes(4000);
    now += 4000;
    EXPECT_FLOAT_EQ(rates.AddBytes(0), 1000.0f);
    EXPECT_FLOAT_EQ(rates.GetDataRate(), 1000.0f);
    stall = true;
    std::thread writer([&] { rates.AddBytes(0); });
    // Without this wait the reset below could get the lock before the writer does.
    while (!inside)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FLOAT_EQ(rates.GetDataRate(), 1000.0f);  // the previous reading, at once
    rates.ResetDataRate(7.0f);                      // dropped after 100 ms
    // The limit lies between the reset's 100 ms and the clock's 400 ms, so waiting for the writer
    // would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(350));
    writer.join();
    stall = false;
    EXPECT_NE(rates.GetDataRate(), 7.0f);
}

}  // namespace
