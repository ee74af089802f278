// The state of the server link that several features read and the callback threads write: single
// words, as atomics, and the few records that need a lock, each with its own.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "core/server_information.h"
#include "link/credentials.h"
#include "win/guarded.h"

namespace link {

inline constexpr int kMaxCameras = 64;
// Cameras whose image features (defog, stabilizer) the server reports.
inline constexpr int kMaxImageFeatureCameras = 128;
inline constexpr int32_t kNoServerIndex = -1;
// The video codec the control assumes until the server announces one.
inline constexpr int32_t kDefaultVideoCodec = 3;

// The refusal code that GetInfo 86 reports when the server demands a new password.
inline constexpr int32_t kRefusalNewPassword = 65518;

struct LinkState {
    std::atomic<int32_t> serverIndex{kNoServerIndex};  // the control link's, for every command
    std::atomic<int32_t> serverVersion{0};
    std::atomic<int32_t> guestCountDown{core::kNoGuestLimit};  // seconds a guest has left
    std::atomic<int32_t> refusalCode{0};                       // GetInfo 86
    std::atomic<bool> rsaFailure{false};                       // GetInfo 0: the last login failed its RSA step
    std::atomic<bool> loginDone{false};                        // a login has been completed once
    std::atomic<int32_t> accessPointId{0};                     // SetAPID, SetInfo 135
    std::atomic<int32_t> videoCodec{kDefaultVideoCodec};       // as the server last announced it

    // Set by a disconnect, cleared by the next connect: frames are dropped meanwhile, and status
    // reports that would show a failure only say that the server can't be reached.
    std::atomic<bool> stopping{false};

    // The properties that choose the camera after a login, as the last connect found them: the
    // login completes on the library's thread, which does not read the properties themselves.
    std::atomic<int16_t> defaultCam{0};
    std::atomic<bool> autoSetCamera{false};

    // Switches of later features that decide what the frame callbacks hand the page.
    std::atomic<bool> pictureGrab{false};     // StartGrapImage: DataCallback 0 for each frame
    std::atomic<bool> compressedData{false};  // GetVidCompressData: CompressDataCallback for each frame

    std::array<std::atomic<uint8_t>, kMaxCameras> videoLost{};  // by camera, from the server's reports
    std::atomic<int32_t> cameraNotReady{0};                     // reports in a row; see StopX
    // By camera: bit 0 defog on, bit 1 stabilizer on, as the server reports them; 0 until it does.
    std::array<std::atomic<uint32_t>, kMaxImageFeatureCameras> imageFeatures{};

    // The time stamp of the newest decoded frame: the reconnect watchdog compares it each second.
    win::Guarded<SYSTEMTIME> lastFrameTime;

    CredentialKey credentialKey;

    // The firmware page's flags, written on the user-interface thread: the page is open (the
    // remote-configuration dialog is then not closed from outside), and an upgrade is in progress
    // (the server-change notice is then ignored: the upgrade itself makes the device report it).
    std::atomic<bool> firmwarePageOpen{false};
    std::atomic<bool> upgradeInProgress{false};
};

}  // namespace link
