// CSetupPTZ: the PTZ setup page of the server PTZ setup dialog. For one camera at a time it shows
// and edits the camera's PTZCameraSetup: whether PTZ is on, the dome, its address, speed and
// serial settings, with the lists the dome files give (setup_ini.h). It keeps the records of all
// cameras and the settings block with the preset names until the dialog saves them.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/ptz_records.h"
#include "ptz/preset_dialog.h"
#include "win/com.h"
#include "win/dialog.h"

namespace ptz {

inline constexpr int kSetupCameras = 64;

// What the page asks of the dialog it lives in.
class SetupPageOwner {
  public:
    // The dialog's Save: every camera's record to the server.
    virtual void OnSave() = 0;
    // The page's settings block to the server; false when it did not take it.
    virtual bool SendConfigBlock() = 0;
    // A reference that keeps the control alive while the page runs a modal loop.
    virtual win::ComPtr<IUnknown> KeepAlive() noexcept = 0;

  protected:
    ~SetupPageOwner() = default;
};

class CSetupPTZ final : public win::Dialog, private PresetNamesOwner {
  public:
    CSetupPTZ();

    void SetOwner(SetupPageOwner* owner) noexcept { owner_ = owner; }
    void SetLookOf(win::DialogLook look) { SetLook(std::move(look)); }
    // The "PTZ" folder of the install folder, where the dome files lie.
    void SetPTZFolder(std::wstring folder) { folder_ = std::move(folder); }
    void SetServerType(int32_t type) noexcept { serverType_ = type; }
    int32_t ServerType() const noexcept { return serverType_; }

    // 64-byte copies of camera i's record (cameras 0 to 63; others are ignored or read as zeros).
    void SetCameraSetup(int camera, const streamclient::PTZCameraSetup& setup) noexcept;
    streamclient::PTZCameraSetup GetCameraSetup(int camera) const noexcept;

    // The block as the server gave it (`read`), or a zeroed one when its read failed: such a block
    // is never offered for saving. Default names fill a block without names of its own.
    void SetConfigBlock(const streamclient::PTZSettingsBlock& block, bool read);
    const streamclient::PTZSettingsBlock& GetConfigBlock() const noexcept { return block_; }
    bool IsConfigBlockRead() const noexcept { return blockRead_; }

    // Every camera's record zeroed and the block marked unread: what an earlier login read is
    // never offered for saving to this server.
    void ForgetServerRecords();
    // At every connection: the dome list read again for the server's type.
    void ResetDomeList();
    // Camera `camera`'s record shown in the controls, and stored back as they show it.
    void ShowCameraSetup(int camera);
    void DisableAll();
    void EnableCheck();
    bool SaveConfigBlock() { return owner_ && owner_->SendConfigBlock(); }

    int CurrentCamera() const noexcept { return camera_; }
    int DomePresetCount() const noexcept { return presetCount_; }

    // The preset dialog, modal, for the current camera.
    void OnPresetSetup();
    // While the preset dialog's loop runs, this page's code is on the stack: it must outlive it.
    bool IsPresetDialogOpen() const noexcept { return presets_ != nullptr; }
    // Ends the preset dialog, if open, as Cancel does.
    void EndPresetDialog() noexcept;

  private:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // PresetNamesOwner
    streamclient::PTZSettingsBlock& PresetBlock() override { return block_; }
    int PresetCamera() override { return camera_; }
    bool PresetBlockRead() override { return blockRead_; }
    bool SendPresetBlock() override { return SaveConfigBlock(); }

    void LoadDomeIni(int camera);
    void StoreCameraSetup(int camera);
    void EnableControls(bool on);
    void EnableSerialControls(bool on);
    void OnEnable();
    void OnSaveClicked();
    std::wstring Text(std::wstring_view key) const;

    SetupPageOwner* owner_ = nullptr;
    std::wstring folder_;
    int camera_ = 0;
    int presetCount_ = 16;
    int32_t serverType_ = 0;
    bool ptSpeed_ = false;
    bool blockRead_ = false;
    CVSPresetDlg* presets_ = nullptr;  // the open preset dialog
    std::array<streamclient::PTZCameraSetup, kSetupCameras> records_{};
    streamclient::PTZSettingsBlock block_{};
};

}  // namespace ptz
