// Local recording: the received compressed video, and the sound while listening, written into AVI
// files by the writer library. A recording starts at the page's or the user's request, opens its
// file on the first frame after the start, goes on in a new file (the writer numbers it) when the
// stream's format changes, and ends at a stop, a camera switch, the disconnect, a failed write or
// the control's closing. Frames arrive on the client library's threads; starts and stops run on
// the user-interface thread. The recording lock serialises everything done with the writer.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/avi_writer.h"
#include "media/viewer_link.h"
#include "platform/streamclient.h"
#include "win/guarded.h"
#include "win/library.h"

namespace media {

// A compressed frame 352 pixels wide is 360 wide from the recorder on: in the file and for every
// later user of the same frame (the viewer, the page's copy).
constexpr int RecordedWidth(int width) noexcept {
    return width == 352 ? 360 : width;
}

// DataCallback's first argument for the recorder's reports.
enum class RecordReport : int {
    FileOpened = 3,  // after every open, a format change's too
    Stopped = 4,     // StopFileSaveX and the paths that use it, a failed write among them
    StoppedByViewer = 5,
};

// The writer's two exports; both null when the library is missing.
struct AviWriterFactory {
    avi::CreateFn create = nullptr;
    avi::ReleaseFn release = nullptr;
    explicit operator bool() const noexcept { return create && release; }
};

// KorRunTimeMergeAVI.dll, loaded from the control's own folder for as long as its owner lives.
class AviLibrary {
  public:
    AviLibrary();
    AviLibrary(const AviLibrary&) = delete;
    AviLibrary& operator=(const AviLibrary&) = delete;
    AviWriterFactory Factory() const noexcept { return factory_; }

  private:
    win::Library library_;
    AviWriterFactory factory_;
};

// The size and flags a file is given for frames of `width` x `height`: the single-field formats
// are recorded at doubled height.
struct FileFormat {
    int width;
    int height;
    DWORD flags;
};
FileFormat RecordedFormat(int width, int height, bool withAudio) noexcept;

// Gives a writer back to the library that made it.
struct AviWriterReleaser {
    avi::ReleaseFn release = nullptr;
    void operator()(avi::CKorRunTimeMergeAVI2* writer) const noexcept {
        if (release) release(writer);
    }
};

class AviRecorder {
  public:
    using TickSource = std::function<uint32_t()>;

    struct Parts {
        AviWriterFactory writers;
        // The recording flag, read without the lock by the frame path, menus and status line.
        std::atomic<bool>& recording;
        std::function<bool()> loggedIn;
        std::function<bool()> hasRecordRight;  // always held in device mode
        std::function<bool()> playing;         // a stream was asked for or runs
        std::function<bool()> saveBlocked;     // the status forbids the Save-As dialog (17, 18, 21)
        std::function<bool()> serverMode;
        std::function<bool()> untrustedCaller;
        std::function<bool()> listening;  // the speaker direction is on: an audio track is written
        std::function<void()> requestKeyFrame;
        // Posts WM_OCX_DATA_CALLBACK; called from any thread, with the recording lock held.
        std::function<void(RecordReport)> report;
        // The message that the record right is missing.
        std::function<void()> showNoRight;
        // The Save-As dialog: the chosen path, or nothing when cancelled.
        std::function<std::optional<std::wstring>()> askPath;
        TickSource ticks;  // GetTickCount when empty
    };

    // What a recording in a viewer display mode needs: the viewer, the page's application id
    // (SetAPID, SetInfo 135: 2 has the viewer record by itself) and the current camera.
    struct ViewerParts {
        ViewerLink* viewer = nullptr;
        std::function<int32_t()> applicationId;
        std::function<int32_t()> camera;
    };
    // The application id with which the viewer records by itself, and the record id it is then
    // given unless the page sets another (SetInfo 130).
    static constexpr int32_t kViewerRecordsItself = 2;
    static constexpr int32_t kDefaultRecordId = 5;

    explicit AviRecorder(Parts parts);
    ~AviRecorder();
    AviRecorder(const AviRecorder&) = delete;
    AviRecorder& operator=(const AviRecorder&) = delete;

    // Dispatch methods.
    bool SaveFileX(const std::wstring& path);
    bool SaveX();
    bool StopFileSaveX() { return Stop(RecordReport::Stopped); }
    bool IsFileSave() const noexcept { return p_.recording; }

    // The viewer display modes, once they exist.
    void AttachViewer(ViewerParts viewer) { viewer_ = std::move(viewer); }
    // SetInfo 130: the record id the viewer is given when it records by itself.
    void SetRecordId(int32_t id) noexcept { recordId_ = id; }

    // Menu command 111 and the toolbar's button without SaveX's checks: 1 unless cancelled.
    int SaveAs();

    // The tick of the last file open, for the status line's recording time.
    uint32_t StartTick() const noexcept { return startTick_; }

    // The viewer's record request in a viewer display mode: a stop (false), or a recording into
    // `ansiPath` (the writer's code page), which closes a file still open first without a report;
    // false without the record right.
    bool ViewerStop() { return Stop(RecordReport::StoppedByViewer) && false; }
    bool ViewerStart(std::string ansiPath);

    // Closing the control: an open file is finished, without a report.
    void Finish() noexcept;

    // The callback sink, on the library's threads.
    void RecordVideo(BOOL key, const BITMAPINFO* format, const void* data, int length, SYSTEMTIME time) noexcept;
    void RecordAudio(const streamclient::AudioPacket& packet) noexcept;

  private:
    using Writer = std::unique_ptr<avi::CKorRunTimeMergeAVI2, AviWriterReleaser>;

    struct State {
        std::string path;  // in the ANSI code page, as the writer takes it
        Writer writer;
        int width = 0;
        int height = 0;
        DWORD fourcc = 0;
        bool keyStarted = false;
    };

    bool Stop(RecordReport reason);
    // Close, Uninit, Release; true when a file was open.
    static bool CloseWriter(State& state) noexcept;
    // Opens the file for the frame's format; false when the frame must be dropped.
    bool PrepareWriter(State& state, int width, int height, DWORD fourcc);
    // A failed write: the file is finished and the recording stops as StopFileSaveX stops it.
    void Fail(State& state) noexcept;
    void Start(std::string path);
    bool InViewerMode() const noexcept { return viewer_.viewer && viewer_.viewer->IsGUIMode(); }
    // SaveFileX in a viewer display mode: the viewer is told of the recording, and true when it
    // records by itself (the control's recorder is not started).
    bool HandToViewer(const std::string& ansiPath);

    Parts p_;
    ViewerParts viewer_;
    std::atomic<int32_t> recordId_{kDefaultRecordId};
    win::Guarded<State> state_;  // the recording lock
    std::atomic<uint32_t> startTick_{0};
    bool saveAsOpen_ = false;  // the Save-As gate, closed while the dialog shows
};

// The Save-As dialog of a recording, owned by `owner`: the chosen path, or nothing.
std::optional<std::wstring> AskRecordingPath(HWND owner);

}  // namespace media
