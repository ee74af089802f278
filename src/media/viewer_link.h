// What the media features tell the viewer library in the viewer display modes: the camera and its
// tip, the quality and format changes, snapshots, full screen and recordings. The viewer objects
// implement it; in the control's own display mode nothing reaches the viewer and the features do
// the work themselves.
#pragma once

#include <windows.h>

#include "platform/viewpane.h"

namespace media {

class ViewerLink {
  public:
    // A viewer display mode is on (any positive display mode).
    virtual bool IsGUIMode() const noexcept = 0;
    // The viewer's SetInfo in a viewer mode: true when the mode is on (the viewer, when it exists,
    // was told), false and nothing sent in the own display mode.
    virtual bool Tell(viewpane::ViewerInfo id, int value = 0, const void* data = nullptr) noexcept = 0;
    // The viewer's SetInfo, whose answer the caller returns: FALSE without a viewer.
    virtual BOOL Ask(viewpane::ViewerInfo id, int value, const void* data) noexcept = 0;
    // The multi-viewer's SetInfo: false when it was never made.
    virtual bool TellMultiViewer(viewpane::MultiViewerInfo id, int value, const void* data = nullptr) noexcept = 0;
    // The current camera changed (any thread): a mode that edits one camera's data reads the new
    // camera's.
    virtual void CameraChanged() noexcept {}

  protected:
    ~ViewerLink() = default;
};

}  // namespace media
