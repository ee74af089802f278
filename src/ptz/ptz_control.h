// CPTZControl: the host of the PTZ protocol library (DomeSetup.dll, platform/domesetup.h) for one
// owner. It loads the library from the PTZ folder (a numbered copy of its own when another host in
// the process holds the library), hands it the host's callbacks, selects the dome named in the
// camera's PTZ setup, forwards commands, and hands the bytes the library makes to its owner, which
// carries them to the camera's RS-485 port.
//
// Which host a callback acts on: the library hands each dome's context back with the bytes and the
// values, and that context is the host that selected the dome; the callbacks without a context act
// on the host whose copy of the library called them, or else on the process-wide current host. A
// host that goes (or is released) is no callback's target any more, so nothing ever reaches a
// destroyed host.
//
// Threads: everything on the owner's user-interface thread, except SendCommand, which a joystick's
// thread may call as well. The callbacks come on the thread that called into the library; the
// host's state they read and write is behind one lock, which is never held across a call into the
// library.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/domesetup.h"
#include "platform/ptz_records.h"
#include "win/guarded.h"
#include "win/locks.h"
#include "win/handle.h"

namespace ptz {

// The library's entry points the host calls, each with whether the library must have it: a library
// that lacks one of those is not loaded at all, so no null pointer is ever called.
#define OMBRIX_DOME_ENTRIES(X)  \
    X(SetIPCAMCallBack, true)   \
    X(SetIPCamData, true)       \
    X(SetIPCamData2, false)     \
    X(SetIPCamData3, false)     \
    X(New, true)                \
    X(Delete, true)             \
    X(KrUI_SetCallBack, true)   \
    X(KrData_SetCallBack, true) \
    X(GetNewDomeNo, true)       \
    X(GetNewDomeName, true)     \
    X(GetAddressNo, true)       \
    X(SetIPCAMParent, true)     \
    X(InitDlg, true)            \
    X(KrUI_Dialog, true)        \
    X(GetCtrlDlgHandle, true)   \
    X(OSDDlg, false)            \
    X(SetCommand, true)         \
    X(IsFunctionSupple, true)   \
    X(GetStringNo, false)       \
    X(GetPresetStringNo, true)  \
    X(GetAutoStringNo, true)    \
    X(GetAutoString, true)      \
    X(SetIPCAMPresetName, true) \
    X(KrUI_IsDialog, true)      \
    X(KrUI_Answer, true)        \
    X(KrData_IsDialog, true)    \
    X(KrData_Answer, true)

// What a host needs of the control whose client connection carries the bytes. Any thread.
class HostOwner {
  public:
    // The library's frames for the dome, in order: copied, queued and sent later from the
    // user-interface thread. False when nothing could be queued.
    virtual bool QueueSerialData(std::span<const std::span<const uint8_t>> frames) noexcept = 0;
    // One write with an optional reply on the camera's port; false when it could not be sent.
    virtual bool TransactSerial(streamclient::RS485Request& request) noexcept = 0;
    // The port carries replies (the library's query of the line's mode).
    virtual bool SerialRepliesExpected() noexcept = 0;
    // The server's PTZ settings of all cameras replaced by `block`; false when refused.
    virtual bool SendPTZSettingsBlock(const streamclient::PTZSettingsBlock& block) noexcept = 0;
    // The window the library's control dialog belongs to.
    virtual HWND OwnerWindow() noexcept = 0;

  protected:
    ~HostOwner() = default;
};

class CPTZControl {
  public:
    // Makes itself the current host.
    CPTZControl();
    CPTZControl(const CPTZControl&) = delete;
    CPTZControl& operator=(const CPTZControl&) = delete;
    // Closes the library, and frees it (and deletes the copy it made); the current host is then
    // another live host or none.
    virtual ~CPTZControl();

    void SetResourceFolder(std::wstring folder);
    // The camera whose section of the settings block is used, and its PTZ capability word (bit 0:
    // auxiliary outputs allowed, bit 1: the port carries replies).
    void SetCamera(int32_t camera, uint32_t capabilities);
    // Whether the library's control dialog may offer Save.
    void SetCameraFlag(int32_t value);
    void SetOwnerCtrl(HostOwner* owner);
    void MakeCurrent() noexcept;

    // Loads DomeSetup.dll from `folder` (the PTZ folder), or a numbered copy of it there when
    // another host in the process holds it, and finds its entry points; loads are one at a time in
    // the process. False when there is no library, no free copy name, the library lacks an entry
    // point it must have, or the module is another live host's.
    bool LoadProtocolLibrary(const std::wstring& folder);
    // Once per load: the callbacks registered, New, the dome list read. False when the library
    // refuses New.
    bool Init();
    bool IsLoaded() const noexcept { return loaded_; }
    bool IsInitialized() const noexcept { return initialized_; }

    // Stores the setup, initialises, and selects the setup's dome by name; false when the library
    // does not list it.
    bool SelectDome(const streamclient::PTZSerialSettings& serial, const streamclient::PTZCameraSetup& setup);
    // As SelectDome, then opens the library's control dialog at `at` or the cursor. An unknown dome
    // is reported in a message box.
    bool OpenControlDlg(const streamclient::PTZSerialSettings& serial, const streamclient::PTZCameraSetup& setup,
                        const POINT* at);
    // As SelectDome, then the library's OSD dialog as a child of `parent`; null when there is none.
    HWND OpenOSDDlg(const streamclient::PTZSerialSettings& serial, const streamclient::PTZCameraSetup& setup,
                    HWND parent);

    // One command for the selected dome (domesetup::Command, a speed of the command layer). False
    // when no dome is selected.
    bool SendCommand(int32_t code, int32_t param, int32_t speed) noexcept;
    // domesetup::Function numbers 2, 3, 16, 17, 18.
    bool IsFunctionSupported(int32_t function);
    int32_t GetPresetCount();
    int32_t GetAutoFunctionCount();
    std::string GetAutoFunctionName(int32_t index);

    // The server's settings of all cameras, and what the library's values are read from.
    void SetConfigBlock(const streamclient::PTZSettingsBlock& block);
    // No server's block any more (a read that failed, a close): the library's Save sends nothing.
    void ForgetConfigBlock() noexcept;
    std::unique_ptr<streamclient::PTZSettingsBlock> ConfigBlock();
    // The settings block sent to the server through the owner; false (and nothing sent) when no
    // server's block was given.
    bool SendConfigBlock();
    void LoadCameraSpeeds(int32_t camera, const streamclient::PTZSettingsBlock& block);
    void SetPresetNames(int32_t camera, const streamclient::PTZSettingsBlock& block);

    void HideControlDlg() noexcept;
    // Not initialised any more (the library stays loaded): the dialogs go (the last bytes they
    // make still reach the owner), the domes and the server's block are forgotten. False when the
    // library is not loaded.
    bool Close() noexcept;
    // Every disconnect: the host closes, then no dome's bytes reach it any more and it is no
    // longer current.
    void Release() noexcept;

    // The callbacks' target, for the library's static callbacks (ptz_control.cpp).
    struct Callbacks;

  private:
    friend struct Callbacks;

    // The library's entry points this host calls; the optional ones may be null.
    struct Library {
        win::UniqueModule module;
// NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is the member's name, not an expression
#define OMBRIX_DOME_POINTER(name, required) decltype(&domesetup::DomeSetup_##name) name = nullptr;
        OMBRIX_DOME_ENTRIES(OMBRIX_DOME_POINTER)
#undef OMBRIX_DOME_POINTER
    };

    // What the callbacks read and write, from any thread.
    struct State {
        // The library's values by type (domesetup::ValueType), kept for it as the camera's section
        // of the settings block keeps them.
        int32_t value6 = 16, value2 = 0, value3 = 0, value4 = 0;
        int32_t presetCount = 16;
        int32_t camera = 0;
        int32_t cameraFlag = 1;
        uint32_t capabilities = 0;
        streamclient::PTZCameraSetup setup{};
        streamclient::PTZSerialSettings serial{};
        std::unique_ptr<streamclient::PTZSettingsBlock> block = std::make_unique<streamclient::PTZSettingsBlock>();
        // The block is the server's (SetConfigBlock): only then may the library's Save send it.
        bool blockIsServers = false;
        HostOwner* owner = nullptr;
    };

    bool Resolve(HMODULE module);
    int FindDome(const streamclient::PTZCameraSetup& setup) const;
    // The section of the settings block that `camera` uses: its own below 8, else section 0.
    static size_t SectionIndex(int32_t camera) noexcept;

    Library library_;
    std::atomic<bool> loaded_{false};
    std::wstring copyPath_;  // the numbered copy this host loaded, deleted when it goes
    std::wstring folder_;
    std::wstring resourceFolder_;
    std::atomic<bool> initialized_{false};
    std::atomic<int> dome_{-1};
    std::vector<std::string> domes_;  // the library's dome names, at most domesetup::kMaxDomes
    HWND controlDialog_ = nullptr;
    win::Guarded<State> state_;
    // A command from another thread (the joystick's) and the library's New and Delete on the
    // user-interface thread never overlap: commands share it, Init and Close take it alone. No
    // callback takes it, and nothing waits for another thread while holding it.
    win::SharedMutex libraryUse_;
};

}  // namespace ptz
