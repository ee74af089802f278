// The exports of DomeSetup.dll: thin, bounded entries into the engine and the dialogs. No
// exception leaves them.
#include <windows.h>

#include <cstring>

#include "domesetup/dialogs.h"
#include "domesetup/engine.h"
#include "platform/domesetup.h"

using namespace domesetup;

namespace {

template <typename Fn, typename R>
R Guard(R failure, Fn&& fn) noexcept {
    try {
        return fn();
    } catch (...) {
        return failure;
    }
}

Engine& E() {
    return Engine::Instance();
}

}  // namespace

extern "C" {

BOOL __cdecl DomeSetup_SetIPCAMCallBack(SetCurrentFn setCurrent, const char* resourceFolder) noexcept {
    return Guard(FALSE, [&] {
        Callbacks c;
        c.setCurrent = setCurrent;
        E().SetCallbacks(c, true, false, false, false, false, false, false);
        E().SetFolders(resourceFolder, nullptr);
        return TRUE;
    });
}

BOOL __cdecl DomeSetup_SetIPCamData(SendDataFn send, SetValueFn setValue, GetValueFn getValue,
                                    const char* ptzFolder) noexcept {
    return Guard(FALSE, [&] {
        Callbacks c;
        c.send = send;
        c.setValue = setValue;
        c.getValue = getValue;
        E().SetCallbacks(c, false, true, false, false, false, false, false);
        E().SetFolders(nullptr, ptzFolder);
        return TRUE;
    });
}

BOOL __cdecl DomeSetup_SetIPCamData2(SerialTransactFn transact) noexcept {
    return Guard(FALSE, [&] {
        Callbacks c;
        c.transact = transact;
        E().SetCallbacks(c, false, false, true, false, false, false, false);
        return TRUE;
    });
}

BOOL __cdecl DomeSetup_SetIPCamData3(PresetNameFn presetName) noexcept {
    return Guard(FALSE, [&] {
        Callbacks c;
        c.presetName = presetName;
        E().SetCallbacks(c, false, false, false, true, false, false, false);
        return TRUE;
    });
}

BOOL __cdecl DomeSetup_New(Hook2Fn, Hook1Fn, Hook2Fn, Hook2Fn, CapabilityBitFn capability, Hook3Fn, Hook1Fn, int, int,
                           QueryFn, QueryFn, Hook2Fn) noexcept {
    return Guard(FALSE, [&] {
        Dialogs::Instance().CloseAll();
        Callbacks c;
        c.capability = capability;
        E().SetCallbacks(c, false, false, false, false, true, false, false);
        return E().Create() ? TRUE : FALSE;
    });
}

void __cdecl DomeSetup_Delete() noexcept {
    Guard(0, [] {
        Dialogs::Instance().CloseAll();
        E().Clear();
        return 0;
    });
}

BOOL __cdecl DomeSetup_KrUI_SetCallBack(RelayFn ui) noexcept {
    return Guard(FALSE, [&] {
        Callbacks c;
        c.ui = ui;
        E().SetCallbacks(c, false, false, false, false, false, true, false);
        return TRUE;
    });
}

BOOL __cdecl DomeSetup_KrData_SetCallBack(RelayFn data) noexcept {
    return Guard(FALSE, [&] {
        Callbacks c;
        c.data = data;
        E().SetCallbacks(c, false, false, false, false, false, false, true);
        return TRUE;
    });
}

int __cdecl DomeSetup_GetNewDomeNo() noexcept {
    return Guard(0, [] { return E().DomeCount(); });
}

const char* __cdecl DomeSetup_GetNewDomeName(int dome, int form) noexcept {
    return Guard(static_cast<const char*>(nullptr), [&] { return E().DomeName(dome, form); });
}

int __cdecl DomeSetup_GetAddressNo(int dome) noexcept {
    return Guard(0, [&] { return E().AddressCount(dome); });
}

void __cdecl DomeSetup_SetIPCAMParent(int dome, void* context) noexcept {
    Guard(0, [&] {
        E().SetContext(dome, context);
        return 0;
    });
}

BOOL __cdecl DomeSetup_InitDlg(const char* dialogName, const char* kind, int* dialog, int* dome, int, int, int,
                               POINT position) noexcept {
    return Guard(FALSE, [&] {
        if (!kind || std::strncmp(kind, kControlDialogKind, sizeof(kControlDialogKind)) != 0) return FALSE;
        const int found = E().FindDialog(dialogName);
        if (found < 0) return FALSE;
        if (dialog) *dialog = Dialogs::kControlBase + found;
        if (dome) *dome = found;
        Dialogs::Instance().SetPosition(position);
        E().Select(found);
        return TRUE;
    });
}

BOOL __cdecl DomeSetup_KrUI_Dialog(const char* dialogName, HWND owner, int dialog, int dome) noexcept {
    return Guard(FALSE, [&] {
        const int found = E().FindDialog(dialogName);
        if (found < 0 || found != dome || dialog != Dialogs::kControlBase + found) return FALSE;
        if (owner && !::IsWindow(owner)) return FALSE;
        return Dialogs::Instance().OpenControl(found, owner, Dialogs::Instance().Position(), true) ? TRUE : FALSE;
    });
}

HWND __cdecl DomeSetup_GetCtrlDlgHandle(int dome) noexcept {
    return Guard(static_cast<HWND>(nullptr), [&] { return Dialogs::Instance().ControlHandle(dome); });
}

HWND __cdecl DomeSetup_OSDDlg(int dome, int, int show, HWND parent) noexcept {
    return Guard(static_cast<HWND>(nullptr), [&] { return Dialogs::Instance().OpenOsd(dome, parent, show != 0); });
}

BOOL __cdecl DomeSetup_SetCommand(int dome, int code, int parameter, int addressIndex, int speed) noexcept {
    return Guard(FALSE, [&] { return E().Command(dome, code, parameter, addressIndex, speed) ? TRUE : FALSE; });
}

BOOL __cdecl DomeSetup_IsFunctionSupple(int dome, int function) noexcept {
    return Guard(FALSE, [&] { return E().Supports(dome, function) ? TRUE : FALSE; });
}

int __cdecl DomeSetup_GetStringNo(int dome, int list, int what) noexcept {
    return Guard(0, [&] {
        if (E().FamilyOf(dome) == Family::None) return 0;
        switch (list) {
            case kListPresets:
                return what == kCountUsable ? E().PresetCount(dome) : kMaxPresets;
            case kListAutoFunctions:
                return what == kCountUsable ? E().AutoCount(dome) : kMaxAutoFunctions;
            case kListAddresses:
                return what == kCountUsable ? E().AddressCount(dome) : kMaxAddresses;
            default:
                return 0;
        }
    });
}

int __cdecl DomeSetup_GetPresetStringNo(int dome) noexcept {
    return Guard(0, [&] { return E().PresetCount(dome); });
}

int __cdecl DomeSetup_GetAutoStringNo(int dome) noexcept {
    return Guard(0, [&] { return E().AutoCount(dome); });
}

const char* __cdecl DomeSetup_GetAutoString(int dome, int index) noexcept {
    return Guard(static_cast<const char*>(nullptr), [&] { return E().AutoName(dome, index); });
}

BOOL __cdecl DomeSetup_SetIPCAMPresetName(int dome, int addressIndex, int index, const char* name) noexcept {
    return Guard(FALSE, [&] { return E().SetPresetName(dome, addressIndex, index, name) ? TRUE : FALSE; });
}

BOOL __cdecl DomeSetup_KrUI_IsDialog(int dialog) noexcept {
    return Guard(FALSE, [&] { return Dialogs::Instance().IsOpen(dialog) ? TRUE : FALSE; });
}

int __cdecl DomeSetup_KrUI_Answer(int dialog, int code, int value) noexcept {
    return Guard(0, [&] { return Dialogs::Instance().Answer(dialog, code, value); });
}

BOOL __cdecl DomeSetup_KrData_IsDialog(int dialog) noexcept {
    return Guard(FALSE, [&] {
        const int dome = Dialogs::DomeOfDialog(dialog);
        return dome >= 0 && dome < E().DomeCount() ? TRUE : FALSE;
    });
}

int __cdecl DomeSetup_KrData_Answer(int dialog, int code, int value) noexcept {
    return Guard(0, [&] { return DataAnswer(dialog, code, value); });
}

int __cdecl DomeSetup_GetPresetStringNo_Max(int dome) noexcept {
    return Guard(0, [&] {
        const Family family = E().FamilyOf(dome);
        return family == Family::None ? 0 : std::min(LimitsOf(family).maxPreset, kMaxPresets);
    });
}

const char* __cdecl DomeSetup_GetAddressString(int dome, int addressIndex) noexcept {
    return Guard(static_cast<const char*>(nullptr), [&] { return E().AddressText(dome, addressIndex); });
}

int __cdecl DomeSetup_GetPresetString(int dome, int addressIndex, int index, char* out, int size) noexcept {
    return Guard(0, [&] { return E().CopyPresetName(dome, addressIndex, index, out, size); });
}

BOOL __cdecl DomeSetup_GetComNeedUse(int dome) noexcept {
    return Guard(FALSE, [&] { return E().FamilyOf(dome) != Family::None ? TRUE : FALSE; });
}

BOOL __cdecl DomeSetup_FreeCom() noexcept {
    return TRUE;
}

BOOL __cdecl DomeSetup_RestoreCom() noexcept {
    return TRUE;
}

int __cdecl DomeSetup_GetSelCom() noexcept {
    return 0;
}

int __cdecl DomeSetup_GetSelMode() noexcept {
    return Guard(1, [] {
        const SerialTransactFn transact = E().GetCallbacks().transact;
        if (!transact) return 1;
        int mode = 1;
        transact(-1, 0, nullptr, nullptr, &mode, 0, nullptr);
        return mode == 2 ? 2 : 1;
    });
}

int __cdecl DomeSetup_GetActiveNo() noexcept {
    return Guard(-1, [] { return E().Selected(); });
}

int __cdecl DomeSetup_GetActiveSeries() noexcept {
    return Guard(static_cast<int>(kSeriesNone), [] {
        switch (E().FamilyOf(E().Selected())) {
            case Family::PelcoD:
                return static_cast<int>(kSeriesPelcoD);
            case Family::PelcoP:
                return static_cast<int>(kSeriesPelcoP);
            case Family::Visca:
                return static_cast<int>(kSeriesVisca);
            default:
                return static_cast<int>(kSeriesNone);
        }
    });
}

void __cdecl DomeSetup_ResetSelectedPTZString() noexcept {
    Guard(0, [] {
        E().Select(-1);
        return 0;
    });
}

BOOL __cdecl DomeSetup_SetSelectedPTZ(int dome) noexcept {
    return Guard(FALSE, [&] {
        E().Select(dome);
        return E().Selected() == dome ? TRUE : FALSE;
    });
}

void __cdecl DomeSetup_CloseControlDlg() noexcept {
    Dialogs::Instance().CloseControl();
}

void __cdecl DomeSetup_CloseSetupDlg() noexcept {
    Dialogs::Instance().CloseOsd();
}

BOOL __cdecl DomeSetup_IsSupplePosition(int dome) noexcept {
    return Guard(FALSE, [&] { return E().Supports(dome, kFunctionPosition) ? TRUE : FALSE; });
}

BOOL __cdecl DomeSetup_SetPTZPosition(int dome, int, int pan, int tilt) noexcept {
    // None of the families here takes an absolute position: refused like any unsupported command.
    return Guard(FALSE, [&] {
        if (pan < 0 || pan > 35999 || tilt < -9000 || tilt > 9000) return FALSE;
        return E().Supports(dome, kFunctionPosition) ? TRUE : FALSE;
    });
}

int __cdecl DomeSetup_GetControlAddr(int dome, int addressIndex) noexcept {
    return Guard(-1, [&] { return E().AddressNumberOf(dome, addressIndex); });
}

BOOL __cdecl DomeSetup_IsSuppleSpeed(int dome) noexcept {
    return Guard(FALSE, [&] { return E().PtSpeed(dome) ? TRUE : FALSE; });
}

BOOL __cdecl DomeSetup_SetText(const char* key, const wchar_t* text) noexcept {
    return Guard(FALSE, [&] {
        if (!key) return FALSE;
        return SetText(std::string_view(key, ::strnlen(key, 64)), text) ? TRUE : FALSE;
    });
}

}  // extern "C"
