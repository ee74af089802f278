// A reception: the joins of one control's multi-viewer, and the thread that hears them. Each join
// has a socket of its own on its endpoint's group and port and puts the stream's frames together
// itself; the thread reports what a join's kind asks for to the reception's callback.
#pragma once

#include <atomic>
#include <memory>

#include "platform/castrelay.h"
#include "win/thread.h"

namespace castrelay {

// What the object's commands let through, shared by its receptions.
struct Switches {
    std::atomic<bool> audio{true};
    std::atomic<bool> video{true};
};

// The most joins a reception holds at once.
inline constexpr std::size_t kMaxJoins = 32;

class Reception {
  public:
    // Null when its thread can't be started.
    static std::unique_ptr<Reception> Open(std::shared_ptr<const Switches> switches);
    ~Reception() { Close(); }
    Reception(const Reception&) = delete;
    Reception& operator=(const Reception&) = delete;

    void SetCallBack(CMultiCastCallBack* callback) noexcept;
    bool Join(JoinKind kind, const MulticastDescriptor& descriptor, int value);
    bool Leave(JoinKind kind, const MulticastDescriptor& descriptor);
    // Stops the thread and waits for it; from the thread itself (inside a report) it lets it end
    // when the report returns. No report begins after this.
    void Close() noexcept;

    struct State;

  private:
    explicit Reception(std::shared_ptr<State> state) noexcept : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
    win::Thread thread_;
};

}  // namespace castrelay
