// The development server's event log: what a query is answered with, and what the log keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_log.h"
#include "options.h"

namespace {

using devserver::EventLog;
using wire::LogKind;

// Reduces an answer to its sequence numbers in the order returned, so one comparison checks both
// which entries were picked and their order.
std::vector<std::uint32_t> Numbers(const wire::EventLog& log) {
    std::vector<std::uint32_t> numbers;
    for (const wire::LogEntry& e : log.entries)
        numbers.push_back(e.sequence);
    return numbers;
}

TEST(DevServerEventLog, AQueryGetsTheEntriesItAsksFor) {
    EventLog log;
    log.Add(LogKind::Connection, wire::kNoCamera, "stream link opened");     // 1
    log.Add(LogKind::Alarm, 1, "motion detected");                           // 2
    log.Add(LogKind::LoginRefused, wire::kNoCamera, "login refused for x");  // 3
    log.Add(LogKind::Alarm, 2, "motion detected");                           // 4
    log.Add(LogKind::Note, wire::kNoCamera, std::string(300, 'n'));          // 5

    // A query's fields are, in order, the first number wanted, the most entries to return, a bit
    // mask of kinds and a camera; zero in the first three sets no limit. The optional camera
    // beside it is the command's own, and it wins: with 2 in the query and 1 in the command, entry
    // 2 comes back, not entry 4.
    struct Case {
        const char* what;
        wire::LogQuery query;
        std::optional<std::int32_t> camera;
        std::vector<std::uint32_t> numbers;
    } cases[] = {
        {"all", {}, std::nullopt, {1, 2, 3, 4, 5}},
        {"from 3 on", {3, 0, 0, wire::kNoCamera}, std::nullopt, {3, 4, 5}},
        {"two", {0, 2, 0, wire::kNoCamera}, std::nullopt, {1, 2}},
        {"alarms", {0, 0, 1u << 4, wire::kNoCamera}, std::nullopt, {2, 4}},
        {"camera 2 asked", {0, 0, 0, 2}, std::nullopt, {4}},
        {"the command's camera over the query's", {0, 0, 0, 2}, 1, {2}},
    };
    for (const Case& c : cases) {
        const wire::EventLog answer = log.Answer(c.query, c.camera);
        EXPECT_EQ(Numbers(answer), c.numbers) << c.what;
        // Counts from the whole log, not from what was returned: "two" ends at entry 2 and still
        // gets 6.
        EXPECT_EQ(answer.next, 6u) << c.what;
    }
    // Entry 5 went in with 300 characters and comes back cut to the limit.
    EXPECT_EQ(log.Answer({}, std::nullopt).entries.back().text.size(), wire::kMaxLogTextBytes);
    EXPECT_EQ(Numbers(log.Newest()), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
}

TEST(DevServerEventLog, TheOldestGoAndNumbersAreNotReused) {
    EventLog log;
    // Numbers start at 1, so ten entries beyond the capacity push out 1 to 10 and leave 11 as the
    // oldest.
    for (std::size_t i = 0; i < EventLog::kCapacity + 10; ++i)
        log.Add(LogKind::Note, wire::kNoCamera, "n");
    EXPECT_EQ(log.Size(), EventLog::kCapacity);
    const wire::EventLog newest = log.Newest();
    ASSERT_EQ(newest.entries.size(), wire::kMaxLogEntries);
    EXPECT_EQ(newest.entries.back().sequence, EventLog::kCapacity + 10);
    EXPECT_EQ(log.Answer({}, std::nullopt).entries.front().sequence, 11u);
}

TEST(DevServerEventLog, ALogLineIsANote) {
    const auto note = devserver::ParseIncident("log shift change at gate 2");
    ASSERT_TRUE(note);
    EXPECT_EQ(std::get<devserver::NoteIncident>(*note).text, "shift change at gate 2");
    // The word alone, with no text after it, is refused.
    EXPECT_FALSE(devserver::ParseIncident("log"));
}

}  // namespace
