// What display mode 14 needs of the scene-change detector, which lives above the media features:
// its library loaded, its area editor, the decoded frames of the current camera, the connection's
// state, and its end before the viewer library's area editor goes.
#pragma once

#include <windows.h>

#include "core/connection_status.h"

namespace media {

class SceneDetectorLink {
  public:
    // The library, callback and detector, each made once; false when the library can't be loaded.
    virtual bool LoadSceneChange() noexcept = 0;
    // The detector's area editor for the current camera as a child of `parent`; null without one.
    virtual HWND ShowAreaEditor(HWND parent) noexcept = 0;
    // A decoded frame in mode 14 (client library's thread); dropped while no detector exists.
    virtual void SendFrame(int camera, const BITMAPINFOHEADER& header, const void* pixels) noexcept = 0;
    // A status notice in a viewer mode (any thread).
    virtual void OnStatus(core::StatusCode status) noexcept = 0;
    // The teardown: the detector and its library go; nothing reaches them afterwards.
    virtual void UnloadSceneChange() noexcept = 0;

  protected:
    ~SceneDetectorLink() = default;
};

}  // namespace media
