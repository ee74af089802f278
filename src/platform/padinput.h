// PadInput_Reader.dll: reads a PTZ joystick through the system's joystick interface and calls the
// control back with PTZ command codes. One stick serves the process: every control that wants it
// adds itself, and the one selected last gets the commands.
//
// Binary contract, both sides built by the same 32-bit compiler:
// - Every export is extern "C" and __cdecl, so the names stay plain in the export table and are
//   found by name at run time; the callbacks are __stdcall. The control loads the library from
//   its own folder: without the library or one of the exports below, there is no joystick.
// - A registration is a handle: a positive number, never an address; 0 is none. An unknown handle
//   is refused (nothing done).
// - Nothing is thrown across the boundary.
//
// What the control gets (the codes are the server route's PTZ codes; a release adds 100):
// - The stick out of its dead zone: a direction (1 left, 2 right, 3 up, 4 down, 79 left-up,
//   80 right-up, 81 left-down, 82 right-down) with the speed + 1 (1..5) as the value, from how far
//   the stick is pushed. A new direction or speed sends the new code or value; the stick back in
//   the dead zone sends the release of the direction last sent (101-104, 179-182). A release
//   carries the value of the move it ends, so the speed the control stores stays as it was.
// - Buttons 1 and 2 zoom in and out (5, 6), 3 and 4 focus near and far (9, 10), each held until
//   its release (105, 106, 109, 110), with kButtonValue as the value; button 5 goes home (7, once).
// - One move at a time, as the control queues one: the input pressed last is the one sent, and
//   when it is let go while another is still held, its release is followed by the held one again.
// - The stick lost (unplugged, or reading errors) counts as let go: whatever was held is released.
// - A change of the selected registration, or its removal, first releases what its control was
//   sent; the newly selected control then gets what is held from the next reading on.
// - No stick: nothing is sent and nothing is reported; the library looks for one every
//   kSearchIntervalMs, quietly.
//
// Threads and lifetimes:
// - The stick is read on a thread of the library's own, started by the first Parser_AddPTZStick
//   and stopped and joined by the Parser_RemovePTZStick of the last registration (when that runs
//   on the reading thread itself, inside a callback, the thread ends as soon as the callback
//   returns). The thread holds the library loaded while it runs.
// - Every callback runs on the reading thread, or, for the releases that a selection change or a
//   removal sends, on the thread that called it. The library holds its lock during a callback, so
//   no callback of a registration runs once Parser_RemovePTZStick has returned for it: a control
//   must not call an export while holding a lock that its callbacks take.
// - The joystick slot (an int32 of the caller's) is written while the registration lives: 1 while
//   a stick is connected, 0 while none. Never after Parser_RemovePTZStick returns.
#pragma once

#include <cstdint>

namespace padinput {

inline constexpr wchar_t kLibraryFile[] = L"PadInput_Reader.dll";

// Command callback: (control, registration, code, value). Codes and values above.
using StickCommandFn = void(__stdcall*)(void* control, std::int32_t registration, std::int32_t code,
                                        std::int32_t value);
// Extended callback: (control, registration, code, first, second, reserved), for commands with two
// values (1000, move to). A plain stick sends none; the library uses it only for such commands.
using StickCommandExFn = void(__stdcall*)(void* control, std::int32_t registration, std::int32_t code,
                                          std::int32_t first, std::int32_t second, std::int32_t reserved);
// Idle callback: (control, registration, present, 0, 0), once when a stick is found (present 1)
// and once when it is lost (0); the control need do nothing.
using StickIdleFn = void(__stdcall*)(void* control, std::int32_t registration, std::int32_t present,
                                     std::int32_t reserved0, std::int32_t reserved1);

// Command codes.
enum StickCode : int {
    kStickLeft = 1,
    kStickRight = 2,
    kStickUp = 3,
    kStickDown = 4,
    kStickZoomIn = 5,
    kStickZoomOut = 6,
    kStickHome = 7,
    kStickFocusNear = 9,
    kStickFocusFar = 10,
    kStickLeftUp = 79,
    kStickRightUp = 80,
    kStickLeftDown = 81,
    kStickRightDown = 82,
    kStickRelease = 100,  // added to a code when its input is let go
    kStickMoveTo = 1000,
};

// The value of a button's command: the control's default speed (2) + 1.
inline constexpr int kButtonValue = 3;
// How often a missing stick is looked for, and how often a present one is read.
inline constexpr unsigned kSearchIntervalMs = 2000;
inline constexpr unsigned kPollIntervalMs = 40;

extern "C" {

// The callbacks for every registration; null leaves that kind uncalled. Later calls replace them.
void __cdecl RegPtzStickCallbackFun(StickCommandFn command, StickIdleFn idle) noexcept;
void __cdecl RegPtzStickCallbackFunEx(StickCommandExFn command) noexcept;
// Adds a control; `slot` (may be null) is written as said above. Answers the registration, or 0
// when the reading thread can't be started. The stick need not be there: one plugged in later is
// found.
std::int32_t __cdecl Parser_AddPTZStick(void* control, std::int32_t* slot) noexcept;
// Makes the registration the one that gets the stick's commands.
void __cdecl Parser_SelectPTZStick(std::int32_t registration) noexcept;
void __cdecl Parser_RemovePTZStick(std::int32_t registration) noexcept;

}  // extern "C"

}  // namespace padinput
