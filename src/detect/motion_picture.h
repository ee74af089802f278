// CMotionDetectDlg: the live picture of the detection-editing dialog, 360 × 240, on which the user
// draws rectangles with the mouse. In the block mode it holds the camera's motion blocks and offers
// to add or delete one at each drawn rectangle; in the mask mode it shows the camera's mask region
// and hands each drawn rectangle to the dialog. Everything but the frame store runs on the
// user-interface thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "detect/mask_region.h"
#include "detect/motion_blocks.h"
#include "win/dialog.h"
#include "win/guarded.h"
#include "win/window.h"

namespace detect {

enum class EditMode : int32_t { Blocks = 0, Mask = 1, Panel = 2 };

// The newest decoded frame of the stream: 24-bit rows bottom-up, each padded to four bytes.
struct PictureFrame {
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
};

// Written on the client library's frame thread (tried, never waited for), read when the picture
// paints. It outlives the picture window, so a frame never reaches a window that has gone.
class FrameStore {
  public:
    // Copies rows of width × 3 bytes; false when the frame was dropped (busy, or not a frame).
    bool Put(const uint8_t* pixels, int32_t width, int32_t height, size_t size) noexcept;
    void Clear() noexcept;
    win::Guarded<PictureFrame>& Frame() noexcept { return frame_; }

    // A status is shown until the next frame: the first one stored after this is reported once
    // by TakeFirstFrame.
    void AwaitFrame() noexcept { awaiting_ = true; }
    bool TakeFirstFrame() noexcept { return awaiting_.exchange(false); }

  private:
    win::Guarded<PictureFrame> frame_;
    std::atomic<bool> awaiting_{true};
};

class CMotionDetectDlg final : public win::Window {
  public:
    static constexpr int kId = 1234;

    struct Hooks {
        // The texts and look of the notices and of the Add / Delete / Cancel chooser.
        win::DialogLook look;
        // The sensitivity a new block gets.
        std::function<int32_t()> sensitivity;
        // A rectangle drawn in the mask mode, in window pixels.
        std::function<void(const BlockRect& rect)> maskRectangle;
        // A reference to the control, held while a choice runs its modal loop: the page may let
        // the control go meanwhile.
        std::function<IUnknown*()> keepAlive;
    };

    CMotionDetectDlg(FrameStore& frames, Hooks hooks);

    // As a child of `dialog` at (10, 10).
    bool Create(HWND dialog);

    void SetMode(EditMode mode) noexcept;
    EditMode Mode() const noexcept { return mode_; }

    // The block table, in window pixels.
    const BlockTable& Blocks() const noexcept { return blocks_; }
    // The table as read for the camera. When it differs from the one shown, a choice still open
    // for a drag over the old one is dropped.
    void SetBlocks(const BlockTable& blocks);
    // No table is known (a failed read, another camera): none is shown, and an open choice is
    // dropped.
    void DropBlocks();
    // Remove All in the block mode. The table is written and painted on this thread only, so no
    // frame holds it up.
    void ClearAllBlocks();

    // The mask mode's region (the picture owns it, and paints it under its lock) and whether a
    // drag may start. After a change of the region the picture is to be repainted (Repaint).
    MaskRegion& Mask() noexcept { return mask_; }
    void SetMaskEnabled(bool enabled) noexcept { maskEnabled_ = enabled; }
    void Repaint() noexcept;

    // The status text shown in place of the picture until the first frame; a code without a text
    // keeps the old one.
    void SetStatus(int code);
    void HideStatus();

    // Ends the chooser or the notice that a released drag opened, as Cancel would; the picture
    // may then go before its loop has returned.
    void EndChoice() noexcept;

  protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

  private:
    void OnButtonDown(POINT point);
    void OnMouseMove(POINT point);
    void OnButtonUp(POINT point);
    void EndDrag() noexcept;
    void OfferBlock(const BlockRect& rect);
    void Paint(HDC dc);
    void DrawPicture(HDC dc);
    void DrawBlocks(HDC dc);
    void DrawMask(HDC dc);
    bool DragShown() const noexcept { return dragging_ && moved_; }

    FrameStore& frames_;
    Hooks hooks_;
    EditMode mode_ = EditMode::Blocks;
    // Written on this thread only; the painter reads it on this thread too.
    BlockTable blocks_{};
    MaskRegion mask_;
    bool maskEnabled_ = false;

    POINT anchor_{}, start_{}, current_{};
    bool dragging_ = false, moved_ = false;
    bool choosing_ = false;  // the chooser (or a notice) runs for the drag just released
    class ModalWatch;
    ModalWatch* choice_ = nullptr;  // the window of that choice, once it is made
    uint32_t tableVersion_ = 0;     // counts the tables put in place of the one shown

    // Shared with the frames of a choice's loop on the stack: expired once the picture has gone,
    // so that they return without touching it.
    std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);

    std::wstring statusText_;
    bool statusShown_ = true;
};

}  // namespace detect
