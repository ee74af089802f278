// The development server's command line and the incidents typed on its standard input. Free of
// windows.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "stations.h"

namespace devserver {

struct Size {
    int width = 320;
    int height = 240;
    bool operator==(const Size&) const = default;
};

struct Options {
    std::uint16_t commandPort = 4550;  // 0: any free port (for tests)
    std::uint16_t dataPort = 5550;
    std::uint16_t audioPort = 6550;
    // The one account. There is none unless both are given: then every login is refused.
    std::optional<std::string> user;
    std::optional<std::string> password;
    bool deviceMode = false;     // a single device instead of a recorder
    std::uint32_t deviceId = 0;  // what a device's greeting names
    std::uint32_t version = 8300;
    Size size;
    int fps = 15;
    std::uint32_t rights = 0xFFFFFFFF;
    int guestLimit = -255;  // seconds a login may watch; -255: no limit
    int maxUsers = 16;      // stream links logged in at once
    // The login side channel: the login must be encrypted (mode 1; from version 6900 on), the
    // server wants word verification before a login (and then the check byte in it), the
    // account's password hint, and whether its password must be changed before an extended login.
    bool encrypt = false;
    bool verify = false;
    std::string hint;
    bool mustChange = false;
    std::string listen = "127.0.0.1";
    // How long a client keeps PTZ control of a camera without a word (activation, keep-alive or any
    // PTZ command) before the server takes it back.
    std::uint32_t ptzHoldMs = 10000;
    // Likewise for the outputs: how long a client holds them without a further request.
    std::uint32_t outputHoldMs = 10000;
    // A link that subscribes to I/O status is told the recording, monitoring and schedule state at
    // once (otherwise only their changes), so that the configuration pages start with their rows'
    // enable flags.
    bool stateReports = false;
};

// The options, or the reason they are not understood.
struct ParsedOptions {
    std::optional<Options> options;
    std::string error;
    bool help = false;
};
ParsedOptions ParseOptions(const std::vector<std::string>& args);
extern const char kUsage[];

std::optional<Size> ParseSize(std::string_view text);

// Incidents, one per line on standard input; cameras count from 0.
struct ResizeIncident {
    Size size;
};
struct StallIncident {
    bool on = false;
};
struct VideoLostIncident {
    int camera = 0;
    bool on = false;
};
struct QuitIncident {};
// While on, something stands in the upper left of the camera's scene that was not there before.
struct SceneIncident {
    int camera = 0;
    bool on = false;
};
// Motion starts or ends on a camera.
struct MotionIncident {
    int camera = 0;
    bool on = false;
};
// An input of a module becomes active or returns to normal.
struct InputIncident {
    int module = 0;
    int pin = 0;
    bool on = false;
};
// Auxiliary data of a camera: the client's extended-event code, a value and the bytes, as they
// are (a test may send what breaks the code's table). `gps CAM TEXT` is code 114 with the text.
struct AuxiliaryIncident {
    int code = 0;
    int camera = 0;
    std::int32_t value = 0;
    std::vector<std::uint8_t> bytes;
};
// An I/O status record of any type with any payload, as it is.
struct StatusIncident {
    std::int32_t type = 0;
    std::vector<std::uint8_t> payload;
};
// `count` GPS reports of camera 0 at once, their texts the numbers 1 to `count`.
struct BurstIncident {
    int count = 0;
};
// `firmware-drop N`: the next firmware upload's link ends once the server has N bytes of the image.
struct FirmwareDropIncident {
    std::size_t bytes = 0;
};
// An entry of the operator's in the server's event log.
struct NoteIncident {
    std::string text;
};
// `stations hub on|off kdr on|off`: the links to the monitoring stations, reported to every link.
struct StationsIncident {
    Stations stations;
};
using Incident = std::variant<ResizeIncident, StallIncident, VideoLostIncident, QuitIncident, MotionIncident,
                              InputIncident, AuxiliaryIncident, StatusIncident, BurstIncident, SceneIncident,
                              FirmwareDropIncident, NoteIncident, StationsIncident>;

std::optional<Incident> ParseIncident(std::string_view line);

}  // namespace devserver
