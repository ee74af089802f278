// The I/O control dialog: the alarms received while it is open, the cameras with their states, and
// the server's modules with their pins (names, enabled or not, input alarms and output states). From
// it the user takes and gives back the server's outputs, watching the count-down, forces the
// selected output while its button is held, and resets it.
//
// Everything runs on the user-interface thread; other threads reach the dialog only by its messages.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/io_config.h"
#include "io/io_control.h"
#include "platform/io_records.h"
#include "win/dialog.h"
#include "win/window.h"

namespace io {

// The dialog's messages, posted by the control and by the force button.
inline constexpr UINT WM_IODLG_CAMERA_ICON = 0x1B58;    // wParam camera, lParam image
inline constexpr UINT WM_IODLG_INPUT_STATES = 0x1787;   // input icons from the input alarm words
inline constexpr UINT WM_IOBUTTON_DOWN = 0x23F0;        // the selected output pressed
inline constexpr UINT WM_IOBUTTON_UP = 0x23F1;          // and released
inline constexpr UINT WM_IODLG_INPUT_ICON = 0x2455;     // wParam module | pin << 16, lParam image
inline constexpr UINT WM_IODLG_OUTPUT_STATES = 0x2458;  // output icons from the output-state words
inline constexpr UINT WM_IODLG_PIN_ENABLE = 0x245C;     // the pins dimmed from the mask block
inline constexpr UINT WM_IODLG_ALARMS = 0x2460;         // the alarm lines waiting are added

inline constexpr int kDialogCameras = 64;
// Servers from this version on reset an output pin.
inline constexpr int32_t kOutputResetVersion = 7100;

// A pin's item in the I/O tree: pin << 24 | module << 16 | kind.
enum class PinKind : uint32_t { None = 0, Output = 1, Input = 2 };
struct PinItem {
    int module = 0;
    int pin = 0;
    PinKind kind = PinKind::None;
};
constexpr LPARAM PinItemData(PinItem item) noexcept {
    return static_cast<LPARAM>(static_cast<uint32_t>(item.pin) << 24 | static_cast<uint32_t>(item.module) << 16 |
                               static_cast<uint32_t>(item.kind));
}
// A module or group node reads as kind None.
constexpr PinItem PinItemOf(LPARAM data) noexcept {
    const auto word = static_cast<uint32_t>(data);
    const uint32_t kind = word & 0xFFFF;
    if (kind != 1 && kind != 2) return {};
    return {static_cast<int>((word >> 16) & 0xFF), static_cast<int>(word >> 24), static_cast<PinKind>(kind)};
}

// What the output buttons depend on.
struct OutputFacts {
    bool deviceMode = false;
    bool outputs = false;        // the output device is present
    bool inControl = false;      // the dialog holds (or asked for) the outputs; always in device mode
    bool granted = true;         // the server's last word on the hold (server mode)
    bool enabledOutput = false;  // the selected item is an output pin that is not dimmed
};
// Force (424) and reset (274).
bool PinButtonsEnabled(const OutputFacts& facts) noexcept;

// The count-down text: the seconds held, or waited for after `waitText`.
std::wstring HoldText(const OutputHold& hold, std::wstring_view waitText);

// The alarm tree's grouping: a date node per new date, a time node per new time under it.
class AlarmGrouping {
  public:
    struct Step {
        bool newDate;
        bool newTime;
    };
    Step Add(const std::wstring& date, const std::wstring& time);
    void Reset() { lastDate_.clear(), lastTime_.clear(); }

  private:
    std::wstring lastDate_;
    std::wstring lastTime_;
};

// The force button: reports its press and its release to the dialog. A press ends however the
// button lets go of the mouse (the button released, the capture taken by another window, the mode
// cancelled, the button disabled), and each press is reported released exactly once.
class IOButton final : public win::Window {
  public:
    void ReportTo(HWND target) noexcept { target_ = target, pressed_ = false; }
    bool Pressed() const noexcept { return pressed_; }

  private:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void LetGo() noexcept;
    HWND target_ = nullptr;
    bool pressed_ = false;
};

// The settings dialog's callback for the I/O control dialog: the pins' enabling is sent to the
// server, and an output pin reset. A command the server refused answers non-zero.
class IOCallBack final : public IOConfigCallBack {
  public:
    struct Parts {
        IOControl& io;
        // The dialog's mask block, as last read from the server, and its keeper once it is sent.
        std::function<streamclient::IOActiveMaskBlock()> masks;
        std::function<void(const streamclient::IOActiveMaskBlock&)> setMasks;
        std::function<void()> masksChanged;  // the dialog redims its pins
    };
    explicit IOCallBack(Parts parts) : p_(std::move(parts)) {}
    int Apply(const IOConfigState& state) override;

  private:
    Parts p_;
};

// An alarm line for the tree.
struct AlarmLine {
    std::wstring date;
    std::wstring time;
    std::wstring text;
};

class IODialog final : public win::Dialog {
  public:
    struct Parts {
        IOControl& io;
        core::ServerInformation& serverInfo;
        HIMAGELIST ioImages;
        HIMAGELIST alarmImages;
        // The dialog's mask block, kept by the owner (the library's thread updates it): read, filled
        // again from the server (false when it did not answer), and replaced.
        std::function<streamclient::IOActiveMaskBlock()> masks;
        std::function<bool()> readMasks;
        std::function<void(const streamclient::IOActiveMaskBlock&)> setMasks;
        // The server's address as the page set it, for the settings dialog.
        std::function<std::wstring()> serverAddress;
        // The control's input alarm words; none: every input normal.
        std::function<std::array<uint32_t, kMaxModules>()> inputAlarms;
        // The alarm lines that arrived since the last call.
        std::function<std::vector<AlarmLine>()> takeAlarms;
        // The dialog's window is made (with its handle) and destroyed (null); answers the cameras'
        // state icons at that moment, so that no change between the opening and the window is lost.
        std::function<std::array<int, kDialogCameras>(HWND)> windowChanged;
    };
    // What the control hands over at each opening.
    struct Opening {
        bool deviceMode = false;
        int32_t serverVersion = 0;
        uint32_t caps = 0;
    };

    explicit IODialog(Parts parts);

    void Open(const Opening& opening) { o_ = opening; }
    // Ends the dialog and the settings open over it; a forced output is let go of first.
    void Close() noexcept;

  private:
    void BindControls() override;
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    void ResetAlarms();
    void AddAlarm(const AlarmLine& line);
    void OpenSettings();
    void FillCameras();
    void FillTree();
    void LayOut();
    void SetButtons();
    void OnSelectionChanged();
    void StartControl();
    void StopControl();
    void OnTick();
    void PinCommand(PinAction action);
    void PressPin();
    void ReleasePin() noexcept;
    void DrawCamera(const DRAWITEMSTRUCT& item);
    void SetPinImages(PinKind kind, const std::array<uint32_t, kMaxModules>& words, int on, int off);
    void RefreshEnabled();
    void EnablePinButtons(bool enabled);
    bool ServerMode() const noexcept { return !o_.deviceMode; }
    bool Outputs() const noexcept { return (o_.caps & kCapOutputs) != 0; }
    PinItem SelectedPin() const;

    Parts p_;
    Opening o_;
    std::array<int, kDialogCameras> cameraIcons_{};
    IOButton force_;
    // The output pin the force button pressed, released whatever is selected by then.
    std::optional<PinItem> pressed_;
    bool inControl_ = false;
    bool timer_ = false;
    bool enabledOutput_ = false;
    // Each pin's tree item, by module and pin.
    std::array<std::array<HTREEITEM, kMaxPins>, kMaxModules> inputItems_{};
    std::array<std::array<HTREEITEM, kMaxPins>, kMaxModules> outputItems_{};
    HTREEITEM alarmRoot_ = nullptr;
    HTREEITEM dateItem_ = nullptr;
    HTREEITEM timeItem_ = nullptr;
    AlarmGrouping grouping_;
    // The settings dialog and what it is handed; the name table lives while this window does.
    IONameTable names_;
    IOCallBack callback_;
    IOConfigDialog settings_;
};

}  // namespace io
