// One panel: its floating window, the picture buttons in it, and the rule that a held move always
// gets its stop. The window and everything in it belong to the thread that made it; the state that
// other threads set (the count-down, the options) is stored under a lock and applied there.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "domectl/layout.h"
#include "platform/domectl.h"
#include "win/guarded.h"
#include "win/handle.h"
#include "win/locks.h"
#include "win/window.h"

namespace domectl {

class Panel;

// The sink and the rule that none is called after it is let go: a call holds the slot's lock
// (recursive, so that a sink may delete the panel that calls it); Set takes it.
class SinkSlot {
  public:
    void Set(CPCDCallBack* sink) noexcept;
    void Event(int type, int a, int b) noexcept;
    void Close() noexcept;

  private:
    win::RecursiveMutex mutex_;
    CPCDCallBack* sink_ = nullptr;
};

// A picture button: it draws itself and tells the panel of presses and releases. A press that
// ends in any way (let go, the pointer gone off the button, the capture lost, the button
// disabled or destroyed) is reported as a release exactly once.
class PictureButton final : public win::Window {
  public:
    PictureButton(Panel& panel, const ButtonDef& def) : panel_(panel), def_(def) {}
    ~PictureButton() override;

    HWND Make(HWND parent, const RECT& rect);
    void SetPicture(win::UniqueBitmap picture) noexcept;
    void SetChecked(bool checked) noexcept;
    const ButtonDef& Def() const noexcept { return def_; }

  protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

  private:
    void Press() noexcept;
    void EndPress(bool inside) noexcept;
    void Paint(HDC dc, const RECT& rc) noexcept;

    Panel& panel_;
    const ButtonDef& def_;
    win::UniqueBitmap picture_;
    bool pressed_ = false;
    bool checked_ = false;
};

// What other threads hand the window.
struct PanelInbox {
    std::string timeText = "0000";
    COLORREF timeColour = kTimeRunning;
    bool haveOptions = false, haveCaps = false;
    std::string cameraName;
    bool hasPtz = true;
    std::vector<std::string> presets;
    std::array<std::int32_t, 12> caps{};
    std::vector<std::string> tours;
    std::vector<int> commands;  // pcdCommand's, in order
};

class Panel final : public win::Window, public std::enable_shared_from_this<Panel> {
  public:
    Panel(int camera, std::wstring resourceFolder, const PTZPanelCreateParams& params);
    ~Panel() override;

    // Makes and shows the window on the calling thread; false when it can't be made.
    bool Open();

    // Any thread.
    void SetSink(CPCDCallBack* sink) noexcept { sink_.Set(sink); }
    void SetTime(const char* text) noexcept;
    void SetTimeColour(COLORREF colour) noexcept;
    void SetOptions(const PTZPanelOptions* options, const PTZPanelCaps* caps) noexcept;
    void Command(int command) noexcept;
    // The held move's stop, the sink let go, the window destroyed (at once when the window's
    // thread calls outside a sink call, else posted to the window).
    void Delete() noexcept;
    HWND Handle() const noexcept { return window_.load(); }

    // From the buttons, on the window's thread.
    void ButtonPressed(const PictureButton& button) noexcept;
    void ButtonReleased(const PictureButton& button, bool inside) noexcept;

  protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void OnFinalMessage() override;

  private:
    void MakeChildren();
    void ApplyInbox() noexcept;
    void ApplyEnabling() noexcept;
    void Fire(int type, int a, int b) noexcept;
    // Ends a held move with its stop; any thread.
    void ReleaseHeld() noexcept;
    void SetPowered(bool on, bool report) noexcept;
    void HidePanel() noexcept;
    void PaintTime(HDC dc) noexcept;
    void OnCommand(int id, int code) noexcept;
    void Post() noexcept;
    bool Available(int capability) const noexcept;

    const int camera_;
    const std::wstring folder_;
    const PTZPanelCreateParams params_;
    SinkSlot sink_;
    win::Guarded<PanelInbox> inbox_;
    std::atomic<HWND> window_{nullptr};
    DWORD thread_ = 0;
    std::shared_ptr<Panel> self_;           // the window's hold on its object, until its last message
    std::atomic<int> sinkCalls_{0};         // sink calls under way on the window's thread
    std::atomic<bool> applyPosted_{false};  // kApplyMessage is on its way

    // The move being held: its stop's event, under heldMutex_ (any thread may end it).
    std::mutex heldMutex_;
    int heldStop_ = 0;

    // The window's thread only.
    std::vector<std::unique_ptr<PictureButton>> buttons_;
    HWND tooltip_ = nullptr;
    win::UniqueFont font_, digitsFont_;
    Layout layout_{};
    std::atomic<int> speed_{kDefaultSpeed};
    std::atomic<bool> powered_{false};
    bool auxOn_ = false;
    bool hasPtz_ = true;
    std::array<std::int32_t, 12> caps_{};
    int presetCount_ = 0, tourCount_ = 0;
    std::string timeText_ = "0000";
    COLORREF timeColour_ = kTimeRunning;
};

}  // namespace domectl
