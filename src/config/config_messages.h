// Messages that the remote-configuration dialog posts to its pages (below WM_USER: their numbers
// are fixed), and those that the client library posts to the firmware page during an upgrade.
#pragma once

#include <windows.h>

namespace config {

inline constexpr UINT WM_CFG_REFRESH_RECORD = 181;   // the recording page refills its camera tree
inline constexpr UINT WM_CFG_REFRESH_CAMERA = 182;   // the camera page re-applies enabling and values
inline constexpr UINT WM_CFG_REFRESH_IO = 183;       // the I/O page shows its states and enabling
inline constexpr UINT WM_CFG_REFRESH_STATUS = 8001;  // the status page rebuilds its tree

inline constexpr UINT WM_FW_UPGRADE_PROGRESS = 4690;  // lParam: step * 1000 + percent
inline constexpr UINT WM_FW_UPGRADE_STATUS = 2258;    // wParam: status code; lParam: its value

}  // namespace config
