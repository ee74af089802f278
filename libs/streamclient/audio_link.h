// One connection on the server's audio port, for one direction: listening (the camera's sound
// comes in, is played and handed to the sink) or talk-back (the microphone's sound goes out and is
// handed to the sink). It rides on the stream link's login: its Attach names that login's token.
// Its thread connects, attaches and then moves sound; every wait ends when the link is stopped, so
// Stop returns at once.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "delivery.h"
#include "wave.h"
#include "win/handle.h"
#include "win/socket.h"
#include "wire/frame.h"
#include "wire/messages.h"

namespace streamclient {

struct AudioTarget {
    std::wstring host;
    std::uint16_t port = 0;
    wire::Token token{};
    std::int32_t camera = 0;
    wire::AudioDirection direction = wire::AudioDirection::Listen;
    std::size_t playBuffers = 4;  // listening: packets queued on the wave device at most
};

class AudioLink {
  public:
    // `sentBytes` counts what talk-back sends; `recorder` is talk-back's input (opened by the caller,
    // so that a missing device is known before anything is sent).
    AudioLink(AudioTarget target, Delivery& delivery, std::atomic<std::uint32_t>& sentBytes,
              std::unique_ptr<WaveRecorder> recorder = nullptr);
    ~AudioLink();
    AudioLink(const AudioLink&) = delete;
    AudioLink& operator=(const AudioLink&) = delete;

    // False when the thread could not be started.
    bool Start() noexcept;
    // Ends the link and waits for its thread. Quietly: nothing is reported; otherwise the ending is
    // reported as a failure (the stream link it rode on went away).
    void Stop(bool quietly = true) noexcept;

  private:
    void Run() noexcept;
    bool Attach();
    void Listen();
    void Talk();

    const AudioTarget target_;
    Delivery& delivery_;
    std::atomic<std::uint32_t>& sentBytes_;
    std::unique_ptr<WaveRecorder> recorder_;
    win::UniqueHandle stop_;
    std::atomic<bool> ownerStopped_{false};
    std::thread thread_;
    win::Connection connection_;  // the thread's own
    wire::FrameAssembler frames_;
};

}  // namespace streamclient
