// Methods that the interface keeps for pages written against older versions of the control.
// They take their arguments and do nothing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "win/com.h"

namespace ombrix {

struct InertMethods {
    bool CreateX() const noexcept { return true; }
    bool DestroyX() const noexcept { return true; }
    bool SetToolTipX(const std::wstring&) const noexcept { return true; }
    bool Initialize(const win::ComPtr<IUnknown>&) const noexcept { return true; }
    int32_t GetLoginCount() const noexcept { return 0; }
    int16_t DebugTest() const noexcept { return 0; }
    bool ShowDetectRect(bool) const noexcept { return true; }
    bool SetMotionRect(int32_t, int32_t, int32_t, int32_t) const noexcept { return true; }
    bool EnableRSAEncrypt(bool) const noexcept { return true; }
    int32_t IOGetDataInfo(int32_t, int32_t, int32_t, int32_t) const noexcept { return 0; }
    int32_t IOSetDataInfo(int32_t, int32_t, int32_t, int32_t) const noexcept { return 0; }
    int32_t SetCntDeviceType2(int32_t, int32_t, int32_t, int32_t) const noexcept { return 0; }
};

}  // namespace ombrix
