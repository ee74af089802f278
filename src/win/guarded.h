// A lock and the data it guards are one thing: the data is reached only through an access object
// that holds the lock. Lock() waits; TryLock(timeout) gives up, and a timeout of 0 only tries.
// The lock is not recursive: a thread that holds an access must not ask for another.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>

namespace win {

template <typename T>
class Guarded {
  public:
    class Access {
      public:
        T* operator->() const noexcept { return data_; }
        T& operator*() const noexcept { return *data_; }

      private:
        friend class Guarded;
        Access(T& data, std::unique_lock<std::timed_mutex> lock) noexcept : data_(&data), lock_(std::move(lock)) {}
        T* data_;
        std::unique_lock<std::timed_mutex> lock_;
    };

    Guarded() = default;
    template <typename... Args>
    explicit Guarded(std::in_place_t, Args&&... args) : data_(std::forward<Args>(args)...) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    Access Lock() { return Access(data_, std::unique_lock(mutex_)); }

    std::optional<Access> TryLock(std::chrono::milliseconds timeout = std::chrono::milliseconds(0)) {
        std::unique_lock lock(mutex_, std::defer_lock);
        bool got = timeout.count() <= 0 ? lock.try_lock() : lock.try_lock_for(timeout);
        if (!got) return std::nullopt;
        return Access(data_, std::move(lock));
    }

  private:
    std::timed_mutex mutex_;
    T data_{};
};

}  // namespace win
