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

}  // namespace streamclient
