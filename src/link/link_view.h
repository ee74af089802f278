// What SetInfo, GetInfo, the rights checks and the menus read of the server link: the link's
// state, the status and play state, and the connection settings. Every reading is current when it
// is made; none is kept.
#pragma once

#include <cstdint>

#include "core/connection_settings.h"
#include "core/connection_status.h"
#include "link/link_state.h"
#include "win/guarded.h"

namespace link {

class LinkView {
  public:
    LinkView(const LinkState& state, const core::ConnectionStatus& status,
             win::Guarded<core::ConnectionSettings>& connection) noexcept
        : state_(state), status_(status), connection_(connection) {}

    // The control link's server index, the first argument of the control's own commands.
    int32_t ServerIndex() const noexcept { return state_.serverIndex; }
    bool HasControlLink() const noexcept { return ServerIndex() >= 0; }
    int32_t ServerVersion() const noexcept { return state_.serverVersion; }
    bool RsaFailed() const noexcept { return state_.rsaFailure; }
    int32_t RefusalCode() const noexcept { return state_.refusalCode; }

    bool IsPlaying() const noexcept { return status_.IsPlay(); }
    bool IsSessionUsable() const noexcept { return status_.IsSessionUsable(); }

    struct Reading {
        int32_t camera;  // negative: none
        core::CameraList list;
        bool deviceMode;
        bool loggedIn;
    };
    Reading Read() const {
        auto c = connection_.Lock();
        return {c->camera, c->cameraList, c->device.mode == core::DeviceMode::Device, c->loggedIn};
    }
    int32_t CurrentCamera() const { return Read().camera; }
    bool IsDeviceMode() const { return Read().deviceMode; }
    bool IsLoggedIn() const { return Read().loggedIn; }

  private:
    const LinkState& state_;
    const core::ConnectionStatus& status_;
    win::Guarded<core::ConnectionSettings>& connection_;
};

}  // namespace link
