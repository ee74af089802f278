// The image-enhancement dialog: the three display options as check boxes. OK keeps what the boxes
// say, Cancel what the options were.
#pragma once

#include <windows.h>

#include "win/dialog.h"

namespace media {

// The display options the dialog shows and sets.
struct DisplayOptions {
    bool directDraw = true;
    bool deInterlace = true;
    bool deBlock = false;

    friend bool operator==(const DisplayOptions&, const DisplayOptions&) = default;
};

class CEnhanceDlg final : public win::Dialog {
  public:
    explicit CEnhanceDlg(DisplayOptions start);

    // What the boxes said when OK was pressed; the starting options otherwise.
    const DisplayOptions& Chosen() const noexcept { return chosen_; }

  private:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool Checked(int id) const noexcept;

    DisplayOptions chosen_;
};

}  // namespace media
