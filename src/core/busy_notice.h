// The busy notice: while a command to the server runs, a small dialog with a running bar and a
// text, shown by a thread of its own so that it keeps moving while the user-interface thread waits
// for the server.
//
// The notice's thread reaches nothing of the control: each notice gets a state of its own, which
// the thread and the control own jointly, and the thread makes its own copy of the font. So a
// notice whose thread outlives the control's wait for it touches nothing that was freed.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "win/dialog.h"
#include "win/handle.h"
#include "win/progress_bar.h"
#include "win/thread.h"

namespace core {

// What one notice's thread and the control share.
struct NoticeState {
    std::wstring text;
    std::optional<LOGFONTW> font;
    bool rightToLeft = false;
    RECT over{};  // screen rectangle to centre on; empty: the middle of the work area
    UINT tickMs = 500;
    // 1 ends the notice on the next tick, above 1 counts down one a tick, below 1 becomes 1.
    std::atomic<int> closeCounter{0};
};

// Dialog 308: a bar that runs on a timer (500 ms unless set otherwise), ending when its close
// counter says so.
class CProgress : public win::Dialog {
  public:
    static constexpr UINT_PTR kTickTimer = 1;  // WM_TIMER's identifier for a tick

    explicit CProgress(std::shared_ptr<NoticeState> state);
    // On the notice's thread: shows the notice and runs its messages until it ends.
    void Run();

  private:
    void BindControls() override;
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void Tick();
    void Place();

    std::shared_ptr<NoticeState> state_;
    win::UniqueFont font_;
    win::KRProgressCtrl bar_;
    int barPosition_ = 0;
};

class BusyNotice {
  public:
    struct Setup {
        win::TextLookup text;
        HFONT font = nullptr;  // copied; need not outlive the constructor
        bool rightToLeft = false;
        std::function<HWND()> window;  // the window to show over, asked on each showing
        std::chrono::milliseconds closeWait{5000};
        std::chrono::milliseconds tick{500};  // the bar's step, and the close counter's
    };

    explicit BusyNotice(Setup setup);
    BusyNotice(const BusyNotice&) = delete;
    BusyNotice& operator=(const BusyNotice&) = delete;
    ~BusyNotice() { Close(); }

    // On the user-interface thread: closes a notice still shown (waiting for its thread up to the
    // close wait) and shows a new one with the key's text.
    void ShowDataSending(std::wstring_view key);
    // The present notice's close counter: 2 after a command ends it one to two ticks later.
    void SetProgressValue(int value) noexcept;
    // Asks the notice to close and waits for its thread up to the close wait. A thread that does
    // not end in time is let go; it ends by itself on its next tick.
    void Close() noexcept;

  private:
    Setup setup_;
    std::optional<LOGFONTW> font_;
    std::shared_ptr<NoticeState> state_;
    win::Thread thread_;
};

}  // namespace core
