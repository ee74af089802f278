// The server description that the client library fills at login and the control reads in place
// (GetServerInfo). Only the fields named here have a meaning for the control; the reserved bytes
// are the library's. All pointers point into memory the library owns, which stays valid until the
// library has reported that the stream stopped.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4, "the server description is laid out for 32-bit code");

namespace streamclient {

struct ResolutionEntry {
    std::int32_t width;
    std::int32_t height;
    std::int32_t reserved[3];
};
static_assert(sizeof(ResolutionEntry) == 20);

struct VideoCodecEntry {
    std::int32_t codecId;
    std::int32_t resolutionCount;
    const ResolutionEntry* resolutions;
};
static_assert(sizeof(VideoCodecEntry) == 12);

// An audio or microphone codec and the format values it offers.
struct AudioCodecEntry {
    std::int32_t codecId;
    std::int32_t valueCount;
    const std::int32_t* values;
};
static_assert(sizeof(AudioCodecEntry) == 12);

// The PTZ records of a camera. The control writes the capability words and the tour list, so
// these are the library's writable memory.
struct PTZCapabilityWords {
    std::int32_t words[12];
};
static_assert(sizeof(PTZCapabilityWords) == 48);

inline constexpr std::size_t kTourNameBytes = 33;
struct PTZTourList {
    std::uint32_t count;
    char* names;  // `count` entries of kTourNameBytes, NUL-terminated
};
static_assert(sizeof(PTZTourList) == 8);

inline constexpr std::size_t kPresetNameBytes = 65;
struct PTZPresetList {
    std::uint32_t count;
    const char* names;  // `count` entries of kPresetNameBytes, NUL-terminated
};
static_assert(sizeof(PTZPresetList) == 8);

struct CameraPTZInfo {
    PTZCapabilityWords* capabilities;
    PTZTourList* tours;
    PTZPresetList* presets;
};
static_assert(sizeof(CameraPTZInfo) == 12);

inline constexpr std::int32_t kNoGuestLimit = -255;

struct CameraEntry {
    char name[36];                // NUL-terminated
    std::int32_t guestTimeLimit;  // seconds, kNoGuestLimit when none
    std::int32_t deviceType;
    std::int32_t videoCodecCount;
    const VideoCodecEntry* videoCodecs;
    std::int32_t valid;  // non-zero when the camera exists
    std::int32_t speakerCodecChoice;
    std::int32_t audioPresent;
    std::int32_t audioCodecCount;
    const AudioCodecEntry* audioCodecs;
    std::int32_t microphoneCodecChoice;
    std::int32_t microphonePresent;
    std::int32_t microphoneCodecCount;
    const AudioCodecEntry* microphoneCodecs;
    std::int32_t ptzPresent;
    CameraPTZInfo* ptz;        // null when the camera has no PTZ
    std::int32_t codecChoice;  // non-zero: the codec may be chosen
    std::uint8_t reserved0[12];
    std::int32_t imageProcessing;  // bit 0 defog, bit 1 stabilizer
    std::uint8_t reserved1[20];
    std::int32_t flags;
    std::uint8_t reserved2[4];
};
static_assert(sizeof(CameraEntry) == 144);
static_assert(offsetof(CameraEntry, guestTimeLimit) == 36);
static_assert(offsetof(CameraEntry, deviceType) == 40);
static_assert(offsetof(CameraEntry, videoCodecCount) == 44);
static_assert(offsetof(CameraEntry, videoCodecs) == 48);
static_assert(offsetof(CameraEntry, valid) == 52);
static_assert(offsetof(CameraEntry, speakerCodecChoice) == 56);
static_assert(offsetof(CameraEntry, audioPresent) == 60);
static_assert(offsetof(CameraEntry, audioCodecCount) == 64);
static_assert(offsetof(CameraEntry, audioCodecs) == 68);
static_assert(offsetof(CameraEntry, microphoneCodecChoice) == 72);
static_assert(offsetof(CameraEntry, microphonePresent) == 76);
static_assert(offsetof(CameraEntry, microphoneCodecCount) == 80);
static_assert(offsetof(CameraEntry, microphoneCodecs) == 84);
static_assert(offsetof(CameraEntry, ptzPresent) == 88);
static_assert(offsetof(CameraEntry, ptz) == 92);
static_assert(offsetof(CameraEntry, codecChoice) == 96);
static_assert(offsetof(CameraEntry, imageProcessing) == 112);
static_assert(offsetof(CameraEntry, flags) == 136);

inline constexpr std::size_t kPinNameBytes = 36;
struct ServerIOPinEntry {
    std::uint8_t reserved[16];
    char name[kPinNameBytes];  // NUL-terminated
};
static_assert(sizeof(ServerIOPinEntry) == 52);
static_assert(offsetof(ServerIOPinEntry, name) == 16);

struct ServerIOModule {
    std::int32_t inputCount;
    const ServerIOPinEntry* inputs;
    std::int32_t outputCount;
    const ServerIOPinEntry* outputs;
};
static_assert(sizeof(ServerIOModule) == 16);

struct ServerIOInfo {
    std::int32_t moduleCount;
    const ServerIOModule* modules;
};
static_assert(sizeof(ServerIOInfo) == 8);

struct ServerInfo {
    std::int32_t serverWord;
    std::int32_t serverType;
    std::int32_t version;
    std::uint8_t features;  // bit 2: the server offers GPS (the viewer's toolbar shows the item)
    std::uint8_t reserved0[3];
    std::uint32_t cameraCount;
    const CameraEntry* cameras;
    const ServerIOInfo* io;  // null when the server has no I/O
    std::uint8_t reserved1[12];
    std::int32_t inputDevice;
    std::int32_t outputDevice;
    std::uint8_t reserved2[172];
    std::uint8_t hardwareAddress[6];
    std::uint8_t reserved3[2];
    std::uint32_t subCameraCount;  // the second camera list
    const CameraEntry* subCameras;
    std::uint8_t reserved4[20];
};
static_assert(sizeof(ServerInfo) == 256);
static_assert(offsetof(ServerInfo, serverType) == 4);
static_assert(offsetof(ServerInfo, version) == 8);
static_assert(offsetof(ServerInfo, features) == 12);
static_assert(offsetof(ServerInfo, cameraCount) == 16);
static_assert(offsetof(ServerInfo, cameras) == 20);
static_assert(offsetof(ServerInfo, io) == 24);
static_assert(offsetof(ServerInfo, inputDevice) == 40);
static_assert(offsetof(ServerInfo, outputDevice) == 44);
static_assert(offsetof(ServerInfo, hardwareAddress) == 220);
static_assert(offsetof(ServerInfo, subCameraCount) == 228);
static_assert(offsetof(ServerInfo, subCameras) == 232);

}  // namespace streamclient
