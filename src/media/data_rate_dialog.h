// CDataRateDlg: the stream-settings window, a modeless tabbed dialog over the video page and the
// audio page (device mode has the audio page alone). Made hidden the first time it is needed and
// kept to the control's end; each showing refreshes the pages. Closing it only hides it.
#pragma once

#include <windows.h>

#include <memory>

#include "core/connection_settings.h"
#include "media/audio_rate_page.h"
#include "media/rate_page_site.h"
#include "media/video_rate_page.h"
#include "win/dialog.h"

namespace media {

// The tabs: video first in server mode; device mode has only the audio tab.
enum class RateTab : int { Video = 0, Audio = 1 };

class CDataRateDlg final : public win::Dialog {
  public:
    CDataRateDlg(RatePageSite& site, win::DialogLook look);
    ~CDataRateDlg() override;

    // Made hidden, owned by the control's window.
    bool CreateHidden(HWND owner);
    // The pages made once and refreshed, the tabs of the mode, the tab `tab` selected.
    void Init(core::DeviceMode mode, RateTab tab);
    void EnableImageOptions(bool enable);
    // Shown with its pages active; hidden with them stopped.
    void Show();
    void Hide();

    bool IsShown() const noexcept { return IsWindow() && ::IsWindowVisible(Hwnd()); }
    int TabCount() const noexcept;

  private:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void ShowSelectedPage();
    void Place(win::Dialog& page);
    void Forward(win::Dialog* page, UINT msg, WPARAM wp, LPARAM lp) noexcept;

    RatePageSite& site_;
    core::DeviceMode mode_ = core::DeviceMode::Server;
    std::unique_ptr<CAudioDataRateDlg> audio_;
    std::unique_ptr<CVideoDataRateDlg> video_;
};

}  // namespace media
