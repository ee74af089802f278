// The server's event log as it travels: the request of the log commands (174 for the whole log,
// 175 for the entries of the command's camera) and the EventLog frame that answers it, and that
// command 179 asks for. Laid out in docs/protocol.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/bytes.h"
#include "wire/frame.h"
#include "wire/messages.h"

namespace wire {

// What happened to the server.
enum class LogKind : std::uint16_t {
    Connection = 1,    // a link was opened or ended
    Login = 2,         // a login was accepted
    LoginRefused = 3,  // a login was refused
    Alarm = 4,         // an input or motion alarm
    Settings = 5,      // settings were saved
    Note = 6,          // the operator's note
};
inline constexpr std::uint16_t kMaxLogKind = 6;

// The most bytes of an entry's text, and the most entries one frame carries.
inline constexpr std::size_t kMaxLogTextBytes = 160;
inline constexpr std::uint32_t kMaxLogEntries = 64;
// An entry's camera when it concerns none.
inline constexpr std::int32_t kNoCamera = -1;

struct LogEntry {
    std::uint32_t sequence = 0;  // the server's own count, from 1, never reused
    Time time;
    LogKind kind = LogKind::Note;
    std::int32_t camera = kNoCamera;
    std::string text;  // UTF-8
    bool operator==(const LogEntry&) const = default;
};

// The block of commands 174 and 175: the entries from `first` on (sequence numbers; 0 from the
// oldest kept), at most `count` of them (0: kMaxLogEntries), of the kinds whose bit (1 << kind)
// `kinds` has set (0: all), and of `camera` (kNoCamera: any; command 175 takes the command's).
inline constexpr std::uint32_t kLogQueryBytes = 16;
struct LogQuery {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::uint32_t kinds = 0;
    std::int32_t camera = kNoCamera;
    bool operator==(const LogQuery&) const = default;
};
Bytes EncodeLogQuery(const LogQuery& query);
std::optional<LogQuery> DecodeLogQuery(ByteView block);

// Server: entries of its log, oldest first. `next` is the sequence number the next entry will
// have, so that a reader knows whether more follow what it was sent.
struct EventLog {
    static constexpr Kind kKind = Kind::EventLog;
    std::uint32_t next = 1;
    std::vector<LogEntry> entries;
    bool operator==(const EventLog&) const = default;
};
// The entries beyond kMaxLogEntries are not sent; texts are cut to kMaxLogTextBytes.
Bytes Encode(const EventLog& log);
// Nothing for a payload that is short, too long, or holds a count, kind or text beyond its bound.
std::optional<EventLog> DecodeEventLog(ByteView payload);

}  // namespace wire
