// A stand-in for the PTZ protocol library with one dome, "Fake", that lets a test make the
// library's callbacks as it likes (the FakeDome_ exports). Built three times: whole, without
// DomeSetup_SetCommand (a library that lacks an entry point its host must have), and refusing New.
#include <windows.h>

#include <cstdint>

#include "platform/domesetup.h"

using namespace domesetup;

namespace {

// What the host registered last, one set for the whole loaded library. A null function means that
// its setter was not called, or was given null, and the matching FakeDome_ export then answers -1.
struct Registered {
    SendDataFn send = nullptr;
    SetValueFn setValue = nullptr;
    GetValueFn getValue = nullptr;
    PresetNameFn presetName = nullptr;
    SerialTransactFn transact = nullptr;
    void* context = nullptr;
    // Counts up for as long as the library stays loaded; neither New nor Delete sets it back, so a
    // test that reuses the library should compare differences.
    int commands = 0;
} g;

}  // namespace

// C linkage exports the plain names, so that a host can look the functions up by name.
#define FAKE_EXPORT extern "C" __declspec(dllexport)

FAKE_EXPORT BOOL __cdecl DomeSetup_SetIPCAMCallBack(SetCurrentFn, const char*) noexcept {
    return TRUE;
}
// Replaces all three callbacks at once, nulls included; the transaction and preset name callbacks
// have setters of their own and are left as they are.
FAKE_EXPORT BOOL __cdecl DomeSetup_SetIPCamData(SendDataFn send, SetValueFn setValue, GetValueFn getValue,
                                                const char*) noexcept {
    g.send = send;
    g.setValue = setValue;
    g.getValue = getValue;
    return TRUE;
}
FAKE_EXPORT BOOL __cdecl DomeSetup_SetIPCamData2(SerialTransactFn transact) noexcept {
    g.transact = transact;
    return TRUE;
}
FAKE_EXPORT BOOL __cdecl DomeSetup_SetIPCamData3(PresetNameFn presetName) noexcept {
    g.presetName = presetName;
    return TRUE;
}
FAKE_EXPORT BOOL __cdecl DomeSetup_New(Hook2Fn, Hook1Fn, Hook2Fn, Hook2Fn, CapabilityBitFn, Hook3Fn, Hook1Fn, int, int,
                                       QueryFn, QueryFn, Hook2Fn) noexcept {
#ifdef FAKE_REFUSE_NEW
    // The refusal leaves the callbacks registered so far in place.
    return FALSE;
#else
    return TRUE;
#endif
}
// Clears nothing: a FakeDome_ call made after this still reaches the callbacks and the context
// registered before, so they must still be alive then.
FAKE_EXPORT void __cdecl DomeSetup_Delete() noexcept {}
FAKE_EXPORT BOOL __cdecl DomeSetup_KrUI_SetCallBack(RelayFn) noexcept {
    return TRUE;
}
FAKE_EXPORT BOOL __cdecl DomeSetup_KrData_SetCallBack(RelayFn) noexcept {
    return TRUE;
}
FAKE_EXPORT int __cdecl DomeSetup_GetNewDomeNo() noexcept {
    return 1;
}
// Only index 0 has a name, in step with the count of 1 above; any other index gives null.
FAKE_EXPORT const char* __cdecl DomeSetup_GetNewDomeName(int dome, int) noexcept {
    return dome == 0 ? "Fake" : nullptr;
}
FAKE_EXPORT int __cdecl DomeSetup_GetAddressNo(int) noexcept {
    return 1;
}
// The one place where the context is set; until the host calls it, the callbacks are made with a
// null context.
FAKE_EXPORT void __cdecl DomeSetup_SetIPCAMParent(int, void* context) noexcept {
    g.context = context;
}
// No dialog is ever opened here, which agrees with the null handle that DomeSetup_GetCtrlDlgHandle
// returns.
FAKE_EXPORT BOOL __cdecl DomeSetup_InitDlg(const char*, const char*, int*, int*, int, int, int, POINT) noexcept {
    return FALSE;
}
FAKE_EXPORT BOOL __cdecl DomeSetup_KrUI_Dialog(const char*, HWND, int, int) noexcept {
    return FALSE;
}
FAKE_EXPORT HWND __cdecl DomeSetup_GetCtrlDlgHandle(int) noexcept {
    return nullptr;
}
#ifndef FAKE_WITHOUT_SET_COMMAND
// Accepts any command without looking at its arguments; a test sees only that it came, through
// FakeDome_Commands.
FAKE_EXPORT BOOL __cdecl DomeSetup_SetCommand(int, int, int, int, int) noexcept {
    ++g.commands;
    return TRUE;
}
#endif
FAKE_EXPORT BOOL __cdecl DomeSetup_IsFunctionSupple(int, int) noexcept {
    return FALSE;
}
FAKE_EXPORT int __cdecl DomeSetup_GetPresetStringNo(int) noexcept {
    return 8;
}
FAKE_EXPORT int __cdecl DomeSetup_GetAutoStringNo(int) noexcept {
    return 0;
}
// Null for every index, matching the count of 0 from DomeSetup_GetAutoStringNo.
FAKE_EXPORT const char* __cdecl DomeSetup_GetAutoString(int, int) noexcept {
    return nullptr;
}
FAKE_EXPORT BOOL __cdecl DomeSetup_SetIPCAMPresetName(int, int, int, const char*) noexcept {
    return TRUE;
}
FAKE_EXPORT BOOL __cdecl DomeSetup_KrUI_IsDialog(int) noexcept {
    return FALSE;
}
FAKE_EXPORT int __cdecl DomeSetup_KrUI_Answer(int, int, int) noexcept {
    return 0;
}
FAKE_EXPORT BOOL __cdecl DomeSetup_KrData_IsDialog(int) noexcept {
    return FALSE;
}
FAKE_EXPORT int __cdecl DomeSetup_KrData_Answer(int, int, int) noexcept {
    return 0;
}

// The test's side: the callbacks made as the library would make them, with the dome's context.
FAKE_EXPORT int __cdecl FakeDome_Send(int count, const std::uint8_t* const* buffers, const int* lengths) noexcept {
    // A result of -1 can also be the callback's own, so it does not by itself prove that nothing
    // was registered.
    return g.send ? g.send(g.context, count, buffers, lengths) : -1;
}
FAKE_EXPORT int __cdecl FakeDome_SetValue(int type, int value) noexcept {
    return g.setValue ? g.setValue(g.context, type, value) : -1;
}
FAKE_EXPORT int __cdecl FakeDome_GetValue(int type) noexcept {
    return g.getValue ? g.getValue(g.context, type) : -1;
}
FAKE_EXPORT int __cdecl FakeDome_PresetName(int index, const char* name) noexcept {
    return g.presetName ? g.presetName(g.context, index, name) : -1;
}
FAKE_EXPORT int __cdecl FakeDome_Transact(int port, const std::uint8_t* bytes, int length, int expected,
                                          std::uint8_t* reply, int* replyLength) noexcept {
    // The callback takes lists of buffers and lengths, so the addresses of this call's own
    // parameters serve as lists of one; they are valid only until the callback returns. Unlike the
    // other callbacks, this one gets no context.
    return g.transact ? g.transact(port, 0, &bytes, &length, replyLength, expected, reply) : -1;
}
FAKE_EXPORT int __cdecl FakeDome_Commands() noexcept {
    return g.commands;
}
