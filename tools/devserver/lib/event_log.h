// The development server's event log: what happens to it (links opened and ended, logins and
// refused logins, alarms, settings saved, the operator's notes), kept in memory, newest last, and
// answered to the log commands as EventLog frames.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "wire/event_log.h"

namespace devserver {

class EventLog {
  public:
    // The most entries kept; beyond it the oldest go.
    static constexpr std::size_t kCapacity = 1000;

    // Entries are timed now; the text is cut to what an entry carries.
    void Add(wire::LogKind kind, std::int32_t camera, std::string text);

    // The newest entries, at most one frame's.
    wire::EventLog Newest() const;
    // The entries a query asks for; `camera`, when given, in place of the query's.
    wire::EventLog Answer(const wire::LogQuery& query, std::optional<std::int32_t> camera) const;

    std::size_t Size() const;

  private:
    mutable std::mutex mutex_;
    std::deque<wire::LogEntry> entries_;
    std::uint32_t next_ = 1;
};

}  // namespace devserver
