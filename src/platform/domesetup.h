// DomeSetup.dll: the PTZ protocol library of the protocol route. It knows the domes listed in the
// "PTZ" folder's setup files, turns PTZ commands into each dome's serial bytes (Pelco-D, Pelco-P and
// VISCA framing), shows its own control and OSD dialogs, and answers which functions a dome has.
// The bytes leave through the host's send-data callback; the host carries them to the camera's
// RS-485 port. The library opens no port and no connection of its own.
//
// Binary contract, both sides built by the same 32-bit compiler:
// - Every export is extern "C" __cdecl with the prefix DomeSetup_, found by name at run time. The
//   host loads the library from the PTZ folder ("DomeSetup.dll"), or a numbered copy
//   ("DomeSetup_%d.dll") when another host in the process holds it: each copy has its own state, so
//   two hosts drive two domes independently. A host that lacks an entry it calls without a test
//   must not load the library at all.
// - Every callback is __cdecl. The host's callbacks may be null: the library then skips that call.
// - Nothing is thrown across the boundary. Dome indexes, address indexes, presets, speeds, lengths
//   and names handed in are bounded; out-of-range values are refused (FALSE, 0 or null), never used.
//
// Life of one copy: SetIPCAMCallBack, SetIPCamData (the PTZ folder), optionally SetIPCamData2/3,
// New (reads the dome list from the folder), the relays; then domes, commands and dialogs; Delete
// closes the dialogs and forgets the domes (the callbacks stay registered, New may come again).
//
// What the host may rely on:
// - Texts returned (dome names, auto-function names, address texts) are owned by the library and
//   stay valid until the next New or Delete of this copy. Texts handed in are copied during the call.
// - Threads: commands (SetCommand, SetPTZPosition) may come from any thread, at the same time as
//   each other; the library serialises them. The send-data callback runs on the calling thread,
//   during SetCommand, never while a lock of the library is held. Dialogs belong to the thread that
//   opened them (the host's user-interface thread); their clicks reach the host's relay and the
//   send-data callback on that thread. New, Delete, CloseControlDlg and CloseSetupDlg belong to it
//   too. Delete before freeing the library: it destroys the dialogs, whose window procedures live
//   in the library.
// - A dome whose setup file is missing or damaged is not listed: selecting it by name finds
//   nothing and the host reports it. An unknown dome index answers FALSE, 0 or null.
// - Each dome has a context pointer (SetIPCAMParent) that is handed back as the first argument
//   of the send-data, set-value, get-value and preset-name callbacks for that dome's bytes and
//   values; null stops those callbacks for the dome (its commands then produce nothing).
#pragma once

#include <windows.h>

#include <cstdint>

static_assert(sizeof(void*) == 4, "the protocol library's interface is laid out for 32-bit code");

namespace domesetup {

inline constexpr wchar_t kLibraryFile[] = L"DomeSetup.dll";
inline constexpr wchar_t kCopyFileFormat[] = L"DomeSetup_%d.dll";  // n = 0 .. kMaxCopies - 1
inline constexpr int kMaxCopies = 512;
// Below the PTZ folder: the dome list and the dome files, and the pictures of the PTZ panels.
inline constexpr wchar_t kSetupFolder[] = L"PTZSetup_new";
inline constexpr wchar_t kDomeListFile[] = L"PTZSetup_new\\Info.ini";
inline constexpr wchar_t kResourceFolder[] = L"PTZSetup_new\\PTZ_Res";

inline constexpr int kMaxDomes = 120;           // the host lists no more
inline constexpr int kMaxPresets = 256;         // preset names per address
inline constexpr int kMaxPresetNameChars = 31;  // a preset name's characters (the records' 32 bytes)
inline constexpr int kMaxAddresses = 256;       // entries of a dome's address list
inline constexpr int kMaxAutoFunctions = 64;
inline constexpr int kMaxFolderChars = 255;  // the folders handed in (256-byte buffers)
inline constexpr int kMaxReply = 500;        // reply bytes of one serial transaction

// SetCommand codes (the protocol route's command layer).
enum Command : int {
    kAutoFunction = 0,  // parameter: the auto function (tour) index, 0-based
    kGotoPreset = 1,    // parameter: preset number, 1-based
    kHome = 2,
    kAutoFocus = 3,
    kLeft = 4,
    kRight = 5,
    kUp = 6,
    kDown = 7,
    kZoomIn = 8,
    kZoomOut = 9,
    kFocusNear = 10,
    kFocusFar = 11,
    kStopPan = 12,  // 12, 13 and 32 together stop pan and tilt
    kStopTilt = 13,
    kStopZoom = 14,
    kSetPreset = 15,    // parameter: preset number, 1-based (the library's own dialog)
    kClearPreset = 16,  // parameter: preset number, 1-based (the library's own dialog)
    kIrisOpen = 17,
    kIrisClose = 18,
    kStopIris = 19,
    kStopFocus = 20,
    kAuxOn = 22,  // parameter: auxiliary output, 1-based; 0 means output 1
    kAuxOff = 23,
    kLeftUp = 28,
    kLeftDown = 29,
    kRightUp = 30,
    kRightDown = 31,
    kStopPanTilt = 32,
    kMenuOpen = 40,  // OSD menu of the dome (the OSD dialog's commands)
    kMenuClose = 41,
    kMenuEnter = 42,
    kMenuBack = 43,
};

// Speeds of SetCommand: the command layer sends 11 .. 15 for its five steps (11 slowest) and 0 for
// stops; 1 .. 5 are taken as the same steps; anything else is clamped to the nearest step.
inline constexpr int kSpeedStepBase = 10;
inline constexpr int kSpeedSteps = 5;

// IsFunctionSupple numbers.
enum Function : int {
    kFunctionHome = 2,
    kFunctionAutoFocus = 3,
    kFunctionPresets = 16,
    kFunctionAutoFunctions = 17,
    kFunctionAux = 18,
    kFunctionIris = 19,
    kFunctionOsd = 20,
    kFunctionPosition = 21,
};

// Value types of the set-value and get-value callbacks.
enum ValueType : int {
    kValueBaudRate = 1,  // get: the camera's baud rate
    // 2 and 3: kept by the host for the library, unused by these families.
    kValueAutoIndex = 4,    // get/set: the auto function last chosen in the control dialog
    kValueAddress = 5,      // get: the camera setup's address index
    kValueSpeed = 6,        // get/set: the control dialog's pan-tilt speed, 1 .. 63 (the host's default 16)
    kValuePresetCount = 7,  // get: presets the host keeps for the camera
    kValueSave = 8,         // set: store the camera's settings on the server (value unused)
    kValueCanSave = 9,      // get: non-zero when the control dialog may offer Save
};

// Families, as the dome files name them ([PROTOCOL] "Type") and GetActiveSeries answers them.
enum Series : int {
    kSeriesNone = 0,
    kSeriesPelcoD = 1,
    kSeriesPelcoP = 2,
    kSeriesVisca = 3,
};

// GetStringNo lists and what is asked of them.
inline constexpr int kListPresets = 1;
inline constexpr int kListAutoFunctions = 2;
inline constexpr int kListAddresses = 3;
inline constexpr int kCountUsable = 1;    // the dome's own count
inline constexpr int kCountCapacity = 0;  // what the library can hold

// The dialog kind of InitDlg.
inline constexpr char kControlDialogKind[] = "ControlDlg";

// ---------------------------------------------------------------------------------------------
// Callbacks.

// Makes `host` the one host every later callback of this copy acts on.
using SetCurrentFn = void(__cdecl*)(void* host);
// The dome's bytes: `count` buffers (frames) of lengths[i] bytes, to be written in order. Pointers
// are valid during the call only. Answers non-zero when taken.
using SendDataFn = int(__cdecl*)(void* context, int count, const std::uint8_t* const* buffers, const int* lengths);
using SetValueFn = int(__cdecl*)(void* context, int type, int value);
using GetValueFn = int(__cdecl*)(void* context, int type);
// One write with an optional reply on the camera's port. Port -1 asks only for the line's mode in
// *replyLength (1 write-only, 2 with replies). `reply` holds kMaxReply bytes.
using SerialTransactFn = int(__cdecl*)(int port, int reserved, const std::uint8_t** data, int* length, int* replyLength,
                                       int expectedLength, std::uint8_t* reply);
// A preset name the user gave in the library's dialog (index 0-based, at most 31 characters).
using PresetNameFn = int(__cdecl*)(void* context, int index, const char* name);
// Hooks of New. The capability bit: which 0 asks whether the camera's port carries replies, which
// 1 whether auxiliary outputs are allowed.
using CapabilityBitFn = int(__cdecl*)(int which);
using Hook1Fn = void(__cdecl*)(int);
using Hook2Fn = void(__cdecl*)(int, int);
using Hook3Fn = void(__cdecl*)(int, int, int);
using QueryFn = int(__cdecl*)(int);
// The two relays: the dialogs (UI side) and the command engine (data side) of the library talk
// only through the host, which hands each report to whichever side owns the dialog id `dialog`.
using RelayFn = int(__cdecl*)(int dialog, int code, int value);

// Relay codes (UI side to data side: the user's actions; data side to UI side: state).
enum RelayCode : int {
    kRelayCommand = 1,     // value: Command << 16 | parameter (16 bits); moves use the dialog's speed
    kRelaySpeed = 2,       // value: the dialog's pan-tilt speed, 1 .. 63
    kRelayAutoIndex = 3,   // value: auto function chosen
    kRelaySave = 4,        // the dialog's Save
    kRelayShowSpeed = 20,  // data to UI: the speed to show
    kRelayShowAuto = 21,   // data to UI: the auto function to show as chosen
};

// ---------------------------------------------------------------------------------------------
// Exports.
extern "C" {
BOOL __cdecl DomeSetup_SetIPCAMCallBack(SetCurrentFn setCurrent, const char* resourceFolder) noexcept;
BOOL __cdecl DomeSetup_SetIPCamData(SendDataFn send, SetValueFn setValue, GetValueFn getValue,
                                    const char* ptzFolder) noexcept;
BOOL __cdecl DomeSetup_SetIPCamData2(SerialTransactFn transact) noexcept;
BOOL __cdecl DomeSetup_SetIPCamData3(PresetNameFn presetName) noexcept;
BOOL __cdecl DomeSetup_New(Hook2Fn status, Hook1Fn progress, Hook2Fn position, Hook2Fn zoom, CapabilityBitFn capability,
                           Hook3Fn event, Hook1Fn closed, int mode, int flags, QueryFn query1, QueryFn query2,
                           Hook2Fn log) noexcept;
void __cdecl DomeSetup_Delete() noexcept;
BOOL __cdecl DomeSetup_KrUI_SetCallBack(RelayFn ui) noexcept;
BOOL __cdecl DomeSetup_KrData_SetCallBack(RelayFn data) noexcept;

int __cdecl DomeSetup_GetNewDomeNo() noexcept;
// form 1: the name as listed (the dome name of the camera setup); form 2: the control dialog's name.
const char* __cdecl DomeSetup_GetNewDomeName(int dome, int form) noexcept;
int __cdecl DomeSetup_GetAddressNo(int dome) noexcept;
void __cdecl DomeSetup_SetIPCAMParent(int dome, void* context) noexcept;

// Prepares the control dialog of the dome whose dialog name is given: *dialog := its relay id,
// *dome := the dome. `position` is the dialog's top-left corner in screen coordinates.
BOOL __cdecl DomeSetup_InitDlg(const char* dialogName, const char* kind, int* dialog, int* dome, int reserved1,
                               int reserved2, int show, POINT position) noexcept;
// Opens (or brings forward) the prepared control dialog, owned by `owner`; modeless.
BOOL __cdecl DomeSetup_KrUI_Dialog(const char* dialogName, HWND owner, int dialog, int dome) noexcept;
HWND __cdecl DomeSetup_GetCtrlDlgHandle(int dome) noexcept;
// The OSD dialog of the dome as a child of `parent` (page 0 the menu keys), shown when `show` is
// non-zero; null without a dome or parent. One per copy: a second call moves it to the new parent.
HWND __cdecl DomeSetup_OSDDlg(int dome, int page, int show, HWND parent) noexcept;

// addressIndex: the position in the dome's address list; speed as above.
BOOL __cdecl DomeSetup_SetCommand(int dome, int code, int parameter, int addressIndex, int speed) noexcept;
BOOL __cdecl DomeSetup_IsFunctionSupple(int dome, int function) noexcept;
int __cdecl DomeSetup_GetStringNo(int dome, int list, int what) noexcept;
int __cdecl DomeSetup_GetPresetStringNo(int dome) noexcept;
int __cdecl DomeSetup_GetAutoStringNo(int dome) noexcept;
const char* __cdecl DomeSetup_GetAutoString(int dome, int index) noexcept;
BOOL __cdecl DomeSetup_SetIPCAMPresetName(int dome, int addressIndex, int index, const char* name) noexcept;

BOOL __cdecl DomeSetup_KrUI_IsDialog(int dialog) noexcept;
int __cdecl DomeSetup_KrUI_Answer(int dialog, int code, int value) noexcept;
BOOL __cdecl DomeSetup_KrData_IsDialog(int dialog) noexcept;
int __cdecl DomeSetup_KrData_Answer(int dialog, int code, int value) noexcept;

// Further queries and operations of the library (the host resolves them; none is needed).
int __cdecl DomeSetup_GetPresetStringNo_Max(int dome) noexcept;
const char* __cdecl DomeSetup_GetAddressString(int dome, int addressIndex) noexcept;
// Copies the preset name into `out` (at most `size` bytes with the terminator); the bytes written.
int __cdecl DomeSetup_GetPresetString(int dome, int addressIndex, int index, char* out, int size) noexcept;
BOOL __cdecl DomeSetup_GetComNeedUse(int dome) noexcept;  // the dome needs the camera's serial port
BOOL __cdecl DomeSetup_FreeCom() noexcept;                // the library holds no port: always TRUE
BOOL __cdecl DomeSetup_RestoreCom() noexcept;
int __cdecl DomeSetup_GetSelCom() noexcept;        // the port index the bytes are for: 0
int __cdecl DomeSetup_GetSelMode() noexcept;       // the line's mode: 1 write-only, 2 with replies
int __cdecl DomeSetup_GetActiveNo() noexcept;      // the selected dome, -1 when none
int __cdecl DomeSetup_GetActiveSeries() noexcept;  // its Series
void __cdecl DomeSetup_ResetSelectedPTZString() noexcept;
BOOL __cdecl DomeSetup_SetSelectedPTZ(int dome) noexcept;
void __cdecl DomeSetup_CloseControlDlg() noexcept;
void __cdecl DomeSetup_CloseSetupDlg() noexcept;  // the OSD dialog
BOOL __cdecl DomeSetup_IsSupplePosition(int dome) noexcept;
// Absolute position: pan 0 .. 35999 and tilt -9000 .. 9000 in hundredths of a degree.
BOOL __cdecl DomeSetup_SetPTZPosition(int dome, int addressIndex, int pan, int tilt) noexcept;
int __cdecl DomeSetup_GetControlAddr(int dome, int addressIndex) noexcept;  // the dome's address number
BOOL __cdecl DomeSetup_IsSuppleSpeed(int dome) noexcept;

// Texts of the dialogs: `key` one of kTextKeys, `text` the translation (null restores English).
BOOL __cdecl DomeSetup_SetText(const char* key, const wchar_t* text) noexcept;
}

// The keys DomeSetup_SetText takes; each has its English text in the library.
inline constexpr const char* kTextKeys[] = {
    "IDS_DOME_ZOOM", "IDS_DOME_FOCUS", "IDS_DOME_IRIS",  "IDS_DOME_SPEED", "IDS_DOME_PRESET",  "IDS_DOME_GO",
    "IDS_DOME_SET",  "IDS_DOME_CLEAR", "IDS_DOME_AUTO",  "IDS_DOME_START", "IDS_DOME_AUX",     "IDS_DOME_ON",
    "IDS_DOME_OFF",  "IDS_DOME_SAVE",  "IDS_DOME_CLOSE", "IDS_DOME_HOME",  "IDS_DOME_AF",      "IDS_DOME_OSD",
    "IDS_DOME_MENU", "IDS_DOME_ENTER", "IDS_DOME_BACK",  "IDS_DOME_EXIT",  "IDS_DOME_ADDRESS",
};

}  // namespace domesetup
