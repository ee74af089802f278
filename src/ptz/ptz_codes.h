// The codes of the two PTZ routes and the speeds they are sent with. The server route speaks
// streamclient::PTZCommand to the server; the protocol route hands its own codes to the PTZ protocol
// host, which turns them into the dome's serial bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/streamclient.h"

namespace ptz {

using streamclient::PTZCommand;

// What the protocol host's SendCommand takes.
enum class LocalCode : int32_t {
    AutoScan = 0,  // parameter: the auto function
    GoToPreset = 1,
    Home = 2,
    AutoFocus = 3,
    Left = 4,
    Right = 5,
    Up = 6,
    Down = 7,
    ZoomIn = 8,
    ZoomOut = 9,
    FocusNear = 10,
    FocusFar = 11,
    StopTilt = 12,
    StopPan = 13,
    StopZoom = 14,
    StopFocus = 20,
    AuxOn = 22,
    AuxOff = 23,
    LeftUp = 28,
    LeftDown = 29,
    RightUp = 30,
    RightDown = 31,
    StopDiagonal = 32,
};

// The continuous moves: queued and repeated on the server route, sent once on the protocol route.
enum class Move { Left, Right, Up, Down, ZoomIn, ZoomOut, FocusNear, FocusFar, LeftUp, LeftDown, RightUp, RightDown };

struct MoveCodes {
    PTZCommand server;
    LocalCode local;
};

constexpr MoveCodes CodesOf(Move move) noexcept {
    switch (move) {
        case Move::Left:
            return {PTZCommand::Left, LocalCode::Left};
        case Move::Right:
            return {PTZCommand::Right, LocalCode::Right};
        case Move::Up:
            return {PTZCommand::Up, LocalCode::Up};
        case Move::Down:
            return {PTZCommand::Down, LocalCode::Down};
        case Move::ZoomIn:
            return {PTZCommand::ZoomIn, LocalCode::ZoomIn};
        case Move::ZoomOut:
            return {PTZCommand::ZoomOut, LocalCode::ZoomOut};
        case Move::FocusNear:
            return {PTZCommand::FocusNear, LocalCode::FocusNear};
        case Move::FocusFar:
            return {PTZCommand::FocusFar, LocalCode::FocusFar};
        case Move::LeftUp:
            return {PTZCommand::LeftUp, LocalCode::LeftUp};
        case Move::LeftDown:
            return {PTZCommand::LeftDown, LocalCode::LeftDown};
        case Move::RightUp:
            return {PTZCommand::RightUp, LocalCode::RightUp};
        case Move::RightDown:
            return {PTZCommand::RightDown, LocalCode::RightDown};
    }
    return {PTZCommand::Left, LocalCode::Left};
}

// The protocol route's stops, in the order a full stop sends them, always with speed 0.
inline constexpr LocalCode kStopPanTilt[] = {LocalCode::StopPan, LocalCode::StopTilt, LocalCode::StopDiagonal};
inline constexpr LocalCode kStopAll[] = {LocalCode::StopPan, LocalCode::StopTilt, LocalCode::StopDiagonal,
                                         LocalCode::StopZoom, LocalCode::StopFocus};

// Which way the commands go, by the device mode.
enum class Route { Server, Protocol, None };

// Who asked: the panel (and the analytics panel) or the joystick. It chooses the speed's offset.
enum class Source : int32_t { Panel = 0, Joystick = 1 };

// From this server version on, a speed carries the offset of who sent it, and a repeated move ends
// with PTZCommand::EndMove.
inline constexpr int32_t kSpeedOffsetVersion = 8100;
inline constexpr int32_t kDefaultSpeed = 2;
inline constexpr int32_t kMaxPageSpeed = 4;   // PTZSpeed
inline constexpr int32_t kMaxPanelSpeed = 5;  // the panel's messages and IOPTZControl

// The speed a command of `route` is sent with, for the stored speed `speed`.
int32_t MapSpeed(Route route, int32_t serverVersion, Source source, int32_t speed) noexcept;
// IOPTZControl's speed, and so a repeated move's: +10 for 0..5 on servers with offsets.
int32_t IoSpeed(int32_t serverVersion, int32_t speed) noexcept;

struct ServerCall {
    PTZCommand command;
    int32_t param;
};
// The server command of auto function `value`: 63 + value up to 16 (16 is the Left-up code's, as
// servers have it), 86 with the value above. Nothing for a negative value, which would land on
// other commands (set preset among them).
std::optional<ServerCall> AutoScanCall(int32_t value) noexcept;

// A move-to coordinate as the server takes it: in 64ths from the picture's middle, plus 32, one byte.
constexpr int32_t MoveToByte(int32_t value) noexcept {
    return static_cast<int32_t>(static_cast<uint8_t>(value + 32));
}

}  // namespace ptz
