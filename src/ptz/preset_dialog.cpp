/*
 * Edits one camera's preset names directly in the settings block its owner holds, and has the
 * owner send that block on save. OnInitDialog shows the first page through OnPage; from then on a
 * change in a name edit makes StoreNames copy the shown page into the block, so turning the page
 * needs no storing step. OnSave stores once more, has PrepareBlockForSave set the remaining fields
 * and closes the dialog only when the owner reports success. SetOwner has to come before the
 * dialog opens: without an owner no name is shown or stored.
 */
#include "ptz/preset_dialog.h"

#include <algorithm>
#include <array>
#include <span>

#include "ptz_setup_ids.h"
#include "win/text.h"

namespace ptz {

namespace {

using streamclient::PTZCameraSection;
using streamclient::PTZSettingsBlock;

constexpr int kDefaultNamedSections = 4;
constexpr int kDefaultNamedPresets = 16;
// One byte of a slot is kept for the closing zero.
constexpr int kMaxNameChars = static_cast<int>(streamclient::kPTZPresetNameBytes) - 1;

constexpr win::DialogText kTexts[] = {
    {win::Dialog::kCaption, L"IDS_PTZ_PRESET"},
    {IDC_PRESET_SAVE, L"IDS_SAVE"},
    {IDCANCEL, L"IDS_BUTTON_CANCEL"},
};

PTZCameraSection& SectionFor(PTZSettingsBlock& block, int camera) {
    return block.sections[static_cast<size_t>(SectionOf(camera))];
}

}  // namespace

// A number outside the sections falls back to 0, so the result can be used as an index unchecked:
// with 8 sections, camera 7 gives 7, while 8 and -1 both give 0.
int SectionOf(int camera) noexcept {
    return camera >= 0 && camera < static_cast<int>(streamclient::kPTZSections) ? camera : 0;
}

void FillDefaultPresetNames(PTZSettingsBlock& block, std::wstring_view presetText) {
    for (int s = 0; s < kDefaultNamedSections; ++s)
        for (int p = 0; p < kDefaultNamedPresets; ++p) {
            const std::wstring name = std::wstring(presetText) + L" " + std::to_wstring(p + 1);
            auto& slot = block.sections[static_cast<size_t>(s)].presetNames[static_cast<size_t>(p)];
            // A name the server has is kept: the defaults only fill what is empty.
            if (slot[0] != '\0') continue;
            // Bytes left behind the leading zero are cleared too, as the whole slot is sent.
            std::fill(std::begin(slot), std::end(slot), '\0');
            win::CopyAnsi(name, slot);
        }
}

bool HasNoPresetNames(const PTZSettingsBlock& block) noexcept {
    return block.sections[0].presetNames[0][0] == '\0' && block.sections[1].presetNames[0][0] == '\0';
}

void PrepareBlockForSave(PTZSettingsBlock& block, int camera) noexcept {
    block.magic = streamclient::kPTZSettingsMagic;
    block.cameraCount = kPresetCameraCount;
    for (int s = 0; s < kDefaultNamedSections; ++s)
        block.sections[static_cast<size_t>(s)].presetCount = kPresetWrittenCount;
    // A flag read from the server would otherwise claim section 0 for a camera this save is not about.
    const bool single = camera >= static_cast<int>(streamclient::kPTZSections);
    // Camera 9 gives flag 1 and number 9; camera 3 gives 0 and 0.
    block.singleCamera = single ? 1 : 0;
    block.singleCameraNumber = single ? camera : 0;
}

CVSPresetDlg::CVSPresetDlg() : win::Dialog(IDD_VS_PRESET, kTexts) {}

void CVSPresetDlg::SetOwner(PresetNamesOwner& owner, win::DialogLook look) {
    owner_ = &owner;
    SetLook(std::move(look));
}

bool CVSPresetDlg::OnInitDialog() {
    for (int i = 0; i < kPresetsPerPage; ++i)
        ::SendMessageW(Item(IDC_PRESET_NAME_FIRST + i), EM_LIMITTEXT, kPresetNameEditChars, 0);
    // A block that was never read is not offered for saving.
    ::EnableWindow(Item(IDC_PRESET_SAVE), owner_ && owner_->PresetBlockRead());
    // OnPage flips the page before it fills the edits, so starting from 1 shows page 0.
    page_ = 1;
    OnPage();
    initialized_ = true;
    return true;
}

void CVSPresetDlg::OnPage() {
    if (!owner_) return;
    page_ = page_ == 0 ? 1 : 0;
    // Setting an edit's text raises EN_CHANGE. With page_ already turned, a store at that moment
    // would write the old page's names, still in the edits not yet filled, into the new page's
    // slots.
    initialized_ = false;
    const PTZCameraSection& section = SectionFor(owner_->PresetBlock(), owner_->PresetCamera());
    for (int i = 0; i < kPresetsPerPage; ++i) {
        // Edit 2 on page 1 is index 10, numbered 11 for the user.
        const int d = i + kPresetsPerPage * page_;
        ::SetDlgItemTextW(Hwnd(), IDC_PRESET_NUMBER_FIRST + i, std::to_wstring(d + 1).c_str());
        const std::wstring name = win::FromAnsi(section.presetNames[static_cast<size_t>(d)]);
        ::SetDlgItemTextW(Hwnd(), IDC_PRESET_NAME_FIRST + i, name.c_str());
        ::EnableWindow(Item(IDC_PRESET_NAME_FIRST + i), PresetEditEnabled(d, presetCount_));
    }
    ::SetDlgItemTextW(Hwnd(), IDC_PRESET_PAGE, page_ == 0 ? L">>" : L"<<");
    initialized_ = true;
}

void CVSPresetDlg::StoreNames() {
    if (!owner_) return;
    PTZCameraSection& section = SectionFor(owner_->PresetBlock(), owner_->PresetCamera());
    for (int i = 0; i < kPresetsPerPage; ++i) {
        std::array<wchar_t, kMaxNameChars + 1> text{};
        ::GetDlgItemTextW(Hwnd(), IDC_PRESET_NAME_FIRST + i, text.data(), static_cast<int>(text.size()));
        auto& slot = section.presetNames[static_cast<size_t>(i + kPresetsPerPage * page_)];
        // A shorter name must leave no tail of the longer one before it, and an emptied edit
        // leaves the slot all zeros.
        std::fill(std::begin(slot), std::end(slot), '\0');
        win::CopyAnsi(text.data(), slot);
    }
}

void CVSPresetDlg::OnSave() {
    if (!owner_ || !owner_->PresetBlockRead()) return;
    StoreNames();
    // Disabled during the send, so that a second click can't start another one.
    HWND save = Item(IDC_PRESET_SAVE);
    ::EnableWindow(save, FALSE);
    PrepareBlockForSave(owner_->PresetBlock(), owner_->PresetCamera());
    const bool taken = owner_->SendPresetBlock();
    ::EnableWindow(save, TRUE);
    if (!taken) {
        // The names stay in the dialog for another try; the user is told why it stays.
        const std::wstring text = Look().text ? Look().text(L"IDS_CANTCNTSERVER") : std::wstring();
        ::SetDlgItemTextW(Hwnd(), IDC_PRESET_STATUS, text.c_str());
        ::ShowWindow(Item(IDC_PRESET_STATUS), SW_SHOW);
        return;
    }
    End(IDOK);
}

bool CVSPresetDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    if (msg != WM_COMMAND) return false;
    const int id = LOWORD(wp);
    const int code = HIWORD(wp);
    result = 0;
    if (id == IDC_PRESET_SAVE && code == BN_CLICKED) {
        OnSave();
        return true;
    }
    if (id == IDC_PRESET_PAGE && code == BN_CLICKED) {
        OnPage();
        return true;
    }
    if (id >= IDC_PRESET_NAME_FIRST && id < IDC_PRESET_NAME_FIRST + kPresetsPerPage && code == EN_CHANGE) {
        // One changed edit stores all eight names of the page; changes raised while OnPage fills
        // the edits are ignored.
        if (initialized_) StoreNames();
        return true;
    }
    return false;
}

}  // namespace ptz
