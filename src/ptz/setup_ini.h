// The dome files of the PTZ setup page, read as plain data: the dome list (PTZSetup_new\Info.ini)
// filtered for the server's type, and one dome's file with its baud rates, speed steps, addresses,
// parity and preset count. Every count and text is bounded here, so a damaged file can cost a list
// entry, never memory or a control's contents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ptz {

// Bounds on what a dome file may ask for.
inline constexpr int kMaxListedDomes = 256;
inline constexpr int kMaxBaudRates = 32;
inline constexpr int kMaxSpeedSteps = 64;
inline constexpr int kMaxDomeAddresses = 256;
inline constexpr int kMaxDomePresets = 256;  // a camera section's preset names
inline constexpr int kDefaultDomePresets = 16;
// An address value is read as at most this many characters.
inline constexpr int kMaxAddressChars = 9;
// The most characters of an INI value the page reads.
inline constexpr int kMaxIniValueChars = 255;

// Server types whose dome lists differ.
inline constexpr int32_t kServerTypeIPCamera = 506;  // lists its one camera dome and the serial ones
inline constexpr int32_t kServerType500 = 500;
inline constexpr int32_t kServerType504 = 504;

// Whether the dome of this short name is offered to a server of `serverType`.
bool IsDomeListed(std::wstring_view shortName, int32_t serverType);

// The names of the dome list, in the file's order, that a server of `serverType` is offered.
// Empty when the folder is empty or the list names no dome.
std::vector<std::wstring> ReadDomeList(const std::wstring& ptzFolder, int32_t serverType);

// Positions in the page's parity list ("None", "Odd", "Even", "Space").
enum class ParityPosition : int { None = 0, Odd = 1, Even = 2, Space = 3 };
// A dome file's [PARITY] code as a position of that list; nothing for a code the page does not know.
std::optional<ParityPosition> ParityOfCode(int code) noexcept;

// The text the address list shows for an address value: "Addr: 9" for 0 .. 16, else "Addr: 0x17".
std::wstring AddressText(std::wstring_view value);

// What one dome's file gives the page. A load stops where the file lacks an entry it must have:
// `complete` is false then, `baudRates` holds what was read before the stop, and the rest was not read.
struct DomeFile {
    std::vector<std::wstring> baudRates;
    bool complete = false;
    bool ptSpeed = false;                 // the dome takes a speed
    int speedSteps = 0;                   // the speed list is "1" .. speedSteps
    std::vector<std::wstring> addresses;  // as the list shows them
    int parityCode = -1;                  // [PARITY] "No"
    int presetCount = kDefaultDomePresets;
};

// The file of the dome named `domeName` in the dome list. Nothing when there is no folder, the list
// is empty, it does not name the dome, or an entry before the dome's (or its file name) is empty:
// then the page keeps what it shows. Of two entries with the same name, the later one counts.
std::optional<DomeFile> LoadDomeFile(const std::wstring& ptzFolder, std::wstring_view domeName);

}  // namespace ptz
