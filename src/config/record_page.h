// The remote configuration's recording page: the server's cameras as a tree with a check box each,
// ticked while the camera records; Send starts and stops them all at once (SetInfo 22). Which boxes
// may change follows the user's rights and the recording-enable flag the server reported, and the
// page sends only a camera mask that it read from the server.
//
// Threads: the page runs on the user-interface thread. The setters are plain stores, which the
// server's status reports make on the client library's thread (under the dialog's page lock); the
// page reads them when the refresh message that follows arrives.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "config/config_site.h"
#include "core/server_information.h"
#include "win/dialog.h"
#include "win/handle.h"

namespace config {

// Cameras the page lists and keeps a bit of: four words of 32.
inline constexpr int kPageCameras = 128;
using CameraMask = std::array<uint32_t, kPageCameras / 32>;

// The tree's state images (bitmap 331): 0 is no box at all.
enum RecordBox : int { kNoBox = 0, kUnchecked = 1, kChecked = 2 };

// What decides which boxes may change.
struct RecordRights {
    bool mayStart = false;
    bool mayStop = false;
    bool enabled = false;  // the server lets recording be switched, and the page knows its mask
};

// Some box may change at all.
constexpr bool CanSwitch(const RecordRights& r) noexcept {
    return r.enabled && (r.mayStart || r.mayStop);
}
// A camera's box is greyed: it may not be ticked (no start right) or unticked (no stop right).
constexpr bool IsGreyed(const RecordRights& r, bool checked) noexcept {
    if (!CanSwitch(r)) return true;
    return checked ? !r.mayStop : !r.mayStart;
}
// NM_CLICK's answer: 1 keeps the box as it is, 0 lets the click toggle it.
constexpr LRESULT TreeClickResult(const RecordRights& r, bool hit, bool greyed) noexcept {
    return hit && CanSwitch(r) && !greyed ? 0 : 1;
}
constexpr bool HasCamera(const CameraMask& mask, int camera) noexcept {
    return camera >= 0 && camera < kPageCameras && (mask[camera / 32] >> (camera % 32)) & 1;
}
constexpr void AddCamera(CameraMask& mask, int camera) noexcept {
    if (camera >= 0 && camera < kPageCameras) mask[camera / 32] |= 1u << (camera % 32);
}

// The valid cameras of the description's first list below kPageCameras, for ConfigSite::ServerCameras.
std::vector<ConfigSite::ServerCamera> ListServerCameras(core::ServerInformation& info);

class CRecordCfgDlg final : public win::Dialog {
  public:
    explicit CRecordCfgDlg(ConfigSite& site);

    // Camera mask words 0 and 1 as the server has them (words 2 and 3 stay): from then on the page
    // may send.
    void SetMask(uint32_t word0, uint32_t word1) noexcept;
    // The dialog could not read the server's mask: nothing is sent, and every box is greyed, until
    // SetMask brings one.
    void SetMaskUnread() noexcept { maskKnown_ = false; }
    void SetRights(bool mayStart, bool mayStop) noexcept {
        mayStart_ = mayStart;
        mayStop_ = mayStop;
    }
    // The recording-enable flag the server reported (0: recording can't be switched).
    void SetEnable(int32_t value) noexcept { enable_ = value; }
    // A recording-status report: its two mask words and its flag, then the refresh posted.
    void TakeReport(uint32_t word0, uint32_t word1, int32_t enable) noexcept;

    CameraMask Mask() const noexcept;
    RecordRights Rights() const noexcept;

  private:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    void Refresh();
    void FillTree();
    void ApplyRights();
    void UpdateButtons();
    void OnSend();
    void SetAllBoxes(RecordBox box);
    LRESULT OnTreeClick();
    void OnTreeKey(const NMTVKEYDOWN& key);
    LRESULT OnTreeDraw(NMTVCUSTOMDRAW& draw);
    // The camera items, in the tree's order.
    std::vector<HTREEITEM> CameraItems() const;
    int BoxOf(HTREEITEM item) const;
    bool IsItemGreyed(HTREEITEM item) const;
    void SetItem(HTREEITEM item, int box, bool greyed);
    void Toggle(HTREEITEM item);

    ConfigSite& site_;
    std::array<std::atomic<uint32_t>, kPageCameras / 32> mask_{};
    std::atomic<bool> maskKnown_{false};
    std::atomic<bool> mayStart_{false};
    std::atomic<bool> mayStop_{false};
    std::atomic<int32_t> enable_{1};
    using UniqueImageList = win::Unique<win::HandleTraits<HIMAGELIST, ::ImageList_Destroy>>;
    UniqueImageList states_;
    HTREEITEM root_ = nullptr;
    HWND tree_ = nullptr;
};

}  // namespace config
