/*
 * Maps stored speeds and auto function values to what each PTZ route sends, without keeping any
 * state.
 */
#include "ptz/ptz_codes.h"

#include <algorithm>

namespace ptz {

int32_t MapSpeed(Route route, int32_t serverVersion, Source source, int32_t speed) noexcept {
    switch (route) {
        case Route::Protocol:
            return std::min(speed + 11, 15);
        case Route::Server:
            if (serverVersion < kSpeedOffsetVersion) return speed;
            // Joystick speed 3 becomes 23 and 5 is capped at 24; the panel's 3 becomes 13.
            return source == Source::Joystick ? std::min(speed + 20, 24) : std::min(speed + 10, 14);
        case Route::None:
            break;
    }
    return speed;
}

int32_t IoSpeed(int32_t serverVersion, int32_t speed) noexcept {
    // As unsigned, a negative speed is huge and fails this test, so it passes unchanged.
    const bool inRange = static_cast<uint32_t>(speed) <= static_cast<uint32_t>(kMaxPanelSpeed);
    return inRange && serverVersion >= kSpeedOffsetVersion ? speed + 10 : speed;
}

std::optional<ServerCall> AutoScanCall(int32_t value) noexcept {
    if (value < 0) return std::nullopt;
    // 16 gives command 79 with parameter 0; 17 gives AutoScan with parameter 17.
    if (value <= 16)
        return ServerCall{static_cast<PTZCommand>(static_cast<int32_t>(PTZCommand::AutoScanFirst) + value), 0};
    return ServerCall{PTZCommand::AutoScan, value};
}

}  // namespace ptz
