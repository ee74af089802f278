// The detection-editing mode of a control: SetVSMotionMode puts the editing dialog in place of the
// video and shrinks the control to it; the stream's format and frames reach the dialog from the
// link, and the control's messages load the current camera's blocks and save them.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/poster.h"
#include "detect/detection_sink.h"
#include "detect/motion_dialog.h"
#include "detect/motion_picture.h"
#include "platform/info_code.h"
#include "win/dialog.h"
#include "win/guarded.h"

namespace detect {

// The size the control takes while it shows the dialog, in pixels.
inline constexpr SIZE kMotionDialogSize{550, 270};

class MotionDetection final : public DetectionSink {
  public:
    struct Setup {
        core::MessagePoster& poster;
        std::function<HWND()> window;  // the control's
        std::function<int32_t()> currentCamera;
        // A generic command's read of `camera`'s block into `reply`; false when it failed.
        std::function<bool(streamclient::InfoCode code, int32_t camera, void* reply)> read;
        // A SetInfo block code with its block, as SetInfo routes it (with the busy notice); true
        // when the server took it.
        std::function<bool(streamclient::InfoCode code, int32_t camera, void* block)> sendBlock;
        std::function<void()> hideVideo;
        std::function<void(int width, int height)> requestSize;
        std::function<std::vector<CameraEntry>()> cameras;
        win::DialogLook look;
        // The device's mask record: told of the mask mode, edited in it.
        MaskStore* masks = nullptr;
        // The analytics panel's editor for the panel mode; without it that mode is refused.
        std::function<bool(HWND parent, int camera)> openPanelEditor;
        // Closes that editor: it takes the video's frames while open.
        std::function<void()> closePanelEditor;
        // Whether that editor is open (it also goes with a disconnect or a camera change).
        std::function<bool()> panelEditorOpen;
        // A frame of the stream for that editor (the status-notice thread).
        std::function<void(const BITMAPINFOHEADER& header, const void* pixels)> panelFrame;
        // A reference to the control (AddRef'd), held while the dialog runs a modal loop.
        std::function<IUnknown*()> keepAlive;
    };

    explicit MotionDetection(Setup setup);
    ~MotionDetection();
    MotionDetection(const MotionDetection&) = delete;
    MotionDetection& operator=(const MotionDetection&) = delete;

    // Dispatch. `reserve` selects the mode (EditMode); a mode this control has no editor for is
    // refused and changes nothing. The dialog is made at the first call that finds the window.
    bool SetVSMotionMode(bool enable, int32_t reserve);
    // With the control's window: the dialog asked for before it existed.
    void CreateDialogIfOn();
    // With the control's window: a chooser or notice still open over the picture ends first.
    void Destroy() noexcept;

    bool IsOn() const noexcept { return on_.load(); }
    EditMode Mode() const noexcept { return static_cast<EditMode>(mode_.load()); }
    // For tests and the screenshots.
    CMDDlg* Dialog() noexcept { return dialog_.get(); }

    // After the current camera changed: the dialog's blocks are the old camera's until the new
    // camera's are read.
    void OnCameraChanged();
    // WM_OCX_REFRESH_MOTION_DLG: the current camera's settings into the dialog.
    LRESULT OnRefreshMotionDlg(WPARAM, LPARAM);
    // WM_OCX_SEND_MOTION_REGIONS: the dialog's blocks to the server.
    LRESULT OnSendMotionRegions(WPARAM, LPARAM);

    // DetectionSink
    void OnVideoFormat(const BITMAPINFOHEADER& format) noexcept override;
    void OnVideoFrame(const uint8_t* pixels, int32_t width, int32_t height, size_t size) noexcept override;
    void OnLinkStatus(DialogStatus status) noexcept override;
    void OnMotionReport(int32_t camera, bool motion) noexcept override;

  private:
    bool CreateMDDlg();
    void PostToDialog(UINT msg, WPARAM wp = 0, LPARAM lp = 0) noexcept;

    Setup s_;
    std::atomic<bool> on_{false};
    std::atomic<int32_t> mode_{0};
    FrameStore frames_;
    win::Guarded<std::optional<BITMAPINFOHEADER>> format_;  // the stream's, from the link
    std::unique_ptr<CMDDlg> dialog_;                        // user-interface thread only
    void ClosePanelEditor() noexcept;
    bool PanelEditorOpen() const;
    // What the library's threads post to and repaint.
    std::atomic<HWND> dialogWindow_{nullptr};
    std::atomic<HWND> pictureWindow_{nullptr};
};

}  // namespace detect
