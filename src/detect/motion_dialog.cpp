/*
 * Lays out the column of controls for each mode, turns posted messages and clicks into changes of
 * the picture or the mask, and posts saves to the parent window. A block save needs the video's
 * scale, the blocks with their camera and the server's capability bits, which arrive in separate
 * calls. The scale has to come before the blocks, because a packet that arrives without one is
 * dropped. The calls that bring these facts end in UpdateSaveButton, which weighs them again by
 * the current mode. SetCamera only stores its number, so a caller follows it with one of them.
 */
#include "detect/motion_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "core/private_messages.h"
#include "detect/mask_dialog.h"
#include "detect_dialogs_ids.h"
#include "win/gdi.h"

namespace detect {

namespace {

constexpr win::DialogText kTexts[] = {
    {IDC_MD_TITLE, L"IDS_MOTION_DETECT"},    {IDC_MD_ADD, L"IDS_HOST_NEW"}, {IDC_MD_REMOVE, L"IDS_HOST_DELETE"},
    {IDC_MD_REMOVE_ALL, L"IDS_ALARM_RESET"}, {IDC_MD_SAVE, L"IDS_SAVE"},    {IDC_MD_CAMERA_LABEL, L"IDS_RPB_CAMERA"},
    {IDC_MD_ENABLE, L"IDS_ENABLE"},
};

// Every control the modes show or hide, the picture's window aside.
constexpr int kControls[] = {
    IDC_MD_TITLE,       IDC_MD_GROUP,        IDC_MD_CORNER_LEFT, IDC_MD_CORNER_RIGHT, IDC_MD_CAMERA_ICON,
    IDC_MD_ENABLE,      IDC_MD_CAMERA_LABEL, IDC_MD_CAMERA_NAME, IDC_MD_CAMERA_BOX,   IDC_MD_SENSITIVITY_TEXT,
    IDC_MD_SENSITIVITY, IDC_MD_ADD,          IDC_MD_REMOVE,      IDC_MD_REMOVE_ALL,   IDC_MD_SAVE};

// The controls that EnableControls and DisableControls switch together (Save has its own rule).
constexpr int kSwitched[] = {IDC_MD_ADD,         IDC_MD_REMOVE,     IDC_MD_REMOVE_ALL,
                             IDC_MD_SENSITIVITY, IDC_MD_CAMERA_BOX, IDC_MD_ENABLE};

// The controls' column, in the dialog's pixels.
constexpr int kColumnLeft = 380, kColumnRight = 530;

// A small camera: a body with a lens and a viewfinder, in `body`'s colour, on a clear ground.
win::UniqueIcon MakeCameraIcon(COLORREF body) {
    constexpr int kSide = 32;
    win::ClientDc screen(nullptr);
    // Made from the screen's context: a fresh memory context holds a monochrome bitmap, and a
    // bitmap compatible with it would have no colours.
    win::UniqueBitmap colour(::CreateCompatibleBitmap(screen.Get(), kSide, kSide));
    win::UniqueBitmap mask(::CreateBitmap(kSide, kSide, 1, 1, nullptr));
    win::UniqueDc dc(::CreateCompatibleDC(screen.Get()));
    if (!colour || !mask || !dc) return {};
    {
        win::SelectedObject select(dc.Get(), colour.Get());
        // Where the mask is clear, the icon's colour is XORed with the screen, so the ground has
        // to be black to leave the screen as it is.
        win::FillSolid(dc.Get(), {0, 0, kSide, kSide}, RGB(0, 0, 0));
        win::FillSolid(dc.Get(), {3, 10, 23, 26}, body);
        win::FillSolid(dc.Get(), {7, 6, 15, 10}, body);
        win::FillSolid(dc.Get(), {23, 13, 30, 23}, RGB(0x40, 0x40, 0x40));
        win::UniqueBrush lens = win::SolidBrush(RGB(0x20, 0x20, 0x20));
        win::SelectedObject brush(dc.Get(), lens.Get());
        ::Ellipse(dc.Get(), 8, 13, 18, 23);
    }
    {
        // Opaque (0) where the camera is, clear (1) elsewhere.
        win::SelectedObject select(dc.Get(), mask.Get());
        win::FillSolid(dc.Get(), {0, 0, kSide, kSide}, RGB(0xFF, 0xFF, 0xFF));
        // The same three rectangles as in the colour bitmap: a part moved there has to move here
        // too, or it is cut off. The lens lies within the body (8 to 18 inside 3 to 23) and needs
        // no shape of its own.
        win::FillSolid(dc.Get(), {3, 10, 23, 26}, RGB(0, 0, 0));
        win::FillSolid(dc.Get(), {7, 6, 15, 10}, RGB(0, 0, 0));
        win::FillSolid(dc.Get(), {23, 13, 30, 23}, RGB(0, 0, 0));
    }
    // The system copies both bitmaps into the icon, so they can be freed on return.
    ICONINFO info{TRUE, 0, 0, mask.Get(), colour.Get()};
    return win::UniqueIcon(::CreateIconIndirect(&info));
}

}  // namespace

// The picture is built from parts_, not from the parameter, which has been moved from by then;
// parts_ must therefore stay declared before picture_. The callbacks capture this and read the
// dialog's fields only when they are called, so a change of sensitivity needs no notice to the
// picture.
CMDDlg::CMDDlg(Parts parts)
    : win::Dialog(IDD_MOTION_DETECT, kTexts),
      parts_(std::move(parts)),
      picture_(parts_.frames, {.look = parts_.look,
                               .sensitivity = [this] { return sensitivity_; },
                               .maskRectangle = [this](const BlockRect& rect) { OnMaskRectangle(rect); },
                               .keepAlive = parts_.keepAlive}) {
    SetLook(parts_.look);
    // The session exists exactly when a mask store was given. A test of mask_ is therefore enough
    // before parts_.masks is dereferenced, as CanSaveMask does.
    if (parts_.masks) mask_.emplace(*parts_.masks, picture_.Mask());
}

bool CMDDlg::Create(HWND control) {
    return win::Dialog::Create(control);
}

void CMDDlg::BindControls() {
    picture_.Create(Hwnd());
    // The dialog keeps owning both icons: the static control only holds the handle that
    // ShowCameraIcon sends it, so they must live as long as it may draw them.
    cameraIcon_ = MakeCameraIcon(RGB(0x70, 0x80, 0x90));
    motionIcon_ = MakeCameraIcon(RGB(0xE0, 0x20, 0x20));
}

bool CMDDlg::OnInitDialog() {
    HWND slider = Item(IDC_MD_SENSITIVITY);
    ::SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(kMinSensitivity, kMaxSensitivity));
    ::SendMessageW(slider, TBM_SETPOS, TRUE, sensitivity_);
    UpdateSensitivityText();
    ShowCameraIcon(false);
    DisableControls();
    return false;
}

void CMDDlg::SetMode(EditMode mode) {
    mode_ = mode;
    picture_.SetMode(mode);
    switch (mode) {
        case EditMode::Blocks:
            // Controls are moved before ShowOnly shows them, so none appears first at another
            // mode's place: the camera's name sits at 65 here and at 33 in the mask mode.
            Place(IDC_MD_CAMERA_ICON, 480, 5, 512, 37);
            Place(IDC_MD_CAMERA_LABEL, kColumnLeft, 42, kColumnRight, 62);
            Place(IDC_MD_CAMERA_NAME, kColumnLeft, 65, kColumnRight, 90);
            Place(IDC_MD_SENSITIVITY_TEXT, kColumnLeft, 100, kColumnRight, 125);
            Place(IDC_MD_SENSITIVITY, kColumnLeft, 126, kColumnRight, 161);
            Place(IDC_MD_REMOVE_ALL, kColumnLeft, 181, kColumnRight, 206);
            Place(IDC_MD_SAVE, kColumnLeft, 212, kColumnRight, 237);
            ShowOnly({IDC_MD_CAMERA_ICON, IDC_MD_CAMERA_LABEL, IDC_MD_CAMERA_NAME, IDC_MD_SENSITIVITY_TEXT,
                      IDC_MD_SENSITIVITY, IDC_MD_REMOVE_ALL, IDC_MD_SAVE});
            ::ShowWindow(picture_.Hwnd(), SW_SHOW);
            break;
        case EditMode::Mask:
            Place(IDC_MD_ENABLE, kColumnLeft, 5, kColumnRight, 30);
            Place(IDC_MD_CAMERA_NAME, kColumnLeft, 33, kColumnRight, 58);
            Place(IDC_MD_REMOVE_ALL, kColumnLeft, 64, kColumnRight, 89);
            Place(IDC_MD_SAVE, kColumnLeft, 95, kColumnRight, 120);
            ShowOnly({IDC_MD_ENABLE, IDC_MD_CAMERA_NAME, IDC_MD_REMOVE_ALL, IDC_MD_SAVE});
            ::ShowWindow(picture_.Hwnd(), SW_SHOW);
            break;
        case EditMode::Panel:
            ShowOnly({});
            ::ShowWindow(picture_.Hwnd(), SW_HIDE);
            break;
    }
    UpdateSaveButton();
}

void CMDDlg::SetVideoFormat(const BITMAPINFOHEADER& format) {
    format_ = format;
    // A negative height marks a top-down image; only its size matters here, so -288 counts as 288.
    const int32_t height = format.biHeight < 0 ? -format.biHeight : format.biHeight;
    // A zero width or height gives no scale and also drops an earlier one, which turns Save off.
    scale_ = ScaleFor(format.biWidth, height);
    if (mask_) mask_->SetVideoFormat(format.biWidth, height);
    UpdateSaveButton();
}

void CMDDlg::LoadBlocks(const streamclient::MotionRegionPacket& packet, int32_t camera) {
    if (!scale_) return;  // nothing is converted before the video's format is known
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function that converts the packet.
    picture_.SetBlocks(detect::LoadBlocks(packet, *scale_));
    blocksCamera_ = camera;
    UpdateSaveButton();
}

void CMDDlg::ForgetBlocks() {
    // Without a camera StoreBlocks returns nothing. Emptying the picture alone would not do: an
    // empty table with a known camera is a valid packet, and saving it would send a set of no
    // blocks.
    blocksCamera_.reset();
    capability_ = 0;  // told again with the blocks that are read next
    picture_.DropBlocks();
    UpdateSaveButton();
}

std::optional<CMDDlg::StoredBlocks> CMDDlg::StoreBlocks() const noexcept {
    if (!scale_ || !blocksCamera_) return std::nullopt;
    // The packet goes with the camera its blocks were read for, not with camera_, which may
    // already have moved on.
    return StoredBlocks{detect::StoreBlocks(picture_.Blocks(), *scale_), *blocksCamera_};
}

void CMDDlg::SetCapability(uint32_t bits) {
    capability_ = bits;
    UpdateSaveButton();
}

// If blocks were read for camera 2 and camera_ becomes 3, this is false until LoadBlocks brings
// those of camera 3. Of the capability bits only kCanSaveBlocks counts.
bool CMDDlg::CanSaveBlocks() const noexcept {
    return mode_ == EditMode::Blocks && (capability_ & kCanSaveBlocks) && scale_ && blocksCamera_ &&
           *blocksCamera_ == camera_;
}

void CMDDlg::LoadMask() {
    if (!mask_) return;
    // An empty answer leaves the check box as it stands, while a value goes through the setter so
    // that the picture follows it as well.
    if (std::optional<bool> enabled = mask_->Load(camera_)) SetMaskEnableChecked(*enabled);
    picture_.Repaint();
    UpdateSaveButton();
}

bool CMDDlg::CanSaveMask() const {
    // Nothing is stored without a record read from the device, a slot for the camera and the
    // video's size to convert by.
    return mask_ && parts_.masks->Record().has_value() && HasMaskSlot(camera_) && mask_->Scale().Known();
}

void CMDDlg::OnMaskRectangle(const BlockRect& rect) {
    // With the box unchecked a drag on the picture opens no chooser.
    if (!mask_ || !MaskEnableChecked()) return;
    // The picture repaints once the choice is made; the dialog may have gone by then, and nothing
    // of it is touched after the chooser.
    EditMaskRegion(picture_.Hwnd(), picture_.Mask(), RECT{rect.left, rect.top, rect.right, rect.bottom}, parts_.look);
}

void CMDDlg::EnableControls() {
    // Set before UpdateSaveButton, which reads it. Save is not in kSwitched because enabling the
    // dialog is not enough for it: the mode's own conditions must hold too.
    enabled_ = true;
    for (int id : kSwitched)
        ::EnableWindow(Item(id), TRUE);
    ::EnableWindow(picture_.Hwnd(), TRUE);
    UpdateSaveButton();
}

void CMDDlg::DisableControls() {
    enabled_ = false;
    for (int id : kSwitched)
        ::EnableWindow(Item(id), FALSE);
    ::EnableWindow(picture_.Hwnd(), FALSE);
    UpdateSaveButton();
}

void CMDDlg::UpdateSaveButton() {
    // Stays false in the panel mode, which has nothing for this button to save.
    bool allowed = false;
    if (mode_ == EditMode::Blocks)
        allowed = CanSaveBlocks();
    else if (mode_ == EditMode::Mask)
        allowed = CanSaveMask();
    if (HWND save = Item(IDC_MD_SAVE)) ::EnableWindow(save, enabled_ && allowed);
}

bool CMDDlg::OpenPanelEditor() {
    // The callback is tested before the call, since calling an empty std::function throws.
    return mode_ == EditMode::Panel && parts_.openPanelEditor && parts_.openPanelEditor(Hwnd(), camera_);
}

bool CMDDlg::MaskEnableChecked() const noexcept {
    return ::SendMessageW(Item(IDC_MD_ENABLE), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The one place that sets the mask's enabled state, which the check box, the picture and the
// session each receive; setting only one of them would leave the others behind.
void CMDDlg::SetMaskEnableChecked(bool checked) {
    ::SendMessageW(Item(IDC_MD_ENABLE), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    picture_.SetMaskEnabled(checked);
    if (mask_) mask_->SetEnabled(checked);
}

bool CMDDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_MDDLG_STATUS:
            // This state lasts until WM_MDDLG_ENABLE arrives with 1, which
            // MotionDetection::OnVideoFrame posts once TakeFirstFrame answers true, or until a
            // refresh enables the controls.
            picture_.SetStatus(static_cast<int>(wp));
            parts_.frames.AwaitFrame();
            DisableControls();
            return true;
        case WM_MDDLG_ENABLE:
            if (wp == 1) {
                picture_.HideStatus();
                EnableControls();
            } else {
                DisableControls();
            }
            return true;
        case WM_MDDLG_CAMERA_LIST:
            FillCameraList();
            return true;
        case WM_MDDLG_CAMERA_ICON:
            // Reports name their camera, and those of other cameras must not change the icon of
            // the current one.
            if (static_cast<int32_t>(lp) == camera_) ShowCameraIcon(wp == 1);
            return true;
        case WM_HSCROLL:
            if (reinterpret_cast<HWND>(lp) == Item(IDC_MD_SENSITIVITY)) {
                // The slider is asked for its position because the message itself carries one only
                // while the thumb is dragged, not for keys or clicks on the track.
                const auto pos = static_cast<int32_t>(::SendMessageW(Item(IDC_MD_SENSITIVITY), TBM_GETPOS, 0, 0));
                sensitivity_ = std::clamp(pos, kMinSensitivity, kMaxSensitivity);
                UpdateSensitivityText();
                return true;
            }
            return false;
        case WM_COMMAND:
            // Commands that OnCommand ignores are reported as handled too, so the base class sees
            // none of them.
            OnCommand(LOWORD(wp), HIWORD(wp));
            result = 0;
            return true;
        default:
            return win::Dialog::HandleMessage(msg, wp, lp, result);
    }
}

void CMDDlg::OnCommand(int id, int code) {
    switch (id) {
        case IDC_MD_SAVE:
            if (code == BN_CLICKED) OnSave();
            break;
        case IDC_MD_REMOVE_ALL:
            if (code == BN_CLICKED) OnRemoveAll();
            break;
        case IDC_MD_ENABLE:
            // Writes the box's own state back to it, in order to carry that state to the picture
            // and the session.
            if (code == BN_CLICKED) SetMaskEnableChecked(MaskEnableChecked());
            break;
        case IDC_MD_CAMERA_BOX:
            if (code == CBN_SELCHANGE) {
                HWND box = Item(IDC_MD_CAMERA_BOX);
                const LRESULT sel = ::SendMessageW(box, CB_GETCURSEL, 0, 0);
                if (sel == CB_ERR) break;
                // The camera comes from the row's data, not from its position: with only cameras 0
                // and 3 present, the second row has position 1 but means camera 3.
                const auto camera = static_cast<int32_t>(::SendMessageW(box, CB_GETITEMDATA, sel, 0));
                camera_ = camera;
                UpdateSaveButton();  // the blocks shown are another camera's until they are read
                ::PostMessageW(::GetParent(Hwnd()), ombrix::WM_OCX_CHANGE_CAMERA_REQ, static_cast<WPARAM>(camera), 0);
            }
            break;
        default:  // the dialog is a child: Enter and Escape close nothing
            break;
    }
}

void CMDDlg::OnSave() {
    // The block save is only a request: OnSendMotionRegions tests CanSaveBlocks again and then
    // takes the packet. The mask is written into the record here first, and the upload is posted
    // only if Fill succeeds.
    if (mode_ == EditMode::Blocks) {
        ::PostMessageW(::GetParent(Hwnd()), ombrix::WM_OCX_SEND_MOTION_REGIONS, 1, 0);
    } else if (mode_ == EditMode::Mask && CanSaveMask()) {
        // The camera's entries go into the record, and the record to the device.
        if (mask_->Fill(camera_, MaskEnableChecked()))
            ::PostMessageW(::GetParent(Hwnd()), ombrix::WM_OCX_UPLOAD_DEVICE_BLOCK, 1, 0);
    }
}

// Nothing is sent until Save. The camera of the blocks stays known, so an emptied table can still
// be saved, as a packet whose word is 0.
void CMDDlg::OnRemoveAll() {
    if (mode_ == EditMode::Blocks)
        picture_.ClearAllBlocks();
    else if (mode_ == EditMode::Mask) {
        picture_.Mask().Clear();
        picture_.Repaint();
    }
    UpdateSaveButton();
}

void CMDDlg::FillCameraList() {
    HWND box = Item(IDC_MD_CAMERA_BOX);
    ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
    const std::vector<CameraEntry> cameras = parts_.cameras ? parts_.cameras() : std::vector<CameraEntry>{};
    // Stays empty when the current camera is not in the list, which clears the name shown from
    // before.
    std::wstring current;
    for (const CameraEntry& camera : cameras) {
        const LRESULT item = ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(camera.name.c_str()));
        // A failed insertion answers with a negative code, which must not be used as a row number
        // below.
        if (item < 0) continue;
        ::SendMessageW(box, CB_SETITEMDATA, item, static_cast<LPARAM>(camera.index));
        // Selecting a row by message sends no CBN_SELCHANGE, so refilling the list does not ask
        // for a change of camera.
        if (camera.index == camera_) {
            ::SendMessageW(box, CB_SETCURSEL, item, 0);
            current = camera.name;
        }
    }
    ::SetWindowTextW(Item(IDC_MD_CAMERA_NAME), current.c_str());
}

void CMDDlg::ShowCameraIcon(bool motion) {
    HICON icon = motion ? motionIcon_.Get() : cameraIcon_.Get();
    ::SendMessageW(Item(IDC_MD_CAMERA_ICON), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

void CMDDlg::UpdateSensitivityText() {
    // Without a text callback the label is empty and the line reads ": 2" at the default
    // sensitivity.
    const std::wstring label = parts_.look.text ? parts_.look.text(L"IDS_LIVE_SENSITIVITY") : std::wstring();
    const std::wstring text = label + L": " + std::to_wstring(sensitivity_);
    ::SetWindowTextW(Item(IDC_MD_SENSITIVITY_TEXT), text.c_str());
}

void CMDDlg::Place(int id, int left, int top, int right, int bottom) {
    // Callers give edges but MoveWindow takes a size: 380, 42, 530, 62 becomes 150 by 20 at (380,
    // 42).
    if (HWND item = Item(id)) ::MoveWindow(item, left, top, right - left, bottom - top, TRUE);
}

void CMDDlg::ShowOnly(std::initializer_list<int> shown) {
    // Only controls in kControls are shown or hidden here, so a new one has to be added there or
    // it keeps its state through every change of mode. SetMode switches the picture's window
    // itself.
    for (int id : kControls) {
        const bool show = std::find(shown.begin(), shown.end(), id) != shown.end();
        if (HWND item = Item(id)) ::ShowWindow(item, show ? SW_SHOW : SW_HIDE);
    }
}

}  // namespace detect
