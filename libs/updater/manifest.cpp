/*
 * Turns the manifest's text into a Manifest and decides whether it offers an update. ParseManifest
 * goes line by line, splits fields off the front and refuses the whole text at the first entry it
 * can't accept. File names pass through SafeRelativeName, and only its normalized result is
 * stored, which the installer later joins to the install folder.
 */
#include "updater/manifest.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <strings.h>

namespace updater {

namespace {

// Takes the text up to the first space and leaves the rest in `line`, or nothing when there is no
// space. Two spaces in a row yield an empty field, so "version  5" leaves " 5", which Decimal
// refuses.
std::string_view Field(std::string_view& line) noexcept {
    const std::size_t space = line.find(' ');
    std::string_view field = line.substr(0, space);
    line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    return field;
}

// The whole text must be the number: "12x" and values too large for the type are refused. Ten
// characters are enough for 4294967295. A minus sign passes for signed types, so those callers
// test for negatives themselves.
template <typename Number>
std::optional<Number> Decimal(std::string_view text) noexcept {
    Number value{};
    if (text.empty() || text.size() > 10) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::array<std::uint8_t, 32>> Hex32(std::string_view text) noexcept {
    if (text.size() != 64) return std::nullopt;
    std::array<std::uint8_t, 32> bytes{};
    for (std::size_t i = 0; i < 64; ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (nibble < 0) return std::nullopt;
        // The first digit of a pair ends up in the high half: "3c" gives 3, then 3 << 4 | 12 = 60.
        bytes[i / 2] = static_cast<std::uint8_t>(bytes[i / 2] << 4 | nibble);
    }
    return bytes;
}

// Names the system gives to devices, whatever extension follows.
bool IsDeviceName(std::string_view part) noexcept {
    // Cut at the first dot, so "nul.tar.gz" is compared as "NUL".
    std::string base(part.substr(0, part.find('.')));
    std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::toupper(c); });
    static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(std::begin(kDevices), std::end(kDevices), base) != std::end(kDevices)) return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' && base[3] <= '9';
}

}  // namespace

// Summed in 64 bits and then capped: 64 files of 64 MiB, the most the parser accepts, make
// 4294967296, one more than the result can hold.
std::uint32_t Manifest::TotalBytes() const noexcept {
    std::uint64_t total = 0;
    for (const ManifestFile& f : files)
        total += f.size;
    return total > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(total);
}

// Either number is enough: with version 8204 and firmware 7100 installed, a manifest of version
// 8204 and firmware 7200 is offered. Equal numbers are not newer, and firmware 0 does not count.
bool OffersNewer(const Manifest& manifest, OnlineUpdateRequestView installed) noexcept {
    if (manifest.files.empty()) return false;
    return manifest.version > installed.controlVersion ||
           (manifest.firmware > 0 && manifest.firmware > installed.serverFirmwareVersion);
}

std::optional<std::string> SafeRelativeName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return std::nullopt;
    std::string out;
    std::size_t start = 0;
    // With "<=" a name ending in a separator gets one more, empty part and is refused, as is one
    // that begins with a separator. "plugins/a.dll" comes out as "plugins\a.dll".
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || IsDeviceName(part)) return std::nullopt;
        // A trailing dot or space names the same file as without it.
        if (part.back() == '.') return std::nullopt;
        // This also refuses the colon, and with it drive letters such as "C:".
        for (char c : part)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return std::nullopt;
        if (!out.empty()) out += '\\';
        out += part;
        start = end + 1;
    }
    return out;
}

ParsedManifest ParseManifest(std::string_view text) {
    ParsedManifest parsed;
    // Clears what was read so far, so a caller does not get half a manifest along with the error.
    auto malformed = [&parsed] {
        parsed.error = ManifestError::Malformed;
        parsed.manifest = {};
        return parsed;
    };
    if (text.size() > kMaxManifestBytes) return malformed();
    bool haveProduct = false, haveVersion = false, haveFirmware = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::string_view key = Field(line);
        // A second "product" line fails this condition and falls through to the last branch, which
        // makes the text malformed; "version" and "firmware" work the same way.
        if (key == "product" && !haveProduct) {
            if (line.empty() || line.size() > 63) return malformed();
            parsed.manifest.product = line;
            haveProduct = true;
        } else if (key == "version" && !haveVersion) {
            const auto version = Decimal<std::int32_t>(line);
            if (!version || *version < 0) return malformed();
            parsed.manifest.version = *version;
            haveVersion = true;
        } else if (key == "firmware" && !haveFirmware) {
            const auto firmware = Decimal<std::int32_t>(line);
            if (!firmware || *firmware < 0) return malformed();
            parsed.manifest.firmware = *firmware;
            haveFirmware = true;
        } else if (key == "file") {
            const std::string_view name = Field(line);
            const auto size = Decimal<std::uint32_t>(Field(line));
            // Takes all that is left of the line, so a trailing space or an extra field breaks the
            // length of 64 and is refused.
            const auto hash = Hex32(line);
            if (name.empty() || !size || *size > kMaxFileBytes || !hash) return malformed();
            if (parsed.manifest.files.size() == kMaxFiles) return malformed();
            const std::optional<std::string> safe = SafeRelativeName(name);
            if (!safe) {
                parsed.error = ManifestError::UnsafePath;
                parsed.offending = name.substr(0, kMaxNameLength);
                // Only the file list is emptied. A product and version read before this line stay
                // for the report.
                parsed.manifest.files.clear();
                return parsed;
            }
            // One name twice would install whichever came last.
            for (const ManifestFile& f : parsed.manifest.files)
                if (strcasecmp(f.name.c_str(), safe->c_str()) == 0) return malformed();
            parsed.manifest.files.push_back({*safe, *size, *hash});
        } else {
            return malformed();
        }
    }
    // Firmware may be missing, and so may files: an empty list parses, but OffersNewer then says
    // no.
    if (!haveProduct || !haveVersion) return malformed();
    return parsed;
}

}  // namespace updater
