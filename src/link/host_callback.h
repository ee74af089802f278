// The object a host application registers with SetInfo 213 to be handed the server description
// at each login. It lives in the host's memory, so only hosts in the control's own process can
// register one.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/server_info.h"
#include "win/locks.h"

namespace link {

// The host's side: the first operation of its table is called; its result is not read.
class HostLoginCallback {
  public:
    virtual int32_t OnLogin(int32_t reserved1, int32_t serverIndex, int32_t reserved2, int64_t control,
                            const streamclient::ServerInfo* info) = 0;

  protected:
    ~HostLoginCallback() = default;
};

class HostCallback {
  public:
    // `control` is what the host is told identifies the control.
    explicit HostCallback(const void* control) noexcept
        : control_(static_cast<int64_t>(reinterpret_cast<uintptr_t>(control))) {}
    HostCallback(const HostCallback&) = delete;
    HostCallback& operator=(const HostCallback&) = delete;

    // Replaces the registered object (null: none). Once it returns, the previous object is not
    // called any more, so the host may free it.
    void Register(HostLoginCallback* callback) noexcept {
        std::lock_guard lock(mutex_);
        callback_ = callback;
    }

    // The login handling, on the client library's thread: the registered object, if any, gets the
    // record, which is valid for the length of the call only. No other lock of the control is held
    // meanwhile. The call runs under this object's lock, so that Register waits for it; the
    // callback may register again from inside it.
    void NotifyLogin(int32_t serverIndex, const streamclient::ServerInfo* info) noexcept {
        std::lock_guard lock(mutex_);
        if (!callback_) return;
        try {
            callback_->OnLogin(0, serverIndex, 0, control_, info);
        } catch (...) {
            // The host's failure is its own; the login goes on.
        }
    }

  private:
    win::RecursiveMutex mutex_;
    HostLoginCallback* callback_ = nullptr;
    const int64_t control_;
};

}  // namespace link
