// Pictures of the live video: the snapshot dialog, the file snapshot that the next decoded frame
// fills, picture grabbing (every frame handed to the page as a picture object with OnGetPicture),
// and alarm snapshots into a dated folder tree under the snapshot folder.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/connection_status.h"
#include "core/events.h"
#include "media/frame_pixels.h"
#include "media/frame_queue.h"
#include "media/site.h"
#include "media/snapshot_dialog.h"
#include "media/viewer_link.h"
#include "win/dialog.h"
#include "win/guarded.h"
#include "win/handle.h"

namespace media {

// One decoded frame queued for picture delivery: a 24-bit DIB whose header describes the pixels.
struct SnapshotFrameRecord {
    int32_t camera = 0;
    BITMAPINFOHEADER header{};
    SYSTEMTIME time{};
    std::vector<std::uint8_t> pixels;  // rows bottom-up, padded to DIB rows
};

// The frames waiting to be handed to the page, oldest first. A page slower than the stream loses
// the oldest: at most a few wait.
class SnapshotFrames {
  public:
    static constexpr size_t kMaxRecords = 4;

    // The queue owns the record once pushed; false when the lock timed out, and the record is gone.
    bool Push(std::unique_ptr<SnapshotFrameRecord> record, std::chrono::milliseconds timeout) noexcept;
    // The oldest record, or null when there is none or the lock timed out.
    std::unique_ptr<SnapshotFrameRecord> Pop(std::chrono::milliseconds timeout) noexcept;
    void Clear() noexcept;

  private:
    win::Guarded<std::deque<std::unique_ptr<SnapshotFrameRecord>>> records_;
};

// The texts of a frame's time as the page and the dialog show them.
std::wstring DateText(const SYSTEMTIME& time);      // "2010/02/05"
std::wstring TimeText(const SYSTEMTIME& time);      // "08:09:10"
std::wstring FileNameText(const SYSTEMTIME& time);  // "20100205080910"

// Where an alarm snapshot of `camera` (from 0) on `host` at `time` goes under `folder`: the host's
// folder, its camera's, the day's, and the file. Nothing when the host's text would not stay a
// folder of its own under the snapshot folder.
struct AlarmSnapshotPath {
    std::wstring hostFolder, cameraFolder, dayFolder, file;
};
std::optional<AlarmSnapshotPath> AlarmSnapshotPathFor(std::wstring_view folder, std::wstring_view host, int camera,
                                                      const SYSTEMTIME& time);

// What the frame callback hands the snapshots, on the library's thread.
class FrameSnapshots {
  public:
    // Queues a copy of a frame (rows of exactly width × 3 bytes) for OnGetPicture; false when it
    // was not queued.
    virtual bool QueueFrame(int32_t camera, const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
                            const SYSTEMTIME& time) noexcept = 0;
    // When a file snapshot is pending, writes `frame` to its path as JPEG; the request is consumed.
    virtual void SaveRequestedFile(const FramePixels& frame) noexcept = 0;

  protected:
    ~FrameSnapshots() = default;
};

class Snapshots final : public FrameSnapshots {
  public:
    struct Parts {
        MediaSite& site;
        CBufferControl& frames;
        core::ConnectionStatus& status;
        const std::atomic<bool>& videoShown;  // a picture, not a notice, is on screen
        const win::UniqueHandle& event;       // auto reset: a file snapshot is pending
        std::function<bool()> untrustedCaller;
        win::DialogLook look;
    };
    // File snapshots are JPEG files.
    static constexpr std::wstring_view kFileExtension = L".jpg";

    explicit Snapshots(Parts parts);
    Snapshots(const Snapshots&) = delete;
    Snapshots& operator=(const Snapshots&) = delete;

    // The viewer display modes, once they exist: the viewer takes the snapshots there.
    void AttachViewer(ViewerLink* viewer) noexcept { viewer_ = viewer; }

    // The Windows folder's "AVIFiles", made when missing.
    void CreateDefaultFolder();
    std::wstring Folder() { return *folder_.Lock(); }

    // Dispatch methods.
    bool SnapShotX();
    bool SnapShotToFile(const std::wstring& path);
    bool SetSnapShotFolder(const std::wstring& folder);

    // FrameSnapshots
    bool QueueFrame(int32_t camera, const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
                    const SYSTEMTIME& time) noexcept override;
    void SaveRequestedFile(const FramePixels& frame) noexcept override;

    // WM_OCX_SNAPSHOT_READY, on the user-interface thread: fires OnGetPicture for each queued
    // frame, until none is left or the control closes.
    void DeliverPictures(core::EventFirer& events, HWND control, const std::atomic<bool>& closing);
    // Drops the queued frames (disconnect, shutdown).
    void ClearFrames() noexcept { grabbed_.Clear(); }
    // Ends the snapshot dialog when it is open (the control closes).
    void CloseDialog() noexcept { dialog_.End(IDCANCEL); }

    // An alarm's snapshot of `camera` (from 0) of `host` into the snapshot folder (the caller asks
    // only while alarm snapshots are on); the time is the frame's, or now when that is no picture's.
    bool AlarmSnapshot(std::wstring_view host, int camera, SYSTEMTIME frameTime);

  private:
    bool InViewerMode() const noexcept { return viewer_ && viewer_->IsGUIMode(); }

    Parts p_;
    ViewerLink* viewer_ = nullptr;
    win::Guarded<std::wstring> folder_;
    win::Guarded<std::wstring> path_;  // of the pending file snapshot
    SnapshotFrames grabbed_;
    SnapshotDialog dialog_;
};

}  // namespace media
