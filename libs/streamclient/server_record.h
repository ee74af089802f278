// The server description of one login, laid out as the control reads it (ServerInfo) in memory
// that the record owns. Built once from what the server sent; the control reads it in place and
// writes only the PTZ capability words and tour lists.
#pragma once

#include <memory>
#include <vector>

#include "platform/server_info.h"
#include "wire/messages.h"

namespace streamclient {

class ServerRecord {
  public:
    explicit ServerRecord(const wire::Description& description);
    ServerRecord(const ServerRecord&) = delete;
    ServerRecord& operator=(const ServerRecord&) = delete;

    const ServerInfo* Info() const noexcept { return &info_; }
    const wire::Description& Description() const noexcept { return description_; }

  private:
    template <typename T>
    T* Allocate(std::size_t n);
    const CameraEntry* BuildCameras(const std::vector<wire::Camera>& cameras);
    void FillCamera(const wire::Camera& camera, CameraEntry& entry);
    const AudioCodecEntry* BuildAudioCodecs(const std::vector<wire::AudioCodec>& codecs);
    const ServerIOInfo* BuildIO(const std::vector<wire::IOModule>& modules);

    wire::Description description_;
    ServerInfo info_{};
    // Every array the record points into, zero-filled when made.
    std::vector<std::shared_ptr<void>> storage_;
};

}  // namespace streamclient
