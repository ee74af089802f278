// The control's 16 x 16 image list, as far as the remote configuration's trees use it: the server
// (20), a camera (19), a link up (1) and a link down (10). They are drawn rather than loaded, so
// that every number has a picture; the others are empty.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "win/handle.h"

namespace config {

using UniqueImageList = win::Unique<win::HandleTraits<HIMAGELIST, ::ImageList_Destroy>>;

UniqueImageList MakeSmallImages();

}  // namespace config
