// Locks whose destruction gives back everything they hold. The thread runtime's std::shared_mutex
// and std::recursive_mutex make semaphores the first time a thread has to wait for them, and their
// destructors don't close them: an object made and destroyed again and again (a control in a host
// that runs for weeks) leaks them. These sit on the system's own locks and work with
// std::unique_lock, std::shared_lock, std::lock_guard and std::try_to_lock as those do.
#pragma once

#include <windows.h>

namespace win {

class SharedMutex {
  public:
    SharedMutex() = default;
    SharedMutex(const SharedMutex&) = delete;
    SharedMutex& operator=(const SharedMutex&) = delete;

    void lock() noexcept { ::AcquireSRWLockExclusive(&lock_); }
    bool try_lock() noexcept { return ::TryAcquireSRWLockExclusive(&lock_) != 0; }
    void unlock() noexcept { ::ReleaseSRWLockExclusive(&lock_); }
    void lock_shared() noexcept { ::AcquireSRWLockShared(&lock_); }
    bool try_lock_shared() noexcept { return ::TryAcquireSRWLockShared(&lock_) != 0; }
    void unlock_shared() noexcept { ::ReleaseSRWLockShared(&lock_); }

  private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

class RecursiveMutex {
  public:
    RecursiveMutex() noexcept { ::InitializeCriticalSection(&section_); }
    ~RecursiveMutex() { ::DeleteCriticalSection(&section_); }
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void lock() noexcept { ::EnterCriticalSection(&section_); }
    bool try_lock() noexcept { return ::TryEnterCriticalSection(&section_) != 0; }
    void unlock() noexcept { ::LeaveCriticalSection(&section_); }

  private:
    CRITICAL_SECTION section_;
};

}  // namespace win
