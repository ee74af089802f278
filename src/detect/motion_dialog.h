// CMDDlg: the detection-editing dialog that takes the video's place in the control. In the block
// mode it edits the current camera's motion blocks (up to eight, each with a sensitivity); in the
// mask mode the camera's privacy mask; in the panel mode the analytics panel's editor takes its
// area. It posts its saves to the control; the server is asked by the control's side.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "detect/detection_sink.h"
#include "detect/mask_session.h"
#include "detect/mask_store.h"
#include "detect/motion_blocks.h"
#include "detect/motion_picture.h"
#include "win/dialog.h"
#include "win/handle.h"

namespace detect {

// Posted to the dialog (numbers kept from the control's message list).
inline constexpr UINT WM_MDDLG_STATUS = 0xD1;        // wParam: the status shown in the picture
inline constexpr UINT WM_MDDLG_ENABLE = 0xD2;        // wParam 1: controls enabled (the first frame)
inline constexpr UINT WM_MDDLG_CAMERA_LIST = 0xD3;   // the camera list read again
inline constexpr UINT WM_MDDLG_CAMERA_ICON = 0x85F;  // wParam 1 motion / 0, lParam camera

struct CameraEntry {
    int32_t index = 0;
    std::wstring name;
};

class CMDDlg final : public win::Dialog {
  public:
    struct Parts {
        FrameStore& frames;
        win::DialogLook look;
        // The server's cameras that are present, in order.
        std::function<std::vector<CameraEntry>()> cameras;
        // The device's mask record, for the mask mode; without it that mode edits and saves nothing.
        MaskStore* masks = nullptr;
        // The panel mode's editor, opened over the dialog's area for a camera; false when it
        // could not be.
        std::function<bool(HWND parent, int camera)> openPanelEditor;
        // A reference to the control, held while a drag's chooser or notice is open.
        std::function<IUnknown*()> keepAlive;
    };

    explicit CMDDlg(Parts parts);

    // Modeless, as a child of the control's window.
    bool Create(HWND control);

    void SetMode(EditMode mode);
    EditMode Mode() const noexcept { return mode_; }
    void SetCamera(int32_t camera) noexcept { camera_ = camera; }
    int32_t Camera() const noexcept { return camera_; }

    // The stream's format: the scales between the picture and the video. A format without a
    // size leaves none, and nothing converts or saves until one comes.
    void SetVideoFormat(const BITMAPINFOHEADER& format);
    std::optional<VideoScale> Scale() const noexcept { return scale_; }
    const BITMAPINFOHEADER& VideoFormat() const noexcept { return format_; }

    // The blocks of `camera` as the server sent them; they replace what the picture held.
    void LoadBlocks(const streamclient::MotionRegionPacket& packet, int32_t camera);
    // The blocks are not known (a failed read, another camera): none is shown, and nothing may be
    // saved over the server's until they are read.
    void ForgetBlocks();
    // The packet to save and the camera it belongs to; none before the blocks were read or the
    // video's format is known.
    struct StoredBlocks {
        streamclient::MotionRegionPacket packet;
        int32_t camera;
    };
    std::optional<StoredBlocks> StoreBlocks() const noexcept;

    // The server's capability bits for the current camera (kCanSaveBlocks and the others).
    void SetCapability(uint32_t bits);
    // Whether the blocks shown are the current camera's, read at the video's size, and the server
    // lets them be saved: what enables Save in the block mode.
    bool CanSaveBlocks() const noexcept;
    // The mask mode: the current camera's mask from the record, when the camera or the record is
    // new to the dialog.
    void LoadMask();
    void EnableControls();
    void DisableControls();

    // The panel mode: the analytics editor opened over the dialog for the current camera; false
    // without one.
    bool OpenPanelEditor();

    CMotionDetectDlg& Picture() noexcept { return picture_; }
    bool MaskEnableChecked() const noexcept;
    void SetMaskEnableChecked(bool checked);

  protected:
    void BindControls() override;
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

  private:
    void OnCommand(int id, int code);
    void OnSave();
    void OnRemoveAll();
    void OnMaskRectangle(const BlockRect& rect);
    bool CanSaveMask() const;
    void FillCameraList();
    void ShowCameraIcon(bool motion);
    void UpdateSensitivityText();
    void UpdateSaveButton();
    void Place(int id, int left, int top, int right, int bottom);
    void ShowOnly(std::initializer_list<int> shown);

    Parts parts_;
    CMotionDetectDlg picture_;
    EditMode mode_ = EditMode::Blocks;
    int32_t camera_ = 0;
    BITMAPINFOHEADER format_{};
    std::optional<VideoScale> scale_;
    std::optional<int32_t> blocksCamera_;  // the camera whose blocks were read
    int32_t sensitivity_ = kDefaultSensitivity;
    uint32_t capability_ = 0;
    std::optional<MaskSession> mask_;  // with the record
    bool enabled_ = false;
    win::UniqueIcon cameraIcon_, motionIcon_;
};

}  // namespace detect
