/*
 * Turns text into the server's settings and incidents: ParseOptions reads the command line into
 * Options, and ParseIncident reads one console line into an Incident. Both rest on the same small
 * parsers, which return nothing for text they do not accept in full, so a half-valid number or
 * switch is refused rather than guessed. Nothing is printed or kept here; errors go back to the
 * caller as text or as an empty result.
 */
#include "options.h"

#include <charconv>
#include <limits>
#include <string>

namespace devserver {

const char kUsage[] =
    "usage: ombrix-devserver [--command-port N] [--data-port N] [--audio-port N] [--user U --password P]\n"
    "                        [--device server|device|ID] [--version N] [--size WxH] [--fps N] [--rights MASK]\n"
    "                        [--guest-limit S] [--max-users N] [--listen ADDRESS] [--ptz-hold S]\n"
    "                        [--output-hold S]\n"
    "                        [--encrypt] [--verify] [--hint TEXT] [--must-change] [--state-reports]\n"
    "The command port also serves the login side channel (connection type 1), by --version:\n"
    "  every version: logout 0x03, verification query 0x13 (yes with --verify), login 0x07;\n"
    "  from 6900: public key 0x41, encryption mode 0x43 (1 with --encrypt), encrypted login 0x42;\n"
    "  from 8032: extended login and account change 0x44, password hint 0x45 (--hint);\n"
    "  --must-change: an extended login answers 65518 until the password is changed.\n"
    "  A request the version does not know is answered with status 0 and the connection closed.\n"
    "  Changed passwords and hints are kept while the server runs and count for every login.\n"
    "--device alone is --device device: a single device, whose camera 0 has a Pelco-D dome at\n"
    "  address 1 on its RS-485 port, set up so from the start (2400 baud, 8 data bits, no parity).\n"
    "PTZ: one client controls a camera at a time and keeps it while heard from within --ptz-hold\n"
    "  seconds (10); the others wait. Each PTZ command prints `ptz CODE camera N speed S param P`,\n"
    "  each RS-485 write `serial HEX` (upper-case byte pairs, one space between). Each camera's\n"
    "  RS-485 port 1 is looped back: a transaction there is answered with the bytes it sent.\n"
    "Outputs: one client holds them at a time and keeps them while it asks within --output-hold\n"
    "  seconds (10); while one holds them, the others' pin commands and pin enabling are refused.\n"
    "  Each output change prints `output MODULE PIN on|off`, a hold given back `output-hold released`,\n"
    "  each record kept `saved WHAT ...`.\n"
    "Recording per camera, I/O monitoring and the schedule: each change prints `saved ...` and is\n"
    "  reported to the links subscribed to I/O status; with --state-reports a link that subscribes\n"
    "  is told all three at once.\n"
    "Lines on standard input (numbers from 0): size WxH, stall on|off, video-lost CAM on|off,\n"
    "  motion CAM on|off, input MODULE PIN on|off, gps CAM TEXT, aux CODE CAM VALUE [HEX],\n"
    "  status TYPE [HEX], burst COUNT, scene CAM on|off, log TEXT, quit. aux sends auxiliary data of an\n"
    "  extended-event code and status an I/O status record, each as given (HEX: the bytes, pairs\n"
    "  of digits); scene puts an object into the camera's picture, or takes it away; log adds a note\n"
    "  to the event log, which also keeps links, logins, alarms and saved settings.\n";

namespace {

// A whole number within [min, max]; decimal, or hexadecimal after 0x.
template <typename T>
std::optional<T> ParseNumber(std::string_view text, long long min, long long max) {
    int base = 10;
    // More than two characters are required, so a bare `0x` stays decimal and fails below at the
    // x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // Parsed as long long whatever T is, so a value too large for T is caught by the range test
    // and not cut by the cast: 65536 for a port is refused instead of becoming 0.
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The end must be the text's end, so `80a` is refused though from_chars reads 80 from it. Text
    // without digits or beyond long long is reported in `error`.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return static_cast<T>(value);
}

// Splits at blanks, tabs and carriage returns, so a line ending in CR gives clean words. The words
// are views into `line` and are valid only as long as its text is.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::optional<bool> ParseSwitch(std::string_view word) {
    if (word == "on") return true;
    if (word == "off") return false;
    return std::nullopt;
}

// Bytes as pairs of hexadecimal digits; nothing for an odd count or another character.
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text) {
    constexpr std::size_t kMaxBytes = 72 * 1024;
    // Both limits are tested before anything is reserved or parsed; 72 KiB of bytes means at most
    // 147456 digits.
    if (text.size() % 2 || text.size() / 2 > kMaxBytes) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto byte = ParseNumber<std::uint8_t>("0x" + std::string(text.substr(i, 2)), 0, 255);
        // from_chars accepts a minus sign, so the pair `-0` would pass as a zero byte; the test on
        // the first character refuses it.
        if (!byte || text[i] == '-' || text[i] == '+') return std::nullopt;
        bytes.push_back(*byte);
    }
    return bytes;
}

// What follows the first `words` words of a line, without the blanks before it.
std::string_view RestAfter(std::string_view line, std::size_t words) {
    // Walks the line itself instead of joining words, so blanks inside the rest survive. For `gps
    // 3  N  52` and two words, the loop stops after the 3, the blanks before N are skipped, and
    // the result is `N  52` with both inner blanks.
    std::size_t i = 0;
    for (std::size_t w = 0; w < words; ++w) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    std::string_view rest = line.substr(i);
    // Drops the CR of a CR LF line end, which would otherwise become part of the text.
    while (!rest.empty() && rest.back() == '\r')
        rest.remove_suffix(1);
    return rest;
}

}  // namespace

std::optional<Size> ParseSize(std::string_view text) {
    // Splits at the first x, so `1280x720` gives 1280 and 720. The width therefore cannot be
    // hexadecimal: in `0x500x300` it would be read as 0, below the minimum of 16. The height can,
    // since `640x0x1E0` leaves `0x1E0`, which is 480.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = ParseNumber<int>(text.substr(0, x), 16, 4096);
    const auto height = ParseNumber<int>(text.substr(x + 1), 16, 4096);
    if (!width || !height) return std::nullopt;
    return Size{*width, *height};
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    // Filled on the side and copied to the result only after the last argument, so a parse that
    // ends in help or an error does not hand out half-read options. An option given twice takes
    // its last value.
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            parsed.help = true;
            return parsed;
        }
        // Options without a value are dealt with first, because everything after them consumes the
        // next argument.
        if (name == "--state-reports") {
            o.stateReports = true;
            continue;
        }
        if (name == "--encrypt" || name == "--verify" || name == "--must-change") {
            (name == "--encrypt" ? o.encrypt : name == "--verify" ? o.verify : o.mustChange) = true;
            continue;
        }
        // --device without a value (last, or before another option) is a single device.
        if (name == "--device" && (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)) {
            o.deviceMode = true;
            o.deviceId = 1;
            continue;
        }
        // The last argument has nothing after it to serve as a value. Whether it starts with `--`
        // only decides the wording of the error.
        if (i + 1 >= args.size()) {
            parsed.error = name.rfind("--", 0) == 0 ? name + " needs a value" : "unknown argument " + name;
            return parsed;
        }
        // Takes the value and moves past it, so the loop's own step lands on the next option name.
        const std::string& value = args[++i];
        bool ok = true;
        // Shared by the three port options. It writes the port only when it parsed, and reports
        // through `ok`, which is tested once after the chain. Port 0 is accepted.
        const auto port = [&](std::uint16_t& out) {
            const auto n = ParseNumber<std::uint16_t>(value, 0, 65535);
            ok = n.has_value();
            if (ok) out = *n;
        };
        if (name == "--command-port") {
            port(o.commandPort);
        } else if (name == "--data-port") {
            port(o.dataPort);
        } else if (name == "--audio-port") {
            port(o.audioPort);
        } else if (name == "--user") {
            ok = !value.empty() && value.size() <= 63;
            o.user = value;
        } else if (name == "--password") {
            ok = value.size() <= 255;
            o.password = value;
        } else if (name == "--device") {
            if (value == "server") {
                // Leaves deviceId as it was; only the device forms set it.
                o.deviceMode = false;
            } else if (value == "device") {
                o.deviceMode = true;
                o.deviceId = 1;
            } else if (const auto id = ParseNumber<std::uint32_t>(value, 1, 0x7FFFFFFF)) {
                o.deviceMode = true;
                o.deviceId = *id;
            } else {
                ok = false;
            }
        } else if (name == "--version") {
            const auto n = ParseNumber<std::uint32_t>(value, 0, 0x7FFFFFFF);
            ok = n.has_value();
            if (ok) o.version = *n;
        } else if (name == "--size") {
            const auto size = ParseSize(value);
            ok = size.has_value();
            if (ok) o.size = *size;
        } else if (name == "--fps") {
            const auto n = ParseNumber<int>(value, 1, 60);
            ok = n.has_value();
            if (ok) o.fps = *n;
        } else if (name == "--rights") {
            // The full 32-bit mask is allowed; it fits because ParseNumber compares as long long.
            const auto n = ParseNumber<std::uint32_t>(value, 0, 0xFFFFFFFF);
            ok = n.has_value();
            if (ok) o.rights = *n;
        } else if (name == "--guest-limit") {
            // At most one day, 86400 seconds.
            const auto n = ParseNumber<int>(value, 0, 24LL * 3600);
            ok = n.has_value();
            if (ok) o.guestLimit = *n;
        } else if (name == "--max-users") {
            const auto n = ParseNumber<int>(value, 0, 1000);
            ok = n.has_value();
            if (ok) o.maxUsers = *n;
        } else if (name == "--hint") {
            ok = value.size() <= 64;  // what a client's hint buffer holds
            o.hint = value;
        } else if (name == "--ptz-hold") {
            const auto n = ParseNumber<std::uint32_t>(value, 1, 3600);
            ok = n.has_value();
            // Given in seconds and kept in milliseconds. The limit of 3600 gives 3600000, well
            // within 32 bits.
            if (ok) o.ptzHoldMs = *n * 1000;
        } else if (name == "--output-hold") {
            const auto n = ParseNumber<std::uint32_t>(value, 1, 3600);
            ok = n.has_value();
            if (ok) o.outputHoldMs = *n * 1000;
        } else if (name == "--listen") {
            ok = !value.empty() && value.size() < 64;
            o.listen = value;
        } else {
            parsed.error = "unknown option " + name;
            return parsed;
        }
        if (!ok) {
            parsed.error = "bad value for " + name;  // the value itself is not repeated: it may be a password
            return parsed;
        }
    }
    // Tested after the loop, since the two may come in either order. An empty password is still a
    // given one.
    if (o.user.has_value() != o.password.has_value()) {
        parsed.error = "--user and --password go together";
        return parsed;
    }
    parsed.options = o;
    return parsed;
}

// Reads one console line. The word count is part of each match, so `quit now` is not a quit. A
// known word with a bad argument falls through the chain to the empty result at the end, the same
// as an unknown word.
std::optional<Incident> ParseIncident(std::string_view line) {
    const std::vector<std::string_view> w = Words(line);
    // Asked first and given the whole line, so a line that ParseStations accepts never reaches the
    // words below.
    if (const std::optional<Stations> stations = ParseStations(line)) return StationsIncident{*stations};
    if (w.size() == 2 && w[0] == "size") {
        if (const auto size = ParseSize(w[1])) return ResizeIncident{*size};
    } else if (w.size() == 2 && w[0] == "stall") {
        if (const auto on = ParseSwitch(w[1])) return StallIncident{*on};
    } else if (w.size() == 3 && w[0] == "video-lost") {
        // The camera is only held to 0..255 here, whatever number of cameras the server has; the
        // same goes for the other incidents that name a camera, and for modules and pins.
        const auto camera = ParseNumber<int>(w[1], 0, 255);
        const auto on = ParseSwitch(w[2]);
        if (camera && on) return VideoLostIncident{*camera, *on};
    } else if (w.size() == 1 && w[0] == "quit") {
        return QuitIncident{};
    } else if (w.size() == 3 && w[0] == "scene") {
        const auto camera = ParseNumber<int>(w[1], 0, 255);
        const auto on = ParseSwitch(w[2]);
        if (camera && on) return SceneIncident{*camera, *on};
    } else if (w.size() == 3 && w[0] == "motion") {
        const auto camera = ParseNumber<int>(w[1], 0, 255);
        const auto on = ParseSwitch(w[2]);
        if (camera && on) return MotionIncident{*camera, *on};
    } else if (w.size() == 4 && w[0] == "input") {
        const auto module = ParseNumber<int>(w[1], 0, 255);
        const auto pin = ParseNumber<int>(w[2], 0, 255);
        const auto on = ParseSwitch(w[3]);
        if (module && pin && on) return InputIncident{*module, *pin, *on};
    } else if (w.size() >= 3 && w[0] == "gps") {
        const auto camera = ParseNumber<int>(w[1], 0, 255);
        // Taken from the line and not from the words, so the blanks inside the text are sent as
        // typed.
        const std::string_view text = RestAfter(line, 2);
        if (camera) return AuxiliaryIncident{114, *camera, 0, std::vector<std::uint8_t>(text.begin(), text.end())};
    } else if ((w.size() == 4 || w.size() == 5) && w[0] == "aux") {
        const auto code = ParseNumber<int>(w[1], 0, 65535);
        const auto camera = ParseNumber<int>(w[2], 0, 255);
        // The lower limit is written as a subtraction because 0x80000000 is an unsigned literal,
        // and its negation would be a positive number. A value of -1 has to be typed as such;
        // 0xFFFFFFFF is out of range.
        const auto value = ParseNumber<std::int32_t>(w[3], -0x7FFFFFFF - 1, 0x7FFFFFFF);
        // Without the HEX word the optional holds an empty list rather than nothing, so leaving it
        // out is not taken for a parse failure.
        const auto bytes = w.size() == 5 ? ParseHex(w[4]) : std::optional<std::vector<std::uint8_t>>(std::in_place);
        if (code && camera && value && bytes) return AuxiliaryIncident{*code, *camera, *value, *bytes};
    } else if ((w.size() == 2 || w.size() == 3) && w[0] == "status") {
        const auto type = ParseNumber<std::int32_t>(w[1], -0x7FFFFFFF - 1, 0x7FFFFFFF);
        const auto bytes = w.size() == 3 ? ParseHex(w[2]) : std::optional<std::vector<std::uint8_t>>(std::in_place);
        if (type && bytes) return StatusIncident{*type, *bytes};
    } else if (w.size() >= 2 && w[0] == "log") {
        // The first word is dropped and the rest of the note kept with its spacing.
        return NoteIncident{std::string(RestAfter(line, 1))};
    } else if (w.size() == 2 && w[0] == "burst") {
        if (const auto count = ParseNumber<int>(w[1], 1, 1000000)) return BurstIncident{*count};
    } else if (w.size() == 2 && w[0] == "firmware-drop") {
        // The minimum of 0 makes the cast to size_t below exact.
        if (const auto bytes = ParseNumber<std::int32_t>(w[1], 0, 0x7FFFFFFF))
            return FirmwareDropIncident{static_cast<std::size_t>(*bytes)};
    }
    return std::nullopt;
}

}  // namespace devserver
