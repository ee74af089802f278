// One owning handle template, with one-line aliases for each kind of handle the project uses.
#pragma once

#include <windows.h>
#include <winsock2.h>

#include <atomic>
#include <cstdio>
#include <type_traits>
#include <utility>

namespace win {

// A kernel handle that fails to close was closed before or was never ours, and the same mistake a
// moment later closes whatever handle the value has been given to since (values are reused at
// once). Each failure is counted, per module, and reported to the debugger with the handle and the
// code that closed it.
inline std::atomic<unsigned> failedCloses{0};

[[gnu::noinline]] inline void ReportFailedClose(const void* value) noexcept {
    ++failedCloses;
    char text[96];
    std::snprintf(text, sizeof text, "Ombrix: handle %p failed to close, from code at %p\n", value,
                  __builtin_return_address(0));
    ::OutputDebugStringA(text);
}

// Failed closes in this module so far.
inline unsigned FailedCloses() noexcept {
    return failedCloses;
}

// Traits: `Type`, `Invalid()` and `Close(Type)`.
template <typename Traits>
class Unique {
  public:
    using Type = typename Traits::Type;

    Unique() noexcept = default;
    explicit Unique(Type h) noexcept : h_(h) {}
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& other) noexcept : h_(other.Release()) {}
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ~Unique() { Reset(); }

    Type Get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != Traits::Invalid(); }
    Type Release() noexcept { return std::exchange(h_, Traits::Invalid()); }
    void Reset(Type h = Traits::Invalid()) noexcept {
        Type old = std::exchange(h_, h);
        if (old != Traits::Invalid()) Traits::Close(old);
    }
    // For out-parameters: closes what is held and hands out the slot.
    Type* Put() noexcept {
        Reset();
        return &h_;
    }

  private:
    Type h_ = Traits::Invalid();
};

template <typename T, auto CloseFn, auto InvalidValue = nullptr>
struct HandleTraits {
    using Type = T;
    static Type Invalid() noexcept {
        if constexpr (std::is_null_pointer_v<decltype(InvalidValue)>)
            return nullptr;
        else
            return reinterpret_cast<Type>(InvalidValue);
    }
    static void Close(Type h) noexcept { CloseFn(h); }
};

inline void CloseKernelHandle(HANDLE h) noexcept {
    if (!::CloseHandle(h)) ReportFailedClose(h);
}

inline void CloseKey(HKEY key) noexcept {
    if (::RegCloseKey(key) != ERROR_SUCCESS) ReportFailedClose(key);
}

struct FileTraits {
    using Type = HANDLE;
    static Type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) noexcept { CloseKernelHandle(h); }
};

struct SocketTraits {
    using Type = SOCKET;
    static Type Invalid() noexcept { return INVALID_SOCKET; }
    static void Close(Type s) noexcept {
        if (::closesocket(s) != 0) ReportFailedClose(reinterpret_cast<const void*>(s));
    }
};

inline void DeleteGdiObject(HGDIOBJ h) noexcept {
    ::DeleteObject(h);
}

using UniqueHandle = Unique<HandleTraits<HANDLE, CloseKernelHandle>>;  // events, mutexes, threads
using UniqueFile = Unique<FileTraits>;
using UniqueSocket = Unique<SocketTraits>;
using UniqueMenu = Unique<HandleTraits<HMENU, ::DestroyMenu>>;
using UniqueBrush = Unique<HandleTraits<HBRUSH, DeleteGdiObject>>;
using UniquePen = Unique<HandleTraits<HPEN, DeleteGdiObject>>;
using UniqueFont = Unique<HandleTraits<HFONT, DeleteGdiObject>>;
using UniqueBitmap = Unique<HandleTraits<HBITMAP, DeleteGdiObject>>;
using UniqueRegion = Unique<HandleTraits<HRGN, DeleteGdiObject>>;
using UniqueModule = Unique<HandleTraits<HMODULE, ::FreeLibrary>>;
using UniqueDc = Unique<HandleTraits<HDC, ::DeleteDC>>;
using UniqueIcon = Unique<HandleTraits<HICON, ::DestroyIcon>>;
using UniqueKey = Unique<HandleTraits<HKEY, CloseKey>>;

}  // namespace win
