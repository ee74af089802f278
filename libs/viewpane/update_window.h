// The viewer's online-update window, opened by the toolbar's update item: which server the check
// goes to, what the last check or download found, how far a download has come, and the buttons
// that ask the control for a check, the update itself and a stop. A small modeless dialog of the
// library's own; what it asks for is handed to the pane, which tells the control from its own
// window procedure. The server's password is kept for the control and never shown.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/updater.h"
#include "win/dialog.h"
#include "win/progress_bar.h"

namespace viewpane {

// What the window shows, copied from the pane's state.
struct UpdateView {
    bool serverKnown = false;  // the control handed a descriptor (VI_UPDATE_SERVER)
    bool pageServer = false;   // the page's, not the installation's default
    std::wstring server;       // host and port
    std::optional<updater::UpdateReport> report;
    std::optional<updater::UpdateProgress> progress;
    bool busy = false;     // a check or download asked for and not reported yet
    bool refused = false;  // the control took no check
};

// The texts of the window: the server line, the status of a report, of a progress record.
std::wstring UpdateServerText(const UpdateView& view);
std::wstring UpdateReportText(const updater::UpdateReport& report);
std::wstring UpdateProgressText(const updater::UpdateProgress& progress);
// The bar's position in percent: 100 once every byte is down, 0 while nothing is known.
int UpdateProgressPercent(const updater::UpdateProgress& progress) noexcept;

enum class UpdateAction { Check, Start, Stop };

class UpdateWindow final : public win::Dialog {
  public:
    using Handler = std::function<void(UpdateAction)>;
    explicit UpdateWindow(Handler handler);

    // Opens the window (or brings it forward) beside `anchor`'s top left, owned by its top-level
    // window.
    bool Open(HWND anchor, const UpdateView& view);
    void Close() noexcept { End(IDCANCEL); }
    void Show(const UpdateView& view);

  protected:
    void BindControls() override;
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

  private:
    Handler handler_;
    UpdateView view_;
    win::KRProgressCtrl bar_;
};

}  // namespace viewpane
