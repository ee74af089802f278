// KorRunTimeMergeAVI.dll: the AVI writer that records a camera's compressed video, and the audio
// heard while listening, as the control uses it.
//
// Binary contract, both sides built by the same 32-bit compiler:
// - The two exports are extern "C" and __cdecl, so they keep their plain names ("KorRTM_Create",
//   "KorRTM_Release") in the export table and are found by name at run time.
// - `CKorRunTimeMergeAVI2` is a table of operations; every operation is a member function with the
//   compiler's default member convention (thiscall). The slot order is fixed: slots 2, 5 and 7 are
//   reserved and keep their place.
// - Nothing is thrown across the boundary: every operation and export is noexcept, on both sides.
// - Paths are NUL-terminated texts in the ANSI code page.
//
// One caller at a time: the control makes, writes and closes a writer under its recording lock.
#pragma once

#include <windows.h>
#include <mmreg.h>

#include <cstdint>

static_assert(sizeof(void*) == 4, "the writer's interface is laid out for 32-bit code");

namespace avi {

inline constexpr wchar_t kLibraryFile[] = L"KorRunTimeMergeAVI.dll";
inline constexpr char kCreateName[] = "KorRTM_Create";
inline constexpr char kReleaseName[] = "KorRTM_Release";

// The `flags` of SetFormat.
// The frames are single fields, half as high as the height given, which is the picture's; the file
// holds them at their own size and tells players to show them twice as tall.
inline constexpr DWORD kFormatFields = 0x01;
inline constexpr DWORD kFormatAudio = 0x02;   // an audio track in the format given
inline constexpr DWORD kFormatAlways = 0x10;  // set by every caller; carries nothing

// The frame rate the control names in SetFormat: 30 frames in 1 second.
inline constexpr int kControlRateScale = 1;
inline constexpr int kControlRate = 30;

// One recording. Open names the first file; the recording goes on in numbered siblings of it
// ("name_2.avi", "name_3.avi" and so on, in the same folder) where a file would grow past the
// format's safe size, and an existing file is never overwritten: a path that exists already is
// recorded into its first free sibling.
//
// A FALSE result of SetFormat, WriteVideo or WriteAudio means that the recording can't go on: the
// call was out of order, or a write failed (a full disk), in which case the file has been finished
// as well as it could be and stays readable up to the last whole frame. Every later write then
// returns FALSE too.
class CKorRunTimeMergeAVI2 {
  public:
    /* 0 */ virtual void Init() noexcept = 0;
    // Finishes an open file as Close does.
    /* 1 */ virtual void Uninit() noexcept = 0;
    /* 2 */ virtual void ReservedSlot2() noexcept {}
    // Creates the file; FALSE when neither the path nor a free sibling of it can be created.
    // `reserved` is 0.
    /* 3 */ virtual BOOL Open(const char* path, int reserved) noexcept = 0;
    // The stream's format, once, after Open: the frame size (for field formats, with kFormatFields,
    // the doubled height), the frames' FourCC, the nominal frame rate as `rate` frames in
    // `rateScale` seconds, the kFormat flags, and with kFormatAudio the PCM format of WriteAudio's
    // bytes (otherwise null). `reserved1` and `reserved2` are 0.
    /* 4 */ virtual BOOL SetFormat(int width, int height, DWORD fourcc, int rateScale, int rate, DWORD flags,
                                   const WAVEFORMATEX* audio, int reserved1, int reserved2) noexcept = 0;
    /* 5 */ virtual void ReservedSlot5() noexcept {}
    // One compressed frame and the time it was taken; the file's time line follows these times, so a
    // stream of any frame rate plays as long as it was recorded. Frames before a file's first key
    // frame are dropped (TRUE).
    /* 6 */ virtual BOOL WriteVideo(BOOL key, const void* data, int length, SYSTEMTIME time) noexcept = 0;
    /* 7 */ virtual void ReservedSlot7() noexcept {}
    // Audio bytes as they arrive, in the format of SetFormat; ignored (TRUE) by a file without an
    // audio track. A gap in the audio of more than a second against the frames' time line is filled
    // with silence, so that sound and picture stay in step.
    /* 8 */ virtual BOOL WriteAudio(const void* data, int length) noexcept = 0;
    // Finishes the file: its index and headers. FALSE when the recording failed or could not be
    // finished; TRUE, and nothing done, when no file is open.
    /* 9 */ virtual BOOL Close() noexcept = 0;

  protected:
    ~CKorRunTimeMergeAVI2() = default;  // freed by KorRTM_Release only
};

extern "C" {
// A new writer, or null when memory is short.
CKorRunTimeMergeAVI2* __cdecl KorRTM_Create() noexcept;
// Frees a writer, finishing an open file first; null is ignored.
void __cdecl KorRTM_Release(CKorRunTimeMergeAVI2* writer) noexcept;
}
using CreateFn = decltype(&KorRTM_Create);
using ReleaseFn = decltype(&KorRTM_Release);

}  // namespace avi
