#include "domesetup/frames.h"

#include <algorithm>

#include "platform/domesetup.h"

namespace domesetup {

namespace {

constexpr std::uint8_t kPelcoMaxSpeed = 0x3F;
constexpr int kPelcoMenuPreset = 95;  // calling preset 95 opens a Pelco dome's menu

// Pelco direction bits: D's command 2 and P's data 2 agree on these.
constexpr std::uint8_t kBitRight = 0x02, kBitLeft = 0x04, kBitUp = 0x08, kBitDown = 0x10;
constexpr std::uint8_t kBitTele = 0x20, kBitWide = 0x40;
// Pelco extended commands (command 2 / data 2; the argument in the last data byte).
constexpr std::uint8_t kExtSetPreset = 0x03, kExtClearPreset = 0x05, kExtGotoPreset = 0x07;
constexpr std::uint8_t kExtAuxOn = 0x09, kExtAuxOff = 0x0B, kExtAutoFocus = 0x2B;

struct Direction {
    std::uint8_t bits;  // Pelco direction bits
    std::uint8_t viscaPan, viscaTilt;
};

bool DirectionOf(int code, Direction& out) noexcept {
    switch (code) {
        case kLeft:
            out = {kBitLeft, 0x01, 0x03};
            return true;
        case kRight:
            out = {kBitRight, 0x02, 0x03};
            return true;
        case kUp:
            out = {kBitUp, 0x03, 0x01};
            return true;
        case kDown:
            out = {kBitDown, 0x03, 0x02};
            return true;
        case kLeftUp:
            out = {kBitLeft | kBitUp, 0x01, 0x01};
            return true;
        case kLeftDown:
            out = {kBitLeft | kBitDown, 0x01, 0x02};
            return true;
        case kRightUp:
            out = {kBitRight | kBitUp, 0x02, 0x01};
            return true;
        case kRightDown:
            out = {kBitRight | kBitDown, 0x02, 0x02};
            return true;
        default:
            return false;
    }
}

bool IsStop(int code) noexcept {
    return code == kStopPan || code == kStopTilt || code == kStopPanTilt || code == kStopZoom || code == kStopFocus ||
           code == kStopIris;
}

int Clamp(int v, int lo, int hi) noexcept {
    return std::clamp(v, lo, hi);
}

// Scales a speed of 1 .. 63 to 1 .. top.
int Scale(int speed, int top) noexcept {
    return Clamp((Clamp(speed, 1, 63) * top + 31) / 63, 1, top);
}

// ----- Pelco-D

Frame PelcoD(int address, std::uint8_t c1, std::uint8_t c2, std::uint8_t d1, std::uint8_t d2) {
    Frame f{0xFF, static_cast<std::uint8_t>(address), c1, c2, d1, d2, 0};
    f[6] = static_cast<std::uint8_t>(f[1] + f[2] + f[3] + f[4] + f[5]);
    return f;
}

// ----- Pelco-P

Frame PelcoP(int address, std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4) {
    Frame f{0xA0, static_cast<std::uint8_t>(address - 1), d1, d2, d3, d4, 0xAF, 0};
    std::uint8_t x = 0;
    for (int i = 0; i < 7; ++i)
        x ^= f[i];
    f[7] = x;
    return f;
}

// Pelco-D and P share the command set; only the byte places of the lens bits differ.
Frames EncodePelco(Family family, const Request& r) {
    const bool d = family == Family::PelcoD;
    auto frame = [&](std::uint8_t lens, std::uint8_t bits, std::uint8_t pan, std::uint8_t tilt) {
        return d ? PelcoD(r.address, lens, bits, pan, tilt) : PelcoP(r.address, lens, bits, pan, tilt);
    };
    auto extended = [&](std::uint8_t command, int argument) {
        return frame(0, command, 0, static_cast<std::uint8_t>(argument));
    };
    // Focus near, focus far, iris open, iris close: D's command 1 bits (far is command 2's 0x80),
    // P's data 1 bits.
    const std::uint8_t speed = static_cast<std::uint8_t>(Scale(r.speed, kPelcoMaxSpeed));
    const Limits limits = LimitsOf(family);
    Direction dir{};
    if (DirectionOf(r.code, dir)) {
        const bool pans = dir.bits & (kBitLeft | kBitRight), tilts = dir.bits & (kBitUp | kBitDown);
        return {frame(0, dir.bits, pans ? speed : 0, tilts ? speed : 0)};
    }
    if (IsStop(r.code)) return {frame(0, 0, 0, 0)};
    switch (r.code) {
        case kZoomIn:
            return {frame(0, kBitTele, 0, 0)};
        case kZoomOut:
            return {frame(0, kBitWide, 0, 0)};
        case kFocusNear:
            return {d ? frame(0x01, 0, 0, 0) : frame(0x02, 0, 0, 0)};
        case kFocusFar:
            return {d ? frame(0, 0x80, 0, 0) : frame(0x01, 0, 0, 0)};
        case kIrisOpen:
            return {frame(d ? 0x02 : 0x04, 0, 0, 0)};
        case kIrisClose:
            return {frame(d ? 0x04 : 0x08, 0, 0, 0)};
        case kGotoPreset:
        case kSetPreset:
        case kClearPreset: {
            if (r.parameter < 1 || r.parameter > limits.maxPreset) return {};
            const std::uint8_t command = r.code == kGotoPreset  ? kExtGotoPreset
                                         : r.code == kSetPreset ? kExtSetPreset
                                                                : kExtClearPreset;
            return {extended(command, r.parameter)};
        }
        case kAuxOn:
        case kAuxOff: {
            const int output = r.parameter == 0 ? 1 : r.parameter;
            if (output < 1 || output > limits.maxAux) return {};
            return {extended(r.code == kAuxOn ? kExtAuxOn : kExtAuxOff, output)};
        }
        case kAutoFocus:
            if (!d) return {};
            return {extended(kExtAutoFocus, 0)};  // argument 0: automatic focus on
        case kMenuOpen:
            return {extended(kExtGotoPreset, kPelcoMenuPreset)};
        // In the menu, iris open selects and iris close goes back: a pulse, then the stop.
        case kMenuEnter:
            return {frame(d ? 0x02 : 0x04, 0, 0, 0), frame(0, 0, 0, 0)};
        case kMenuBack:
            return {frame(d ? 0x04 : 0x08, 0, 0, 0), frame(0, 0, 0, 0)};
        default:
            return {};
    }
}

// ----- VISCA

Frame Visca(int address, std::initializer_list<std::uint8_t> body) {
    Frame f;
    f.reserve(body.size() + 2);
    f.push_back(static_cast<std::uint8_t>(0x80 + address));
    f.insert(f.end(), body);
    f.push_back(0xFF);
    return f;
}

constexpr int kViscaMaxPan = 0x18, kViscaMaxTilt = 0x14, kViscaMaxLens = 7;

Frames EncodeVisca(const Request& r) {
    const int a = r.address;
    const Limits limits = LimitsOf(Family::Visca);
    Direction dir{};
    if (DirectionOf(r.code, dir)) {
        return {Visca(a, {0x01, 0x06, 0x01, static_cast<std::uint8_t>(Scale(r.speed, kViscaMaxPan)),
                          static_cast<std::uint8_t>(Scale(r.speed, kViscaMaxTilt)), dir.viscaPan, dir.viscaTilt})};
    }
    // Lens moves: the standard speed, or the variable one (2p / 3p, p = 0 .. 7).
    auto lens = [&](std::uint8_t item, bool first) {
        std::uint8_t v = first ? 0x02 : 0x03;
        if (r.lensSpeed > 0)
            v = static_cast<std::uint8_t>((first ? 0x20 : 0x30) + Scale(r.lensSpeed, kViscaMaxLens + 1) - 1);
        return Visca(a, {0x01, 0x04, item, v});
    };
    const Frame manualFocus = Visca(a, {0x01, 0x04, 0x38, 0x03});
    switch (r.code) {
        case kStopPan:
        case kStopTilt:
        case kStopPanTilt:
            return {Visca(a, {0x01, 0x06, 0x01, 0x01, 0x01, 0x03, 0x03})};
        case kStopZoom:
            return {Visca(a, {0x01, 0x04, 0x07, 0x00})};
        case kStopFocus:
            return {Visca(a, {0x01, 0x04, 0x08, 0x00})};
        case kZoomIn:
            return {lens(0x07, true)};
        case kZoomOut:
            return {lens(0x07, false)};
        // Driving the focus needs manual focus first; auto focus gives it back.
        case kFocusFar:
            return {manualFocus, lens(0x08, true)};
        case kFocusNear:
            return {manualFocus, lens(0x08, false)};
        case kAutoFocus:
            return {Visca(a, {0x01, 0x04, 0x38, 0x02})};
        case kHome:
            return {Visca(a, {0x01, 0x06, 0x04})};
        case kGotoPreset:
        case kSetPreset:
        case kClearPreset: {
            if (r.parameter < 1 || r.parameter > limits.maxPreset) return {};
            const std::uint8_t op = r.code == kGotoPreset ? 0x02 : r.code == kSetPreset ? 0x01 : 0x00;
            return {Visca(a, {0x01, 0x04, 0x3F, op, static_cast<std::uint8_t>(r.parameter - 1)})};
        }
        case kMenuOpen:
            return {Visca(a, {0x01, 0x06, 0x06, 0x02})};
        case kMenuClose:
            return {Visca(a, {0x01, 0x06, 0x06, 0x03})};
        case kMenuEnter:
            return {Visca(a, {0x01, 0x7E, 0x01, 0x02, 0x00, 0x01})};
        default:
            return {};
    }
}

}  // namespace

Limits LimitsOf(Family family) noexcept {
    switch (family) {
        case Family::PelcoD:
            return {1, 255, 255, 8};
        case Family::PelcoP:
            return {1, 32, 255, 8};
        case Family::Visca:
            return {1, 7, 16, 0};
        default:
            return {0, -1, 0, 0};
    }
}

Frames Encode(Family family, const Request& request) {
    const Limits limits = LimitsOf(family);
    if (request.address < limits.minAddress || request.address > limits.maxAddress) return {};
    switch (family) {
        case Family::PelcoD:
        case Family::PelcoP:
            return EncodePelco(family, request);
        case Family::Visca:
            return EncodeVisca(request);
        default:
            return {};
    }
}

bool HasCommand(Family family, int code) noexcept {
    Request probe;
    probe.code = code;
    probe.parameter = 1;
    probe.address = LimitsOf(family).minAddress;
    return !Encode(family, probe).empty();
}

}  // namespace domesetup
