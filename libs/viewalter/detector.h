// The detector object and what it shares with its area editor: the cameras' settings, the watch of
// the camera being analysed, the last picture and report for the editor, and the callback slot.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/viewalter.h"
#include "viewalter/comparer.h"
#include "win/guarded.h"

namespace viewalter {

class AreaEditor;

// The last frame as the editor draws it: a bounded copy, taken only while an editor exists.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // bottom-up BGR rows, RowBytes(width) each
};

struct DetectorShared {
    std::array<SceneChangeSettings, kMaxCameras> settings{};  // as the editor has them
    std::array<SceneChangeSettings, kMaxCameras> saved{};     // as the server has them, for the reports
    std::array<int, kMaxCameras> states{};
    int camera = -1;  // the camera whose frames the watch holds
    Watch watch;
    Picture picture;
    int pictureCamera = -1;
    BlockMask lastChange{};  // the blocks of the last report, for the editor
    int lastChangeCamera = -1;
};

// Shared by the detector and its editor window, which may outlive the detector by a few messages.
class DetectorCore {
  public:
    explicit DetectorCore(SceneChangeCallback* callback) noexcept;

    win::Guarded<DetectorShared>& State() noexcept { return state_; }
    // The editor's Save: the camera's settings uploaded, and kept as saved once they were sent.
    // False when there is no callback or they were not sent.
    bool SaveSettings(int camera) noexcept;
    // A report uploaded with the camera's saved settings in it: the server keeps one upload per
    // camera, and the next login reads the settings from whichever it kept.
    bool UploadReport(SceneChangeReport report) noexcept;
    // No callback call runs or follows once this returns.
    void Detach() noexcept;
    // The editor's window, for the frame path to invalidate.
    std::atomic<HWND> editorWindow{nullptr};

  private:
    // Hands a record to the callback; the caller holds the slot's lock and no other.
    bool Upload(const void* record, int length) noexcept;

    win::Guarded<DetectorShared> state_;
    // Held across each upload, so that a Save and a report of the same camera reach the server in
    // the order their settings were taken.
    std::mutex callMutex_;
    SceneChangeCallback* callback_;
};

class Detector final : public SceneChangeDetector {
  public:
    explicit Detector(SceneChangeCallback* callback);
    ~Detector();

    HWND ShowAreaEditor(int camera, HWND parent) noexcept override;
    int OnFrame(int camera, const void* pixels, int width, int height, int format) noexcept override;
    int OnReport(int camera, int length, const void* data) noexcept override;
    int SetData(int camera, int length, const void* data) noexcept override;
    void SetState(int camera, int state) noexcept override;

  private:
    std::shared_ptr<DetectorCore> core_;
    std::shared_ptr<AreaEditor> editor_;
};

// The record of `length` bytes at `data` as a header of `kind` for `camera`, or null.
const SceneChangeHeader* CheckRecord(int camera, int length, const void* data, RecordKind kind,
                                     std::size_t size) noexcept;
// The camera's settings from a settings record or a report, cut to their ranges; nothing when the
// record is neither.
std::optional<SceneChangeSettings> SettingsFrom(int camera, int length, const void* data) noexcept;

}  // namespace viewalter
