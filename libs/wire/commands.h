// The generic commands that carry a block, by command id, and the rights the server checks. The
// table is the one place where both ends learn how big a command's block is, so that the client
// carries the caller's block whole, the server can refuse one of the wrong size, and a caller's
// buffer is never overrun whatever the server answers:
// - a fixed block: the request carries exactly `requestBytes` of the caller's block, and at most
//   `replyBytes` of the answer are written back into it;
// - a text: the caller's NUL-terminated text, at most `requestBytes` with its terminator;
// - a sized block (the commands that pages send and the control passes through): the caller's
//   block begins with a u32 count of the bytes that follow, at most kMaxSizedBlockBytes. The
//   request carries those bytes; for a command that answers, the count is also the room for the
//   answer, which is written after it, and the count becomes the number of bytes written.
// A command that is not listed carries its parameter only: the client refuses to send it with a
// block, since it cannot know the block's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "wire/bytes.h"

namespace wire {

// Bits of the rights word (the first word of the UserRights block).
namespace right {
inline constexpr std::uint32_t kPtz = 0x4;
inline constexpr std::uint32_t kMicrophone = 0x20;
inline constexpr std::uint32_t kRecordStart = 0x80;
inline constexpr std::uint32_t kRecordStop = 0x100;
inline constexpr std::uint32_t kCameraSettings = 0x200;
inline constexpr std::uint32_t kScheduleStart = 0x400;
inline constexpr std::uint32_t kScheduleStop = 0x800;
inline constexpr std::uint32_t kIOControl = 0x1000;
inline constexpr std::uint32_t kLocalRecord = 0x2000;
inline constexpr std::uint32_t kMonitorNotices = 0x4000;
inline constexpr std::uint32_t kAll = 0xFFFFFFFF;
}  // namespace right

enum class CommandId : std::uint16_t {
    UserRights = 10,           // reply: the rights word, then 12 zero bytes
    RightsGuard = 11,          // two guard words; a server that grants by the rights word alone leaves it unanswered
    CameraImage = 12,          // request and reply: camera, brightness, contrast, saturation, hue, 0
    RecordStatus = 13,         // reply: u8 on, 3 reserved, u32 camera mask
    MonitorStatus = 14,        // reply: u32 1 while monitoring
    ScheduleStatus = 15,       // reply: u32 1 while the schedule runs
    PageQuery16 = 16,          // the "PageQuery" and "PageCommand" ids: sized blocks that pages pass through
    SetCameraImage = 17,       // request: as CameraImage; byte 5 = 1 asks for the defaults, written back
    SetRecordStatus = 22,      // request: as RecordStatus
    SetMonitor = 23,           // request: u8 1 start, 2 stop
    SetSchedule = 24,          // request: u8 1 start, 2 stop
    ReleaseRemoteConfig = 25,  // request: two zero words
    PageCommand26 = 26,
    PageCommand27 = 27,
    PageCommand28 = 28,
    PageCommand29 = 29,
    PageQuery30 = 30,
    PageCommand31 = 31,
    IOActiveMask = 32,      // reply: the 220-byte pin enable block
    SetMotionRegions = 35,  // request: the 100-byte region packet
    MotionRegions = 36,     // reply: the 100-byte region packet
    SetDeviceMode = 41,     // param: the device type word
    SetServerMode = 42,
    ReconnectDelay = 43,        // param: the delay
    SetPTZSerialSettings = 45,  // request: the camera's 12-byte serial settings
    PTZSerialSettings = 46,     // reply: the camera's 12-byte serial settings
    SetPTZSetup = 48,           // request: the camera's 64-byte dome setup
    PTZSetup = 49,              // reply: the camera's 64-byte dome setup
    SaveCameraSettings = 50,
    PageQuery51 = 51,
    SetIOActiveMask = 52,  // request: the 220-byte pin enable block
    OutputDown = 53,       // request: i32 module, i32 pin, i32 mode, i32 0
    OutputUp = 54,
    OutputReset = 55,
    PageCommand56 = 56,
    PageCommand57 = 57,
    PageCommand58 = 58,
    PageCommand59 = 59,
    PageCommand60 = 60,
    OutputTrigger = 61,
    RecordPage = 62,  // reply: 8 bytes
    PageQuery63 = 63,
    PageCommand67 = 67,
    PageText68 = 68,  // request: a text
    PageCommand71 = 71,
    PanelStoreBlock = 77,      // reply: a device's 3,708-byte panel store block
    SetPanelBlock = 78,        // request: the panel store block
    MaskRegionRecord = 79,     // reply: a device's 3,564-byte mask record of all cameras
    SetMaskRegionRecord = 80,  // request: the mask record
    ConfigBlockSizes = 81,     // reply: 68 bytes, the sizes of the two records above
    SetStreamOptions = 82,     // param: the stream option flags
    ServerIndex = 83,          // reply: u32 the server's index
    ExtraRights = 87,          // reply: u32 the extra rights word
    PageCommand96 = 96,
    SetSpeakerVolume = 98,      // request: u32 the volume
    SpeakerVolume = 99,         // reply: u32 the volume
    SetMicrophoneVolume = 100,  // request: u32 the volume
    MicrophoneVolume = 101,     // reply: u32 the volume
    VisualIOConfig = 102,       // reply: the visual-I/O regions, 123,404 bytes (30,860 from servers below 8300)
    PageCommand109 = 109,
    MotionStatus = 117,  // reply: 192 bytes
    LogText = 118,       // request: a 260-byte text
    PageQuery121 = 121,
    PageQuery124 = 124,
    PageQuery131 = 131,
    ImageProcess = 132,   // request: u32 the feature (1 defog, 2 stabilizer); param 1 switches it on, 0 off
    InstantRecord = 133,  // request: u32 camera mask; param 1 starts, 0 stops
    // An IP device's settings; each block is laid out in platform/device_blocks.h.
    NetworkSettings = 142,  // request: the 272-byte network block
    HttpPort = 144,         // request: u32 the port
    StreamPorts = 146,      // request: the stream port four times as u16
    ShowLight = 149,        // the device blinks its light
    VideoSettings = 150,    // request: a camera's 32-byte video block
    MonitorSettings = 152,  // request: the 44-byte monitor block
    TimeSettings = 154,     // request: the 112-byte time block
    MonitorStart = 156,
    MonitorStop = 157,
    CameraCount = 158,  // reply: u32 the server's camera count
    // Auxiliary data: the request's block comes back with the device's status word.
    ZigbeeInfo = 180,        // request and reply: 52 bytes, status at 16
    StoredGPSData = 181,     // request and reply: 60 bytes, command at 16, status at 20, answer at 24
    CountInfo = 182,         // param: the count's type
    ITBoxInfo = 183,         // as ZigbeeInfo
    StoredZigbeeData = 184,  // as StoredGPSData
    ExtraData = 186,         // request: a 96-byte header, its total length at 4, and data (scene-change output)
    SceneChangeData = 187,   // request: an 88-byte header, camera at 20; reply: the camera's kept data
    // Yes-or-no questions: the server answers yes with Ok and no with Failed.
    VideoLost = 188,         // camera
    InputPin = 189,          // camera: the pin; param: the module
    CameraRecording = 190,   // camera
    SetSettingsBlock = 139,  // request: the 536-byte settings block
    SettingsBlock = 140,     // reply: the 536-byte settings block
    PageQuery167 = 167,
    PageQuery178 = 178,
    // The server's event log (wire/event_log.h): a LogQuery block, answered by EventLog frames;
    // 179 asks for the newest entries.
    LogQuery = 174,
    LogQueryCamera = 175,
    LogStart = 179,
    SetPTZSettingsBlock = 192,  // request: the 65,844-byte PTZ settings block of all cameras
    PTZSettingsBlock = 193,     // reply: the PTZ settings block
    CameraSwitch = 194,         // request: i32 camera, i32 a, i32 b, 32 reserved bytes
    PageCommand195 = 195,
    Query196 = 196,  // reply: u32
    PageCommand197 = 197,
    CountRequest = 198,  // request: 92 zero bytes
    PageCommand199 = 199,
    CameraPopup = 209,    // param: 1 shows the camera on the server's screen, 0 ends it
    ZigbeeReset = 218,    // param: 1 deletes the stored Zigbee records
    PTZCapability = 215,  // reply: u32
    Query226 = 226,       // reply: u32
    Query231 = 231,       // reply: 52 bytes
};

// Headed: a block whose header of kHeadBytes holds its whole length (the header included) as the
// u32 at offset 4; at least the header, at most `requestBytes`.
enum class BlockShape : std::uint8_t { Fixed, Text, Sized, Headed };

// The most a sized block carries after its count word.
inline constexpr std::uint32_t kMaxSizedBlockBytes = 4096;
inline constexpr std::uint32_t kHeadBytes = 96;
// The most data that a scene-change upload (ExtraData) or read (SceneChangeData) carries.
inline constexpr std::uint32_t kMaxSceneDataBytes = 64 * 1024;

struct CommandBlock {
    CommandId id;
    std::uint32_t requestBytes;  // fixed: exactly; text and sized: at most
    std::uint32_t replyBytes;    // at most; 0: nothing is written back
    std::uint32_t right;         // the right the server requires; 0 for none
    BlockShape shape = BlockShape::Fixed;
    // For a command that stores a block: the command that reads it back (none: itself).
    std::optional<CommandId> readBy = std::nullopt;
    // A fixed reply that counts only whole: a shorter or longer answer fails the call and leaves
    // the caller's block as it was, so that a record half read is never taken for the server's.
    bool whole = false;
    // A whole reply of this size counts too (an older server's layout of the record); 0: none.
    std::uint32_t olderReplyBytes = 0;
};

namespace detail {
constexpr CommandBlock PageCommand(CommandId id) {
    return {id, kMaxSizedBlockBytes, 0, 0, BlockShape::Sized};
}
constexpr CommandBlock PageQuery(CommandId id) {
    return {id, kMaxSizedBlockBytes, kMaxSizedBlockBytes, 0, BlockShape::Sized};
}
}  // namespace detail

inline constexpr CommandBlock kCommandBlocks[] = {
    {CommandId::UserRights, 0, 16, 0},
    {CommandId::RightsGuard, 0, 8, 0},
    // Read whole: the camera page and AdjustCamAttribute send the values back.
    {CommandId::CameraImage, 6, 6, 0, BlockShape::Fixed, std::nullopt, true},
    {CommandId::RecordStatus, 0, 8, 0},
    {CommandId::MonitorStatus, 0, 4, 0},
    {CommandId::ScheduleStatus, 0, 4, 0},
    {CommandId::SetCameraImage, 6, 6, right::kCameraSettings, BlockShape::Fixed, CommandId::CameraImage},
    // Starting and stopping need different rights: the server checks each change.
    {CommandId::SetRecordStatus, 8, 0, 0, BlockShape::Fixed, CommandId::RecordStatus},
    {CommandId::SetMonitor, 1, 0, 0, BlockShape::Fixed, CommandId::MonitorStatus},
    {CommandId::SetSchedule, 1, 0, 0, BlockShape::Fixed, CommandId::ScheduleStatus},
    {CommandId::ReleaseRemoteConfig, 8, 0, 0},
    {CommandId::IOActiveMask, 0, 220, 0, BlockShape::Fixed, std::nullopt, true},
    {CommandId::SetMotionRegions, 100, 0, right::kCameraSettings, BlockShape::Fixed, CommandId::MotionRegions},
    {CommandId::MotionRegions, 0, 100, 0, BlockShape::Fixed, std::nullopt, true},
    // The device mode and the delay travel in the parameter: a block given with them is not read.
    {CommandId::SetDeviceMode, 0, 0, 0},
    {CommandId::SetServerMode, 0, 0, 0},
    {CommandId::ReconnectDelay, 0, 0, 0},
    {CommandId::SaveCameraSettings, 0, 0, right::kCameraSettings},
    {CommandId::SetIOActiveMask, 220, 0, right::kIOControl, BlockShape::Fixed, CommandId::IOActiveMask},
    {CommandId::OutputDown, 16, 0, right::kIOControl},
    {CommandId::OutputUp, 16, 0, right::kIOControl},
    {CommandId::OutputReset, 16, 0, right::kIOControl},
    {CommandId::OutputTrigger, 16, 0, right::kIOControl},
    {CommandId::RecordPage, 0, 8, 0},
    {CommandId::PageText68, 260, 0, 0, BlockShape::Text},
    {CommandId::ServerIndex, 0, 4, 0},
    {CommandId::ExtraRights, 0, 4, 0},
    {CommandId::SetSpeakerVolume, 4, 0, 0, BlockShape::Fixed, CommandId::SpeakerVolume},
    {CommandId::SpeakerVolume, 0, 4, 0},
    {CommandId::SetMicrophoneVolume, 4, 0, 0, BlockShape::Fixed, CommandId::MicrophoneVolume},
    {CommandId::MicrophoneVolume, 0, 4, 0},
    {CommandId::MotionStatus, 0, 192, 0, BlockShape::Fixed, std::nullopt, true},
    {CommandId::PanelStoreBlock, 0, 3708, 0, BlockShape::Fixed, std::nullopt, true},
    {CommandId::SetPanelBlock, 3708, 0, right::kIOControl, BlockShape::Fixed, CommandId::PanelStoreBlock},
    {CommandId::MaskRegionRecord, 0, 3564, 0, BlockShape::Fixed, std::nullopt, true},
    {CommandId::SetMaskRegionRecord, 3564, 0, right::kCameraSettings, BlockShape::Fixed, CommandId::MaskRegionRecord},
    {CommandId::ConfigBlockSizes, 0, 68, 0, BlockShape::Fixed, std::nullopt, true},
    {CommandId::VisualIOConfig, 0, 123404, 0, BlockShape::Fixed, std::nullopt, true, 30860},
    {CommandId::ExtraData, kHeadBytes + kMaxSceneDataBytes, 0, 0, BlockShape::Headed},
    {CommandId::SceneChangeData, 88, kMaxSceneDataBytes, 0},
    {CommandId::LogText, 260, 0, 0},
    {CommandId::SetPTZSerialSettings, 12, 0, right::kCameraSettings, BlockShape::Fixed, CommandId::PTZSerialSettings},
    {CommandId::PTZSerialSettings, 0, 12, 0, BlockShape::Fixed, std::nullopt, true},
    {CommandId::SetPTZSetup, 64, 0, right::kCameraSettings, BlockShape::Fixed, CommandId::PTZSetup},
    {CommandId::PTZSetup, 0, 64, 0, BlockShape::Fixed, std::nullopt, true},
    {CommandId::SetPTZSettingsBlock, 65844, 0, right::kCameraSettings, BlockShape::Fixed, CommandId::PTZSettingsBlock},
    {CommandId::PTZSettingsBlock, 0, 65844, 0, BlockShape::Fixed, std::nullopt, true},
    {CommandId::SetSettingsBlock, 536, 0, right::kCameraSettings, BlockShape::Fixed, CommandId::SettingsBlock},
    // Read whole: the viewer writes what it read back, so half a block must not pass for the server's.
    {CommandId::SettingsBlock, 0, 536, 0, BlockShape::Fixed, std::nullopt, true},
    {CommandId::CameraSwitch, 44, 0, 0},
    // The control asks for the image and I/O right before it sends the switch; the server checks it too.
    {CommandId::ImageProcess, 4, 0, right::kIOControl},
    // The server checks the start or the stop right by the parameter.
    {CommandId::InstantRecord, 4, 0, 0},
    {CommandId::NetworkSettings, 272, 0, right::kCameraSettings},
    {CommandId::HttpPort, 4, 0, right::kCameraSettings},
    {CommandId::StreamPorts, 8, 0, right::kCameraSettings},
    {CommandId::ShowLight, 0, 0, right::kCameraSettings},
    {CommandId::VideoSettings, 32, 0, right::kCameraSettings},
    {CommandId::MonitorSettings, 44, 0, right::kCameraSettings},
    {CommandId::TimeSettings, 112, 0, right::kCameraSettings},
    {CommandId::MonitorStart, 0, 0, right::kCameraSettings},
    {CommandId::MonitorStop, 0, 0, right::kCameraSettings},
    {CommandId::ZigbeeReset, 0, 0, right::kCameraSettings},
    // A status word half answered is no status.
    {CommandId::ZigbeeInfo, 52, 52, 0, BlockShape::Fixed, std::nullopt, true},
    {CommandId::StoredGPSData, 60, 60, 0, BlockShape::Fixed, std::nullopt, true},
    {CommandId::ITBoxInfo, 52, 52, 0, BlockShape::Fixed, std::nullopt, true},
    {CommandId::StoredZigbeeData, 60, 60, 0, BlockShape::Fixed, std::nullopt, true},
    // A count answered short is no count: the caller falls back on what it knows of the server.
    {CommandId::CameraCount, 0, 4, 0, BlockShape::Fixed, std::nullopt, true},
    {CommandId::Query196, 0, 4, 0},
    {CommandId::CountRequest, 92, 0, 0},
    {CommandId::PTZCapability, 0, 4, 0},
    {CommandId::Query226, 0, 4, 0},
    {CommandId::Query231, 0, 52, 0},
    {CommandId::LogQuery, 16, 0, 0},
    {CommandId::LogQueryCamera, 16, 0, 0},
    {CommandId::LogStart, 0, 0, 0},

    detail::PageQuery(CommandId::PageQuery16),
    detail::PageCommand(CommandId::PageCommand26),
    detail::PageCommand(CommandId::PageCommand27),
    detail::PageCommand(CommandId::PageCommand28),
    detail::PageCommand(CommandId::PageCommand29),
    detail::PageQuery(CommandId::PageQuery30),
    detail::PageCommand(CommandId::PageCommand31),
    detail::PageQuery(CommandId::PageQuery51),
    detail::PageCommand(CommandId::PageCommand56),
    detail::PageCommand(CommandId::PageCommand57),
    detail::PageCommand(CommandId::PageCommand58),
    detail::PageCommand(CommandId::PageCommand59),
    detail::PageCommand(CommandId::PageCommand60),
    detail::PageQuery(CommandId::PageQuery63),
    detail::PageCommand(CommandId::PageCommand67),
    detail::PageCommand(CommandId::PageCommand71),
    detail::PageCommand(CommandId::PageCommand96),
    detail::PageCommand(CommandId::PageCommand109),
    detail::PageQuery(CommandId::PageQuery121),
    detail::PageQuery(CommandId::PageQuery124),
    detail::PageQuery(CommandId::PageQuery131),
    detail::PageQuery(CommandId::PageQuery167),
    detail::PageQuery(CommandId::PageQuery178),
    detail::PageCommand(CommandId::PageCommand195),
    detail::PageCommand(CommandId::PageCommand197),
    detail::PageCommand(CommandId::PageCommand199),
    // Not listed: the viewer's key requests 176 and 177. Their block's size is the viewer library's
    // to know, not this table's, so the client refuses them with a block rather than guess.
};

// The block of a command id, or null for a command that carries its parameter only and needs no right.
constexpr const CommandBlock* FindBlock(std::int32_t id) noexcept {
    for (const CommandBlock& b : kCommandBlocks)
        if (static_cast<std::int32_t>(b.id) == id) return &b;
    return nullptr;
}

// The command whose state a block of `b` is kept as: the one that reads it back.
constexpr CommandId StateOf(const CommandBlock& b) noexcept {
    return b.readBy ? *b.readBy : b.id;
}

// The bytes a request carries for `block`, read from the caller's `data`. Without data a fixed
// block goes out as zeros and the others as nothing. Empty when a sized block's count is beyond
// its bound.
std::optional<Bytes> RequestBlock(const CommandBlock& block, const void* data);

// Whether a request's block has a size that `block` allows.
bool FitsRequest(const CommandBlock& block, std::size_t bytes) noexcept;

// Whether an answer of `bytes` may be written back: any size, but exactly the reply's for a whole one.
bool FitsReply(const CommandBlock& block, std::size_t bytes) noexcept;

// Writes what the server answered into the caller's `data`, never more than the block holds.
void WriteReply(const CommandBlock& block, ByteView reply, void* data) noexcept;

}  // namespace wire
