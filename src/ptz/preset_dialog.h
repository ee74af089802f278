// CVSPresetDlg: the preset-name dialog of the server PTZ setup. It edits the names of one camera's
// section of the settings block that its owner (the setup page) holds, eight names a page, and has
// the owner send the whole block when the user saves. The rules of the block it writes are plain
// functions beside it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/ptz_records.h"
#include "win/dialog.h"

namespace ptz {

// The camera section of the block that holds a camera's names: cameras 8 and above share section 0.
int SectionOf(int camera) noexcept;
// The names the page fills in: "Preset 1" .. "Preset 16" (with the translated "IDS_PTZ_PRESET"),
// for presets 1 to 16 of sections 0 to 3, where a name is empty.
void FillDefaultPresetNames(streamclient::PTZSettingsBlock& block, std::wstring_view presetText);
// Whether a block read from the server has no names of its own: the first names of sections 0 and 1 empty.
bool HasNoPresetNames(const streamclient::PTZSettingsBlock& block) noexcept;
// What the dialog writes into the block before it is sent: the magic, camera count 4 and preset
// count 16 in sections 0 to 3, whatever was read; a camera numbered 8 or above is marked as the
// block's single camera in section 0, and for cameras 0 to 7 that mark is cleared.
void PrepareBlockForSave(streamclient::PTZSettingsBlock& block, int camera) noexcept;
// Whether the edit of the preset with 0-based index `preset` takes a name, for a dome of `presetCount`.
constexpr bool PresetEditEnabled(int preset, int presetCount) noexcept {
    return preset <= presetCount;
}

inline constexpr int kPresetsPerPage = 8;
inline constexpr int kPresetPages = 2;
inline constexpr int kPresetNameEditChars = 20;
inline constexpr int kPresetCameraCount = 4;    // what the dialog writes as the block's camera count
inline constexpr int kPresetWrittenCount = 16;  // what it writes as sections 0 to 3's preset count

// What the dialog edits, as its owner gives it.
class PresetNamesOwner {
  public:
    virtual streamclient::PTZSettingsBlock& PresetBlock() = 0;
    virtual int PresetCamera() = 0;
    // False when the block was never read from the server: it is then not offered for saving, as
    // it would write zeros and default names over every camera's speeds and names.
    virtual bool PresetBlockRead() = 0;
    // Sends the whole block; false when the server did not take it.
    virtual bool SendPresetBlock() = 0;

  protected:
    ~PresetNamesOwner() = default;
};

class CVSPresetDlg final : public win::Dialog {
  public:
    CVSPresetDlg();

    void SetOwner(PresetNamesOwner& owner, win::DialogLook look);
    void SetPresetCount(int count) noexcept { presetCount_ = count; }

    // For tests: the page shown (0 or 1).
    int CurrentPage() const noexcept { return page_; }

  private:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void OnPage();
    void StoreNames();
    void OnSave();

    PresetNamesOwner* owner_ = nullptr;
    int page_ = 0;
    bool initialized_ = false;
    int presetCount_ = 16;
};

}  // namespace ptz
