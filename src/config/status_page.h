// CVSStaDlg: the server status page of the device-mode remote configuration: under the server's
// address, whether the device's links to its two monitoring stations are up. The state comes from
// the dialog's load and from the server's own reports.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "config/config_site.h"
#include "win/dialog.h"
#include "win/guarded.h"

namespace config {

// The status block as the server sends it; the page reads one bit of bytes 3 and 4.
using ServerStatusBlock = std::array<uint8_t, 8>;

// The tree's images in the control's small image list.
enum StatusImage : int { kImageLinkUp = 1, kImageLinkDown = 10, kImageServer = 20 };

// One line under the server: its text and image.
struct StatusLine {
    std::wstring text;
    int image;
};
// The two station lines of `block`, with the language's texts for "connected" and "disconnected".
std::array<StatusLine, 2> StatusLines(const ServerStatusBlock& block, const std::wstring& connected,
                                      const std::wstring& disconnected);

class CVSStaDlg final : public win::Dialog {
  public:
    explicit CVSStaDlg(ConfigSite& site);
    ~CVSStaDlg() override;

    // Any thread (the library's under the dialog's page lock): the block is copied; the caller
    // posts WM_CFG_REFRESH_STATUS.
    void SetStatus(const ServerStatusBlock& block) noexcept { *status_.Lock() = block; }

  private:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void FillTree();

    ConfigSite& site_;
    win::Guarded<ServerStatusBlock> status_;
};

}  // namespace config
