// The pictures of the I/O control dialog: the I/O list (cameras, modules and pins, by the image
// numbers the dialog's messages carry) and the alarm list (the alarm tree's root, times and dates).
// They are drawn here rather than loaded, so that every number has a picture.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "win/handle.h"

namespace io {

using UniqueImageList = win::Unique<win::HandleTraits<HIMAGELIST, ::ImageList_Destroy>>;

// The I/O list's images that have a meaning; the others are empty.
enum IOImage : int {
    kImageVideoLost = 4,
    kImageCamera = 19,
    kImageModule = 22,
    kImageInput = 23,
    kImageOutputOff = 24,
    kImageOutputOn = 25,
    kImageAlarm = 26,  // an input in alarm, a camera that sees motion
    kIOImageCount = 27,
};

// The alarm list's images.
enum AlarmImage : int {
    kImageAlarmRoot = 0,
    kImageAlarmEntry = 1,  // a time and an alarm
    kImageAlarmDate = 4,
    kAlarmImageCount = 5,
};

UniqueImageList MakeIOImages();
UniqueImageList MakeAlarmImages();

}  // namespace io
