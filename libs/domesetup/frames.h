// The dome families' serial frames: plain bytes in, plain bytes out, no state.
//
// Pelco-D: FF, address (1-255), command 1, command 2, data 1 (pan speed), data 2 (tilt speed or an
//   extended command's argument), checksum = sum of bytes 2-6 modulo 256.
// Pelco-P: A0, address - 1, data 1, data 2, data 3 (pan speed), data 4 (tilt speed or argument), AF,
//   checksum = XOR of bytes 1-7.
// VISCA: 80 + address (1-7), the command's bytes, FF.
#pragma once

#include <cstdint>
#include <vector>

namespace domesetup {

using Frame = std::vector<std::uint8_t>;
using Frames = std::vector<Frame>;

enum class Family { None, PelcoD, PelcoP, Visca };

// What the encoder is asked for, bounded by the caller (the dome's file and the command layer).
struct Request {
    int code = 0;       // a domesetup::Command
    int parameter = 0;  // preset number (1-based), auxiliary output (1-based)
    int address = 1;    // the dome's address number
    int speed = 32;     // pan-tilt speed 1 .. 63
    int lensSpeed = 0;  // zoom and focus speed 1 .. 63, 0 = the family's standard speed
};

// Addresses, presets and outputs each family takes.
struct Limits {
    int minAddress, maxAddress;
    int maxPreset;  // presets 1 .. maxPreset
    int maxAux;     // outputs 1 .. maxAux; 0 = none
};
Limits LimitsOf(Family family) noexcept;

// The frames that carry `request`, in the order they are to be written; empty when the family
// has no such command or a value is out of its range.
Frames Encode(Family family, const Request& request);

// Commands that each family has a frame for (besides the moves and stops, which all have).
bool HasCommand(Family family, int code) noexcept;

}  // namespace domesetup
