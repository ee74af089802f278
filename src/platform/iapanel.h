// IA_PANEL.dll: the analytics panel. A child window, inside the video window or the detection
// dialog, that draws the frames it is handed with one of three things over them:
// - visual I/O: the camera's output regions; pressing a region works its output (the pin goes down
//   at the press and up at any end of it), and the regions show the outputs' states;
// - visual PTZ: directions at the picture's edges, zoom, focus, home, auto focus, presets, tours, the
//   speed and the count-down of the PTZ or output hold;
// - the region editor (what a panel shows until IA_SetInfo 7 picks one of the two above): regions
//   drawn, moved, linked to an output and deleted with the mouse, saved through the save callback.
// It sends nothing to any server: every action goes to the control's callbacks.
//
// Binary contract, both sides built by the same 32-bit compiler:
// - Every export is extern "C" and __cdecl, found by name at run time. The control loads the
//   library from its own folder: without it or one of the exports below, the panel stays off.
// - A panel is named by its context, the control's own pointer, which every export takes last; one
//   panel per context. An export for a context without a panel does nothing and answers FALSE.
// - Records are little-endian with 32-bit pointers; text[n] is a NUL-terminated ANSI byte array of
//   n bytes, read only up to its field's end. Records handed in are copied during the call and not
//   kept (the regions a camera entry points at included). Every count and index is bounded by the
//   tables: a camera entry's region count beyond kMaxRegions is cut to it, a module count beyond
//   kMaxModules, a pin count beyond kMaxPins, a camera count beyond kMaxCameras, a preset or tour
//   index beyond kMaxPtzNames is refused, a null pointer with a count counts as no regions.
// - Callbacks are plain __cdecl functions with the context (the object given to SetObjectPtr,
//   the context itself until then) first. They are registered for the process, not per panel; a
//   null one is not called.
// - Nothing is thrown across the boundary.
//
// Threads and lifetimes, what the control may rely on:
// - The panel's window belongs to the thread that calls ShowDlg (the control's user-interface
//   thread), which must run a message loop. No export runs a modal loop.
// - RpyVideo may come from any thread: the frame is copied under the panel's lock and the window
//   invalidated. Every other export comes from the window's thread.
// - Callbacks are called on the window's thread, from its window procedure, holding no lock of the
//   library, so a callback may call any export, CloseDlg included.
// - A held control (a pressed region, a PTZ direction, zoom or focus) reports its start at the press
//   and its end exactly once: when it is let go, when the pointer leaves it, when the window loses
//   the mouse capture or is disabled or hidden, when the mode changes, and inside CloseDlg. One is
//   held at a time: an output or a camera never keeps going after the user lets go.
// - CloseDlg (or an IA_CreateDlg that replaces the panel) sends a held control's end first and then
//   destroys the window; no callback for the old panel follows it. Every panel is closed before the
//   library is freed.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4, "the panel library's records are laid out for 32-bit code");

namespace iapanel {

inline constexpr wchar_t kLibraryFile[] = L"IA_PANEL.dll";

inline constexpr int kMaxCameras = 64;
inline constexpr int kMaxModules = 9;
inline constexpr int kMaxPins = 16;
// Regions per camera: the server keeps 32; the device's store keeps kMaxStoredRegions, which is as
// many as the editor lets a camera have.
inline constexpr int kMaxRegions = 32;
inline constexpr int kMaxStoredRegions = 15;
inline constexpr int kMaxPtzNames = 64;  // presets and tours in visual PTZ
inline constexpr int kNameBytes = 32;    // pin, preset and tour names as the panel keeps them
inline constexpr int kCameraNameBytes = 32;

inline constexpr std::int32_t kInfoVersion = 1001;
inline constexpr std::int32_t kBlockTypeLogin = 3;  // the block as filled at login
inline constexpr std::int32_t kBlockTypePanel = 4;  // as handed when a panel opens

// Region rectangles are in the pixels of the frames the panel is handed; before the first frame
// they are taken against this size.
inline constexpr int kReferenceWidth = 720;
inline constexpr int kReferenceHeight = 480;

// ---------------------------------------------------------------------------------------------
// Records.

#pragma pack(push, 1)

// One output region. The panel reads the rectangle and the output link; the other bytes are kept
// as they came and saved as they are.
struct VisualIORegion {
    std::int32_t left, top, right, bottom;
    std::uint8_t reserved[32];  // kept as it came
    std::int32_t action;        // kept as it came (2 in a fresh region)
    std::int32_t module;        // the output it works: module and pin, -1 for none
    std::int32_t pin;
};
static_assert(sizeof(VisualIORegion) == 60);
static_assert(offsetof(VisualIORegion, action) == 48);
static_assert(offsetof(VisualIORegion, module) == 52);
static_assert(offsetof(VisualIORegion, pin) == 56);

// One I/O module's pins.
struct IOModuleRecord {
    std::int32_t inputCount;  // 0..kMaxPins
    std::int32_t outputCount;
    std::int32_t inputState[kMaxPins];  // non-zero: on
    std::int32_t outputState[kMaxPins];
    std::uint8_t inputEnabled[kMaxPins];
    std::uint8_t outputEnabled[kMaxPins];  // 0: the pin is shown but can't be worked
};
static_assert(sizeof(IOModuleRecord) == 168);
static_assert(offsetof(IOModuleRecord, outputState) == 72);
static_assert(offsetof(IOModuleRecord, inputEnabled) == 136);

struct PanelCameraEntry {
    std::int32_t camera;  // -1: absent
    char name[kCameraNameBytes];
    std::int32_t regionCount;  // 0..kMaxRegions
    VisualIORegion* regions;   // not owned; read during the call
    std::uint8_t enabled;      // visual I/O on for this camera
    std::uint32_t colour;      // the regions' colour, 0x00BBGGRR
    std::uint8_t reserved[8];
};
static_assert(sizeof(PanelCameraEntry) == 57);
static_assert(offsetof(PanelCameraEntry, regions) == 40);
static_assert(offsetof(PanelCameraEntry, colour) == 45);

struct PanelInfoBlock {
    std::int32_t version;  // kInfoVersion
    std::int32_t type;     // kBlockTypeLogin or kBlockTypePanel
    std::int32_t cameraCount;
    std::int32_t moduleCount;
    std::int32_t camera;  // the camera the panel opens for (-1: none yet)
    std::uint8_t reserved[8];
    IOModuleRecord modules[kMaxModules];
    PanelCameraEntry cameras[kMaxCameras];
};
static_assert(sizeof(PanelInfoBlock) == 5188);
static_assert(offsetof(PanelInfoBlock, modules) == 28);
static_assert(offsetof(PanelInfoBlock, cameras) == 1540);

#pragma pack(pop)

// IA_SetInfo 15: which visual-PTZ controls the camera has (non-zero: has it).
struct VisualPTZCapsBlock {
    std::int32_t zoom;
    std::int32_t focus;
    std::int32_t reserved;
    std::int32_t home;
    std::int32_t presets;
    std::int32_t panTilt;
    std::int32_t autoFocus;
    std::int32_t iris;         // kept; the panel has no iris control
    std::int32_t presetCount;  // 0..kMaxPtzNames
    std::int32_t tourCount;    // 0..kMaxPtzNames
};
static_assert(sizeof(VisualPTZCapsBlock) == 40);

// IA_SetInfo 10: the count-down text.
struct PanelTimeText {
    std::uint8_t reserved[24];
    char text[256];
};
static_assert(sizeof(PanelTimeText) == 280);

// IA_SetInfo ids (value, data).
enum PanelInfo : int {
    kInfoSaved = 5,         // (0, none): the save went out; the editor says so
    kInfoCameraName = 6,    // (on, none): the camera's name shown at the top left
    kInfoMode = 7,          // (kModeVisualIO or kModeVisualPTZ, none)
    kInfoRect = 8,          // (0, RECT*): the panel's place in its parent
    kInfoPresetName = 9,    // (index, char[kNameBytes] or shorter, terminated): a preset's name
    kInfoTimeText = 10,     // (0, PanelTimeText*)
    kInfoTimeRunning = 11,  // (1 running: yellow, 0 waiting: red, none)
    kInfoReserved13 = 13,   // (0, none): taken, nothing more
    kInfoPtzCaps = 15,      // (0, VisualPTZCapsBlock*)
    kInfoTourName = 16,     // (index, name) as 9
    kInfoVideoLost = 17,    // (0, 16 bytes not read): the picture goes until the next frame
};
inline constexpr int kModeVisualIO = 0;
inline constexpr int kModeVisualPTZ = 0xFFFF;

// SetPinName kinds.
inline constexpr int kPinInput = 0;
inline constexpr int kPinOutput = 1;

// Send-command types (the callback's sixth argument).
enum PanelCommandType : int {
    kCommandOutputDown = 0,  // first camera, second pin, third module, fourth region index
    kCommandOutputUp = 1,    // the same, at the end of the press
    // PTZ: the value (the callback's last argument) is the speed + 1 for a move, the preset's or
    // the tour's index in the list for 16 and 35; first is the camera, the rest 0.
    kCommandLeft = 4,
    kCommandRight = 5,
    kCommandUp = 6,
    kCommandDown = 7,
    kCommandLeftUp = 8,
    kCommandLeftDown = 9,
    kCommandRightUp = 10,
    kCommandRightDown = 11,
    kCommandZoomIn = 12,
    kCommandZoomOut = 13,
    kCommandFocusNear = 14,
    kCommandFocusFar = 15,
    kCommandPreset = 16,
    kCommandHome = 17,
    kCommandAutoFocus = 18,
    // A held move's end: its code + kStopOffset (23..34).
    kCommandTour = 35,
};
inline constexpr int kStopOffset = 19;
inline constexpr int kMinSpeed = 1;  // the panel's speed, 1..5 (the value is speed + 1)
inline constexpr int kMaxSpeed = 5;
inline constexpr int kDefaultSpeed = 3;

// ---------------------------------------------------------------------------------------------
// Callbacks.

// A command: output or PTZ (PanelCommandType). The answer is not looked at.
using SendCommandCallback = BOOL(__cdecl*)(void* context, std::int32_t first, std::int32_t second, std::int32_t third,
                                           std::int32_t fourth, std::int32_t type, std::int32_t value);
// The editor's Save: the block the panel was given, with each present camera's entry pointing at the
// regions as edited (at most kMaxStoredRegions for the panel's camera). Valid during the call only.
using SaveCallback = BOOL(__cdecl*)(void* context, const PanelInfoBlock* block);
// The panel is shown and wants frames of `camera` / the I/O states / the camera's regions again
// (the editor's Reload). The answers are not looked at.
using RequestVideoCallback = BOOL(__cdecl*)(void* context, std::int32_t camera);
using GetStatusCallback = BOOL(__cdecl*)(void* context);
using LoadCallback = BOOL(__cdecl*)(void* context, std::int32_t camera);

// ---------------------------------------------------------------------------------------------
// The exports.

extern "C" {

// The description of cameras, modules and regions the next IA_CreateDlg for `context` takes.
BOOL __cdecl InitDlg(const PanelInfoBlock* block, void* context) noexcept;
// A panel for `camera` (replacing the context's panel, closed first) from the block InitDlg gave;
// FALSE without one or for a camera out of range. No window yet.
BOOL __cdecl IA_CreateDlg(std::int32_t type, std::int32_t camera, void* context) noexcept;
// The object the callbacks get as their first argument.
BOOL __cdecl SetObjectPtr(void* object, void* context) noexcept;
// Makes and shows the window as a child of `parent`: at `rect`, or over the parent's whole client
// area, following its size, when `rect` is empty.
BOOL __cdecl ShowDlg(HWND parent, RECT rect, void* context) noexcept;
BOOL __cdecl CloseDlg(void* context) noexcept;
// A frame: `header` a 24-bit BI_RGB DIB header (bottom-up or top-down), `pixels` its rows.
// Other formats, and sizes above 4096 x 4096, are dropped.
BOOL __cdecl RpyVideo(const BITMAPINFOHEADER* header, const void* pixels, void* context) noexcept;
// The states of the nine modules.
BOOL __cdecl SetStatus(const IOModuleRecord* modules, void* context) noexcept;
BOOL __cdecl SetPinName(std::int32_t kind, std::int32_t module, std::int32_t pin, const char* name,
                        void* context) noexcept;
BOOL __cdecl IA_SetInfo(std::int32_t id, std::int32_t value, const void* data, void* context) noexcept;
// The window, for looking at it; null without one.
HWND __cdecl IA_GetWindow(void* context) noexcept;

void __cdecl RegReqVideo(RequestVideoCallback callback) noexcept;
void __cdecl RegSendCmd(SendCommandCallback callback) noexcept;
void __cdecl RegSave(SaveCallback callback) noexcept;
void __cdecl RegLoad(LoadCallback callback) noexcept;
void __cdecl RegGetStatus(GetStatusCallback callback) noexcept;

}  // extern "C"

}  // namespace iapanel
