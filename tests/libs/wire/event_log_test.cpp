// The event log's request and frame: what one end writes the other reads back, and a payload that
// breaks a bound is refused whole.
#include <gtest/gtest.h>

#include <string>

#include "wire/event_log.h"

namespace {

using namespace wire;

// One entry has no camera and the other has camera 2, and next is one more than the last sequence,
// 42. The refusal test patches bytes of this encoding at fixed offsets, so the first entry must
// stay first.
EventLog Sample() {
    EventLog log;
    log.next = 43;
    log.entries.push_back(
        {41, Time{2026, 12, 3, 30, 4, 30, 12, 5}, LogKind::LoginRefused, kNoCamera, "login refused for x"});
    log.entries.push_back({42, Time{2026, 12, 3, 30, 4, 31, 0, 0}, LogKind::Alarm, 2, "motion detected"});
    return log;
}

TEST(WireEventLog, WhatIsWrittenIsReadBack) {
    const EventLog log = Sample();
    EXPECT_EQ(DecodeEventLog(Encode(log)), log);
    // The four values differ, so fields swapped between the two ends would show.
    const LogQuery query{7, 20, 1u << 4, 3};
    const Bytes block = EncodeLogQuery(query);
    EXPECT_EQ(block.size(), kLogQueryBytes);
    EXPECT_EQ(DecodeLogQuery(block), query);
}

TEST(WireEventLog, AWriterKeepsToTheBounds) {
    EventLog log;
    // Five entries too many, each with a 400-byte text, must be cut by Encode. Without that the
    // decoder would refuse the whole log.
    for (std::uint32_t i = 1; i <= kMaxLogEntries + 5; ++i)
        log.entries.push_back({i, {}, LogKind::Note, kNoCamera, std::string(400, 'x')});
    const std::optional<EventLog> read = DecodeEventLog(Encode(log));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->entries.size(), kMaxLogEntries);
    EXPECT_EQ(read->entries.front().text.size(), kMaxLogTextBytes);
    EXPECT_LE(Encode(log).size(), MaxPayload(static_cast<std::uint16_t>(Kind::EventLog)));
}

TEST(WireEventLog, APayloadThatBreaksABoundIsRefused) {
    const Bytes good = Encode(Sample());
    // Offsets: next (4), count (1), then the first entry: sequence (4), time (16), kind (2), camera
    // (4), text length (1).
    constexpr std::size_t kCount = 4, kKind = 5 + 4 + 16, kTextLength = kKind + 2 + 4;
    // Each row overwrites one byte of a valid encoding. The kind is at 5 + 4 + 16 = 25 and the
    // text length at 31. The sample has two entries, so a count of 3 asks for one that is not
    // there.
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    } cases[] = {
        {"a count beyond the entries there are", kCount, 3},
        {"a count beyond the most a frame carries", kCount, kMaxLogEntries + 1},
        {"no kind", kKind, 0},
        {"an unknown kind", kKind, kMaxLogKind + 1},
        {"a text longer than an entry's", kTextLength, kMaxLogTextBytes + 1},
        {"a text running past the payload", kTextLength, 250},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.at] = c.value;
        EXPECT_FALSE(DecodeEventLog(bad)) << c.what;
    }
    EXPECT_FALSE(DecodeEventLog(ByteView(good).first(good.size() - 1))) << "cut short";
    Bytes longer = good;
    longer.push_back(0);
    EXPECT_FALSE(DecodeEventLog(longer)) << "bytes left over";
    EXPECT_FALSE(DecodeLogQuery(Bytes(kLogQueryBytes - 1, 0)));
    // EncodeLogQuery passes the excessive count on unchanged, so the refusal is the decoder's.
    EXPECT_FALSE(DecodeLogQuery(EncodeLogQuery({0, kMaxLogEntries + 1, 0, kNoCamera}))) << "more than a frame";
}

}  // namespace
