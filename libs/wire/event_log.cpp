#include "wire/event_log.h"

#include <algorithm>

namespace wire {

Bytes EncodeLogQuery(const LogQuery& query) {
    Writer w;
    w.U32(query.first);
    w.U32(query.count);
    w.U32(query.kinds);
    w.I32(query.camera);
    return std::move(w.Data());
}

std::optional<LogQuery> DecodeLogQuery(ByteView block) {
    Reader r(block);
    LogQuery query;
    query.first = r.U32();
    query.count = r.U32();
    query.kinds = r.U32();
    query.camera = r.I32();
    if (!r.Finish() || query.count > kMaxLogEntries) return std::nullopt;
    return query;
}

Bytes Encode(const EventLog& log) {
    Writer w;
    const std::size_t count = std::min<std::size_t>(log.entries.size(), kMaxLogEntries);
    w.U32(log.next);
    w.U8(static_cast<std::uint8_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const LogEntry& e = log.entries[i];
        w.U32(e.sequence);
        PutTime(w, e.time);
        w.U16(static_cast<std::uint16_t>(e.kind));
        w.I32(e.camera);
        w.Text(std::string_view(e.text).substr(0, kMaxLogTextBytes));
    }
    return std::move(w.Data());
}

std::optional<EventLog> DecodeEventLog(ByteView payload) {
    Reader r(payload);
    EventLog log;
    log.next = r.U32();
    const std::size_t count = r.U8();
    if (count > kMaxLogEntries) return std::nullopt;
    log.entries.reserve(count);
    for (std::size_t i = 0; i < count && r.Ok(); ++i) {
        LogEntry e;
        e.sequence = r.U32();
        e.time = GetTime(r);
        const std::uint16_t kind = r.U16();
        if (kind == 0 || kind > kMaxLogKind) r.Fail();
        e.kind = static_cast<LogKind>(kind);
        e.camera = r.I32();
        e.text = r.Text(kMaxLogTextBytes);
        log.entries.push_back(std::move(e));
    }
    if (!r.Finish()) return std::nullopt;
    return log;
}

}  // namespace wire
