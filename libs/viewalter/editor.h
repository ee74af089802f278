// The area editor: the camera's last picture under the grid of blocks; a press or a drag marks or
// clears the blocks it passes (as the first block was not, or was), the strip below sets the
// threshold and the settle time, and Save uploads the camera's settings through the callback.
// The blocks of the last change are framed in red.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "viewalter/detector.h"
#include "win/handle.h"
#include "win/window.h"

namespace viewalter {

// Ids of the strip's controls (children of the editor).
enum EditorItem : int {
    kItemThresholdDown = 101,
    kItemThresholdUp,
    kItemSettleDown,
    kItemSettleUp,
    kItemAll,
    kItemClear,
    kItemSave,
    kItemThresholdText,
    kItemSettleText,
    kItemNote,
};
inline constexpr int kStripHeight = 28;  // a row of the strip; a narrow editor has two
inline constexpr int kThresholdStep = 4;
inline constexpr int kSettleStepMs = 500;

class AreaEditor final : public win::Window, public std::enable_shared_from_this<AreaEditor> {
  public:
    // A hidden child of `parent`, on the calling thread; null when it can't be made.
    static std::shared_ptr<AreaEditor> Make(std::shared_ptr<DetectorCore> core, int camera, HWND parent);
    AreaEditor(std::shared_ptr<DetectorCore> core, int camera) : core_(std::move(core)), camera_(camera) {}

    void SetCamera(int camera) noexcept;
    // Destroys the window: at once on its own thread, else by a posted message.
    void Close() noexcept;

  protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void OnFinalMessage() override;

  private:
    RECT PictureArea() const noexcept;
    bool BlockAt(POINT point, int& column, int& row) const noexcept;
    void MarkAt(POINT point) noexcept;
    void Layout() noexcept;
    void UpdateTexts() noexcept;
    void OnCommand(int id) noexcept;
    void Paint(HDC dc) noexcept;

    std::shared_ptr<DetectorCore> core_;
    std::shared_ptr<AreaEditor> self_;  // the window's hold on its object, until its last message
    HWND window_ = nullptr;             // kept past the window's end, to know it in the core
    int camera_;
    DWORD thread_ = 0;
    bool dragging_ = false;
    bool marking_ = true;  // what a drag does to the blocks it passes
    POINT last_{};
    win::UniqueFont font_;
    std::wstring note_;
};

}  // namespace viewalter
