// The development server's links to its monitoring stations, as the remote configuration's status
// page shows them: the 8-byte status block (bit 0x02 of byte 3: the central station's link is up,
// of byte 4: the KDR station's), answered to command 62 and sent to every link when a line of
// standard input changes it. Free of windows.h.
#pragma once

#include <optional>
#include <string_view>

#include "wire/messages.h"

namespace devserver {

struct Stations {
    bool hub = false;
    bool kdr = false;
};

// `stations hub on|off kdr on|off`; nothing for any other line.
std::optional<Stations> ParseStations(std::string_view line);
wire::Bytes StationStatusBlock(const Stations& stations);
// The report of kind 0 that carries the block.
wire::Bytes StationReportFrame(const Stations& stations);

}  // namespace devserver
