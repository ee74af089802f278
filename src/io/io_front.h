// The I/O menu and the I/O control dialog of a control: the dialog object (made on first use and
// kept until the control goes), what is handed to it at each opening, and the way other threads
// reach it while it is open (its window and mask block under one lock, its alarm lines queued).
//
// Everything runs on the user-interface thread but PostToDialog, AddAlarm and OnDialogRecord, which
// the client library's threads call.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/server_information.h"
#include "io/alarm_notifier.h"
#include "core/menu_items.h"
#include "io/io_control.h"
#include "io/io_dialog.h"
#include "io/io_images.h"
#include "win/dialog.h"
#include "win/guarded.h"
#include "win/menu.h"

namespace io {

// What the I/O menu's items depend on when it opens.
struct IOMenuFacts {
    bool playing = false;
    bool serverClosed = false;  // the status line says the server closed the connection
    bool noPicture = false;     // the video is lost or the camera is off
    bool visualIO = false;      // the current camera has visual I/O
};
// Whether item 241 (the dialog) or 2217 (visual I/O) is enabled; false for other items.
bool IOMenuItemEnabled(UINT id, const IOMenuFacts& facts) noexcept;

class IOFront {
  public:
    struct Parts {
        IOControl& io;
        core::ServerInformation& serverInfo;
        win::DialogLook look;
        std::function<bool()> loggedIn;
        std::function<bool()> playing;
        std::function<bool()> serverClosed;
        std::function<bool()> noPicture;
        std::function<bool()> deviceMode;
        std::function<int32_t()> serverVersion;
        std::function<bool()> hasIORight;
        // GetInfo 32 on the control link; false when it was not answered.
        std::function<bool(streamclient::IOActiveMaskBlock&)> readMasks;
        // The control's input alarm words; none: every input normal.
        std::function<std::array<uint32_t, kMaxModules>()> inputAlarms;
        // The server's address as the page set it (the settings dialog's tree names it).
        std::function<std::wstring()> serverAddress;
        // A reference that keeps the control alive while the dialog is modal.
        std::function<IUnknown*()> keepAlive;
        // Visual I/O (item 2217): whether the current camera has it, and the item's command.
        std::function<bool()> visualIOAvailable = {};
        std::function<void()> toggleVisualIO = {};
    };

    explicit IOFront(Parts parts);
    IOFront(const IOFront&) = delete;
    IOFront& operator=(const IOFront&) = delete;
    ~IOFront();

    // The control's window is made: the menu and the pictures; Close ends an open dialog.
    void Create(HWND control);
    void Close() noexcept;
    void Register(win::CommandUpdates& updates, win::CommandRoutes& routes);

    // Dispatch and menu command 241: FALSE unless playing; TRUE once the dialog has run.
    bool IOControlX();
    // SetInfo 107: the I/O menu at the cursor, when logged in.
    bool ShowIOMenu();
    // The server closed the connection, or the link ends: an open dialog closes, with the
    // settings over it and any output it forces let go of.
    void CloseDialog();

    // Any thread. A message to the open dialog (none: dropped).
    void PostToDialog(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    // An alarm line for the open dialog's tree.
    void AddAlarm(std::wstring date, std::wstring time, std::wstring text);
    // An input alarm (or its end): the open dialog's alarm line and the pin's icon.
    void OnSensorAlarm(const SensorAlarmRecord& record);
    // A camera's state icon, kept for the next opening and shown by an open dialog.
    void SetCameraIcon(int camera, int image);
    // The library's thread: a record of pin enable masks or output states.
    void OnDialogRecord(const streamclient::IOStatusRecord& record);

    bool IsDialogOpen() { return shared_.Lock()->dialog != nullptr; }
    HWND DialogWindow() { return shared_.Lock()->dialog; }
    const win::PopupMenu* Menu() const noexcept { return menu_ ? &*menu_ : nullptr; }
    // Item 2217's check.
    void MarkVisualIO(bool on) noexcept {
        if (menu_) menu_->Check(core::kVisualIO, on);
    }

  private:
    struct Shared {
        HWND dialog = nullptr;
        streamclient::IOActiveMaskBlock masks{};
        std::vector<AlarmLine> alarms;
        bool alarmsPosted = false;  // a WM_IODLG_ALARMS is on its way
        std::array<int, kDialogCameras> cameraIcons{};
    };

    IOMenuFacts Facts();

    Parts p_;
    HWND control_ = nullptr;
    UniqueImageList ioImages_;
    UniqueImageList alarmImages_;
    std::unique_ptr<IODialog> dialog_;
    std::optional<win::PopupMenu> menu_;
    bool tracking_ = false;
    bool closeAfterTracking_ = false;
    win::Guarded<Shared> shared_;
};

}  // namespace io
