// A configuration site that answers every call as a control without a server would: nothing is
// sent, nothing read, no rights. The pages' tests and demo override what their page or dialog uses.
#pragma once

#include "config/config_site.h"

namespace config {

class QuietConfigSite : public ConfigSite {
  public:
    win::DialogLook Look() override {
        return {.text = [this](std::wstring_view key) { return Text(key); }};
    }
    std::wstring Text(std::wstring_view key) override { return std::wstring(key); }
    int ShowMessage(HWND, std::wstring_view, UINT) override { return IDOK; }
    bool SendBlock(streamclient::InfoCode, void*) override { return false; }
    bool Query(streamclient::InfoCode, void*) override { return false; }
    std::wstring HostText() override { return {}; }
    int32_t CurrentCamera() override { return 0; }
    HIMAGELIST SmallImages() override { return nullptr; }
    int32_t DisplayMode() override { return 0; }

    std::vector<ServerCamera> ServerCameras() override { return {}; }

    bool IsDeviceMode() noexcept override { return false; }
    bool FixSize() noexcept override { return false; }
    bool IsClosing() noexcept override { return false; }
    bool SendCommand(streamclient::InfoCode, void*) override { return false; }
    void PostServerChange(uint32_t) noexcept override {}
    HWND ControlWindow() noexcept override { return nullptr; }
    IUnknown* KeepOwnerAlive() noexcept override { return nullptr; }
    int32_t ServerVersion() noexcept override { return 0; }
    bool HasCameraSettingsRight() noexcept override { return false; }

    int32_t PlayState() override { return 0; }
    int32_t DeviceType() override { return -1; }
    void DisconnectStep() override {}
    std::wstring ResolvedHost() override { return {}; }
    int32_t CommandPort() override { return 0; }
    std::wstring DecodedUser() override { return {}; }
    std::wstring DecodedPassword() override { return {}; }
    void SetFirmwarePageOpen(bool) override {}
    void SetUpgradeInProgress(bool) override {}
    bool StopFirmwareUpgrade() override { return false; }

    ServerEnables LastServerEnables() override { return {}; }
};

}  // namespace config
