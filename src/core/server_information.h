// The server description of the login in force. The client library owns the record and hands the
// control a pointer to it at login; the control never copies it. Every read through the pointer,
// on any thread, holds the one lock that guards it, and the pointer is cleared under that lock when
// the library reports that the stream stopped: from then on the library may free the record.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/server_info.h"
#include "win/guarded.h"

namespace core {

inline constexpr int32_t kNoGuestLimit = streamclient::kNoGuestLimit;

// One bit per camera of the first list, 32 cameras a word, at least one word.
struct ValidCameraMask {
    uint32_t cameraCount = 0;
    std::vector<uint32_t> words;
};

class ServerInformation {
  public:
    using Record = const streamclient::ServerInfo*;

    ServerInformation() = default;
    ServerInformation(const ServerInformation&) = delete;
    ServerInformation& operator=(const ServerInformation&) = delete;

    // Runs `read` with the record (null without a login) while holding the lock; `read` must not
    // call out of the control. Its result is returned.
    template <typename Read>
    auto With(Read&& read) {
        auto record = record_.Lock();
        return std::forward<Read>(read)(static_cast<Record>(*record));
    }

    // The same when the lock is had within `timeout`; nothing otherwise.
    template <typename Read>
    auto TryWith(std::chrono::milliseconds timeout, Read&& read)
        -> std::optional<decltype(std::forward<Read>(read)(Record{}))> {
        auto record = record_.TryLock(timeout);
        if (!record) return std::nullopt;
        return std::forward<Read>(read)(static_cast<Record>(**record));
    }

    // At login: `attach` receives the pointer slot, which the library fills, and may hand the
    // record on within the same locked section.
    template <typename Fill>
    void Attach(Fill&& fill) {
        auto record = record_.Lock();
        std::forward<Fill>(fill)(*record);
    }
    // The stream stopped: nothing reads the record after this returns.
    void Clear() noexcept { *record_.Lock() = nullptr; }

    bool HasRecord() {
        return With([](Record r) { return r != nullptr; });
    }

    // The queries give their absent value without a record or for a camera out of range.
    bool HasAnyValidCamera();
    bool IsCameraValid(int camera);
    // The camera to open after a login: DefaultCam (1-based) when that camera is valid; else, with
    // AutoSetCamera, the first valid one (DefaultCam - 1 when none is); else -1. -1 also when
    // DefaultCam is below 1 or beyond the list.
    int GetDefaultCameraIndex(int defaultCam, bool autoSetCamera);
    // Bit i: camera i has audio; bit 31: any camera has a microphone.
    uint32_t GetValidAudioMask();
    // Seconds a guest may watch the camera; kNoGuestLimit when none applies.
    int32_t GetGuestTimeLimit(int camera);
    // The camera's flag 8 (the flags AND 8); the value last found is kept and given when absent.
    int32_t GetCameraFlag8(int camera);
    ValidCameraMask BuildValidCameraMask();
    // The validity bits of cameras 0 to 31 as one integer (not a count): 0 without a record.
    int32_t GetCamCount();
    int32_t GetCameraDeviceType(int camera);
    // The camera's name (the record's ANSI text); empty when absent.
    std::wstring GetCamName(int camera);

  private:
    win::Guarded<Record> record_;
    std::atomic<int32_t> cameraFlag8_{0};
};

}  // namespace core
