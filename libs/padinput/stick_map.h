// From what the stick reads to the PTZ commands the control is sent: a plain state machine, free
// of the system's headers, so that a table of readings drives it without a stick.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace padinput {

// Axes are scaled to -kAxisFull..kAxisFull as the stick reports them: +x to the right, +y towards
// the user (so pushing the stick away is up). Bit i of `buttons` is button i + 1.
inline constexpr int kAxisFull = 1000;
// A deflection below kDeadZone is the centre; once out, the stick is back at the centre only below
// kDeadZone - kHysteresis, and a speed or a direction changes only past its edge by as much, so
// that a stick resting on an edge does not flood the control.
inline constexpr int kDeadZone = 150;
inline constexpr int kHysteresis = 40;
inline constexpr int kSpeedLevels = 5;  // values 1..5: the control's speeds 0..4
inline constexpr int kHysteresisDegrees = 6;

struct StickReading {
    bool present = false;
    int x = 0;
    int y = 0;
    std::uint32_t buttons = 0;
};

struct StickCommand {
    int code;
    int value;
    bool operator==(const StickCommand&) const = default;
};

// A raw axis position within [low, high] scaled to -kAxisFull..kAxisFull (0 for an empty range).
int ScaleAxis(std::uint32_t raw, std::uint32_t low, std::uint32_t high) noexcept;

class StickMapper {
  public:
    // The commands that bring the control from what it was sent to what `reading` holds.
    std::vector<StickCommand> Update(const StickReading& reading);
    // The release of what the control was last sent, if anything, and everything held forgotten,
    // so that the next Update sends what is still held as new (to another control).
    std::vector<StickCommand> Release();

  private:
    enum Input { kDirection, kZoomIn, kZoomOut, kFocusNear, kFocusFar, kInputCount };
    struct Sent {
        Input input;
        int code;
        int value;
    };

    void TrackDirection(const StickReading& reading);

    std::vector<Input> held_;  // in the order they were pressed; the last one is what is sent
    std::optional<Sent> sent_;
    int directionCode_ = 0;  // 0 while the stick is in its dead zone
    int sector_ = 0;
    int level_ = 0;
    std::uint32_t buttons_ = 0;  // the last reading's, for the home button's edge
};

}  // namespace padinput
