// IA_PANEL.dll, loaded from the control's folder at its first use. Without the library or one of
// its exports the panel stays off and every call answers FALSE.
#pragma once

#include <windows.h>

#include "platform/iapanel.h"
#include "win/library.h"

namespace visual {

class PanelLibrary {
  public:
    // Loads the library once; true when every export was found.
    bool Load();
    bool Loaded() const noexcept { return static_cast<bool>(library_); }

    decltype(&iapanel::InitDlg) InitDlg = nullptr;
    decltype(&iapanel::IA_CreateDlg) CreateDlg = nullptr;
    decltype(&iapanel::SetObjectPtr) SetObjectPtr = nullptr;
    decltype(&iapanel::ShowDlg) ShowDlg = nullptr;
    decltype(&iapanel::CloseDlg) CloseDlg = nullptr;
    decltype(&iapanel::RpyVideo) RpyVideo = nullptr;
    decltype(&iapanel::SetStatus) SetStatus = nullptr;
    decltype(&iapanel::SetPinName) SetPinName = nullptr;
    decltype(&iapanel::IA_SetInfo) SetInfo = nullptr;
    decltype(&iapanel::IA_GetWindow) GetWindow = nullptr;
    decltype(&iapanel::RegReqVideo) RegReqVideo = nullptr;
    decltype(&iapanel::RegSendCmd) RegSendCmd = nullptr;
    decltype(&iapanel::RegSave) RegSave = nullptr;
    decltype(&iapanel::RegLoad) RegLoad = nullptr;
    decltype(&iapanel::RegGetStatus) RegGetStatus = nullptr;

  private:
    win::Library library_;
    bool tried_ = false;
};

}  // namespace visual
