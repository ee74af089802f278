// ViewAlter.dll: the scene-change detector of display mode 14. It compares the decoded frames of
// the current camera, block by block, against a reference picture inside the areas the user
// marked, and reports a change that lasts longer than the settle time through the control's
// callback object, which uploads the report to the server. Its area editor is a child window that
// the viewer library's area editor takes in.
//
// Binary contract, both sides built by the same 32-bit compiler:
// - The two exports are extern "C" and __cdecl, found by name at run time. The control loads the
//   library from its install folder; without it or one of the exports, mode 14 stays off.
// - SceneChangeDetector and SceneChangeCallback are tables of operations in a fixed slot order (the
//   compiler's default member convention, thiscall). The detector belongs to the library and is
//   freed only by DestroySceneChange; the callback belongs to the control and is never deleted by
//   the library.
// - Records are little-endian (SceneChangeHeader first, then the kind's body). The settings and
//   the reports are this library's own: the server keeps the last upload of each camera, settings
//   or report, and hands it back (command 187), and relays the reports; the control only moves
//   the bytes, and uploads each record for the camera its header names. A report carries the
//   camera's settings as last saved, so that whichever of the two the server kept gives them back.
// - Nothing is thrown across the boundary. Every length, camera and count is checked: a record
//   that is short, of an unknown kind or version, or for another camera is refused (0) and
//   changes nothing; a frame of another format, a size below 16 x 12 or above 4096 x 4096, or no
//   pixels is dropped.
//
// Threads and lifetimes, what the control may rely on:
// - Every slot may come from any thread, also at the same time: the detector has a lock of its own,
//   held only inside a slot and never while it calls the callback. OnFrame comes from the client
//   library's thread; the control calls the others under its scene-change lock.
// - The callback is called on the thread of the OnFrame that found the change (reports) or on the
//   editor window's thread (the settings that the editor's Save uploads), holding no lock of the
//   library; it may call any slot but DestroySceneChange.
// - DestroySceneChange waits for a callback call under way on another thread, destroys the editor
//   window (from the window's thread; from another thread by a posted message, and the window then
//   draws nothing and calls nothing) and frees the detector; no callback follows it. It must not be
//   called from inside the callback.
// - The editor window belongs to the thread that called ShowAreaEditor, which must run a message
//   loop; a second call for the same detector gives the same window (moved to the new parent).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4, "the detector library's records are laid out for 32-bit code");

namespace viewalter {

inline constexpr wchar_t kLibraryFile[] = L"ViewAlter.dll";

// The grid of blocks a frame is cut into, whatever its size.
inline constexpr int kGridColumns = 16;
inline constexpr int kGridRows = 12;
inline constexpr int kMaxCameras = 64;
// OnFrame's format: 24-bit BGR rows, bottom-up, each padded to 4 bytes (a DIB's layout).
inline constexpr int kFormatBgr24 = 1;

// The block threshold: the mean absolute difference of a block's grey values from the reference
// (0..255) above which the block counts as changed.
inline constexpr int kMinThreshold = 1;
inline constexpr int kMaxThreshold = 255;
inline constexpr int kDefaultThreshold = 24;
// How long (ms) changed blocks must stay changed before a change is reported.
inline constexpr int kMaxSettleMs = 60000;
inline constexpr int kDefaultSettleMs = 2000;

// SetState's states.
enum DetectorState : int {
    kStateRunning = 1,  // video comes: the next frame becomes the reference
    kStatePaused = 2,   // connecting or disconnected: nothing is compared, the reference is dropped
    kStateVideoLost = 3,
};

// ---------------------------------------------------------------------------------------------
// Records.

inline constexpr std::uint32_t kRecordMagic = 0x31435356;  // "VSC1"
inline constexpr std::uint16_t kRecordVersion = 1;

enum RecordKind : std::uint16_t {
    kKindSettings = 1,  // SceneChangeSettings: uploaded by the editor's Save, handed back by SetData
    kKindReport = 2,    // SceneChangeReport: uploaded at a change, relayed back to OnReport; SetData
                        // takes the settings it carries
};

struct SceneChangeHeader {
    std::uint32_t magic;
    std::uint16_t kind;
    std::uint16_t version;
    std::int32_t camera;
    std::uint32_t length;  // of the whole record, this header included
};
static_assert(sizeof(SceneChangeHeader) == 16);

// One bit per block: bit c of rows[r] is the block in column c of row r (row 0 at the top).
struct BlockMask {
    std::uint16_t rows[kGridRows];
};
static_assert(sizeof(BlockMask) == 24);

struct SceneChangeSettings {
    SceneChangeHeader header;  // kind kKindSettings
    BlockMask areas;           // the watched blocks; none marked: nothing is watched
    std::int32_t threshold;    // kMinThreshold..kMaxThreshold (cut to them)
    std::int32_t settleMs;     // 0..kMaxSettleMs (cut to them)
    std::int32_t minBlocks;    // changed blocks needed for a change, 1..192 (cut to them)
    std::int32_t enabled;      // 0: nothing is reported
};
static_assert(sizeof(SceneChangeSettings) == 56);

struct SceneChangeReport {
    SceneChangeHeader header;  // kind kKindReport
    SYSTEMTIME time;           // local time when the change had settled
    BlockMask changed;         // the watched blocks that had changed
    std::int32_t changedCount;
    std::int32_t peakDifference;  // the largest block difference, 0..255
    std::int32_t width;           // the frame's size
    std::int32_t height;
    SceneChangeSettings settings;  // the camera's settings as last saved or handed over
};
static_assert(sizeof(SceneChangeReport) == 128);
static_assert(offsetof(SceneChangeReport, settings) == 72);

// ---------------------------------------------------------------------------------------------
// The control's callback object. Slot 2 (the destructor) is never called by the library.
class SceneChangeCallback {
  public:
    // A record to upload (a report, or the editor's settings); the data are valid during the call.
    // The answer (non-zero: sent) is only kept for the editor's note.
    /* 0 */ virtual int OnDetectData(int reserved, int length, const void* data) noexcept = 0;
    /* 1 */ virtual void OnReserved(int, int, int, int) noexcept {}
    /* 2 */ virtual ~SceneChangeCallback() = default;
};

// The detector. Slot 0 is reserved.
class SceneChangeDetector {
  public:
    /* 0 */ virtual void Reserved0() noexcept {}
    // The area editor for `camera` as a child of `parent` (hidden until the host shows it); null
    // when it can't be made or the camera is out of range.
    /* 1 */ virtual HWND ShowAreaEditor(int camera, HWND parent) noexcept = 0;
    // A decoded frame (see kFormatBgr24); the pixels are read during the call only. Non-zero when
    // the frame was taken.
    /* 2 */ virtual int OnFrame(int camera, const void* pixels, int width, int height, int format) noexcept = 0;
    // A report relayed by the server (shown in the editor). Non-zero when it was taken.
    /* 3 */ virtual int OnReport(int camera, int length, const void* data) noexcept = 0;
    // The camera's settings as the server keeps them: a settings record, or a report with the
    // settings it carries. Non-zero when they were taken.
    /* 4 */ virtual int SetData(int camera, int length, const void* data) noexcept = 0;
    // A DetectorState for the camera.
    /* 5 */ virtual void SetState(int camera, int state) noexcept = 0;

  protected:
    ~SceneChangeDetector() = default;  // DestroySceneChange frees it
};

extern "C" {

// A detector that reports through `callback` (null: none is made). Every camera starts with the
// default threshold and settle time, one block needed, enabled, and no area marked.
SceneChangeDetector* __cdecl CreateSceneChange(SceneChangeCallback* callback) noexcept;
// Frees a detector made by CreateSceneChange (null: nothing).
void __cdecl DestroySceneChange(SceneChangeDetector* detector) noexcept;

}  // extern "C"

}  // namespace viewalter
