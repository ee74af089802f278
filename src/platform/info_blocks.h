// The blocks of the generic commands that the control itself builds or reads (the others are the
// page's or a dialog's, and pass through). Little-endian, as the client library carries them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace streamclient {

// InfoCode::UserRights: the user's rights on the server.
struct UserRightsBlock {
    std::uint32_t rights;  // RightBit values
    std::uint8_t reserved[12];
};
static_assert(sizeof(UserRightsBlock) == 16);

// What each bit of the rights word allows.
enum RightBit : std::uint32_t {
    kRightPTZ = 1u << 2,
    kRightMicrophone = 1u << 5,
    kRightStartRecording = 1u << 7,  // server recording and I/O monitoring
    kRightStopRecording = 1u << 8,
    kRightCameraSettings = 1u << 9,
    kRightStartSchedule = 1u << 10,
    kRightStopSchedule = 1u << 11,
    kRightImageAndIO = 1u << 12,      // image processing, I/O masks and I/O control
    kRightLocalRecording = 1u << 13,  // in the extra rights word (InfoCode::ExtraRights)
    kRightMonitorNotices = 1u << 14,
};

// InfoCode::RightsGuard: a server that checks rights leaves both words as the control preset them.
struct RightsGuardBlock {
    std::uint32_t first;
    std::uint32_t second;
};
static_assert(sizeof(RightsGuardBlock) == 8);
inline constexpr std::uint32_t kRightsGuardUntouched = 0xFFFF;

// InfoCode::ExtraRights.
struct ExtraRightsBlock {
    std::uint32_t rights;  // kRightLocalRecording
    std::uint8_t reserved[12];
};
static_assert(sizeof(ExtraRightsBlock) == 16);

// InfoCode::CameraImage: the camera is set by the asker, the attributes by the server.
struct CameraImageBlock {
    std::uint8_t camera;
    std::uint8_t attributes[4];
    std::uint8_t reserved;
};
static_assert(sizeof(CameraImageBlock) == 6);
static_assert(offsetof(CameraImageBlock, attributes) == 1);

// InfoCode::RecordMask: one bit per camera (modulo 32) that records.
struct RecordMaskBlock {
    std::uint8_t flag;
    std::uint8_t reserved[3];
    std::uint32_t cameras;
};
static_assert(sizeof(RecordMaskBlock) == 8);
static_assert(offsetof(RecordMaskBlock, cameras) == 4);

// InfoCode::Monitor and InfoCode::Schedule: 1 while running.
struct StateWord {
    std::uint32_t value;
};
static_assert(sizeof(StateWord) == 4);

// InfoCode::CameraSwitch.
struct CameraSwitchBlock {
    std::int32_t camera;
    std::int32_t a;
    std::int32_t b;
    std::uint8_t reserved[32];
};
static_assert(sizeof(CameraSwitchBlock) == 44);

// InfoCode::PageReply231: a text reply.
inline constexpr std::size_t kTextReplyBytes = 52;
// InfoCode::PageText118: the text's buffer.
inline constexpr std::size_t kTextCommandBytes = 260;

}  // namespace streamclient
