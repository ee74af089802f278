#include "ptz/setup_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cwchar>
#include <span>

#include "ptz/setup_ini.h"
#include "ptz_setup_ids.h"
#include "win/text.h"

namespace ptz {

namespace {

using streamclient::PTZCameraSetup;

constexpr win::DialogText kTexts[] = {
    {IDC_PTZ_DOME_LABEL, L"IDS_VS_PTZ_NAME"},      {IDC_PTZ_BAUD_LABEL, L"IDS_VS_BAUD_RATE"},
    {IDC_PTZ_ADDRESS_LABEL, L"IDS_VS_ADDRESS"},    {IDC_PTZ_SPEED_LABEL, L"IDS_VS_SPEED"},
    {IDC_PTZ_DATA_BITS_LABEL, L"IDS_VS_DATA_BIT"}, {IDC_PTZ_PARITY_LABEL, L"IDS_VS_PARITY_CHECK"},
    {IDC_PTZ_STOP_BITS_LABEL, L"IDS_VS_STOP_BIT"}, {IDC_PTZ_ENABLE, L"IDS_ENABLE"},
    {IDC_PTZ_PRESET_SETUP, L"IDS_PTZ_PRESET"},     {IDC_PTZ_SAVE, L"IDS_SAVE"},
};

// The lists the template gives; a dome's file replaces the first three.
constexpr const wchar_t* kBaudRates[] = {L"2400", L"4800", L"9600"};
constexpr const wchar_t* kDataBits[] = {L"7", L"8"};
constexpr const wchar_t* kParities[] = {L"None", L"Odd", L"Even", L"Space"};  // ParityPosition order
constexpr const wchar_t* kStopBits[] = {L"1", L"2"};
constexpr int kTemplateSpeeds = 5;
constexpr int kTemplateAddresses = 16;

// The controls of the port and the dome that Enable switches.
constexpr int kSerialControls[] = {IDC_PTZ_DOME,   IDC_PTZ_BAUD,      IDC_PTZ_DATA_BITS,
                                   IDC_PTZ_PARITY, IDC_PTZ_STOP_BITS, IDC_PTZ_ADDRESS};

// The lists of the port and the speed, whose selections a record's values choose.
constexpr int kPortLists[] = {IDC_PTZ_BAUD,      IDC_PTZ_ADDRESS, IDC_PTZ_SPEED,
                              IDC_PTZ_DATA_BITS, IDC_PTZ_PARITY,  IDC_PTZ_STOP_BITS};

constexpr int kDataBitsEight = 1;  // position of "8"
constexpr int kStopBitsOne = 0;    // position of "1"
// The entry of the dome list that a camera without a dome shows.
constexpr int kDefaultDomeEntry = 2;

class Combo {
  public:
    explicit Combo(HWND combo) noexcept : h_(combo) {}
    void Clear() const noexcept { ::SendMessageW(h_, CB_RESETCONTENT, 0, 0); }
    void Add(const std::wstring& text) const noexcept {
        ::SendMessageW(h_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    int Count() const noexcept { return static_cast<int>(::SendMessageW(h_, CB_GETCOUNT, 0, 0)); }
    void Select(int index) const noexcept { ::SendMessageW(h_, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
    // Selects entry `index` when the list has it; the selection stays otherwise (a record's index
    // comes from the server and may lie outside the list).
    void SelectListed(int64_t index) const noexcept {
        if (index >= 0 && index < Count()) Select(static_cast<int>(index));
    }
    void ClearSelection() const noexcept { Select(-1); }
    int Selected() const noexcept { return static_cast<int>(::SendMessageW(h_, CB_GETCURSEL, 0, 0)); }
    // The entry whose whole text is `text`, letter case included; -1 when none.
    int Find(const std::wstring& text) const {
        for (int i = 0, n = Count(); i < n; ++i)
            if (TextAt(i) == text) return i;
        return -1;
    }
    // Selects the entry of this text; the selection stays when there is none.
    void SelectText(const std::wstring& text) const {
        if (const int i = Find(text); i >= 0) Select(i);
    }
    std::wstring SelectedText() const { return TextAt(Selected()); }
    // The selected text as a number, as the records take it: its leading digits, 0 without any.
    int SelectedNumber() const {
        const std::wstring text = SelectedText();
        return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
    }

  private:
    std::wstring TextAt(int i) const {
        if (i < 0) return {};
        const auto length = ::SendMessageW(h_, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length <= 0 || length > kMaxIniValueChars) return {};
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        ::SendMessageW(h_, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::wcslen(text.c_str()));
        return text;
    }

    HWND h_;
};

}  // namespace

CSetupPTZ::CSetupPTZ() : win::Dialog(IDD_PTZ_SETUP_PAGE, kTexts) {}

std::wstring CSetupPTZ::Text(std::wstring_view key) const {
    return Look().text ? Look().text(key) : std::wstring();
}

bool CSetupPTZ::OnInitDialog() {
    const auto fill = [this](int id, std::span<const wchar_t* const> texts) {
        Combo combo(Item(id));
        for (const wchar_t* text : texts)
            combo.Add(text);
    };
    fill(IDC_PTZ_BAUD, kBaudRates);
    fill(IDC_PTZ_DATA_BITS, kDataBits);
    fill(IDC_PTZ_PARITY, kParities);
    fill(IDC_PTZ_STOP_BITS, kStopBits);
    for (int s = 1; s <= kTemplateSpeeds; ++s)
        Combo(Item(IDC_PTZ_SPEED)).Add(std::to_wstring(s));
    for (int a = 1; a <= kTemplateAddresses; ++a)
        Combo(Item(IDC_PTZ_ADDRESS)).Add(std::to_wstring(a));
    block_ = {};
    blockRead_ = false;
    FillDefaultPresetNames(block_, Text(L"IDS_PTZ_PRESET"));
    return true;
}

void CSetupPTZ::SetCameraSetup(int camera, const PTZCameraSetup& setup) noexcept {
    if (camera >= 0 && camera < kSetupCameras) records_[static_cast<size_t>(camera)] = setup;
}

PTZCameraSetup CSetupPTZ::GetCameraSetup(int camera) const noexcept {
    return camera >= 0 && camera < kSetupCameras ? records_[static_cast<size_t>(camera)] : PTZCameraSetup{};
}

void CSetupPTZ::SetConfigBlock(const streamclient::PTZSettingsBlock& block, bool read) {
    block_ = block;
    blockRead_ = read;
    if (HasNoPresetNames(block_)) FillDefaultPresetNames(block_, Text(L"IDS_PTZ_PRESET"));
}

void CSetupPTZ::ForgetServerRecords() {
    records_.fill({});
    block_ = {};
    blockRead_ = false;
    FillDefaultPresetNames(block_, Text(L"IDS_PTZ_PRESET"));
}

void CSetupPTZ::ResetDomeList() {
    if (!IsWindow()) return;
    Combo domes(Item(IDC_PTZ_DOME));
    domes.Clear();
    for (const std::wstring& name : ReadDomeList(folder_, serverType_))
        domes.Add(name);
}

void CSetupPTZ::LoadDomeIni(int camera) {
    const std::optional<DomeFile> dome = LoadDomeFile(folder_, Combo(Item(IDC_PTZ_DOME)).SelectedText());
    if (!dome) return;
    Combo bauds(Item(IDC_PTZ_BAUD));
    bauds.Clear();
    for (const std::wstring& baud : dome->baudRates)
        bauds.Add(baud);
    if (!dome->complete) return;
    bauds.Select(0);

    Combo speeds(Item(IDC_PTZ_SPEED));
    speeds.Clear();
    ptSpeed_ = dome->ptSpeed;
    if (ptSpeed_) {
        ::EnableWindow(Item(IDC_PTZ_SPEED), GetCameraSetup(camera).enabled != 0);
        for (int s = 1; s <= dome->speedSteps; ++s)
            speeds.Add(std::to_wstring(s));
        speeds.Select(0);
    } else {
        ::EnableWindow(Item(IDC_PTZ_SPEED), FALSE);
    }

    Combo addresses(Item(IDC_PTZ_ADDRESS));
    addresses.Clear();
    for (const std::wstring& address : dome->addresses)
        addresses.Add(address);
    addresses.Select(0);

    Combo(Item(IDC_PTZ_DATA_BITS)).Select(kDataBitsEight);
    Combo(Item(IDC_PTZ_STOP_BITS)).Select(kStopBitsOne);
    if (const std::optional<ParityPosition> parity = ParityOfCode(dome->parityCode))
        Combo(Item(IDC_PTZ_PARITY)).Select(static_cast<int>(*parity));
    presetCount_ = dome->presetCount;
}

void CSetupPTZ::ShowCameraSetup(int camera) {
    if (!IsWindow() || camera < 0 || camera >= kSetupCameras) return;
    camera_ = camera;
    const PTZCameraSetup& record = records_[static_cast<size_t>(camera)];
    const bool enabled = record.enabled != 0;
    ::SendMessageW(Item(IDC_PTZ_ENABLE), BM_SETCHECK, enabled ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableControls(enabled);

    Combo domes(Item(IDC_PTZ_DOME));
    const std::wstring domeName = win::FromAnsi(record.domeName);
    if (domeName.empty()) {
        domes.Select(kDefaultDomeEntry);
        LoadDomeIni(camera);
    } else if (const int listed = domes.Find(domeName); listed < 0) {
        // A dome the list does not have is shown as none, and the lists show no other dome's
        // settings: the record stays as the server gave it (StoreCameraSetup).
        domes.ClearSelection();
        for (int id : kPortLists)
            Combo(Item(id)).ClearSelection();
    } else {
        domes.Select(listed);
        LoadDomeIni(camera);
        const PTZCameraSetup shown = record;
        Combo(Item(IDC_PTZ_ADDRESS)).SelectListed(shown.addressIndex);
        Combo(Item(IDC_PTZ_BAUD)).SelectText(std::to_wstring(shown.serial.baudRate));
        Combo(Item(IDC_PTZ_DATA_BITS)).SelectText(std::to_wstring(shown.serial.dataBits));
        Combo(Item(IDC_PTZ_PARITY)).SelectListed(shown.serial.parity);
        Combo(Item(IDC_PTZ_SPEED)).SelectText(std::to_wstring(int64_t{shown.speedIndex} + 1));
        Combo(Item(IDC_PTZ_STOP_BITS)).SelectText(std::to_wstring(shown.serial.stopBits));
    }
    StoreCameraSetup(camera);
}

void CSetupPTZ::StoreCameraSetup(int camera) {
    if (!IsWindow() || camera < 0 || camera >= kSetupCameras) return;
    PTZCameraSetup& record = records_[static_cast<size_t>(camera)];
    record.enabled = ::SendMessageW(Item(IDC_PTZ_ENABLE), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    // Without a dome chosen the lists describe none: the rest of the record stays as it was.
    const Combo domes(Item(IDC_PTZ_DOME));
    if (domes.Selected() < 0) return;
    std::fill(std::begin(record.domeName), std::end(record.domeName), '\0');
    win::CopyAnsi(domes.SelectedText(), record.domeName);
    record.speedIndex = std::max(Combo(Item(IDC_PTZ_SPEED)).SelectedNumber() - 1, 0);
    // A dome file without addresses leaves the list empty: the index stays as it was.
    if (const int address = Combo(Item(IDC_PTZ_ADDRESS)).Selected(); address >= 0) record.addressIndex = address;
    record.camera = camera;
    record.serial.baudRate = Combo(Item(IDC_PTZ_BAUD)).SelectedNumber();
    record.serial.dataBits = static_cast<uint8_t>(Combo(Item(IDC_PTZ_DATA_BITS)).SelectedNumber());
    record.serial.stopBits = static_cast<uint8_t>(Combo(Item(IDC_PTZ_STOP_BITS)).SelectedNumber());
    if (const int parity = Combo(Item(IDC_PTZ_PARITY)).Selected(); parity >= 0)
        record.serial.parity = static_cast<uint8_t>(parity);
}

void CSetupPTZ::EnableSerialControls(bool on) {
    for (int id : kSerialControls)
        ::EnableWindow(Item(id), on);
    ::EnableWindow(Item(IDC_PTZ_SPEED), on && ptSpeed_);
}

void CSetupPTZ::EnableControls(bool on) {
    EnableSerialControls(on);
    if (serverType_ == kServerTypeIPCamera) {
        // The camera's own dome: only its speed is the user's to choose.
        for (int id : kSerialControls)
            ::EnableWindow(Item(id), FALSE);
        ::EnableWindow(Item(IDC_PTZ_ENABLE), FALSE);
        ::EnableWindow(Item(IDC_PTZ_SPEED), TRUE);
        ::ShowWindow(Item(IDC_PTZ_ENABLE), SW_HIDE);
    }
}

void CSetupPTZ::DisableAll() {
    if (!IsWindow()) return;
    for (int id : kSerialControls)
        ::EnableWindow(Item(id), FALSE);
    ::EnableWindow(Item(IDC_PTZ_SPEED), FALSE);
    ::EnableWindow(Item(IDC_PTZ_ENABLE), FALSE);
}

void CSetupPTZ::EnableCheck() {
    if (IsWindow()) ::EnableWindow(Item(IDC_PTZ_ENABLE), TRUE);
}

void CSetupPTZ::OnEnable() {
    EnableSerialControls(::SendMessageW(Item(IDC_PTZ_ENABLE), BM_GETCHECK, 0, 0) == BST_CHECKED);
    StoreCameraSetup(camera_);
}

void CSetupPTZ::OnSaveClicked() {
    if (!owner_) return;
    HWND save = Item(IDC_PTZ_SAVE);
    ::EnableWindow(save, FALSE);
    owner_->OnSave();
    // The owner may have been torn down by what the save set off; the page then is too.
    if (::IsWindow(save)) ::EnableWindow(save, TRUE);
}

void CSetupPTZ::OnPresetSetup() {
    if (!IsWindow() || presets_) return;
    // Released last: the control may go with it, and this page with the control; nothing of the
    // page is touched after.
    const win::ComPtr<IUnknown> keep = owner_ ? owner_->KeepAlive() : nullptr;
    CVSPresetDlg presets;
    presets.SetPresetCount(presetCount_);
    presets.SetOwner(*this, Look());
    presets_ = &presets;
    presets.DoModal(Hwnd());
    presets_ = nullptr;
}

void CSetupPTZ::EndPresetDialog() noexcept {
    if (presets_) presets_->End(IDCANCEL);
}

bool CSetupPTZ::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    if (msg != WM_COMMAND) return false;
    const int id = LOWORD(wp);
    const int code = HIWORD(wp);
    result = 0;
    switch (id) {
        case IDC_PTZ_BAUD:
        case IDC_PTZ_DATA_BITS:
        case IDC_PTZ_PARITY:
        case IDC_PTZ_STOP_BITS:
        case IDC_PTZ_SPEED:
        case IDC_PTZ_ADDRESS:
            if (code != CBN_SELCHANGE) return false;
            StoreCameraSetup(camera_);
            return true;
        case IDC_PTZ_DOME:
            if (code != CBN_SELCHANGE) return false;
            LoadDomeIni(camera_);
            StoreCameraSetup(camera_);
            return true;
        case IDC_PTZ_ENABLE:
            if (code != BN_CLICKED) return false;
            OnEnable();
            return true;
        case IDC_PTZ_SAVE:
            if (code != BN_CLICKED) return false;
            OnSaveClicked();
            return true;
        case IDC_PTZ_PRESET_SETUP:
            if (code != BN_CLICKED) return false;
            OnPresetSetup();
            return true;
        default:
            return false;
    }
}

}  // namespace ptz
