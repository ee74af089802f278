// What a camera offers, as the switching menus, the capability queries and the receive-size
// request read it: a copy taken under the server information's lock, bounded in size, so that no
// reader holds the library's record beyond one call.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/connection_settings.h"
#include "core/server_information.h"
#include "media/image_size.h"

namespace media {

struct VideoCodecCaps {
    int32_t id = 0;
    std::vector<FrameSize> resolutions;
};

struct AudioCodecCaps {
    int32_t id = 0;
    std::vector<int32_t> formats;
};

struct CameraCaps {
    bool codecChoice = false;  // the server lets the codec be chosen (the menus are built only then)
    std::vector<VideoCodecCaps> video;
    std::vector<AudioCodecCaps> audio;
    std::vector<AudioCodecCaps> microphone;
    bool hasAudio = false;
    bool hasMicrophone = false;
    // The server lets the speaker's or the microphone's codec be chosen.
    bool speakerCodecChoice = false;
    bool microphoneCodecChoice = false;
    uint32_t imageProcessing = 0;  // bit 0 defog, bit 1 stabilizer: what the camera can do
};

// Lists longer than this in a server's record are cut: no camera offers more.
inline constexpr int kMaxCapsEntries = 64;

// What camera `camera` of a list offers, read from the login's server description under its lock;
// nothing without a login or for a camera outside the list. Counts the record gives below 0 count
// as 0, and lists without their array as empty.
std::optional<CameraCaps> ReadCameraCaps(core::ServerInformation& info, core::CameraList list, int camera);

}  // namespace media
