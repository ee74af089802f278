// One analytics panel: its window over the frames, the description it was made from, and the rule
// that a held control always gets its end. The window and everything but the frame belong to the
// thread that made it; the frame is copied in by any thread under its lock.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "iapanel/layout.h"
#include "platform/iapanel.h"
#include "win/guarded.h"
#include "win/handle.h"
#include "win/window.h"

namespace iapanel {

// The callbacks, registered for the process.
struct Callbacks {
    std::atomic<RequestVideoCallback> requestVideo{nullptr};
    std::atomic<SendCommandCallback> sendCommand{nullptr};
    std::atomic<SaveCallback> save{nullptr};
    std::atomic<LoadCallback> load{nullptr};
    std::atomic<GetStatusCallback> getStatus{nullptr};
};
Callbacks& TheCallbacks() noexcept;

// A camera as the panel keeps it: the entry and its own copy of the regions.
struct CameraInfo {
    PanelCameraEntry entry{};  // regions pointer cleared
    std::vector<VisualIORegion> regions;
};

// What InitDlg hands over, bounded.
struct PanelModel {
    PanelInfoBlock header{};  // the block as given, the camera entries' pointers cleared
    std::array<CameraInfo, kMaxCameras> cameras;
};
PanelModel CopyInfo(const PanelInfoBlock& block);

struct Frame {
    int width = 0, height = 0;  // height > 0: bottom-up rows
    bool bottomUp = true;
    std::vector<std::uint8_t> pixels;
    bool lost = false;
};

enum class Mode { Editor, VisualIO, VisualPTZ };

class Panel final : public win::Window, public std::enable_shared_from_this<Panel> {
  public:
    Panel(const std::shared_ptr<const PanelModel>& info, int camera, void* object);
    ~Panel() override;

    void SetObject(void* object) noexcept { object_ = object; }
    bool Show(HWND parent, const RECT& rect);
    // The held control's end, then the window destroyed (posted when inside a callback).
    void Close() noexcept;

    // Any thread.
    bool TakeFrame(const BITMAPINFOHEADER& header, const void* pixels) noexcept;

    // The window's thread.
    void SetStatus(const IOModuleRecord* modules) noexcept;
    void SetPinName(int kind, int module, int pin, const char* name) noexcept;
    bool SetInfo(int id, int value, const void* data) noexcept;

  protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void OnFinalMessage() override;

  private:
    enum class Held { None, Region, Ptz };
    enum class Drag { None, Drawing, Moving };

    SIZE ClientSize() const noexcept;
    Mapping PictureMapping() const noexcept;
    std::vector<VisualIORegion>& Regions() noexcept { return info_.cameras[camera_].regions; }
    bool OutputUsable(int module, int pin) const noexcept;
    int RegionAt(POINT point) noexcept;
    void SetMode(Mode mode) noexcept;

    void Press(POINT point) noexcept;
    void Move(POINT point) noexcept;
    void Release(POINT point) noexcept;
    void EndHeld() noexcept;
    void EditorPress(POINT point) noexcept;
    void EditorRelease(POINT point) noexcept;
    void EditorCommand(int id) noexcept;
    void PtzClick(int id) noexcept;
    void Save() noexcept;
    void FollowParent() noexcept;

    void SendCommand(int first, int second, int third, int fourth, int type, int value) noexcept;
    void Paint(HDC dc) noexcept;
    void PaintPicture(HDC dc, const RECT& area) noexcept;
    void PaintRegions(HDC dc, const Mapping& mapping) noexcept;
    void PaintPtz(HDC dc) noexcept;
    void PaintEditorStrip(HDC dc) noexcept;
    void PaintButton(HDC dc, const RECT& rect, const wchar_t* text, bool enabled, bool down) noexcept;
    bool PtzEnabled(int id) const noexcept;

    PanelModel info_;
    const int camera_;
    void* object_;
    std::shared_ptr<Panel> self_;  // the window's hold on its object, until its last message
    std::atomic<HWND> window_{nullptr};
    mutable win::Guarded<Frame> frame_;
    std::atomic<bool> invalidatePosted_{false};
    bool followParent_ = false;
    bool closed_ = false;
    int callDepth_ = 0;  // callbacks under way on the window's thread
    Mode mode_ = Mode::Editor;

    std::array<IOModuleRecord, kMaxModules> modules_{};
    std::array<std::array<std::string, kMaxPins>, kMaxModules> outputNames_;
    bool showCameraName_ = false;

    // The held control: a region (its index) or a PTZ move (its code).
    Held held_ = Held::None;
    int heldId_ = -1;
    int heldModule_ = -1, heldPin_ = -1;
    RECT heldRect_{};

    // Visual PTZ.
    VisualPTZCapsBlock caps_{1, 1, 0, 1, 1, 1, 1, 1, 0, 0};
    std::array<std::string, kMaxPtzNames> presets_, tours_;
    int preset_ = 0, tour_ = 0;
    int speed_ = kDefaultSpeed;
    std::string timeText_;
    bool timeRunning_ = true;

    // The editor.
    int selected_ = -1;
    Drag drag_ = Drag::None;
    POINT anchor_{}, current_{};  // window pixels
    POINT grabOffset_{};          // frame pixels, from the region's top-left
    std::wstring note_;

    win::UniqueFont font_, boldFont_;
};

}  // namespace iapanel
