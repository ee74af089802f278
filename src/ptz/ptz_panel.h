// The server route's on-screen PTZ panel: DomeCtlDLL.dll from the install folder, the one panel a
// control has open, the event sink through which its clicks come back, and the count-down of the
// server's hold that it shows. The option blocks and the count-down's text are plain functions.
//
// Threads: the panel and its sink live on the user-interface thread; the handle is used under the
// panel's lock, which the sink never takes (the library may call the sink from inside
// pcdDeleteDlg).
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/poster.h"
#include "platform/domectl.h"
#include "platform/server_info.h"
#include "ptz/ptz_driver.h"
#include "win/guarded.h"
#include "win/library.h"

namespace ptz {

// The panel library's exports; all null when the library or one of them is missing.
struct PanelEntries {
    decltype(&domectl::pcdCreateDlg2) createDlg2 = nullptr;
    decltype(&domectl::pcdSetOption2) setOption2 = nullptr;
    decltype(&domectl::pcdRegCallBack) regCallBack = nullptr;
    decltype(&domectl::pcdSetTimeColor) setTimeColor = nullptr;
    decltype(&domectl::pcdSetTime) setTime = nullptr;
    decltype(&domectl::pcdCommand) command = nullptr;
    decltype(&domectl::pcdDeleteDlg) deleteDlg = nullptr;
    bool Complete() const noexcept;
};

// DomeCtlDLL.dll from `folder`, loaded for as long as its owner lives. Every panel is deleted
// before the library goes.
class PanelLibrary {
  public:
    PanelLibrary() noexcept = default;
    explicit PanelLibrary(std::wstring_view folder);
    PanelLibrary(const PanelLibrary&) = delete;
    PanelLibrary& operator=(const PanelLibrary&) = delete;

    const PanelEntries& Api() const noexcept { return api_; }

  private:
    win::Library library_;
    PanelEntries api_;
};

// The first option block for `entry` (null: left zeroed but for nothing): its name, has-PTZ word
// and at most domectl::kMaxPresets preset names, an empty one given as `presetWord` + " " + its
// number from 1.
void FillPanelOptions(const streamclient::CameraEntry* entry, std::wstring_view presetWord,
                      domectl::PTZPanelOptions& out);
// The second option block: the capability words and at most domectl::kMaxTours tour names of at
// most 31 characters; left zeroed without the camera's capability words.
void FillPanelCaps(const streamclient::CameraEntry* entry, domectl::PTZPanelCaps& out);

// What the panel's count-down shows for the server's hold report: "%04d" of the seconds, yellow
// while this client holds the control, red while it waits.
struct CountDown {
    std::array<char, domectl::kTimeTextBytes> text{};
    COLORREF colour = domectl::kTimeRunning;
};
CountDown PanelCountDown(const HoldTime& hold) noexcept;

class PTZPanel {
  public:
    struct Parts {
        const PanelEntries& api;
        PTZDriver& driver;
        core::MessagePoster& poster;
        HWND control = nullptr;  // set by Attach
        bool rightToLeft = false;
    };

    explicit PTZPanel(Parts parts) : p_(std::move(parts)) {}
    PTZPanel(const PTZPanel&) = delete;
    PTZPanel& operator=(const PTZPanel&) = delete;
    // The panel is deleted first.
    ~PTZPanel();

    void Attach(HWND control) noexcept { p_.control = control; }
    bool Available() const noexcept { return p_.api.Complete(); }
    bool Exists() { return *handle_.Lock() != domectl::kNoPanel; }

    // A new panel (an open one is deleted first, as Delete takes it) for `camera` at `at`, with
    // its pictures from `folder`, given the two option blocks, with a sink of its own; powered on
    // at once when the power-on option is 1. False when the library is missing, the panel can't be
    // made or it refuses the sink (it is then deleted).
    bool Open(int32_t camera, const std::wstring& folder, POINT at, int32_t powerOnOption,
              const domectl::PTZPanelOptions& options, const domectl::PTZPanelCaps& caps);
    // Deletes the panel and its sink; its power hold goes, and with it the server's control when
    // no other front end holds it.
    void Delete();
    // The count-down shown: "0000" in the running colour, or the hold report's.
    void ResetTime();
    void ShowHoldTime(const HoldTime& hold);

  private:
    // What the library calls back: every event is posted to the control's window, but for the
    // power and close, which keep the panel's hold of the server's control.
    class CTaviPTZCallBack final : public domectl::CPCDCallBack {
      public:
        explicit CTaviPTZCallBack(PTZPanel* owner) noexcept : owner_(owner) {}
        void OnPanelClose() noexcept override;
        void OnPanelEvent(int type, int a, int b) noexcept override;

      private:
        PTZPanel* owner_;
    };

    // Under the lock, with a panel.
    void DeleteLocked(int32_t& handle) noexcept;
    void ShowTimeLocked(int32_t handle, const CountDown& shown) noexcept;

    Parts p_;
    win::Guarded<int32_t> handle_{std::in_place, domectl::kNoPanel};
    std::unique_ptr<CTaviPTZCallBack> sink_;  // the user-interface thread's, with the handle
};

}  // namespace ptz
