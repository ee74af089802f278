// The PTZ records that travel through the client library's generic command (WebCamClient::SendCommand)
// with the InfoCode of each, as a server keeps them: a camera's dome setup and its port's serial
// settings, the one settings block of all cameras, and the two RS-485 pass-through records.
//
// Little-endian, packed as laid out here. The library carries each block whole and answers a read
// only with a whole block: when a read fails (the call answers 0) the caller's block is left as it
// was, so a block that was never read is never mistaken for the server's.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4, "the RS-485 records hold 32-bit pointers");

namespace streamclient {

// InfoCode::PTZSerialSettings (read), InfoCode::SetPTZSerialSettings (write), per camera: the
// RS-485 port the camera's dome hangs on. Two settings are the same when all 12 bytes are.
struct PTZSerialSettings {
    std::int32_t reserved0;  // the server's; written back as read
    std::int32_t baudRate;   // such as 9600; 0: no port set up
    std::uint8_t dataBits;
    std::uint8_t parity;  // position in the setup page's parity list: 0 None, 1 Odd, 2 Even, 3 Space
    std::uint8_t stopBits;
    std::uint8_t reserved1;
};
static_assert(sizeof(PTZSerialSettings) == 12);
static_assert(offsetof(PTZSerialSettings, baudRate) == 4);
static_assert(offsetof(PTZSerialSettings, dataBits) == 8);
static_assert(offsetof(PTZSerialSettings, parity) == 9);
static_assert(offsetof(PTZSerialSettings, stopBits) == 10);

inline constexpr std::size_t kDomeNameBytes = 32;

// InfoCode::PTZSetup (read), InfoCode::SetPTZSetup (write), one per camera: which dome is attached.
struct PTZCameraSetup {
    std::int32_t enabled;  // 1: PTZ is set up on this camera
    std::int32_t reserved;
    std::int32_t addressIndex;  // position in the dome's address list
    std::int32_t speedIndex;    // the chosen speed minus one, at least 0
    std::int32_t camera;
    char domeName[kDomeNameBytes];  // NUL-terminated; a name of the protocol library's dome list
    PTZSerialSettings serial;
};
static_assert(sizeof(PTZCameraSetup) == 64);
static_assert(offsetof(PTZCameraSetup, addressIndex) == 8);
static_assert(offsetof(PTZCameraSetup, speedIndex) == 12);
static_assert(offsetof(PTZCameraSetup, camera) == 16);
static_assert(offsetof(PTZCameraSetup, domeName) == 20);
static_assert(offsetof(PTZCameraSetup, serial) == 52);

inline constexpr std::size_t kPTZPresetNameBytes = 32;
inline constexpr std::size_t kPTZSectionPresets = 256;
inline constexpr std::size_t kPTZSections = 8;  // cameras 8 and above use section 0

// One camera's part of the settings block.
struct PTZCameraSection {
    std::int32_t reserved;
    std::int32_t speed6;  // the protocol library's speed values by its value type
    std::int32_t speed2;
    std::int32_t speed3;
    std::int32_t speed4;
    std::int32_t presetCount;
    char presetNames[kPTZSectionPresets][kPTZPresetNameBytes];  // NUL-terminated, at most 31 characters
};
static_assert(sizeof(PTZCameraSection) == 8216);
static_assert(offsetof(PTZCameraSection, presetCount) == 20);
static_assert(offsetof(PTZCameraSection, presetNames) == 24);

// The four bytes 6B 4F 72 42 ("kOrB"), read as a little-endian word. A block without them is no
// server's block: the library refuses to send one, and the development server to take one.
inline constexpr std::uint32_t kPTZSettingsMagic = 0x42724F6B;

// InfoCode::PTZSettingsBlock (read), InfoCode::SetPTZConfig (write): one block of all cameras.
struct PTZSettingsBlock {
    std::uint32_t magic;  // kPTZSettingsMagic
    std::uint32_t reserved0;
    std::int32_t cameraCount;
    std::int32_t singleCamera;  // 1: section 0 carries the one camera numbered 8 or above
    std::int32_t singleCameraNumber;
    std::uint8_t reserved1[96];
    PTZCameraSection sections[kPTZSections];
};
static_assert(sizeof(PTZSettingsBlock) == 65844);
static_assert(offsetof(PTZSettingsBlock, cameraCount) == 8);
static_assert(offsetof(PTZSettingsBlock, singleCamera) == 12);
static_assert(offsetof(PTZSettingsBlock, singleCameraNumber) == 16);
static_assert(offsetof(PTZSettingsBlock, sections) == 116);

// The most bytes one RS-485 write or transaction sends, and the most a reply gives back.
inline constexpr std::size_t kMaxRS485Bytes = 512;
inline constexpr std::size_t kMaxRS485ReplyBytes = 500;

// InfoCode::RS485Data: bytes for the camera's RS-485 port, written as they are. The library reads
// `length` bytes at `bytes` during the call; a length of 0 sends nothing and succeeds, a length
// above kMaxRS485Bytes or a null pointer with bytes to send fails unsent.
struct RS485DataBlock {
    std::int32_t length;
    const std::uint8_t* bytes;
};
static_assert(sizeof(RS485DataBlock) == 8);

// InfoCode::RS485Transaction: bytes for an RS-485 port and, when `commandType` is 1, the reply the
// port gives, up to `expectedReplyLength` bytes (at most kMaxRS485ReplyBytes). The library reads the
// bytes to send during the call and on success fills `replyLength` and `reply`; on failure it
// writes nothing. `length` is 1 to kMaxRS485Bytes, and `bytes` not null; else the call fails unsent.
struct RS485Request {
    std::int32_t port;
    std::int32_t commandType;  // 1: a reply is expected; 0: none
    std::int32_t length;
    const std::uint8_t* bytes;
    std::int32_t expectedReplyLength;
    std::int32_t reserved;  // 0
    std::int32_t replyLength;
    std::uint8_t reply[kMaxRS485ReplyBytes];
};
static_assert(sizeof(RS485Request) == 528);
static_assert(offsetof(RS485Request, bytes) == 12);
static_assert(offsetof(RS485Request, expectedReplyLength) == 16);
static_assert(offsetof(RS485Request, replyLength) == 24);
static_assert(offsetof(RS485Request, reply) == 28);

}  // namespace streamclient
