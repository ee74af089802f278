// A worker thread that its owner joins. It is made suspended with the stack it asks for, then
// resumed; no exception leaves it. The destructor joins without time-out, so a thread is never
// left running by accident: an owner that stops waiting says so with Detach.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <utility>

#include "win/handle.h"

namespace win {

class Thread {
  public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    Thread(Thread&& other) noexcept : handle_(std::move(other.handle_)), id_(std::exchange(other.id_, 0)) {}
    Thread& operator=(Thread&& other) noexcept;
    ~Thread() { Join(); }

    // Starts `body` on a new thread with `stackBytes` of stack reserved (0: the module's default).
    // False when the thread can't be made, or when this object still holds one.
    bool Start(std::function<void()> body, size_t stackBytes = 0);

    // Waits for the thread to end; true when it has (or there is none), and the handle is closed.
    bool Join(DWORD timeoutMs = INFINITE) noexcept;

    // Lets go of a thread that has not ended: it runs on, owning its body and whatever the body
    // holds, and keeps this module loaded until it ends.
    void Detach() noexcept;

    bool Joinable() const noexcept { return static_cast<bool>(handle_); }
    DWORD Id() const noexcept { return id_; }

  private:
    UniqueHandle handle_;
    DWORD id_ = 0;
};

}  // namespace win
