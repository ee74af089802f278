// The platform's wave devices for 8 kHz 16-bit mono PCM: a player that queues a few packets on the
// default output and a recorder that fills a few packets from the default input. Both work without
// callbacks into this library, so closing them leaves nothing running, and both are bounded: a
// player whose device lags drops packets instead of queueing them.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "win/handle.h"

namespace streamclient {

// The one format both directions use.
WAVEFORMATEX PcmFormat() noexcept;

class WavePlayer {
    struct Key {};  // only Open makes one

  public:
    WavePlayer(Key, HWAVEOUT device, std::size_t buffers);
    // Null when no output device opens (none installed, or all busy).
    static std::unique_ptr<WavePlayer> Open(std::size_t buffers) noexcept;
    ~WavePlayer();
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // Queues the samples on the device; false when every buffer is still playing (the packet is
    // dropped) or the device refused it.
    bool Play(std::span<const std::uint8_t> samples) noexcept;

  private:
    struct Buffer;

    HWAVEOUT device_;
    std::unique_ptr<Buffer[]> buffers_;  // their headers stay where the device was told they are
    std::size_t count_;
    std::size_t next_ = 0;
};

class WaveRecorder {
    struct Key {};

  public:
    WaveRecorder(Key, HWAVEIN device, win::UniqueHandle ready);
    static constexpr std::size_t kPacketBytes = 800;  // 50 ms
    // Null when no input device opens.
    static std::unique_ptr<WaveRecorder> Open() noexcept;
    ~WaveRecorder();
    WaveRecorder(const WaveRecorder&) = delete;
    WaveRecorder& operator=(const WaveRecorder&) = delete;

    bool Start() noexcept;
    // Set when a packet may be ready.
    HANDLE Ready() const noexcept { return ready_.Get(); }
    // Hands each filled packet, in order, to `take`, then gives its buffer back to the device; false
    // when the device failed.
    bool Drain(const std::function<bool(std::span<const std::uint8_t>)>& take) noexcept;

  private:
    struct Buffer;
    static constexpr std::size_t kBuffers = 4;

    HWAVEIN device_;
    win::UniqueHandle ready_;
    std::unique_ptr<Buffer[]> buffers_;
    std::size_t next_ = 0;
};

}  // namespace streamclient
