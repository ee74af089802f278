// A channel: one socket that sends a relay's records to a group, as datagrams of its own stream.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "castrelay/wire/datagram.h"
#include "platform/castrelay.h"
#include "win/handle.h"

namespace castrelay {

class Channel {
  public:
    // Null for an endpoint that is no group with a port, a TTL outside 0 to 255, or no socket.
    static std::unique_ptr<Channel> Open(const MulticastEndpoint& endpoint);

    // Each false for a record it refuses or a send that failed. Safe from any thread.
    bool SendDescriptor(const MulticastDescriptor& descriptor);
    bool SendVideo(const MulticastFramePacket& packet);
    bool SendAudio(const MulticastAudioPacket& packet);

    // Open makes channels; this takes a socket that sends to the group already.
    Channel(win::UniqueSocket socket, std::uint32_t stream) noexcept : socket_(std::move(socket)), stream_(stream) {}

  private:
    bool SendFrame(castwire::Kind kind, castwire::ByteView frame);

    std::mutex mutex_;  // one frame's datagrams go out together, in sequence
    win::UniqueSocket socket_;
    const std::uint32_t stream_;
    std::array<std::uint32_t, 4> sequences_{};  // by Kind
};

}  // namespace castrelay
