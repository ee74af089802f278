#include "link/callback_relay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "link_fixture.h"

namespace {

using link::CallbackRelay;

class RelayTest : public testing::Test {
  protected:
    test::RecordingPoster poster;
    CallbackRelay relay{poster};
    test::RecordingEvents events;
    std::atomic<bool> closing{false};
};

template <typename T>
const T* At(const std::wstring& address) {
    return reinterpret_cast<const T*>(static_cast<intptr_t>(std::stol(address)));
}

TEST_F(RelayTest, TheEventPointsAtCopiesThatOutliveTheLibrarysBuffer) {
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 2, 1, 1, 24};
    SYSTEMTIME time{2026, 12, 2, 29, 16, 30, 5, 250};
    {
        std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6};
        ASSERT_TRUE(relay.QueueFrame(header, pixels.data(), pixels.size(), time));
        std::fill(pixels.begin(), pixels.end(), 0xEE);  // the library reuses its buffer
    }
    EXPECT_EQ(poster.Messages(), std::vector<ombrix::PrivateMessage>{ombrix::WM_OCX_RELAYED_DATA});

    std::vector<uint8_t> seen;
    WORD seenWidth = 0, seenSecond = 0;
    events.onFire = [&](const test::Fired& f) {
        ASSERT_EQ(f.args.size(), 4u);
        EXPECT_EQ(f.args[0], L"0");
        seenWidth = static_cast<WORD>(At<BITMAPINFOHEADER>(f.args[1])->biWidth);
        const uint8_t* pixels = At<uint8_t>(f.args[2]);
        seen.assign(pixels, pixels + 6);
        seenSecond = At<SYSTEMTIME>(f.args[3])->wSecond;
    };
    relay.Drain(events, closing);
    EXPECT_EQ(events.Ids(), std::vector<core::EventId>{core::EventId::DataCallback});
    EXPECT_EQ(seen, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(seenWidth, 2);
    EXPECT_EQ(seenSecond, 5);
}

TEST_F(RelayTest, CompressedFramesCarryTheirRecord) {
    const uint8_t data[] = {9, 8, 7};
    BITMAPINFO format{};
    format.bmiHeader.biCompression = 0x47504A4D;  // "MJPG";
    ASSERT_TRUE(relay.QueueCompressed(2, true, &format, data, 3, SYSTEMTIME{2026}));
    events.onFire = [&](const test::Fired& f) {
        ASSERT_EQ(f.args.size(), 3u);
        EXPECT_EQ(f.args[0], L"1");
        const auto* record = At<link::CompressDataRecord>(f.args[1]);
        EXPECT_EQ(record->channel, 2);
        EXPECT_EQ(record->keyFrame, 1);
        EXPECT_EQ(record->length, 3);
        EXPECT_EQ(std::memcmp(record->data, data, 3), 0);
        EXPECT_EQ(record->format->bmiHeader.biCompression, format.bmiHeader.biCompression);
        EXPECT_EQ(record->time->wYear, 2026);
        EXPECT_EQ(record->reserved1, 1);
    };
    relay.Drain(events, closing);
    EXPECT_EQ(events.fired.size(), 1u);
}

TEST_F(RelayTest, ASlowPageLosesTheOldestRecords) {
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 1, 1, 1, 24};
    for (uint8_t i = 0; i < 10; ++i) {
        uint8_t pixel[3] = {i, i, i};
        relay.QueueFrame(header, pixel, 3, SYSTEMTIME{});
    }
    EXPECT_EQ(relay.PendingCount(), CallbackRelay::kMaxPending);
    std::vector<uint8_t> firsts;
    events.onFire = [&](const test::Fired& f) { firsts.push_back(*At<uint8_t>(f.args[2])); };
    relay.Drain(events, closing);
    EXPECT_EQ(firsts, (std::vector<uint8_t>{6, 7, 8, 9}));
}

TEST_F(RelayTest, AHandlerThatClosesTheControlEndsTheDrain) {
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 1, 1, 1, 24};
    uint8_t pixel[3] = {};
    relay.QueueFrame(header, pixel, 3, SYSTEMTIME{});
    relay.QueueFrame(header, pixel, 3, SYSTEMTIME{});
    events.onFire = [&](const test::Fired&) { closing = true; };
    relay.Drain(events, closing);
    EXPECT_EQ(events.fired.size(), 1u);
}

TEST_F(RelayTest, RefusesWhatItCantCopy) {
    BITMAPINFOHEADER header{};
    EXPECT_FALSE(relay.QueueFrame(header, nullptr, 3, SYSTEMTIME{}));
    EXPECT_FALSE(relay.QueueCompressed(0, false, nullptr, nullptr, 3, SYSTEMTIME{}));
    uint8_t byte = 0;
    EXPECT_FALSE(relay.QueueCompressed(0, false, nullptr, &byte, -1, SYSTEMTIME{}));
    EXPECT_EQ(relay.PendingCount(), 0u);
}

}  // namespace
