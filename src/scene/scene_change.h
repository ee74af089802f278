// Scene-change detection in display mode 14: the detector library loaded on first use, the
// callback that uploads what the detector produces, the detector fed with the current camera's
// frames, told of the connection's state, given its settings as the server keeps them and the
// reports the server relays, and its area editor shown in the viewer library's.
//
// Threads: frames come on the client library's thread and reach the detector without the
// scene-change lock; every other call into the detector holds it. The detector's uploads come on
// the thread of the frame that found a change, or on the user-interface thread (the editor's
// Save). The teardown first waits for a frame under way, then destroys the detector: no frame and
// no call reaches it afterwards.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <vector>

#include "media/scene_link.h"
#include "platform/viewalter.h"
#include "win/guarded.h"
#include "win/locks.h"
#include "win/library.h"

namespace scene {

// The detector library's two entry points.
struct DetectorEntries {
    decltype(&viewalter::CreateSceneChange) create = nullptr;
    decltype(&viewalter::DestroySceneChange) destroy = nullptr;
};

// ViewAlter.dll, counted as loaded only with both entry points.
class SceneChangeLoader {
  public:
    // Entries found elsewhere (tests).
    explicit SceneChangeLoader(DetectorEntries entries) noexcept : entries_(entries) {}
    // The library from `folder` (the client library's); null when it or an entry point is missing.
    static std::unique_ptr<SceneChangeLoader> Load(std::wstring_view folder);

    const DetectorEntries& Entries() const noexcept { return entries_; }

  private:
    win::Library library_;
    DetectorEntries entries_;
};

// The callback the detector reports through; it belongs to the control and lives until the
// detector is gone.
class CSceneChangeCallBak final : public viewalter::SceneChangeCallback {
  public:
    using Upload = std::function<bool(std::span<const uint8_t> data)>;
    explicit CSceneChangeCallBak(Upload upload) : upload_(std::move(upload)) {}

    // The detector's record uploaded: non-zero when the server took it.
    int OnDetectData(int reserved, int length, const void* data) noexcept override;
    void OnReserved(int, int, int, int) noexcept override {}

  private:
    Upload upload_;
};

// The upload of the detector's data for `camera`: a 96-byte header (total length at 4, command at
// 16, enable at 20, camera at 24, data length at 28) and the data. Empty when the data are larger
// than a server takes.
std::vector<uint8_t> ExtraDataBlock(int32_t command, int32_t camera, int32_t enable, std::span<const uint8_t> data);

// The detector's states.
inline constexpr int kDetectorRunning = viewalter::kStateRunning;
inline constexpr int kDetectorPaused = viewalter::kStatePaused;
inline constexpr int kDetectorVideoLost = viewalter::kStateVideoLost;

class SceneChangeDetection final : public media::SceneDetectorLink {
  public:
    struct Parts {
        // The library; null when it can't be loaded.
        std::function<std::unique_ptr<SceneChangeLoader>()> load;
        std::function<int()> currentCamera;
        std::function<int32_t()> serverIndex;
        // The client library's SendCommand; false without a client object or when it refused.
        std::function<bool(int32_t index, int camera, int command, void* data)> sendCommand;
    };

    // The first reply's room for the detector's data, and what the buffer holds beyond it.
    static constexpr uint32_t kFirstCapacity = 5120;
    static constexpr uint32_t kBufferSlack = 1000;

    explicit SceneChangeDetection(Parts parts);
    ~SceneChangeDetection();
    SceneChangeDetection(const SceneChangeDetection&) = delete;
    SceneChangeDetection& operator=(const SceneChangeDetection&) = delete;

    // media::SceneDetectorLink
    bool LoadSceneChange() noexcept override;
    HWND ShowAreaEditor(HWND parent) noexcept override;
    void SendFrame(int camera, const BITMAPINFOHEADER& header, const void* pixels) noexcept override;
    void OnStatus(core::StatusCode status) noexcept override;
    void UnloadSceneChange() noexcept override;

    bool HasDetector() noexcept;

    // The detector's data as the server keeps them for `camera`, handed to the detector. The
    // result is the last command's; FALSE without a client object, and when the data the server
    // has are larger than the room it gave (nothing is then handed over).
    BOOL FetchSceneChangeData(int32_t server, int32_t value, int camera) noexcept;
    // Uploads `data` for the current camera (command 186); false when refused or not sent.
    bool SendExtraData(int32_t server, int32_t command, int camera, int32_t enable,
                       std::span<const uint8_t> data) noexcept;
    // The detector's state for the current camera, when the detector exists.
    void SetState(int state) noexcept;

    // A scene-change report (type 21) of `camera`, from the server-event relay on the
    // user-interface thread; one of another camera than the current is dropped.
    void OnSceneChangeReport(int camera, std::span<const uint8_t> report) noexcept;

    // Posted at login and at a change of the current camera in mode 14: the current camera's data
    // fetched, and the area editor shown for that camera.
    LRESULT OnMsgSceneChangeData(WPARAM, LPARAM);
    // Posted with 0 when a camera's video returns: the detector runs again (3 when wParam is not 0).
    LRESULT OnMsgSceneChangeMode(WPARAM lost, LPARAM);

  private:
    struct Loaded {
        std::unique_ptr<SceneChangeLoader> loader;
        std::unique_ptr<CSceneChangeCallBak> callback;
        viewalter::SceneChangeDetector* detector = nullptr;
        HWND editorParent = nullptr;  // where the detector's editor was last shown
    };

    Parts p_;
    // The scene-change lock.
    win::Guarded<Loaded> state_;
    // The detector as frames find it: read under the gate held shared, cleared under it held alone.
    win::SharedMutex frameGate_;
    std::atomic<viewalter::SceneChangeDetector*> frameTarget_{nullptr};
};

}  // namespace scene
