/*
 * Keeps a bounded list of numbered events and copies parts of it into reply frames. Add appends at
 * the back and drops from the front, so the list stays in sequence order. Newest takes the tail,
 * while Answer filters from the oldest on. All share one mutex.
 */
#include "event_log.h"

#include <windows.h>

#include <algorithm>

namespace devserver {

namespace {

wire::Time Now() noexcept {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    return wire::Time{t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace

void EventLog::Add(wire::LogKind kind, std::int32_t camera, std::string text) {
    if (text.size() > wire::kMaxLogTextBytes) text.resize(wire::kMaxLogTextBytes);
    try {
        std::lock_guard lock(mutex_);
        // Number and time are taken under the lock, so concurrent callers cannot put entries out
        // of order.
        entries_.push_back({next_++, Now(), kind, camera, std::move(text)});
        if (entries_.size() > kCapacity) entries_.pop_front();
    } catch (const std::bad_alloc&) {
        // this entry is lost
    }
}

wire::EventLog EventLog::Newest() const {
    std::lock_guard lock(mutex_);
    wire::EventLog log;
    log.next = next_;
    const std::size_t count = std::min<std::size_t>(entries_.size(), wire::kMaxLogEntries);
    log.entries.assign(entries_.end() - static_cast<std::ptrdiff_t>(count), entries_.end());
    return log;
}

wire::EventLog EventLog::Answer(const wire::LogQuery& query, std::optional<std::int32_t> camera) const {
    const std::int32_t wanted = camera.value_or(query.camera);
    // A count of 0 asks for as many as a frame holds.
    const std::uint32_t most = query.count == 0 ? wire::kMaxLogEntries : std::min(query.count, wire::kMaxLogEntries);
    std::lock_guard lock(mutex_);
    wire::EventLog log;
    log.next = next_;
    for (const wire::LogEntry& e : entries_) {
        // When more entries match than fit, the oldest are sent; asking again from the last
        // sequence plus one continues.
        if (log.entries.size() >= most) break;
        if (e.sequence < query.first) continue;
        // Bit k selects kind k, so 0x5 passes kinds 0 and 2; a mask of 0 passes all.
        if (query.kinds != 0 && !(query.kinds & (1u << static_cast<unsigned>(e.kind)))) continue;
        if (wanted != wire::kNoCamera && e.camera != wanted) continue;
        log.entries.push_back(e);
    }
    return log;
}

std::size_t EventLog::Size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace devserver
