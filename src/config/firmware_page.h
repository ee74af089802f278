// The firmware page of the remote-configuration dialog (template 318): the user picks an image
// file, the page checks its header against the connected device and shows its version, and on
// confirmation hands the client library the upgrade request (SetInfo 64). The library posts its
// progress and status here; the page shows them as lines and on the gradient bar. SetInfo 65
// stops an upgrade, and always goes when the page is destroyed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/config_site.h"
#include "win/dialog.h"
#include "win/progress_bar.h"

namespace config {

// The first 32 bytes of an image file, of which the page reads three words.
struct FirmwareImageHeader {
    int32_t records = 0;  // records of 36 bytes that follow the header
    int32_t productId = 0;
    int32_t version = 0;
};
inline constexpr size_t kFirmwareHeaderBytes = 32;

// The product id a device type's images carry; nothing for a type that accepts any.
std::optional<int32_t> ExpectedProductId(int32_t deviceType) noexcept;
// The header of the file at `path`; nothing when it cannot be opened or is shorter than the header.
std::optional<FirmwareImageHeader> ReadFirmwareHeader(const std::wstring& path);
// "v1.02 2010-01-15" for 102100115: the last six decimal digits are YYMMDD, the two before them
// the minor version, the rest the major version.
std::wstring FormatVersion(int32_t version);
// The request carries the path in ANSI in a field of 256 bytes: a path that a cut or the code page
// would change would name another file, or none.
bool FitsRequestPath(const std::wstring& path);
// The bar's position for `sent` bytes of `total`: 0 to 100; nothing for a total of 0.
std::optional<int> BytesBarPosition(uint32_t sent, uint32_t total) noexcept;

class CFramewareUpDlg final : public win::Dialog {
  public:
    explicit CFramewareUpDlg(ConfigSite& site);

    // Checks the image file and, when it may be used, shows its version and name and enables
    // Update; otherwise the file error. True when the file may be used.
    bool CheckFirmwareFile(const std::wstring& path, const std::wstring& fileName);

    bool Upgrading() const noexcept { return upgrading_; }

  private:
    void BindControls() override;
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    void OnBrowse();
    void OnUpgrade();
    void OnCancel();
    void OnDestroy();
    void OnFileError();
    void OnUpgradeProgress(LPARAM lp);
    void OnUpgradeStatus(WPARAM code, LPARAM lp);

    void AppendLine(const std::wstring& line);
    void AppendText(std::wstring_view key) { AppendLine(site_.Text(key)); }
    void ClearLines();
    void Enable(int id, bool on) const noexcept { ::EnableWindow(Item(id), on ? TRUE : FALSE); }

    ConfigSite& site_;
    win::KRProgressCtrl bar_;
    bool browseReady_ = true;
    bool upgrading_ = false;
    std::wstring fileName_;
    std::wstring path_;
    uint32_t total_ = 0;  // of the upload, as the library reported it
};

}  // namespace config
