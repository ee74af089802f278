// CAudioDataRateDlg: the stream-settings window's audio page. Per direction its Enable box, codec
// combo, volume slider (device mode) and live wave display; in server mode the audio-mode combo.
// While the page is active a 200 ms timer redraws both waves from the audio channel's level
// buffers, which it only tries to lock.
#pragma once

#include <windows.h>

#include <array>

#include "core/connection_settings.h"
#include "media/rate_page_site.h"
#include "win/dialog.h"
#include "win/guarded.h"
#include "win/mac_slider.h"

namespace media {

// The sliders' colours while they can be used, and while they can't.
struct SliderColours {
    COLORREF face, highlight, window;
};
inline constexpr SliderColours kSliderEnabled{0x00F3F3, 0xFF4040, 0xFFC4C4};
inline constexpr SliderColours kSliderDisabled{0xE4E4E4, 0x414141, 0xF3F3F3};
void PaintSlider(win::CMacSliderCtrl& slider, bool enabled);

class CAudioDataRateDlg final : public win::Dialog {
  public:
    static constexpr UINT_PTR kWaveTimer = 1;
    static constexpr UINT kWaveMs = 200;

    CAudioDataRateDlg(RatePageSite& site, win::DialogLook look);

    // Refreshed at every showing from the current camera; nothing without server information.
    void Init(core::DeviceMode mode);
    // A direction on or off: its Enable box, display, slider and codec combo.
    void SetDirection(AudioDirection direction, bool on);
    // Shown: the wave timer runs; hidden: it stops.
    void Activate(bool active);
    bool IsActive() { return *active_.Lock(); }

  private:
    struct Direction {
        int enable, codec, volume, wave, rate;
        bool gate = false;  // the server lets the codec be chosen
        int codecCount = 0;
        bool displayOn = false;
    };

    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    Direction& Of(AudioDirection direction) noexcept { return directions_[static_cast<int>(direction)]; }
    win::CMacSliderCtrl& SliderOf(AudioDirection direction) noexcept {
        return direction == AudioDirection::Speaker ? speakerVolume_ : microphoneVolume_;
    }
    void OnCommand(int id, int code);
    void SelectCodec(int32_t kind, int32_t type);
    void DrawWaves();
    void DrawWave(AudioDirection direction, HDC dc, const RECT& area);

    RatePageSite& site_;
    core::DeviceMode mode_ = core::DeviceMode::Server;
    int32_t serverType_ = 0;
    std::array<Direction, 2> directions_;
    win::CMacSliderCtrl speakerVolume_, microphoneVolume_;
    win::Guarded<bool> active_;  // the page lock: whether the page is shown
};

}  // namespace media
