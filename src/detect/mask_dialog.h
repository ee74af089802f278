// The chooser that opens when a rectangle has been drawn over the video in the detection editor:
// Add, Delete or Cancel, each enabled as the editor allows. The motion blocks use it as the mask
// does.
#pragma once

#include <windows.h>

#include "detect/mask_region.h"
#include "win/dialog.h"

namespace detect {

class CMaskDlg final : public win::Dialog {
  public:
    explicit CMaskDlg(win::DialogLook look);

    // Before DoModal.
    void EnableChoices(const MaskOffer& offer) noexcept { offer_ = offer; }
    // After DoModal: Cancel unless Add or Delete was chosen.
    MaskChoice Result() const noexcept { return result_; }

  private:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    MaskOffer offer_;
    MaskChoice result_ = MaskChoice::Cancel;
};

// A rectangle drawn over the mask (window coordinates, normalised): the size test, the notice when
// nothing more may be added, the chooser, and its choice applied. `owner` is the editing child. True
// when the region changed.
bool EditMaskRegion(HWND owner, MaskRegion& region, const RECT& rect, const win::DialogLook& look);

}  // namespace detect
