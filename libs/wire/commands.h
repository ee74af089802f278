// The generic commands that carry a block, by command id, and the rights the server checks. A
// command's block has a fixed size: the client sends `requestBytes` from the caller's block and
// writes at most `replyBytes` of the answer back into it, so a caller's buffer is never overrun
// whatever the server answers. A command that is not listed carries its parameter only.
#pragma once

#include <cstdint>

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
    UserRights = 10,        // reply: the rights word, then 12 zero bytes
    RightsGuard = 11,       // two guard words; a server that grants by the rights word alone leaves it unanswered
    CameraImage = 12,       // request and reply: camera, brightness, contrast, saturation, hue, 0
    RecordStatus = 13,      // reply: u8 on, 3 reserved, u32 camera mask
    MonitorStatus = 14,     // reply: u32 1 while monitoring
    ScheduleStatus = 15,    // reply: u32 1 while the schedule runs
    SetCameraImage = 17,    // request: as CameraImage; byte 5 = 1 asks for the defaults, written back
    SetRecordStatus = 22,   // request: as RecordStatus
    SetMonitor = 23,        // request: u8 1 start, 2 stop
    SetSchedule = 24,       // request: u8 1 start, 2 stop
    IOActiveMask = 32,      // reply: the 220-byte pin enable block
    SetMotionRegions = 35,  // request: the 100-byte region packet
    MotionRegions = 36,     // reply: the 100-byte region packet
    SetDeviceMode = 41,     // param: the device type word
    SetServerMode = 42,
    SaveCameraSettings = 50,
    SetIOActiveMask = 52,  // request: the 220-byte pin enable block
    OutputDown = 53,       // request: i32 module, i32 pin, i32 mode, i32 0
    OutputUp = 54,
    OutputReset = 55,
    OutputTrigger = 61,
    RecordPage = 62,         // reply: 8 bytes
    SetStreamOptions = 82,   // param: the stream option flags
    ServerIndex = 83,        // reply: u32 the server's index
    ExtraRights = 87,        // reply: u32 the extra rights word
    MotionStatus = 117,      // reply: 192 bytes
    LogText = 118,           // request: a 260-byte text
    SetSettingsBlock = 139,  // request: the 536-byte settings block
    SettingsBlock = 140,     // reply: the 536-byte settings block
    Query196 = 196,          // reply: u32
    PTZCapability = 215,     // reply: u32
    Query226 = 226,          // reply: u32
    Query231 = 231,          // reply: 52 bytes
};

struct CommandBlock {
    CommandId id;
    std::uint32_t requestBytes;
    std::uint32_t replyBytes;
    std::uint32_t right;  // the right the server requires; 0 for none
};

inline constexpr CommandBlock kCommandBlocks[] = {
    {CommandId::UserRights, 0, 16, 0},
    {CommandId::RightsGuard, 0, 8, 0},
    {CommandId::CameraImage, 6, 6, 0},
    {CommandId::RecordStatus, 0, 8, 0},
    {CommandId::MonitorStatus, 0, 4, 0},
    {CommandId::ScheduleStatus, 0, 4, 0},
    {CommandId::SetCameraImage, 6, 6, right::kCameraSettings},
    {CommandId::SetRecordStatus, 8, 0, right::kRecordStart},
    {CommandId::SetMonitor, 1, 0, right::kRecordStart},
    {CommandId::SetSchedule, 1, 0, right::kScheduleStart},
    {CommandId::IOActiveMask, 0, 220, 0},
    {CommandId::SetMotionRegions, 100, 0, right::kCameraSettings},
    {CommandId::MotionRegions, 0, 100, 0},
    {CommandId::SaveCameraSettings, 0, 0, right::kCameraSettings},
    {CommandId::SetIOActiveMask, 220, 0, right::kIOControl},
    {CommandId::OutputDown, 16, 0, right::kIOControl},
    {CommandId::OutputUp, 16, 0, right::kIOControl},
    {CommandId::OutputReset, 16, 0, right::kIOControl},
    {CommandId::OutputTrigger, 16, 0, right::kIOControl},
    {CommandId::RecordPage, 0, 8, 0},
    {CommandId::ServerIndex, 0, 4, 0},
    {CommandId::ExtraRights, 0, 4, 0},
    {CommandId::MotionStatus, 0, 192, 0},
    {CommandId::LogText, 260, 0, 0},
    {CommandId::SetSettingsBlock, 536, 0, right::kCameraSettings},
    {CommandId::SettingsBlock, 0, 536, 0},
    {CommandId::Query196, 0, 4, 0},
    {CommandId::PTZCapability, 0, 4, 0},
    {CommandId::Query226, 0, 4, 0},
    {CommandId::Query231, 0, 52, 0},
};

// The block of a command id, or null for a command that carries no block and needs no right.
constexpr const CommandBlock* FindBlock(std::int32_t id) noexcept {
    for (const CommandBlock& b : kCommandBlocks)
        if (static_cast<std::int32_t>(b.id) == id) return &b;
    return nullptr;
}

}  // namespace wire
