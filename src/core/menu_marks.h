// The check marks of the control's popup menus that features other than the menus themselves
// set: the camera switches mark the camera streamed, the video options mark whether camera names
// are shown and the DirectDraw option, the layout marks the mega-pixel view. The menus implement it; every call is made
// on the user-interface thread.
#pragma once

#include "core/connection_settings.h"

namespace core {

class MenuMarks {
  public:
    // Camera menu: every item unchecked, then the item of `camera` in `list` checked when the
    // menu has one.
    virtual void MarkCamera(CameraList list, int camera) noexcept = 0;

    // Option menu, "show camera name".
    virtual void MarkCameraName(bool shown) noexcept = 0;
    virtual bool IsCameraNameMarked() const noexcept = 0;

    // Option menu, "enable DirectDraw".
    virtual void MarkDirectDraw(bool on) noexcept = 0;

    // Zoom menu, "mega-pixel view".
    virtual void MarkMegaPixelView(bool on) noexcept = 0;
    virtual bool IsMegaPixelViewMarked() const noexcept = 0;

  protected:
    ~MenuMarks() = default;
};

}  // namespace core
