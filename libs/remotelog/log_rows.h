// What the log window shows of an entry, and what it asks the server for: plain functions, apart
// from the window so that the tests reach them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/event_log.h"

namespace remotelog {

// The list's columns, in order.
enum Column : int { kColumnNumber, kColumnTime, kColumnKind, kColumnCamera, kColumnText, kColumnCount };

struct LogRow {
    std::uint32_t sequence = 0;
    std::wstring cells[kColumnCount];
};

// An entry's cells: its number, "YYYY-MM-DD hh:mm:ss", its kind's name, "Camera N" counting from 1
// ("-" for none), its text.
LogRow RowOf(const wire::LogEntry& entry);
const wchar_t* KindName(wire::LogKind kind) noexcept;

// The entries of a log record the window takes: those newer than `last` (the highest number it
// shows), oldest first. Nothing for a record that is not an EventLog payload within its bounds.
std::optional<std::vector<wire::LogEntry>> NewEntries(const std::uint8_t* data, std::uint32_t bytes,
                                                      std::uint32_t last);

// The request for the entries after `last`, of every camera or of the command's.
wire::LogQuery NextQuery(std::uint32_t last) noexcept;

}  // namespace remotelog
