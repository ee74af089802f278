// The objects a layout needs, made in their order, for the fixtures that test the layout and what
// drives it.
#pragma once

#include <atomic>

#include "core/color_static.h"
#include "core/connection_settings.h"
#include "media/image_size.h"
#include "media/layout.h"
#include "media/video_window.h"
#include "win/guarded.h"

#include "fake_site.h"

namespace test {

struct LayoutRig {
    std::atomic<bool> closing_{false};
    media::ViewState state_{closing_};
    FakeSite site_;
    struct : media::VideoMouseSink {
        void OnVideoMouse(core::EventId, WPARAM, int, int) override {}
        IUnknown* KeepOwnerAlive() noexcept override { return nullptr; }
    } mouse_;
    media::CCurWnd video_{state_, mouse_, false};
    core::ColorStatic caption_;
    media::ImageSize image_;
    win::Guarded<core::ConnectionSettings> connection_;
    media::Layout layout_{video_, caption_, image_, state_, connection_, site_};
};

}  // namespace test
