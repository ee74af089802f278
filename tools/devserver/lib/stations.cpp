#include "stations.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace devserver {

namespace {

constexpr std::size_t kHubByte = 3, kKdrByte = 4;
constexpr std::uint8_t kLinkUp = 0x02;
constexpr std::int32_t kStatusReport = 0;

std::optional<bool> OnOff(std::string_view word) {
    if (word == "on") return true;
    if (word == "off") return false;
    return std::nullopt;
}

}  // namespace

std::optional<Stations> ParseStations(std::string_view line) {
    std::array<std::string_view, 5> words;
    std::size_t count = 0;
    while (!line.empty()) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        const std::size_t end = std::min(line.find(' '), line.size());
        if (count == words.size()) return std::nullopt;
        words[count++] = line.substr(0, end);
        line.remove_prefix(end);
    }
    if (count != 5 || words[0] != "stations" || words[1] != "hub" || words[3] != "kdr") return std::nullopt;
    const std::optional<bool> hub = OnOff(words[2]), kdr = OnOff(words[4]);
    if (!hub || !kdr) return std::nullopt;
    return Stations{*hub, *kdr};
}

wire::Bytes StationStatusBlock(const Stations& stations) {
    wire::Bytes block(8, 0);
    if (stations.hub) block[kHubByte] = kLinkUp;
    if (stations.kdr) block[kKdrByte] = kLinkUp;
    return block;
}

wire::Bytes StationReportFrame(const Stations& stations) {
    wire::ConfigReport report;
    report.kind = kStatusReport;
    report.payload = StationStatusBlock(stations);
    return wire::Frame(report);
}

}  // namespace devserver
