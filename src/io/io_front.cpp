#include "io/io_front.h"

#include <cstdio>
#include <cstring>

#include "core/menu_items.h"
#include "win/com.h"

namespace io {

bool IOMenuItemEnabled(UINT id, const IOMenuFacts& facts) noexcept {
    switch (id) {
        case core::kIOControl:
            return facts.playing && !facts.serverClosed;
        case core::kVisualIO:
            return facts.playing && !facts.serverClosed && !facts.noPicture && facts.visualIO;
        default:
            return false;
    }
}

IOFront::IOFront(Parts parts) : p_(std::move(parts)) {
    shared_.Lock()->cameraIcons.fill(kImageCamera);
}

IOFront::~IOFront() {
    Close();
}

void IOFront::Create(HWND control) {
    control_ = control;
    closeAfterTracking_ = false;
    if (!ioImages_) ioImages_ = MakeIOImages();
    if (!alarmImages_) alarmImages_ = MakeAlarmImages();
    if (menu_) return;
    win::PopupMenu menu;
    menu.Append(core::kIOControl, p_.look.text(L"IDS_VS_IO_CONTROL"));
    menu.Append(core::kVisualIO, p_.look.text(L"IDS_VS_IA_CONTROL"), false);
    menu_ = std::move(menu);
}

void IOFront::Close() noexcept {
    CloseDialog();
    if (tracking_) {
        closeAfterTracking_ = true;
        ::EndMenu();
        return;
    }
    menu_.reset();
}

void IOFront::Register(win::CommandUpdates& updates, win::CommandRoutes& routes) {
    for (UINT id : {core::kIOControl, core::kVisualIO})
        updates.Add(id, [this](win::CommandUi& ui) { ui.Enable(IOMenuItemEnabled(ui.Id(), Facts())); });
    routes.Add(core::kIOControl, [this](UINT) { IOControlX(); });
    routes.Add(core::kVisualIO, [this](UINT) {
        if (p_.toggleVisualIO) p_.toggleVisualIO();
    });
}

IOMenuFacts IOFront::Facts() {
    return {.playing = p_.playing(),
            .serverClosed = p_.serverClosed(),
            .noPicture = p_.noPicture && p_.noPicture(),
            .visualIO = p_.visualIOAvailable && p_.visualIOAvailable()};
}

bool IOFront::ShowIOMenu() {
    if (!p_.loggedIn() || !menu_ || !control_ || tracking_) return false;
    tracking_ = true;
    menu_->TrackAtCursor(control_, 0);
    tracking_ = false;
    if (closeAfterTracking_) menu_.reset();
    return true;
}

bool IOFront::IOControlX() {
    if (!p_.playing()) return false;
    if (HWND open = DialogWindow()) {
        // Already running (a page's handler called again): it comes to the front.
        ::SetForegroundWindow(open);
        return true;
    }
    if (!dialog_) {
        dialog_ = std::make_unique<IODialog>(IODialog::Parts{
            .io = p_.io,
            .serverInfo = p_.serverInfo,
            .ioImages = ioImages_.Get(),
            .alarmImages = alarmImages_.Get(),
            .masks = [this] { return shared_.Lock()->masks; },
            .readMasks =
                [this] {
                    streamclient::IOActiveMaskBlock masks{};
                    if (!p_.readMasks || !p_.readMasks(masks)) return false;
                    shared_.Lock()->masks = masks;
                    return true;
                },
            .setMasks = [this](const streamclient::IOActiveMaskBlock& masks) { shared_.Lock()->masks = masks; },
            .serverAddress = p_.serverAddress,
            .inputAlarms = p_.inputAlarms,
            .takeAlarms =
                [this] {
                    auto shared = shared_.Lock();
                    shared->alarmsPosted = false;
                    return std::exchange(shared->alarms, {});
                },
            .windowChanged =
                [this](HWND hwnd) {
                    // Lines queued for an earlier window, whose message it never read, are dropped:
                    // the queue starts empty, so the next line posts again.
                    auto shared = shared_.Lock();
                    shared->dialog = hwnd;
                    shared->alarms.clear();
                    shared->alarmsPosted = false;
                    return shared->cameraIcons;
                }});
        dialog_->SetLook(p_.look);
    }
    const bool deviceMode = p_.deviceMode();
    IODialog::Opening opening{.deviceMode = deviceMode,
                              .serverVersion = p_.serverVersion(),
                              .caps = p_.io.Model().CapabilityBits(deviceMode, p_.hasIORight && p_.hasIORight())};
    streamclient::IOActiveMaskBlock masks{};
    if (p_.readMasks && p_.readMasks(masks)) shared_.Lock()->masks = masks;
    p_.io.AddMonitorFlags(streamclient::monitor_flag::kInputAlarms | streamclient::monitor_flag::kIOStatus);
    dialog_->Open(opening);
    // The page may release the control while the dialog runs: it stays alive until the loop ends.
    auto alive = win::ComPtr<IUnknown>::Attach(p_.keepAlive ? p_.keepAlive() : nullptr);
    dialog_->DoModal(control_);
    return true;
}

void IOFront::CloseDialog() {
    if (dialog_) dialog_->Close();
}

void IOFront::PostToDialog(UINT msg, WPARAM wp, LPARAM lp) {
    auto shared = shared_.Lock();
    if (shared->dialog) ::PostMessageW(shared->dialog, msg, wp, lp);
}

void IOFront::AddAlarm(std::wstring date, std::wstring time, std::wstring text) {
    // An open dialog that has stopped reading must not make the queue grow without end.
    constexpr size_t kMaxWaiting = 1024;
    auto shared = shared_.Lock();
    if (!shared->dialog) return;
    if (shared->alarms.size() < kMaxWaiting)
        shared->alarms.push_back({std::move(date), std::move(time), std::move(text)});
    // One message stands for every line behind it; one that could not be posted (a full window
    // queue) is posted for again with the next line.
    if (!shared->alarmsPosted) shared->alarmsPosted = ::PostMessageW(shared->dialog, WM_IODLG_ALARMS, 0, 0) != FALSE;
}

void IOFront::OnSensorAlarm(const SensorAlarmRecord& record) {
    if (!IsDialogOpen()) return;
    if (record.alarm) {
        wchar_t text[96];
        std::swprintf(text, std::size(text), L"(Module %02d)%ls", record.module + 1, record.pinName.c_str());
        AddAlarm(record.date, record.time, text);
    }
    if (record.module < 0 || record.module >= kMaxModules || record.pin < 0 || record.pin >= kMaxPins) return;
    PostToDialog(WM_IODLG_INPUT_ICON, static_cast<WPARAM>(record.module | record.pin << 16),
                 record.alarm ? kImageAlarm : kImageInput);
}

void IOFront::SetCameraIcon(int camera, int image) {
    if (camera < 0 || camera >= kDialogCameras) return;
    auto shared = shared_.Lock();
    shared->cameraIcons[camera] = image;
    if (shared->dialog) ::PostMessageW(shared->dialog, WM_IODLG_CAMERA_ICON, camera, image);
}

void IOFront::OnDialogRecord(const streamclient::IOStatusRecord& record) {
    auto shared = shared_.Lock();
    // The masks are kept without a window too: a record between the opening's read and the
    // window's making is not lost.
    const bool masksOnly = !shared->dialog;
    if (masksOnly && record.type != static_cast<int>(streamclient::IOStatusType::PinEnableMasks)) return;
    switch (static_cast<streamclient::IOStatusType>(record.type)) {
        case streamclient::IOStatusType::PinEnableMasks: {
            streamclient::PinEnablePayload masks;
            std::memcpy(&masks, record.payload, sizeof masks);
            for (int m = 0; m < kMaxModules; ++m) {
                shared->masks.inputsEnabled[m] = masks.inputs[m];
                shared->masks.outputsEnabled[m] = masks.outputs[m];
            }
            if (shared->dialog) ::PostMessageW(shared->dialog, WM_IODLG_PIN_ENABLE, 0, 0);
            break;
        }
        case streamclient::IOStatusType::OutputStates:
            ::PostMessageW(shared->dialog, WM_IODLG_OUTPUT_STATES, 0, 0);
            break;
        default:
            break;
    }
}

}  // namespace io
