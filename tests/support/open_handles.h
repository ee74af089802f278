// The process's open kernel handles, for tests that something made and destroyed again and again
// gives back what it took. Wine's GetProcessHandleCount answers 0, so there the values that
// GetHandleInformation accepts are counted instead (Wine hands out the lowest free value, so they
// lie together).
#pragma once

#include <windows.h>

#include <cstdint>

namespace test {

inline long OpenHandles() {
    DWORD count = 0;
    if (::GetProcessHandleCount(::GetCurrentProcess(), &count) && count) return static_cast<long>(count);
    long open = 0;
    for (std::uintptr_t value = 4, free = 0; free < 4096; value += 4) {
        DWORD flags = 0;
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++open;
            free = 0;
        } else {
            ++free;
        }
    }
    return open;
}

}  // namespace test
