// The blocks of an IP device's settings and of the server's auxiliary-data queries, as the client
// library carries them. Little-endian; every block goes out zero-filled but for the fields set, and
// a text field holds a NUL-terminated text that fits it whole.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace streamclient {

// InfoCode::NetworkSettings: how the device reaches the network.
enum class NetworkKind : std::uint16_t { StaticAddress = 1, PPPoE = 2, DHCP = 3 };
struct NetworkSettingsBlock {
    std::uint16_t kind;     // NetworkKind
    std::uint16_t version;  // kNetworkBlockVersion
    char address[36];       // the static address and its companions
    char mask[36];
    char gateway[36];
    char dns1[36];
    char dns2[36];
    char user[32];  // PPPoE
    char password[56];
};
static_assert(sizeof(NetworkSettingsBlock) == 272);
static_assert(offsetof(NetworkSettingsBlock, address) == 4);
static_assert(offsetof(NetworkSettingsBlock, mask) == 40);
static_assert(offsetof(NetworkSettingsBlock, gateway) == 76);
static_assert(offsetof(NetworkSettingsBlock, dns1) == 112);
static_assert(offsetof(NetworkSettingsBlock, dns2) == 148);
static_assert(offsetof(NetworkSettingsBlock, user) == 184);
static_assert(offsetof(NetworkSettingsBlock, password) == 216);
inline constexpr std::uint16_t kNetworkBlockVersion = 1;

// InfoCode::StreamPorts: the stream port, given four times.
struct StreamPortsBlock {
    std::uint16_t ports[4];
};
static_assert(sizeof(StreamPortsBlock) == 8);

// InfoCode::VideoSettings: one camera's picture; the fields a command does not set stay 0.
enum class RateMode : std::uint16_t { Constant = 1, Variable = 2 };
struct VideoSettingsBlock {
    std::uint16_t camera;
    std::uint8_t resolutionType;
    std::uint8_t videoFormat;
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t frameRate;
    std::uint8_t reserved0[2];
    std::uint16_t rateMode;  // RateMode
    std::uint16_t bitRate;   // constant bit rate
    std::int32_t quality;    // variable bit rate
    std::uint8_t reserved1[12];
};
static_assert(sizeof(VideoSettingsBlock) == 32);
static_assert(offsetof(VideoSettingsBlock, resolutionType) == 2);
static_assert(offsetof(VideoSettingsBlock, width) == 4);
static_assert(offsetof(VideoSettingsBlock, frameRate) == 8);
static_assert(offsetof(VideoSettingsBlock, rateMode) == 12);
static_assert(offsetof(VideoSettingsBlock, bitRate) == 14);
static_assert(offsetof(VideoSettingsBlock, quality) == 16);

// InfoCode::MonitorSettings: what the device watches.
inline constexpr int kMonitorCameras = 8;
struct MonitorSettingsBlock {
    std::int32_t mode;
    std::uint8_t cameraSelected[kMonitorCameras];  // 1: the camera's type below is set
    std::uint8_t cameraType[kMonitorCameras];
    std::uint8_t ioSelected;  // 1: the I/O switch below is set
    std::uint8_t ioEnable;
    std::uint8_t reserved[22];
};
static_assert(sizeof(MonitorSettingsBlock) == 44);
static_assert(offsetof(MonitorSettingsBlock, cameraSelected) == 4);
static_assert(offsetof(MonitorSettingsBlock, cameraType) == 12);
static_assert(offsetof(MonitorSettingsBlock, ioSelected) == 20);
static_assert(offsetof(MonitorSettingsBlock, ioEnable) == 21);

// InfoCode::TimeSettings: the device's clock, set once or kept by an NTP server.
enum class TimeKind : std::uint16_t { Sync = 1, NTP = 2 };
struct TimeSettingsBlock {
    std::uint16_t kind;  // TimeKind
    std::uint16_t useTimeZone;
    std::int32_t timeZone;
    SYSTEMTIME time;
    char ntpServer[88];
};
static_assert(sizeof(TimeSettingsBlock) == 112);
static_assert(offsetof(TimeSettingsBlock, timeZone) == 4);
static_assert(offsetof(TimeSettingsBlock, time) == 8);
static_assert(offsetof(TimeSettingsBlock, ntpServer) == 24);

// InfoCode::ZigbeeInfo and InfoCode::ITBoxInfo: the request and its reply; a status other than 0
// is the device's refusal.
struct AuxiliaryInfoBlock {
    std::uint8_t reserved0[16];
    std::uint32_t status;
    std::int32_t value;  // the request's reserved word
    std::uint8_t reserved1[28];
};
static_assert(sizeof(AuxiliaryInfoBlock) == 52);
static_assert(offsetof(AuxiliaryInfoBlock, status) == 16);
static_assert(offsetof(AuxiliaryInfoBlock, value) == 20);

// InfoCode::StoredGPSData and InfoCode::StoredZigbeeData: what the device holds of its records.
struct StoredDataBlock {
    std::uint8_t reserved0[16];
    std::int32_t command;
    std::uint32_t status;  // 0: `answer` holds the device's answer
    std::int32_t answer;
    std::int32_t camera;
    std::uint8_t reserved1[28];
};
static_assert(sizeof(StoredDataBlock) == 60);
static_assert(offsetof(StoredDataBlock, command) == 16);
static_assert(offsetof(StoredDataBlock, status) == 20);
static_assert(offsetof(StoredDataBlock, answer) == 24);
static_assert(offsetof(StoredDataBlock, camera) == 28);

// InfoCode::SettingsBlock and InfoCode::SetSettingsBlock: the viewer's settings of a camera, laid
// out by the viewer library; the control sets only the camera of an upload.
struct ViewerSettingsBlock {
    std::uint8_t settings[520];
    std::int32_t camera;
    std::uint8_t reserved[12];
};
static_assert(sizeof(ViewerSettingsBlock) == 536);
static_assert(offsetof(ViewerSettingsBlock, camera) == 520);

// InfoCode::InstantRecord: bit c for camera c.
struct InstantRecordBlock {
    std::uint32_t cameras;
};
static_assert(sizeof(InstantRecordBlock) == 4);
inline constexpr int kInstantRecordCameras = 32;

}  // namespace streamclient
