/*
 * Runs the dialog from which a user watches alarms, cameras and I/O pins and drives output pins.
 * Opening fills an alarm tree, a camera list and a module tree whose nodes carry their pin's
 * identity; after that, posted messages update icons, dimming and alarm lines. Output commands go
 * from the button through the selected tree node to IOControl. With a server the outputs must
 * first be held, and a one-second timer renews the request and shows the count-down, while a
 * device needs no hold. The settings dialog opened on top hands its edits back through a callback
 * that sends the masks and then has the tree dimmed anew.
 */
#include "io/io_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "io/io_images.h"
#include "io_dialogs_ids.h"
#include "win/text.h"

namespace io {

namespace {

// Tells the hold timer apart in WM_TIMER; a timer with another id is left to the base handling.
constexpr UINT_PTR kHoldTimer = 1;
// One beat both renews the hold request and redraws the count-down, so changing it changes how
// often the server is asked.
constexpr UINT kHoldTimerMs = 1000;
constexpr int kCameraColumnWidth = 160;

// Pairs each control with the key of its caption. IDC_IO_CONTROL only starts with this caption:
// StartControl and StopControl swap it as the hold comes and goes.
constexpr win::DialogText kTexts[] = {
    {IDC_IO_ALARM_FRAME, L"IDS_ALARMLIST"},  {IDC_IO_ALARM_RESET, L"IDS_ALARM_RESET"},
    {IDC_IO_FRAME, L"IDS_RPB_IODEVICE"},     {IDC_IO_SETTINGS, L"IDS_EN_DI_IO"},
    {IDC_IO_TIME_LABEL, L"IDS_TIME_STATIC"}, {IDC_IO_CONTROL, L"IDS_ENABLE"},
    {IDC_IO_FORCE, L"IDS_OUTPUT_CAPTION2"},  {IDC_IO_RESET, L"IDS_ALARM_RESET2"},
};

// Adds a node as the last child, or at the top level when parent is null. Nodes inserted without
// data carry 0, so only pin nodes bring a packed pin back to SelectedPin.
HTREEITEM Insert(HWND tree, HTREEITEM parent, const std::wstring& text, int image, LPARAM data = 0,
                 bool dimmed = false) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    // The cast is only for the structure's non-const field: the control copies the text while
    // inserting, so a temporary string will do.
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.iImage = image;
    // The same picture serves both states, otherwise a node's icon would change when it is
    // selected. SetImage keeps the two equal for the same reason.
    insert.item.iSelectedImage = image;
    insert.item.lParam = data;
    insert.item.stateMask = TVIS_CUT;
    insert.item.state = dimmed ? TVIS_CUT : 0;
    return TreeView_InsertItem(tree, &insert);
}

void SetImage(HWND tree, HTREEITEM item, int image) {
    // A null handle means the pin has no node, which lets callers walk the full module and pin
    // grid without checking the real counts.
    if (!item) return;
    TVITEMW tv{};
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    tv.hItem = item;
    tv.iImage = image;
    tv.iSelectedImage = image;
    TreeView_SetItem(tree, &tv);
}

// The cut state doubles as the record of a disabled pin: IsDimmed reads it back to decide whether
// a chosen output may be driven.
void SetDimmed(HWND tree, HTREEITEM item, bool dimmed) {
    if (item) TreeView_SetItemState(tree, item, dimmed ? TVIS_CUT : 0, TVIS_CUT);
}

bool IsDimmed(HWND tree, HTREEITEM item) {
    return item && (TreeView_GetItemState(tree, item, TVIS_CUT) & TVIS_CUT) != 0;
}

bool Bit(uint32_t word, int pin) noexcept {
    // Pin 0 is the lowest bit: for the word 5 (binary 101), pins 0 and 2 are set and pin 1 is not.
    return ((word >> pin) & 1) != 0;
}

std::wstring Formatted(const wchar_t* format, const std::wstring& text, int number) {
    wchar_t out[128];
    std::swprintf(out, std::size(out), format, text.c_str(), number);
    return out;
}

}  // namespace

bool PinButtonsEnabled(const OutputFacts& facts) noexcept {
    // A missing output device or a selection that is not an enabled output blocks the buttons in
    // both modes, so this test comes before the mode is looked at.
    if (!facts.outputs || !facts.enabledOutput) return false;
    if (facts.deviceMode) return true;
    // Being in control only means that the hold was asked for; the server must also have granted
    // it. While another client has the outputs, inControl is true, granted is false, and the
    // buttons stay grey.
    return facts.inControl && facts.granted;
}

// Granted with 45 seconds gives "0045"; waiting gives the wait text first, as in "Wait 0045". The
// wait text is cut at 64 characters, so with the space, at most five digits and the terminator the
// result needs 71 of the 96 places.
std::wstring HoldText(const OutputHold& hold, std::wstring_view waitText) {
    wchar_t out[96];
    if (hold.granted)
        std::swprintf(out, std::size(out), L"%04d", static_cast<int>(hold.seconds));
    else
        std::swprintf(out, std::size(out), L"%.*ls %04d", static_cast<int>(std::min<size_t>(waitText.size(), 64)),
                      waitText.data(), static_cast<int>(hold.seconds));
    return out;
}

// Tells AddAlarm which group nodes a line needs, by comparing it with the line before only. Two
// lines of one date at 10:00 share both nodes; a third at 10:01 gets a new time node. A date that
// returns after another one opens a second node.
AlarmGrouping::Step AlarmGrouping::Add(const std::wstring& date, const std::wstring& time) {
    Step step{date != lastDate_, false};
    if (step.newDate) {
        lastDate_ = date;
        lastTime_.clear();  // a new date node has no time node yet
    }
    // Compared after the date step, because that step may have cleared the last time: 10:00 on a
    // new date must open its own node although the previous line was also at 10:00.
    step.newTime = time != lastTime_;
    if (step.newTime) lastTime_ = time;
    return step;
}

// Turns mouse handling into one down and one up report per press, so an output can stay on for as
// long as the button is held. Each way a press can end, including lost capture and disabling,
// leads to LetGo.
bool IOButton::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT&) {
    switch (msg) {
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as a double click, not as a button-down;
        // without this case it would not reach the pin.
        case WM_LBUTTONDBLCLK:
            ::SetCapture(Hwnd());
            // The flag keeps a repeated button-down from reporting twice, and without a target no
            // press is recorded, so no up report follows either.
            if (!pressed_ && target_) {
                pressed_ = true;
                ::PostMessageW(target_, WM_IOBUTTON_DOWN, 0, 0);
            }
            break;
        case WM_LBUTTONUP:
            // Comes before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at
            // once, and the flag is then already down, so the up report goes out only once.
            LetGo();
            if (::GetCapture() == Hwnd()) ::ReleaseCapture();
            break;
        case WM_CAPTURECHANGED:
            // lp names the window that gains the capture. The button taking its own capture again
            // does not end the press.
            if (reinterpret_cast<HWND>(lp) != Hwnd()) LetGo();
            break;
        case WM_CANCELMODE:
            LetGo();
            break;
        case WM_ENABLE:
            // EnablePinButtons may grey the button in mid-press, for instance when a tick finds
            // the hold no longer granted. The disabled button would not get the mouse-up, so the
            // press is ended here.
            if (!wp) {
                LetGo();
                if (::GetCapture() == Hwnd()) ::ReleaseCapture();
            }
            break;
        default:
            break;
    }
    return false;  // the button's own handling follows
}

void IOButton::LetGo() noexcept {
    if (!pressed_) return;
    pressed_ = false;
    if (target_) ::PostMessageW(target_, WM_IOBUTTON_UP, 0, 0);
}

// The settings dialog's way to the server. Returns 0 when the change was taken or the mode needs
// nothing done, 1 when it was refused.
int IOCallBack::Apply(const IOConfigState& state) {
    switch (state.mode) {
        case ConfigMode::Apply: {
            // Starts from the masks already known, so whatever the copies below do not overwrite
            // keeps its present value.
            streamclient::IOActiveMaskBlock block = p_.masks ? p_.masks() : streamclient::IOActiveMaskBlock{};
            block.leading = state.module;
            std::copy(state.inputsEnabled.begin(), state.inputsEnabled.end(), block.inputsEnabled);
            std::copy(state.inputsDisabled.begin(), state.inputsDisabled.end(), block.inputsDisabled);
            std::copy(state.outputsEnabled.begin(), state.outputsEnabled.end(), block.outputsEnabled);
            std::copy(state.outputsDisabled.begin(), state.outputsDisabled.end(), block.outputsDisabled);
            // What the server refused is not shown as if it had been taken.
            if (!p_.io.SendIOActiveMask(block)) return 1;
            // Stored before the change is announced, since the refresh it triggers reads the masks
            // back through the same parts.
            if (p_.setMasks) p_.setMasks(block);
            if (p_.masksChanged) p_.masksChanged();
            return 0;
        }
        case ConfigMode::ResetOutputPin:
            return p_.io.SendPinAction(PinAction::Reset, state.module, state.pin) ? 0 : 1;
        default:
            return 0;
    }
}

IODialog::IODialog(Parts parts)
    : win::Dialog(IDD_IO_CONTROL, kTexts),
      p_(std::move(parts)),
      callback_({.io = p_.io, .masks = p_.masks, .setMasks = p_.setMasks, .masksChanged = [this] {
                     ::PostMessageW(Hwnd(), WM_IODLG_PIN_ENABLE, 0, 0);
                 }}) {}

void IODialog::BindControls() {
    // The force button needs separate press and release reports, which a plain click notification
    // cannot give. That is why WM_COMMAND has no case for it.
    force_.Subclass(Item(IDC_IO_FORCE));
}

// Puts the state back first, since the object can outlive its window and be opened again. The pin
// images are posted for and so are drawn after the trees exist and this handler has returned.
bool IODialog::OnInitDialog() {
    inControl_ = false;
    timer_ = false;
    enabledOutput_ = false;
    pressed_.reset();
    force_.ReportTo(Hwnd());
    // Announces the window and gets the camera icons as they stand now; WM_IODLG_CAMERA_ICON
    // changes single entries afterwards. WM_DESTROY announces null in turn.
    cameraIcons_ = p_.windowChanged ? p_.windowChanged(Hwnd()) : std::array<int, kDialogCameras>{};
    ResetAlarms();
    FillCameras();
    FillTree();
    LayOut();
    SetButtons();
    ::PostMessageW(Hwnd(), WM_IODLG_OUTPUT_STATES, 0, 0);
    ::PostMessageW(Hwnd(), WM_IODLG_INPUT_STATES, 0, 0);
    return true;
}

// ---- The alarm tree ----

void IODialog::ResetAlarms() {
    HWND tree = Item(IDC_IO_ALARM_TREE);
    TreeView_SetImageList(tree, p_.alarmImages, TVSIL_NORMAL);
    TreeView_DeleteAllItems(tree);
    alarmRoot_ = Insert(tree, nullptr, Look().text ? Look().text(L"IDS_ALARMLIST") : std::wstring(), kImageAlarmRoot);
    // Deleting the items made these handles stale. They and the grouping are reset together,
    // otherwise the next line would be hung under a node that is gone.
    dateItem_ = timeItem_ = nullptr;
    grouping_.Reset();
}

void IODialog::AddAlarm(const AlarmLine& line) {
    HWND tree = Item(IDC_IO_ALARM_TREE);
    const AlarmGrouping::Step step = grouping_.Add(line.date, line.time);
    // The null test covers a cleared tree: a node is made even if the grouping sees nothing new.
    if (step.newDate || !dateItem_) dateItem_ = Insert(tree, alarmRoot_, line.date, kImageAlarmDate);
    if (step.newTime || !timeItem_) timeItem_ = Insert(tree, dateItem_, line.time, kImageAlarmEntry);
    HTREEITEM entry = Insert(tree, timeItem_, line.text, kImageAlarmEntry);
    TreeView_Expand(tree, alarmRoot_, TVE_EXPAND);
    TreeView_Expand(tree, dateItem_, TVE_EXPAND);
    TreeView_SelectItem(tree, entry);
    // Selecting the entry brings it into view; folding its time node afterwards keeps the tree
    // down to dates and times.
    TreeView_Expand(tree, timeItem_, TVE_COLLAPSE);
}

// ---- The cameras ----

void IODialog::FillCameras() {
    HWND list = Item(IDC_IO_CAMERAS);
    ListView_SetExtendedListViewStyle(list, LVS_EX_LABELTIP | LVS_EX_INFOTIP);
    ListView_DeleteAllItems(list);
    // A width of 0 means there is no column yet, so a refill does not add a second one.
    if (!ListView_GetColumnWidth(list, 0)) {
        std::wstring title = Look().text ? Look().text(L"IDS_RPB_CAMERA") : std::wstring();
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = kCameraColumnWidth;
        column.pszText = title.data();
        ListView_InsertColumn(list, 0, &column);
    }
    struct Row {
        int camera;
        std::wstring name;
    };
    // The rows are copied out first and the list is filled afterwards, so no window message is
    // sent from inside the access to the server information.
    std::vector<Row> rows = p_.serverInfo.With([](core::ServerInformation::Record info) {
        std::vector<Row> out;
        if (!info || !info->cameras) return out;
        const int count = static_cast<int>(std::min<uint32_t>(info->cameraCount, kDialogCameras));
        for (int c = 0; c < count; ++c)
            if (info->cameras[c].valid) out.push_back({c, win::FromAnsi(info->cameras[c].name)});
        return out;
    });
    for (size_t i = 0; i < rows.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = rows[i].name.data();
        // Row and camera number differ once an invalid camera is skipped: with cameras 0 and 2
        // valid, row 1 stands for camera 2. Drawing and icon updates therefore go by this value,
        // not by the row.
        item.lParam = rows[i].camera;
        ListView_InsertItem(list, &item);
    }
}

void IODialog::DrawCamera(const DRAWITEMSTRUCT& item) {
    HWND list = Item(IDC_IO_CAMERAS);
    LVITEMW lv{};
    wchar_t name[64] = {};
    lv.mask = LVIF_TEXT | LVIF_PARAM;
    lv.iItem = static_cast<int>(item.itemID);
    lv.pszText = name;
    lv.cchTextMax = static_cast<int>(std::size(name));
    if (!ListView_GetItem(list, &lv)) return;
    RECT row = item.rcItem;
    ::FillRect(item.hDC, &row, ::GetSysColorBrush(COLOR_WINDOW));
    const auto camera = static_cast<size_t>(lv.lParam);
    if (camera < cameraIcons_.size())
        ::ImageList_Draw(p_.ioImages, cameraIcons_[camera], item.hDC, row.left + 2,
                         row.top + (row.bottom - row.top - 16) / 2, ILD_TRANSPARENT);
    RECT text = row;
    // Leaves room for the icon: 2 pixels of margin, 16 of picture and 2 of gap.
    text.left += 20;
    text.right -= 2;
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, ::GetSysColor(COLOR_WINDOWTEXT));
    ::DrawTextW(item.hDC, name, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// ---- The modules and pins ----

void IODialog::FillTree() {
    HWND tree = Item(IDC_IO_TREE);
    TreeView_SetImageList(tree, p_.ioImages, TVSIL_NORMAL);
    TreeView_DeleteAllItems(tree);
    // The old handles died with the deleted items. Pins not filled in below stay null, which
    // SetImage and SetDimmed skip.
    inputItems_ = {};
    outputItems_ = {};
    const streamclient::IOActiveMaskBlock masks = p_.masks ? p_.masks() : streamclient::IOActiveMaskBlock{};
    const auto text = [this](std::wstring_view key) { return Look().text ? Look().text(key) : std::wstring(); };
    IOModel& model = p_.io.Model();
    const int modules = model.ModuleCount();
    for (int m = 0; m < modules; ++m) {
        HTREEITEM module = Insert(tree, nullptr, Formatted(L"%ls %d", text(L"IDS_MODULEN"), m + 1), kImageModule);
        HTREEITEM inputs = Insert(tree, module, text(L"IDS_INPUT_CAPTION"), kImageInput);
        const int inputCount = model.InputPinCount(m);
        for (int pin = 0; pin < inputCount; ++pin)
            inputItems_[m][pin] = Insert(tree, inputs, model.InputPinName(m, pin), kImageInput,
                                         PinItemData({m, pin, PinKind::Input}), !Bit(masks.inputsEnabled[m], pin));
        TreeView_Expand(tree, inputs, TVE_EXPAND);
        const int outputCount = model.OutputPinCount(m);
        if (outputCount > 0) {
            HTREEITEM outputs = Insert(tree, module, text(L"IDS_OUTPUT_CAPTION"), kImageOutputOff);
            for (int pin = 0; pin < outputCount; ++pin)
                outputItems_[m][pin] =
                    Insert(tree, outputs, model.OutputPinName(m, pin), kImageOutputOff,
                           PinItemData({m, pin, PinKind::Output}), !Bit(masks.outputsEnabled[m], pin));
            TreeView_Expand(tree, outputs, TVE_EXPAND);
        }
        TreeView_Expand(tree, module, TVE_EXPAND);
    }
}

// Bit n of a module's word picks the picture of its pin n. The whole grid is walked, as absent
// pins have null handles.
void IODialog::SetPinImages(PinKind kind, const std::array<uint32_t, kMaxModules>& words, int on, int off) {
    HWND tree = Item(IDC_IO_TREE);
    auto& items = kind == PinKind::Input ? inputItems_ : outputItems_;
    for (int m = 0; m < kMaxModules; ++m)
        for (int pin = 0; pin < kMaxPins; ++pin)
            SetImage(tree, items[m][pin], Bit(words[m], pin) ? on : off);
}

void IODialog::RefreshEnabled() {
    HWND tree = Item(IDC_IO_TREE);
    const streamclient::IOActiveMaskBlock masks = p_.masks ? p_.masks() : streamclient::IOActiveMaskBlock{};
    for (int m = 0; m < kMaxModules; ++m)
        for (int pin = 0; pin < kMaxPins; ++pin) {
            SetDimmed(tree, inputItems_[m][pin], !Bit(masks.inputsEnabled[m], pin));
            SetDimmed(tree, outputItems_[m][pin], !Bit(masks.outputsEnabled[m], pin));
        }
    // The selected output may just have been enabled or disabled, so the buttons are judged again.
    OnSelectionChanged();
}

// Headings and module nodes also yield an item, but of no pin; callers must check the kind before
// using module and pin.
PinItem IODialog::SelectedPin() const {
    HWND tree = Item(IDC_IO_TREE);
    HTREEITEM selected = TreeView_GetSelection(tree);
    if (!selected) return {};
    TVITEMW item{};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = selected;
    if (!TreeView_GetItem(tree, &item)) return {};
    return PinItemOf(item.lParam);
}

void IODialog::OnSelectionChanged() {
    HWND tree = Item(IDC_IO_TREE);
    const PinItem pin = SelectedPin();
    enabledOutput_ = pin.kind == PinKind::Output && !IsDimmed(tree, TreeView_GetSelection(tree));
    // Stays true when the hold cannot be read because its lock is busy, so a moment's contention
    // does not grey the buttons and thereby end a press.
    bool granted = true;
    if (ServerMode() && inControl_)
        if (auto hold = p_.io.TryLastOutputHold()) granted = hold->granted;
    EnablePinButtons(PinButtonsEnabled({.deviceMode = o_.deviceMode,
                                        .outputs = p_.io.OutputDevice() && Outputs(),
                                        .inControl = inControl_,
                                        .granted = granted,
                                        .enabledOutput = enabledOutput_}));
}

// Reset follows the force button only on a server of at least kOutputResetVersion; otherwise it
// stays disabled whatever is asked.
void IODialog::EnablePinButtons(bool enabled) {
    ::EnableWindow(Item(IDC_IO_FORCE), enabled);
    if (ServerMode() && o_.serverVersion >= kOutputResetVersion)
        ::EnableWindow(Item(IDC_IO_RESET), enabled);
    else
        ::EnableWindow(Item(IDC_IO_RESET), FALSE);
}

// ---- Layout and buttons ----

void IODialog::LayOut() {
    const auto show = [this](int id, bool visible) { ::ShowWindow(Item(id), visible ? SW_SHOW : SW_HIDE); };
    if (ServerMode()) {
        show(IDC_IO_TIME_LABEL, true);
        show(IDC_IO_TIME, true);
        show(IDC_IO_CONTROL, true);
        show(IDC_IO_RESET, o_.serverVersion >= kOutputResetVersion);
        return;
    }
    // For a device the hold controls and the settings disappear, and the frame and tree take over
    // their room.
    for (int id : {IDC_IO_TIME_LABEL, IDC_IO_TIME, IDC_IO_CONTROL, IDC_IO_RESET, IDC_IO_SETTINGS})
        show(id, false);
    ::EnableWindow(Item(IDC_IO_FORCE), FALSE);
    ::EnableWindow(Item(IDC_IO_RESET), FALSE);
    const auto move = [this](int id, RECT r) {
        ::MoveWindow(Item(id), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    };
    move(IDC_IO_FRAME, {310, 15, 570, 495});
    move(IDC_IO_FORCE, {320, 35, 520, 60});  // as wide as its longest translations
    move(IDC_IO_TREE, {320, 70, 560, 480});
    inControl_ = true;  // a device has no arbitration
    ::PostMessageW(Hwnd(), WM_IODLG_INPUT_STATES, 0, 0);
    ::PostMessageW(Hwnd(), WM_IODLG_OUTPUT_STATES, 0, 0);
}

// Runs after LayOut. The pin buttons are not switched on here: that is left to OnSelectionChanged,
// which knows the chosen pin and the hold.
void IODialog::SetButtons() {
    ::EnableWindow(Item(IDC_IO_ALARM_RESET), (o_.caps & kCapInputs) != 0);
    if (!Outputs()) {
        for (int id : {IDC_IO_CONTROL, IDC_IO_FORCE, IDC_IO_RESET})
            ::EnableWindow(Item(id), FALSE);
    } else {
        ::EnableWindow(Item(IDC_IO_CONTROL), TRUE);
        if (ServerMode()) EnablePinButtons(false);  // until the outputs are held and a pin chosen
    }
    ::EnableWindow(Item(IDC_IO_SETTINGS), ServerMode() && (o_.caps & kCapControl) != 0);
}

// ---- The enable/disable settings ----

void IODialog::OpenSettings() {
    // A block the server did not give now is shown, not edited and written back.
    const bool read = p_.readMasks && p_.readMasks();
    const streamclient::IOActiveMaskBlock masks = p_.masks ? p_.masks() : streamclient::IOActiveMaskBlock{};
    // Kept in a member because the settings dialog works on a pointer to it; WM_DESTROY empties
    // it.
    names_ = BuildNameTable(p_.serverAddress ? p_.serverAddress() : std::wstring(), p_.io.Model(), masks);
    settings_.SetLook(Look());
    settings_.SetConfig({.width = kConfigMinWidth,
                         .height = 600,
                         .flags = read ? kConfigEditable : 0u,
                         .owner = Hwnd(),
                         .names = &names_,
                         .callback = &callback_});
    settings_.DoModal(Hwnd());
}

// ---- The output hold ----

void IODialog::StartControl() {
    p_.io.RequestOutputControl();
    ::SetDlgItemTextW(Hwnd(), IDC_IO_CONTROL, Look().text ? Look().text(L"IDS_STOPCONTROL").c_str() : L"");
    timer_ = ::SetTimer(Hwnd(), kHoldTimer, kHoldTimerMs, nullptr) != 0;
    inControl_ = true;
}

void IODialog::StopControl() {
    if (!inControl_) return;
    // The timer stops before the hold is given back, since another tick would ask for the outputs
    // again.
    if (timer_) ::KillTimer(Hwnd(), kHoldTimer);
    timer_ = false;
    p_.io.ReleaseOutputControl();
    ::SetDlgItemTextW(Hwnd(), IDC_IO_CONTROL, Look().text ? Look().text(L"IDS_ENABLE").c_str() : L"");
    inControl_ = false;
    EnablePinButtons(false);
    ::SetDlgItemTextW(Hwnd(), IDC_IO_TIME, L"0");
}

void IODialog::OnTick() {
    // Repeated whether or not the hold is granted: it keeps a hold that exists and goes on asking
    // for one that does not.
    p_.io.RequestOutputControl();
    const std::optional<OutputHold> hold = p_.io.TryLastOutputHold();
    if (!hold) return;  // busy: this second shows nothing
    const std::wstring wait = Look().text ? Look().text(L"IDS_WAIT") : std::wstring();
    ::SetDlgItemTextW(Hwnd(), IDC_IO_TIME, HoldText(*hold, wait).c_str());
    if (hold->granted)
        OnSelectionChanged();
    else
        EnablePinButtons(false);
}

void IODialog::PinCommand(PinAction action) {
    const PinItem pin = SelectedPin();
    if (pin.kind != PinKind::Output) return;
    p_.io.SendPinAction(action, pin.module, pin.pin);  // the server's answer is not shown
}

// The pin is remembered so that the release goes to the same one even if the selection moves while
// the button is down.
void IODialog::PressPin() {
    if (pressed_) return;
    const PinItem pin = SelectedPin();
    if (pin.kind != PinKind::Output) return;
    // Set before sending, and kept even when the press is refused, so a press is always followed
    // by a release command.
    pressed_ = pin;
    p_.io.SendPinAction(PinAction::Press, pin.module, pin.pin);
}

void IODialog::ReleasePin() noexcept {
    if (!pressed_) return;
    // Cleared before sending, so that a late up report or WM_DESTROY finds nothing left to
    // release.
    const PinItem pin = *std::exchange(pressed_, std::nullopt);
    try {
        p_.io.SendPinAction(PinAction::Release, pin.module, pin.pin);
    } catch (...) {
        // Also reached while the dialog ends at teardown: nothing more can be done for the pin.
    }
}

void IODialog::Close() noexcept {
    if (!IsWindow()) return;
    ReleasePin();
    // The settings run modally on top of this dialog, so they have to end before their owner does.
    if (settings_.IsWindow()) settings_.End(IDCANCEL);
    End(IDCANCEL);
}

// ---- Messages ----

bool IODialog::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_COMMAND:
            if (HIWORD(wp) != BN_CLICKED) return false;
            switch (LOWORD(wp)) {
                case IDC_IO_ALARM_RESET:
                    ResetAlarms();
                    return true;
                case IDC_IO_CONTROL:
                    // A device has no hold to start or stop, and StopControl would clear
                    // inControl_, which LayOut set for good.
                    if (!ServerMode()) return true;
                    if (inControl_)
                        StopControl();
                    else
                        StartControl();
                    return true;
                case IDC_IO_RESET:
                    PinCommand(PinAction::Reset);
                    return true;
                case IDC_IO_SETTINGS:
                    OpenSettings();
                    return true;
                default:
                    return false;
            }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lp);
            if (header->idFrom == IDC_IO_TREE && header->code == TVN_SELCHANGEDW) {
                OnSelectionChanged();
                return true;
            }
            return false;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            // An item number of -1 means the list has no row to draw.
            if (wp != IDC_IO_CAMERAS || item->itemID == static_cast<UINT>(-1)) return false;
            DrawCamera(*item);
            result = TRUE;
            return true;
        }
        case WM_TIMER:
            if (wp != kHoldTimer) return false;
            OnTick();
            return true;
        case WM_IODLG_CAMERA_ICON: {
            // wp and lp are range-checked because they index the icon array and the image list.
            if (wp >= cameraIcons_.size() || lp < 0 || lp >= kIOImageCount) return true;
            // Stored even if the camera has no row.
            cameraIcons_[wp] = static_cast<int>(lp);
            HWND list = Item(IDC_IO_CAMERAS);
            LVFINDINFOW find{};
            find.flags = LVFI_PARAM;
            find.lParam = static_cast<LPARAM>(wp);
            const int row = ListView_FindItem(list, -1, &find);
            if (row >= 0) ListView_RedrawItems(list, row, row);
            return true;
        }
        case WM_IOBUTTON_DOWN:
            PressPin();
            return true;
        case WM_IOBUTTON_UP:
            ReleasePin();
            return true;
        case WM_IODLG_INPUT_ICON: {
            // The low word of wp is the module and the rest the pin: 0x00030001 means pin 3 of
            // module 1. Both are checked before they index the handles.
            const auto module = static_cast<size_t>(wp & 0xFFFF);
            const auto pin = static_cast<size_t>(wp >> 16);
            if (module < kMaxModules && pin < kMaxPins && lp >= 0 && lp < kIOImageCount)
                SetImage(Item(IDC_IO_TREE), inputItems_[module][pin], static_cast<int>(lp));
            return true;
        }
        case WM_IODLG_OUTPUT_STATES: {
            const std::array<uint16_t, kMaxModules> states = p_.io.OutputStates();
            // Output words have 16 bits and input words 32; widening them lets both kinds share
            // SetPinImages.
            std::array<uint32_t, kMaxModules> words{};
            std::copy(states.begin(), states.end(), words.begin());
            SetPinImages(PinKind::Output, words, kImageOutputOn, kImageOutputOff);
            return true;
        }
        case WM_IODLG_INPUT_STATES:
            SetPinImages(PinKind::Input, p_.inputAlarms ? p_.inputAlarms() : std::array<uint32_t, kMaxModules>{},
                         kImageAlarm, kImageInput);
            return true;
        case WM_IODLG_PIN_ENABLE:
            RefreshEnabled();
            return true;
        case WM_IODLG_ALARMS:
            if (p_.takeAlarms)
                for (const AlarmLine& line : p_.takeAlarms())
                    AddAlarm(line);
            return true;
        case WM_CLOSE:
            // The server closed the connection: the settings over this dialog go first.
            if (settings_.IsWindow()) settings_.End(IDCANCEL);
            // False leaves the closing itself to the default handling.
            return false;
        case WM_DESTROY:
            // A press still open is let go of now: the button's report would find no window.
            ReleasePin();
            names_ = {};
            // Closing keeps the server's hold: only Stop gives it back.
            if (timer_) ::KillTimer(Hwnd(), kHoldTimer);
            timer_ = false;
            // Tells the other side that the window is gone, so that it has no handle left to post
            // to.
            if (p_.windowChanged) p_.windowChanged(nullptr);
            return false;
        default:
            return false;
    }
}

}  // namespace io
