// CVideoDataRateDlg: the stream-settings window's video page: codec, resolution and quality of the
// current camera's stream, the smoothness slider (frames the client library skips), and the
// camera's defog and stabilizer switches.
#pragma once

#include <windows.h>

#include "core/connection_settings.h"
#include "media/rate_page_site.h"
#include "win/dialog.h"
#include "win/guarded.h"
#include "win/mac_slider.h"

namespace media {

class CVideoDataRateDlg final : public win::Dialog {
  public:
    // Servers from this version on let quality and smoothness be chosen here.
    static constexpr int32_t kStreamChoiceVersion = 6100;

    CVideoDataRateDlg(RatePageSite& site, win::DialogLook look);

    // Refreshed at every showing from the current camera and stream.
    void Init(core::DeviceMode mode);
    // The defog and stabilizer boxes: usable only when `enable` (the server and the user's right
    // allow it) and the camera can do them.
    void EnableImageOptions(bool enable);
    void Activate(bool active) { *active_.Lock() = active; }

  private:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void OnCommand(int id, int code);
    // The resolutions of the codec selected, the first selected.
    void FillResolutions();
    void SelectCodecItem(int32_t codec);
    void SelectCurrentSize();
    void SetSliderState(bool enabled, int frameSkip);
    int32_t SelectedCodec();
    FrameSize SelectedResolution();

    RatePageSite& site_;
    core::DeviceMode mode_ = core::DeviceMode::Server;
    std::optional<CameraCaps> caps_;
    win::CMacSliderCtrl smoothness_;
    win::Guarded<bool> active_;
};

}  // namespace media
