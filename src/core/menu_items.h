// The command ids of the control's popup menu items. The numbers are the control's own; they only
// have to stay apart from each other, and the ranges of the camera, codec and resolution items
// are read back from the ids.
#pragma once

#include <cstdint>

namespace core {

enum MenuItem : uint32_t {
    kRecordSaveAs = 111,
    kServerList = 163,
    kAlarmNotify = 164,
    kDirectDraw = 173,
    kRemoteConfig = 179,
    kShowCameraName = 186,
    kIOControl = 241,
    kVisualIO = 2217,
    kStreamSettings = 2855,
    kImageEnhance = 5191,
    kNormalPTZPanel = 7251,
    kVisualPTZ = 7252,
    kMegaPixelView = 8258,
    kMulticastSend = 8894,
    kMulticastReceive = 8895,
    kMulticastTest = 8896,
    kFullScreen = 21262,

    // The main menu.
    kPlay = 3000,
    kStop = 3001,
    kSnapshot = 3002,
    kCameraMenu = 3003,
    kChangeServer = 3004,
    kQualityMenu = 3005,
    kSave = 3006,
    kMainFullScreen = 3007,

    // The second list's codec items: kStreamCodecFirst + codec index.
    kStreamCodecFirst = 6000,
    kStreamCodecLast = 6008,
    // Codec c, resolution r: kCodecResolutionFirst + 1000 c + r.
    kCodecResolutionFirst = 50000,
    kCodecResolutionLast = 53000,
    // Camera i of the first list: kFirstListCamera + i; of the second list: kSecondListCamera + i.
    kFirstListCamera = 64000,
    kFirstListCameraLast = 64500,
    kSecondListCamera = 65000,
    kSecondListCameraLast = 65010,
};

}  // namespace core
