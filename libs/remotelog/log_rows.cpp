#include "remotelog/log_rows.h"

#include <cwchar>

#include "win/text.h"

namespace remotelog {

const wchar_t* KindName(wire::LogKind kind) noexcept {
    switch (kind) {
        case wire::LogKind::Connection:
            return L"Connection";
        case wire::LogKind::Login:
            return L"Login";
        case wire::LogKind::LoginRefused:
            return L"Login refused";
        case wire::LogKind::Alarm:
            return L"Alarm";
        case wire::LogKind::Settings:
            return L"Settings";
        case wire::LogKind::Note:
            return L"Note";
    }
    return L"?";
}

LogRow RowOf(const wire::LogEntry& entry) {
    LogRow row;
    row.sequence = entry.sequence;
    row.cells[kColumnNumber] = std::to_wstring(entry.sequence);
    wchar_t time[32] = {};
    const wire::Time& t = entry.time;
    std::swprintf(time, std::size(time), L"%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    row.cells[kColumnTime] = time;
    row.cells[kColumnKind] = KindName(entry.kind);
    row.cells[kColumnCamera] = entry.camera < 0 ? L"-" : L"Camera " + std::to_wstring(entry.camera + 1);
    row.cells[kColumnText] = win::FromUtf8(entry.text);
    return row;
}

std::optional<std::vector<wire::LogEntry>> NewEntries(const std::uint8_t* data, std::uint32_t bytes,
                                                      std::uint32_t last) {
    if (!data && bytes != 0) return std::nullopt;
    std::optional<wire::EventLog> log = wire::DecodeEventLog(wire::ByteView(data, bytes));
    if (!log) return std::nullopt;
    std::vector<wire::LogEntry> entries;
    for (wire::LogEntry& e : log->entries) {
        // Answers to two requests may overlap: an entry already shown is not listed twice.
        if (e.sequence <= last) continue;
        last = e.sequence;
        entries.push_back(std::move(e));
    }
    return entries;
}

wire::LogQuery NextQuery(std::uint32_t last) noexcept {
    wire::LogQuery query;
    query.first = last + 1;
    query.count = wire::kMaxLogEntries;
    return query;
}

}  // namespace remotelog
