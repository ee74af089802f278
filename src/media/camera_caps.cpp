#include "media/camera_caps.h"

#include <algorithm>

namespace media {

namespace {

int Bounded(int32_t count) noexcept {
    return std::clamp<int32_t>(count, 0, kMaxCapsEntries);
}

std::vector<AudioCodecCaps> AudioList(const streamclient::AudioCodecEntry* codecs, int32_t count) {
    std::vector<AudioCodecCaps> list;
    if (!codecs) return list;
    for (int i = 0; i < Bounded(count); ++i) {
        AudioCodecCaps caps{codecs[i].codecId, {}};
        if (codecs[i].values) caps.formats.assign(codecs[i].values, codecs[i].values + Bounded(codecs[i].valueCount));
        list.push_back(std::move(caps));
    }
    return list;
}

CameraCaps CapsOf(const streamclient::CameraEntry& entry) {
    CameraCaps caps;
    caps.codecChoice = entry.codecChoice != 0;
    caps.hasAudio = entry.audioPresent != 0;
    caps.hasMicrophone = entry.microphonePresent != 0;
    caps.speakerCodecChoice = entry.speakerCodecChoice != 0;
    caps.microphoneCodecChoice = entry.microphoneCodecChoice != 0;
    caps.imageProcessing = static_cast<uint32_t>(entry.imageProcessing);
    if (entry.videoCodecs) {
        for (int i = 0; i < Bounded(entry.videoCodecCount); ++i) {
            const streamclient::VideoCodecEntry& codec = entry.videoCodecs[i];
            VideoCodecCaps video{codec.codecId, {}};
            if (codec.resolutions)
                for (int r = 0; r < Bounded(codec.resolutionCount); ++r)
                    video.resolutions.push_back({codec.resolutions[r].width, codec.resolutions[r].height});
            caps.video.push_back(std::move(video));
        }
    }
    caps.audio = AudioList(entry.audioCodecs, entry.audioCodecCount);
    caps.microphone = AudioList(entry.microphoneCodecs, entry.microphoneCodecCount);
    return caps;
}

}  // namespace

std::optional<CameraCaps> ReadCameraCaps(core::ServerInformation& info, core::CameraList list, int camera) {
    return info.With([&](core::ServerInformation::Record record) -> std::optional<CameraCaps> {
        if (!record || camera < 0) return std::nullopt;
        const bool first = list == core::CameraList::First;
        const uint32_t count = first ? record->cameraCount : record->subCameraCount;
        const streamclient::CameraEntry* cameras = first ? record->cameras : record->subCameras;
        if (!cameras || static_cast<uint32_t>(camera) >= count) return std::nullopt;
        return CapsOf(cameras[camera]);
    });
}

}  // namespace media
