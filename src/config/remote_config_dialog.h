// CRemoteCfgDlg: the modal tab dialog in which the user edits the connected server's settings.
// One object lives as long as the control and is reused at every opening; its pages are child
// dialogs made when it opens and destroyed when it closes. The mode decides the tabs and pages:
// server mode (camera image, recording, I/O monitoring and schedule), device mode (camera image,
// server status, firmware upgrade), or the firmware upgrade alone.
//
// The client library's callback thread reaches the pages (the status report, the server's
// recording, monitoring and schedule reports, the camera page's video) and the presenting thread
// the camera page's preview; the page lock guards the pointers, and a page is used only while its
// pointer is held under it.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "config/camera_page.h"
#include "config/config_site.h"
#include "config/firmware_page.h"
#include "config/io_page.h"
#include "config/record_page.h"
#include "config/status_page.h"
#include "io/io_control.h"
#include "link/remote_config_sink.h"
#include "platform/info_blocks.h"
#include "win/dialog.h"
#include "win/guarded.h"

namespace config {

// The dialog's modes; any other value gives a dialog without tabs or pages.
inline constexpr int32_t kServerModeDialog = 0;
inline constexpr int32_t kDeviceModeDialog = 1;
inline constexpr int32_t kFirmwareDialog = 4300;

// The five pages, in the order the dialog destroys them.
enum class Page : int { Camera, Record, IO, Firmware, Status, None };

// The tabs of a mode, left to right, with their language keys. The camera tab is left out when
// the camera page is not shown (a display mode other than the control's own drawing).
struct TabRow {
    Page page;
    const wchar_t* key;
};
std::span<const TabRow> TabsOf(int32_t mode, bool cameraTab) noexcept;
// The page a selected tab shows; Page::None for an index without a tab.
Page PageOfTab(int32_t mode, bool cameraTab, int selected) noexcept;

// Where a page lies in the tab control: below the first tab's header, a pixel up and left, to a
// pixel short of the client edges.
RECT PagePlace(const RECT& firstHeader, const RECT& tabClient) noexcept;

// The rights a user holds on the camera image page (and, for the pages of recording, monitoring
// and schedule, the others): the rights word counts only while the server left the guard words
// untouched.
struct ConfigRights {
    bool camera = false;
    bool startRecord = false, stopRecord = false;
    bool startSchedule = false, stopSchedule = false;
};
ConfigRights RightsOf(const streamclient::UserRightsBlock& rights,
                      const streamclient::RightsGuardBlock& guard) noexcept;

// The reply block of client command 16: a sized block with room for its 16-bit answer.
struct PageQuery16Block {
    uint32_t count = sizeof(uint16_t);
    uint16_t reply = 0;
};

class CRemoteCfgDlg final : public win::Dialog, public link::RemoteConfigSink {
  public:
    explicit CRemoteCfgDlg(ConfigSite& site);
    ~CRemoteCfgDlg() override;

    // Before every opening.
    void SetMode(int32_t mode) noexcept { mode_ = mode; }
    // Copied in server mode only.
    void SetUserRights(const streamclient::UserRightsBlock& rights) noexcept;
    // The modal run over the control's window in `mode`, the rights read in server mode first.
    // Returns when the dialog closes.
    void Open(int32_t mode);
    // The menu command and ShowRemoteCfgDlg: the dialog in the control's own mode (server or
    // device); 0 when it has closed.
    int32_t ShowRemoteCfgDlg();
    // SetInfo's dialog in the mode given (4300: the firmware upgrade alone); 0 when it has closed.
    int32_t ShowInMode(int32_t mode);
    // The dispatch method: one camera attribute without the page.
    bool AdjustCamAttribute(int16_t iCmd, int32_t iValue, int32_t /*iReserve*/) {
        return AdjustCameraAttribute(site_, iCmd, iValue);
    }
    bool IsOpen() const noexcept { return open_; }

    // Any thread: WM_CLOSE to the open dialog, unless the FixSize property is set, the control is
    // closing or a firmware upgrade page exists.
    void CloseRemoteCfgDlg() noexcept;
    // The client library's thread: a report of the server's recording, monitoring or schedule to
    // the open page that shows it.
    void OnServerStateReport(const io::ServerStateReport& report) noexcept;
    // The presenting thread: the frame to the camera page while it is shown.
    void FeedCameraCfgPreview(const BITMAPINFOHEADER& header, const void* pixels) noexcept;

    // link::RemoteConfigSink
    void CloseForLinkEnd() noexcept override { CloseRemoteCfgDlg(); }
    void OnRemoteConfigData(const streamclient::RemoteConfigReply& reply) noexcept override;
    void SetVideoPresent(bool present) noexcept override;

  private:
    struct Pages {
        std::unique_ptr<CCamCfgDlg> camera;
        std::unique_ptr<CRecordCfgDlg> record;
        std::unique_ptr<CIOCfgDlg> io;
        std::unique_ptr<CFramewareUpDlg> firmware;
        std::unique_ptr<CVSStaDlg> status;
    };

    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    bool CameraTab();
    void CreatePages();
    void LoadServerMode(CCamCfgDlg* camera, CRecordCfgDlg* record, CIOCfgDlg* io);
    void LoadDeviceMode(CCamCfgDlg* camera, CVSStaDlg* status);
    void ShowSelectedPage();
    void OnDestroy();
    static void PostTo(win::Dialog* page, UINT msg) noexcept;

    ConfigSite& site_;
    std::atomic<bool> open_{false};
    // The dialog's window as the other threads read it: set at initialisation, cleared at the end.
    std::atomic<HWND> shown_{nullptr};
    int32_t mode_ = kServerModeDialog;
    bool cameraTab_ = true;
    streamclient::UserRightsBlock rights_{};  // zero until read: an unanswered query grants nothing
    streamclient::CameraImageBlock camera_{};
    streamclient::RightsGuardBlock guard_{};
    streamclient::RecordMaskBlock record_{};
    std::array<uint8_t, 8> monitor_{}, schedule_{};
    bool rightsValid_ = false;
    PageQuery16Block query16_;
    ServerStatusBlock status_{};
    // Changed only on the user-interface thread, which may use a page it took out under the lock
    // after letting the lock go: no other thread destroys one.
    win::Guarded<Pages> pages_;
};

}  // namespace config
