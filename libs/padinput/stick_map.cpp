#include "padinput/stick_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/padinput.h"

namespace padinput {

namespace {

// The eight directions by sector, counter-clockwise from the right, 45 degrees each.
constexpr int kSectorCodes[8] = {kStickRight, kStickRightUp,  kStickUp,   kStickLeftUp,
                                 kStickLeft,  kStickLeftDown, kStickDown, kStickRightDown};

// The buttons held until let go, by the input they drive: bit, input, code.
struct ButtonMove {
    std::uint32_t bit;
    int code;
};
constexpr ButtonMove kButtonMoves[] = {
    {1u << 0, kStickZoomIn}, {1u << 1, kStickZoomOut}, {1u << 2, kStickFocusNear}, {1u << 3, kStickFocusFar}};
constexpr std::uint32_t kHomeBit = 1u << 4;

// The lowest deflection of speed level `level` (1..kSpeedLevels); level kSpeedLevels + 1 is past
// the full deflection.
int LevelStart(int level) noexcept {
    return kDeadZone + (level - 1) * (kAxisFull - kDeadZone) / kSpeedLevels;
}

double AngleDegrees(int x, int y) noexcept {
    return std::atan2(-static_cast<double>(y), static_cast<double>(x)) * 180.0 / std::numbers::pi;
}

// How far `angle` lies from the middle of `sector`, in degrees (0..180).
double FromSector(double angle, int sector) noexcept {
    double d = std::fabs(std::fmod(angle - sector * 45.0 + 540.0, 360.0) - 180.0);
    return d;
}

}  // namespace

int ScaleAxis(std::uint32_t raw, std::uint32_t low, std::uint32_t high) noexcept {
    if (high <= low) return 0;
    raw = std::clamp(raw, low, high);
    const long long twice = 2LL * raw - low - high;  // -(high - low)..(high - low)
    return static_cast<int>(twice * kAxisFull / static_cast<long long>(high - low));
}

void StickMapper::TrackDirection(const StickReading& reading) {
    const double magnitude = std::min<double>(std::hypot(reading.x, reading.y), kAxisFull);
    const bool out = directionCode_ ? magnitude >= kDeadZone - kHysteresis : magnitude >= kDeadZone;
    if (!reading.present || !out) {
        directionCode_ = 0;
        level_ = 0;
        return;
    }
    const double angle = AngleDegrees(reading.x, reading.y);
    if (!directionCode_ || FromSector(angle, sector_) > 22.5 + kHysteresisDegrees) {
        const int nearest = static_cast<int>(std::lround(angle / 45.0));
        sector_ = ((nearest % 8) + 8) % 8;
    }
    directionCode_ = kSectorCodes[sector_];

    const int m = static_cast<int>(magnitude);
    if (level_ == 0) {
        level_ = 1;
        while (level_ < kSpeedLevels && m >= LevelStart(level_ + 1))
            ++level_;
    } else {
        while (level_ < kSpeedLevels && m >= LevelStart(level_ + 1) + kHysteresis)
            ++level_;
        while (level_ > 1 && m < LevelStart(level_) - kHysteresis)
            --level_;
    }
}

std::vector<StickCommand> StickMapper::Update(const StickReading& reading) {
    std::vector<StickCommand> out;
    const std::uint32_t buttons = reading.present ? reading.buttons : 0;
    TrackDirection(reading);

    bool active[kInputCount] = {directionCode_ != 0};
    int code[kInputCount] = {directionCode_};
    for (int i = 0; i < 4; ++i) {
        active[kZoomIn + i] = (buttons & kButtonMoves[i].bit) != 0;
        code[kZoomIn + i] = kButtonMoves[i].code;
    }
    std::erase_if(held_, [&](Input input) { return !active[input]; });
    for (int i = 0; i < kInputCount; ++i) {
        const auto input = static_cast<Input>(i);
        if (active[i] && std::find(held_.begin(), held_.end(), input) == held_.end()) held_.push_back(input);
    }

    if ((buttons & kHomeBit) && !(buttons_ & kHomeBit)) out.push_back({kStickHome, kButtonValue});
    buttons_ = buttons;

    std::optional<Sent> target;
    if (!held_.empty()) {
        const Input input = held_.back();
        target = Sent{input, code[input], input == kDirection ? level_ : kButtonValue};
    }
    if (sent_ && target && sent_->input == target->input && sent_->code == target->code &&
        sent_->value == target->value)
        return out;
    // What was sent ends with its release unless it is still held behind the newer target, or the
    // stick only turned to another direction, which replaces it.
    if (sent_) {
        const bool stillHeld = std::find(held_.begin(), held_.end(), sent_->input) != held_.end();
        if (!target || !stillHeld) out.push_back({sent_->code + kStickRelease, sent_->value});
    }
    if (target) out.push_back({target->code, target->value});
    sent_ = target;
    return out;
}

std::vector<StickCommand> StickMapper::Release() {
    std::vector<StickCommand> out;
    if (sent_) out.push_back({sent_->code + kStickRelease, sent_->value});
    sent_.reset();
    held_.clear();
    return out;
}

}  // namespace padinput
