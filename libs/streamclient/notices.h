// What a server's notices become for the sink: I/O status records and auxiliary data laid out as
// platform/io_records.h gives them, each checked against its table first.
#pragma once

#include <optional>

#include "delivery.h"
#include "wire/messages.h"

namespace streamclient {

// The record of an I/O status notice: nothing for a type that is none or a payload shorter than the
// type's; a longer payload is cut to it.
std::optional<IOStatusRecord> MakeIOStatusRecord(const wire::IOStatus& status) noexcept;

// The report of auxiliary data of the link `index`: nothing for a code that is none or data shorter
// than the code's; longer data is cut to it.
std::optional<AuxiliaryReport> MakeAuxiliaryReport(const wire::Auxiliary& aux, int index);

// Cuts a record that `command` has just written into the caller's block (`bytes` of it) to its
// table: counts within their arrays, camera masks within the record's cameras, a mask region its
// slot cannot hold dropped. Other commands' blocks are left as they are.
void CutToTable(int command, void* data, std::size_t bytes) noexcept;

}  // namespace streamclient
