// The library's one reader: the registrations of the controls, the selected one, and the thread
// that reads the stick and hands each selected control its commands. The stick itself is behind
// StickSource, so that the tests can feed readings of their own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "padinput/stick_map.h"
#include "platform/padinput.h"
#include "win/handle.h"
#include "win/locks.h"
#include "win/thread.h"

namespace padinput {

// Where readings come from. Used by the reading thread alone.
class StickSource {
  public:
    virtual ~StickSource() = default;
    // Looks for a stick; true when one can be read.
    virtual bool Find() = 0;
    // One reading of the stick found; `present` false when it can no longer be read.
    virtual StickReading Read() = 0;
};

// The system's joystick interface: the first joystick that answers.
std::unique_ptr<StickSource> SystemStick();

class StickReader {
  public:
    StickReader(std::unique_ptr<StickSource> source, unsigned pollMs = kPollIntervalMs,
                unsigned searchMs = kSearchIntervalMs);
    StickReader(const StickReader&) = delete;
    StickReader& operator=(const StickReader&) = delete;
    ~StickReader();

    void SetCallbacks(StickCommandFn command, StickIdleFn idle) noexcept;
    void SetExtendedCallback(StickCommandExFn command) noexcept;
    std::int32_t Add(void* control, std::int32_t* slot) noexcept;
    void Select(std::int32_t registration) noexcept;
    void Remove(std::int32_t registration) noexcept;

  private:
    struct Registration {
        void* control;
        std::int32_t* slot;
    };

    // One reading thread's own: its wake event and whether it is to end (under mutex_).
    struct RunState {
        win::UniqueHandle wake{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        bool stop = false;
    };

    void Run(const std::shared_ptr<RunState>& run) noexcept;
    // Under the lock: each command to the registration, while it stays registered.
    void Deliver(std::int32_t registration, const std::vector<StickCommand>& commands) noexcept;
    void SetPresent(bool present) noexcept;

    const std::unique_ptr<StickSource> source_;
    const unsigned pollMs_, searchMs_;
    // The source is read by one thread at a time: a thread that is ending may still be reading
    // when the next one starts. Never held during a callback.
    std::mutex sourceMutex_;
    // Everything below; held during every callback (recursive: a callback may call an export).
    win::RecursiveMutex mutex_;
    StickCommandFn command_ = nullptr;
    StickIdleFn idle_ = nullptr;
    StickCommandExFn commandEx_ = nullptr;
    std::map<std::int32_t, Registration> registrations_;
    std::int32_t next_ = 1;
    std::int32_t selected_ = 0;
    bool present_ = false;
    StickMapper mapper_;
    std::shared_ptr<RunState> run_;  // the running thread's, while there are registrations
    win::Thread thread_;
};

}  // namespace padinput
