// The editing dialog's side of the privacy mask (mode 1): the current camera's mask shown in the
// editing window from the record, and stored back into it at Save. The dialog calls it on the
// user-interface thread; the region it edits is the child's.
#pragma once

#include <cstdint>
#include <optional>

#include "detect/mask_region.h"
#include "detect/mask_store.h"

namespace detect {

class MaskSession {
  public:
    MaskSession(MaskStore& store, MaskRegion& region) noexcept : store_(store), region_(region) {}
    MaskSession(const MaskSession&) = delete;
    MaskSession& operator=(const MaskSession&) = delete;

    // At each change of the video format: the scale factors. A size of 0 leaves them unknown.
    void SetVideoFormat(int width, int height) noexcept;
    const MaskScale& Scale() const noexcept { return scale_; }

    // At each refresh of the dialog: when the camera or the record has changed since the last
    // load (a record read or forgotten), the camera's mask replaces the region and its state is
    // returned (true: Enable is to be checked); without a record there is no region and false.
    // Otherwise, or while the video size is not known, the region and Enable stay as they are and
    // none is returned.
    std::optional<bool> Load(int camera);

    // Save: the camera's Enable state, region and video size into the record. False when there is
    // nothing to store it in (no record read, a camera without a slot, the video size unknown) or
    // the region shown is not this camera's from the record now held.
    bool Fill(int camera, bool enabled);

    // The state of the Enable check box as last loaded or set; a drag edits only while it is on.
    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool on) noexcept { enabled_ = on; }

  private:
    MaskStore& store_;
    MaskRegion& region_;
    MaskScale scale_;
    int width_ = 0, height_ = 0;
    bool enabled_ = false;
    std::optional<int> loadedCamera_;
    std::uint32_t loadedGeneration_ = 0;
};

}  // namespace detect
