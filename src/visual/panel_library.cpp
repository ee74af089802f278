#include "visual/panel_library.h"

namespace visual {

bool PanelLibrary::Load() {
    if (tried_) return Loaded();
    tried_ = true;
    library_ = win::Library::Load(iapanel::kLibraryFile);
    return library_.Require(
        win::Entry{"InitDlg", &InitDlg}, win::Entry{"IA_CreateDlg", &CreateDlg},
        win::Entry{"SetObjectPtr", &SetObjectPtr}, win::Entry{"ShowDlg", &ShowDlg}, win::Entry{"CloseDlg", &CloseDlg},
        win::Entry{"RpyVideo", &RpyVideo}, win::Entry{"SetStatus", &SetStatus}, win::Entry{"SetPinName", &SetPinName},
        win::Entry{"IA_SetInfo", &SetInfo}, win::Entry{"IA_GetWindow", &GetWindow},
        win::Entry{"RegReqVideo", &RegReqVideo}, win::Entry{"RegSendCmd", &RegSendCmd}, win::Entry{"RegSave", &RegSave},
        win::Entry{"RegLoad", &RegLoad}, win::Entry{"RegGetStatus", &RegGetStatus});
}

}  // namespace visual
