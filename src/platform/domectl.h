// DomeCtlDLL.dll: the on-screen PTZ panel of the server route. A small floating window with a
// power switch, the eight directions and home, zoom, focus and iris, auto focus and the auxiliary
// output, a speed setting, the camera's presets and tours, and the count-down of the server's PTZ
// hold. It sends nothing to any server itself: every click is reported to the control through a
// CPCDCallBack, and the control turns it into PTZ commands.
//
// Binary contract, both sides built by the same 32-bit compiler:
// - Every export is extern "C" and __cdecl, so the names stay plain in the export table and are
//   found by name at run time. The control loads the library from its own folder: without the
//   library or one of the exports below, the panel stays off.
// - A panel is a handle: a positive number, never an address; -1 (kNoPanel) is no panel. A handle
//   that is unknown, already deleted or never made is refused (FALSE, nothing done). Handles are
//   not reused while the library is loaded.
// - CPCDCallBack is a table of operations in a fixed slot order (the compiler's default member
//   convention, thiscall). The sink belongs to the control; the library never deletes it.
// - Records are little-endian with 32-bit pointers; text[n] is a NUL-terminated ANSI byte array of
//   n bytes, read only up to its field's end, terminated or not. Counts are cut to the records'
//   limits. Records and texts handed in are copied during the call and not kept.
// - Nothing is thrown across the boundary.
//
// Threads and lifetimes, what the control may rely on:
// - The panel's window belongs to the thread that calls pcdCreateDlg2 (the control's
//   user-interface thread), which must run a message loop. pcdCreateDlg2 shows the window and
//   returns at once: no export runs a modal loop.
// - Every export may come from any thread. pcdSetTime, pcdSetTimeColor, pcdSetOption2 and
//   pcdCommand store under the panel's lock and post to the window, whose thread applies them
//   (pcdCommand's power switch is reported from there, after the call has returned).
// - The sink is called on the window's thread, from its window procedure, holding no lock of the
//   library but the sink's own slot, so a sink may call any export from inside a call, pcdDeleteDlg
//   included. The one exception: the stop that pcdDeleteDlg sends for a held move runs on the
//   thread that called it.
// - A press on a move button reports the move, and the stop follows when the button is let go, when
//   the pointer leaves the button while it is held, when the button loses the mouse capture, when
//   the panel is powered off, hidden or closed, and inside pcdDeleteDlg. A held move never outlives
//   what holds it. One move is held at a time.
// - pcdDeleteDlg (and a pcdRegCallBack that replaces the sink) returns only when no call of the old
//   sink is running on another thread, and no call of it follows. A delete from the window's own
//   thread destroys the window at once; from another thread the handle is gone at once and the
//   window is destroyed on its own thread.
// - When the user closes the window, the panel is hidden and powered off, not deleted: the sink
//   hears OnPanelClose (not kPanelPowerOff), and the handle stays valid until pcdDeleteDlg.
// - Every panel is deleted before the library is freed: a window left open would run code that is
//   gone.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4, "the panel library's records are laid out for 32-bit code");

namespace domectl {

inline constexpr wchar_t kLibraryFile[] = L"DomeCtlDLL.dll";
// The panel handle that names no panel.
inline constexpr std::int32_t kNoPanel = -1;
// A picture the panel reads from its resource folder; the control opens no panel without it.
inline constexpr wchar_t kProbePicture[] = L"PTZLeft.bmp";

// ---------------------------------------------------------------------------------------------
// Events of CPCDCallBack::OnPanelEvent (type, a, b).
//
// Moves (2-9, 17-20, 22, 23) and the stops (1, 24) carry the panel's speed (0..5) in b, a is 0.
// A move is sent at the press and held until its stop: 1 ends a direction, 24 ends a zoom, focus or
// iris move. One-shot commands (10, 12) carry the speed in b too. Values (11, 13, 14, 21, 25) carry
// theirs in a, b is 0.
enum PanelEvent : int {
    kPanelStop = 1,
    kPanelLeft = 2,
    kPanelUp = 3,
    kPanelRight = 4,
    kPanelDown = 5,
    kPanelZoomIn = 6,
    kPanelZoomOut = 7,
    kPanelFocusNear = 8,
    kPanelFocusFar = 9,
    kPanelHome = 10,
    kPanelPreset = 11,  // a: the preset's index in the list (from 0): go to it
    kPanelAutoFocus = 12,
    kPanelTour = 13,   // a: the tour's index in the list (from 0): run it
    kPanelSpeed = 14,  // a: the new speed, 0..5
    kPanelPowerOn = 15,
    kPanelPowerOff = 16,
    kPanelLeftUp = 17,
    kPanelLeftDown = 18,
    kPanelRightUp = 19,
    kPanelRightDown = 20,
    kPanelAux = 21,  // a: 1 on, 0 off
    kPanelIrisOpen = 22,
    kPanelIrisClose = 23,
    kPanelStopLens = 24,
    kPanelPresetSet = 25,  // a: the preset's index in the list (from 0): store the position there
};

// The panel's speed, as it reports it; it starts at kDefaultSpeed.
inline constexpr int kMinSpeed = 0;
inline constexpr int kMaxSpeed = 5;
inline constexpr int kDefaultSpeed = 2;

// pcdCommand commands.
enum PanelCommand : int {
    kCommandPowerOn = 15,   // as if the user switched the power on: reports kPanelPowerOn
    kCommandPowerOff = 16,  // as if the user switched it off: reports kPanelPowerOff
};

// pcdSetTimeColor colours (COLORREF).
inline constexpr COLORREF kTimeRunning = 0x0000FFFF;  // yellow: the hold runs
inline constexpr COLORREF kTimeWaiting = 0x000000FF;  // red: waiting for the control
// pcdSetTime reads at most this many bytes.
inline constexpr int kTimeTextBytes = 32;

// ---------------------------------------------------------------------------------------------
// The control's event sink. Slot 1 is reserved (the library never calls it); slot 3 is the sink's
// destructor, which the library never calls.
class CPCDCallBack {
  public:
    /* 0 */ virtual void OnPanelClose() noexcept = 0;
    /* 1 */ virtual void ReservedSlot1(int) noexcept {}
    /* 2 */ virtual void OnPanelEvent(int type, int a, int b) noexcept = 0;
    /* 3 */ virtual ~CPCDCallBack() = default;
};

// ---------------------------------------------------------------------------------------------
// Records.

// Where and for whom the panel opens; passed by value as pcdCreateDlg2's last eight words.
struct PTZPanelCreateParams {
    std::int32_t x;  // the window's top-left corner, screen coordinates; kept inside the work area
    std::int32_t y;
    HWND owner;  // the control's window: the panel is owned by its top-level window
    std::int32_t reserved0;
    std::int32_t rightToLeft;    // 1: texts read right to left (the direction pad is never mirrored)
    std::int32_t powerOnOption;  // stored only: the control itself powers the panel on when it is 1
    std::int32_t reserved1;
    std::int32_t reserved2;
};
static_assert(sizeof(PTZPanelCreateParams) == 32);
static_assert(offsetof(PTZPanelCreateParams, owner) == 8);
static_assert(offsetof(PTZPanelCreateParams, rightToLeft) == 16);
static_assert(offsetof(PTZPanelCreateParams, powerOnOption) == 20);

inline constexpr int kMaxPresets = 128;
inline constexpr int kPresetNameBytes = 65;
inline constexpr int kMaxTours = 128;
inline constexpr int kTourNameBytes = 32;
inline constexpr int kCameraNameBytes = 36;

struct PTZPresetNameList {
    std::int32_t count;  // 0..128; more is taken as 128, less than 0 as 0
    char names[kMaxPresets][kPresetNameBytes];
};
static_assert(sizeof(PTZPresetNameList) == 8324);

// The first option block: the camera and its presets.
struct PTZPanelOptions {
    char cameraName[kCameraNameBytes];  // shown in the panel's caption
    std::int32_t hasPtz;                // 0: the camera has no PTZ, every control but the close is off
    PTZPresetNameList presets;
};
static_assert(sizeof(PTZPanelOptions) == 8364);
static_assert(offsetof(PTZPanelOptions, hasPtz) == 36);
static_assert(offsetof(PTZPanelOptions, presets) == 40);

// Capability words as the panel reads them: non-zero means the camera has the feature. When words
// 0-8 and 11 are all zero (a server that reports no capabilities, or no block at all), every
// feature is taken as present.
enum CapabilityWord : int {
    kCapHome = 0,
    kCapAutoFocus = 1,
    kCapIris = 2,
    kCapZoom = 3,
    kCapFocus = 4,
    kCapPresets = 5,  // going to presets
    kCapPanTilt = 6,
    kCapTours = 7,       // running tours (the list must not be empty either)
    kCapAux = 8,         // the auxiliary output
    kCapPresetSet = 11,  // storing presets
};

// The second option block: the camera's capabilities and its tours.
struct PTZPanelCaps {
    std::int32_t words[8];  // capability words 0-7
    std::int32_t word11;
    std::int32_t reserved;
    std::int32_t word8;
    std::int32_t tourCount;  // 0..128; more is taken as 128, less than 0 as 0
    char tourNames[kMaxTours][kTourNameBytes];
};
static_assert(sizeof(PTZPanelCaps) == 4144);
static_assert(offsetof(PTZPanelCaps, word11) == 32);
static_assert(offsetof(PTZPanelCaps, word8) == 40);
static_assert(offsetof(PTZPanelCaps, tourCount) == 44);
static_assert(offsetof(PTZPanelCaps, tourNames) == 48);

// ---------------------------------------------------------------------------------------------
// The exports.

extern "C" {

// Makes and shows a panel for `camera`, its pictures read from `resourceFolder` (a button whose
// picture is missing shows its short name instead). The four texts and the two words before the
// camera are reserved (pass "" and 0; null is taken as ""). Answers the handle, or kNoPanel when
// the window can't be made. The panel starts powered off, with no presets or tours, "0000" in the
// running colour and kDefaultSpeed.
std::int32_t __cdecl pcdCreateDlg2(const wchar_t* reserved0, const wchar_t* reserved1, const wchar_t* reserved2,
                                   const wchar_t* reserved3, std::int32_t reserved4, std::int32_t reserved5,
                                   std::int32_t camera, const wchar_t* resourceFolder,
                                   PTZPanelCreateParams params) noexcept;
// Gives the panel its camera name, presets and capabilities. Either block may be null: the panel
// then keeps what it had of it. The last word is reserved (0).
BOOL __cdecl pcdSetOption2(std::int32_t panel, const PTZPanelOptions* options, const PTZPanelCaps* caps,
                           std::int32_t reserved) noexcept;
// Sets the sink (null: none). The old sink is called no more once this returns.
BOOL __cdecl pcdRegCallBack(std::int32_t panel, CPCDCallBack* sink) noexcept;
// The count-down's colour, and its text (at most kTimeTextBytes bytes are read, terminated or not).
BOOL __cdecl pcdSetTimeColor(std::int32_t panel, COLORREF colour) noexcept;
BOOL __cdecl pcdSetTime(std::int32_t panel, const char* text) noexcept;
// A PanelCommand; the value is reserved (0). FALSE for another command.
BOOL __cdecl pcdCommand(std::int32_t panel, std::int32_t command, std::int32_t value) noexcept;
// Ends the panel: a held move gets its stop first, then the sink is let go and the window destroyed.
BOOL __cdecl pcdDeleteDlg(std::int32_t panel) noexcept;
// The panel's window (for bringing it to the front or looking at it); null for an unknown handle.
HWND __cdecl pcdGetWindow(std::int32_t panel) noexcept;

}  // extern "C"

}  // namespace domectl
