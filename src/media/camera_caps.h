// What a camera offers, as the switching menus, the capability queries and the receive-size
// request read it: a copy taken under the server information's lock, bounded in size, so that no
// reader holds the library's record beyond one call.
#pragma once

#include <cstdint>
#include <vector>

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
};

// Lists longer than this in a server's record are cut: no camera offers more.
inline constexpr int kMaxCapsEntries = 64;

}  // namespace media
