#include "io/io_control.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/private_messages.h"
#include "media/viewers.h"

namespace io {

namespace {

using core::EventId;
using streamclient::InfoCode;
using streamclient::IOStatusRecord;
using streamclient::IOStatusType;
namespace flag = streamclient::monitor_flag;

constexpr uint32_t kIOBits = flag::kInputAlarms | flag::kIOStatus;  // 0x3
constexpr uint32_t kMotionBits = kIOBits | flag::kMotion;           // 0xB
constexpr uint32_t kExtraNoticeBits = 0x30;

// Camera events of a record-status report go to at most this many cameras.
constexpr uint32_t kMaxStatusCameras = 160;
constexpr size_t kLinkTextChars = 260;

template <typename Payload>
Payload PayloadOf(const IOStatusRecord& record) noexcept {
    static_assert(sizeof(Payload) <= sizeof(record.payload));
    Payload payload;
    std::memcpy(&payload, record.payload, sizeof payload);
    return payload;
}

int32_t Word(const IOStatusRecord& record, size_t offset) noexcept {
    int32_t word = 0;
    std::memcpy(&word, record.payload + offset, sizeof word);
    return word;
}

}  // namespace

IOControl::IOControl(Parts parts) : p_(std::move(parts)), model_(p_.serverInfo) {}

// ---- Presence, counts and names ----

int16_t IOControl::GetModuleCnt() {
    return OutputDevice() ? static_cast<int16_t>(model_.ModuleCount()) : 0;
}

int16_t IOControl::GetPinCnt(int16_t module) {
    return OutputDevice() ? static_cast<int16_t>(model_.OutputPinCount(module)) : 0;
}

std::wstring IOControl::GetOutPinName(int16_t module, int16_t pin) {
    return OutputDevice() ? model_.OutputPinName(module, pin) : std::wstring();
}

std::wstring IOControl::GetInputPinName(int32_t module, int32_t pin) {
    return InputDevice() ? model_.InputPinName(module, pin) : std::wstring();
}

// ---- Subscriptions ----

bool IOControl::AddMonitorFlags(uint32_t bits) {
    monitorFlags_ |= bits;
    return SendMonitorFlags();
}

bool IOControl::SendMonitorFlags(int32_t index) {
    if (!ServerMode()) return true;
    streamclient::WebCamClient* client = p_.client.get();
    return !client || client->SetMonitor(index, 0, monitorFlags_, TRUE, 0, 0) != 0;
}

void IOControl::SubscribeExtraNotices(int32_t index) {
    monitorFlags_ |= kExtraNoticeBits;
    SendMonitorFlags(index);
}

bool IOControl::QueryInputStates(bool enable) {
    if (!InputDevice()) return false;
    queryInputStates_ = enable;
    return AddMonitorFlags(kIOBits);
}

bool IOControl::StartIODetect(bool detect) {
    ioNotification_ = detect;
    return AddMonitorFlags(kIOBits);
}

bool IOControl::StartMotionDetect(bool detect) {
    motionNotification_ = detect;
    return AddMonitorFlags(kMotionBits);
}

void IOControl::SetNotifications(bool motion, bool inputs) {
    motionNotification_ = motion;
    ioNotification_ = inputs;
    AddMonitorFlags((motion ? flag::kMotion : 0u) | (inputs ? kIOBits : 0u));
}

int32_t IOControl::StartMonitor(int32_t index, bool enable) {
    streamclient::WebCamClient* client = p_.client.get();
    return client ? client->SetMonitor(index, 0, kAllMonitorFlags, enable ? TRUE : FALSE, 0, 0) : 0;
}

int32_t IOControl::IOStartEventDetect(int32_t index, int32_t) {
    streamclient::WebCamClient* client = p_.client.get();
    return client ? client->SetMonitor(index, 0, kAllMonitorFlags, TRUE, 0, 0) : 0;
}

bool IOControl::IOInputEnable(int16_t index) {
    streamclient::WebCamClient* client = p_.client.get();
    return client && client->IOInputEnable(index) != FALSE;
}

bool IOControl::IOOutputEnable(int16_t index) {
    streamclient::WebCamClient* client = p_.client.get();
    return client && client->IOOutputEnable(index) != FALSE;
}

// ---- The output hold ----

bool IOControl::ActiveOUT() {
    if (!OutputDevice()) return false;
    monitorFlags_ |= kIOBits;
    outputHeld_ = true;
    return SendMonitorFlags();
}

bool IOControl::InActiveOUT() {
    if (!OutputDevice()) return false;
    outputHeld_ = false;
    streamclient::WebCamClient* client = p_.client.get();
    if (!client) return true;
    const bool sent = client->OutputControl(p_.serverIndex, p_.currentCamera(), streamclient::kOutputRelease,
                                            streamclient::kOutputRelease, 0, 0, 0, 0) != 0;
    return sent || !ServerMode();
}

std::optional<OutputHold> IOControl::TryLastOutputHold() {
    if (auto hold = hold_.TryLock()) return **hold;
    return std::nullopt;
}

void IOControl::RequestOutputControl() {
    if (!ServerMode()) return;
    dialogHold_ = true;
    if (streamclient::WebCamClient* client = p_.client.get())
        client->OutputControl(p_.serverIndex, p_.currentCamera(), 0, 0, 0, 0, 0, 0);
}

void IOControl::ReleaseOutputControl() {
    if (!ServerMode()) return;
    dialogHold_ = false;
    if (streamclient::WebCamClient* client = p_.client.get())
        client->OutputControl(p_.serverIndex, p_.currentCamera(), streamclient::kOutputRelease,
                              streamclient::kOutputRelease, 0, 0, 0, 0);
}

void IOControl::ReleaseForDisconnect() {
    // Both flags are cleared: neither hold outlives the link.
    const bool held = outputHeld_.exchange(false);
    const bool asked = dialogHold_.exchange(false) || held;
    if (!asked || !ServerMode()) return;
    if (streamclient::WebCamClient* client = p_.client.get())
        client->OutputControl(p_.serverIndex, p_.currentCamera(), streamclient::kOutputRelease,
                              streamclient::kOutputRelease, 0, 0, 0, 0);
}

void IOControl::EverySecond() {
    PostForWaiting(*queue_.Lock());
    if (!outputHeld_ || !ServerMode()) return;
    if (streamclient::WebCamClient* client = p_.client.get())
        client->OutputControl(p_.serverIndex, p_.currentCamera(), 0, 0, 0, 0, 0, 0);
}

void IOControl::OnOutputHoldReport(bool granted, int seconds) noexcept {
    const auto clamped = static_cast<uint16_t>(std::clamp(seconds, 0, 0xFFFF));
    *hold_.Lock() = {granted, clamped};
    // The report travels with the message: a display that finds the lock busy still fires it.
    p_.poster.Post(ombrix::WM_OCX_OUTPUT_HOLD_TIME, granted ? 1 : 0, clamped);
}

void IOControl::OnOutputHoldEnded() noexcept {
    outputHeld_ = false;
    dialogHold_ = false;
    hold_.Lock()->granted = false;
}

LRESULT IOControl::OnMsgOutputHoldTime(WPARAM granted, LPARAM seconds) {
    const bool running = granted != 0;
    const auto time = static_cast<int32_t>(seconds & 0xFFFF);
    // The viewer shows the count-down while its own buttons or visual I/O hold the outputs.
    if (p_.viewers && p_.viewers->IsGUIMode() && (viewerHold_ || visualHold_))
        p_.viewers->ViewerOutputHoldTime(running, time);
    if (p_.holdTime) p_.holdTime(running, time);
    p_.events.Fire(EventId::OutControlTime, running, time);
    return 0;
}

LRESULT IOControl::OnMsgOutputs(WPARAM take, LPARAM) {
    if (take == 0) {
        viewerHold_ = false;
        ReleaseOutputIfUnheld();
        return 0;
    }
    viewerHold_ = true;
    PassToViewer();
    ActiveOUT();
    return 0;
}

void IOControl::SetVisualIOHold(bool on) {
    visualHold_ = on;
    if (on)
        ActiveOUT();
    else
        ReleaseOutputIfUnheld();
}

bool IOControl::ReleaseOutputIfUnheld() {
    if (visualHold_ || viewerHold_) return false;
    return InActiveOUT();
}

// ---- Pins and masks ----

bool IOControl::TriggerOutPin(int16_t module, int16_t pin) {
    if (!OutputDevice()) return false;
    return SendPinAction(PinAction::Trigger, module, pin);
}

bool IOControl::SendPinAction(PinAction action, int32_t module, int32_t pin) {
    if (pin < 0 || pin >= model_.OutputPinCount(module)) return false;
    struct Row {
        InfoCode code;
        int32_t mode;
    };
    constexpr Row kRows[] = {
        {InfoCode::OutputDown, 1}, {InfoCode::OutputUp, 3}, {InfoCode::OutputReset, 2}, {InfoCode::OutputTrigger, 0}};
    const Row& row = kRows[static_cast<size_t>(action)];
    streamclient::OutputPinCommand command{module, pin, row.mode, 0};
    return p_.sendBlock && p_.sendBlock(row.code, &command);
}

int32_t IOControl::SetDVRInputActive(int16_t module, int32_t mask, int32_t, int32_t) {
    return SetPinMasks(false, module, mask);
}

int32_t IOControl::SetDVROutputActive(int16_t module, int32_t mask, int32_t, int32_t) {
    return SetPinMasks(true, module, mask);
}

int32_t IOControl::SetPinMasks(bool outputs, int16_t module, int32_t mask) {
    if (p_.serverVersion < kPinMaskVersion || module < 0 || module >= model_.ModuleCount() || !p_.hasIORight())
        return -1;
    streamclient::IOActiveMaskBlock block{};
    const auto enabled = static_cast<uint32_t>(mask);
    (outputs ? block.outputsEnabled : block.inputsEnabled)[module] = enabled;
    (outputs ? block.outputsDisabled : block.inputsDisabled)[module] = ~enabled;
    return p_.sendBlock && p_.sendBlock(InfoCode::SetIOActiveMask, &block) ? 0 : -1;
}

// ---- The I/O links ----

template <typename Read>
std::wstring IOControl::LinkText(Read&& read) {
    streamclient::WebCamClient* client = p_.client.get();
    if (!client) return {};
    wchar_t text[kLinkTextChars] = {};
    std::forward<Read>(read)(*client, text, static_cast<int>(std::size(text)));
    text[std::size(text) - 1] = L'\0';
    return text;
}

int32_t IOControl::IOConnect(const std::wstring& ip, int32_t commandPort, int32_t dataPort,
                             const std::wstring& userName, const std::wstring& password) {
    streamclient::WebCamClient* client = p_.client.get();
    if (!client) return -1;
    if (p_.clearRefusal) p_.clearRefusal();
    return client->IOConnect(ip.c_str(), commandPort, dataPort, userName.c_str(), password.c_str());
}

int32_t IOControl::IODisconnect(int32_t index) {
    streamclient::WebCamClient* client = p_.client.get();
    return client ? client->IODisconnect(index) : 0;
}

bool IOControl::IODisconnectALL() {
    streamclient::WebCamClient* client = p_.client.get();
    return client && client->IODisconnectAll() != 0;
}

bool IOControl::IOCamPTZ(int32_t index, int32_t camera) {
    streamclient::WebCamClient* client = p_.client.get();
    return client && client->IOCamPTZ(index, camera) != FALSE;
}

int32_t IOControl::IOGetPTZPresetCNT(int32_t index, int16_t camera) {
    streamclient::WebCamClient* client = p_.client.get();
    return client ? client->IOGetPTZPresetCount(index, camera) : 0;
}

std::wstring IOControl::IOGetPrsetName(int32_t index, int32_t camera, int32_t preset) {
    return LinkText([&](streamclient::WebCamClient& c, wchar_t* text, int capacity) {
        c.IOGetPresetName(index, camera, preset, text, capacity);
    });
}

int32_t IOControl::IOGetVaildCam(int32_t index) {
    streamclient::WebCamClient* client = p_.client.get();
    return client ? client->IOGetValidCam(index) : 0;
}

std::wstring IOControl::IOGetCamName(int32_t index, int32_t camera) {
    return LinkText([&](streamclient::WebCamClient& c, wchar_t* text, int capacity) {
        c.IOGetCamName(index, camera, text, capacity);
    });
}

int32_t IOControl::IOGetModuleCnt(int32_t index) {
    streamclient::WebCamClient* client = p_.client.get();
    return client ? client->IOGetModuleCount(index) : 0;
}

int32_t IOControl::IOGetInPinCnt(int32_t index, int32_t module) {
    streamclient::WebCamClient* client = p_.client.get();
    return client ? client->IOGetInPinCount(index, module) : 0;
}

int32_t IOControl::IOGetOutPinCnt(int32_t index, int32_t module) {
    streamclient::WebCamClient* client = p_.client.get();
    return client ? client->IOGetOutPinCount(index, module) : 0;
}

std::wstring IOControl::IOGetINPinName(int32_t index, int32_t module, int16_t pin) {
    return LinkText([&](streamclient::WebCamClient& c, wchar_t* text, int capacity) {
        c.IOGetInPinName(index, module, pin, text, capacity);
    });
}

std::wstring IOControl::IOGetOutPinName(int32_t index, int32_t module, int32_t pin) {
    return LinkText([&](streamclient::WebCamClient& c, wchar_t* text, int capacity) {
        c.IOGetOutPinName(index, module, pin, text, capacity);
    });
}

int32_t IOControl::IOSetOutPin(int32_t index, int32_t module, int32_t pin) {
    streamclient::WebCamClient* client = p_.client.get();
    return client ? client->IOSetOutPin(index, module, pin) : 0;
}

int32_t IOControl::IOGetSVRVersion(int32_t index) {
    streamclient::WebCamClient* client = p_.client.get();
    return client ? client->IOGetServerVersion(index) : 0;
}

// ---- I/O status records ----

void IOControl::OnIOStatusRecord(int32_t source, const IOStatusRecord& record) noexcept {
    if (source != p_.serverIndex) return;
    if (streamclient::IOStatusPayloadBytes(record.type) == 0) return;  // not a type of the table
    try {
        Take(record);
        auto queue = queue_.Lock();
        if (queue->records.size() < kMaxQueuedRecords) queue->records.push_back(record);
        PostForWaiting(*queue);
    } catch (...) {
        // A record that finds no memory loses its events.
    }
}

void IOControl::PostForWaiting(Waiting& queue) noexcept {
    // One message stands for every record behind it. One that could not be posted (a full window
    // queue) is posted for again with the next record or at the next tick.
    if (!queue.posted && !queue.records.empty()) queue.posted = p_.poster.Post(ombrix::WM_OCX_IO_STATUS);
}

void IOControl::Take(const IOStatusRecord& record) {
    bool toViewer = false;
    {
        auto state = state_.Lock();
        switch (static_cast<IOStatusType>(record.type)) {
            case IOStatusType::InputStates: {
                const auto words = PayloadOf<streamclient::InputStatesPayload>(record);
                for (int m = 0; m < kMaxModules; ++m)
                    state->viewer[m] = {.module = m,
                                        .inputsEnabled = state->viewer[m].inputsEnabled,
                                        .outputsEnabled = state->viewer[m].outputsEnabled,
                                        .inputStates = words.modules[m],
                                        .outputStates = state->viewer[m].outputStates};
                toViewer = true;
                break;
            }
            case IOStatusType::CameraRecordStatus:
                state->recordAdjustEnable = PayloadOf<streamclient::CameraRecordPayload>(record).adjustEnable;
                break;
            case IOStatusType::IOMonitoring:
                state->ioMonitoring = Word(record, 4) != 0;
                state->ioRowEnable = Word(record, 8);
                break;
            case IOStatusType::Schedule:
                state->schedule = Word(record, 0) != 0;
                state->scheduleRowEnable = Word(record, 4);
                break;
            case IOStatusType::PinEnableMasks: {
                const auto masks = PayloadOf<streamclient::PinEnablePayload>(record);
                for (int m = 0; m < kMaxModules; ++m) {
                    state->viewer[m].module = m;
                    state->viewer[m].inputsEnabled = masks.inputs[m];
                    state->viewer[m].outputsEnabled = masks.outputs[m];
                }
                toViewer = true;
                break;
            }
            case IOStatusType::OutputStates: {
                const auto words = PayloadOf<streamclient::OutputStatesPayload>(record);
                for (int m = 0; m < kMaxModules; ++m) {
                    state->outputStates[m] = words.modules[m];
                    state->viewer[m].module = m;
                    state->viewer[m].outputStates = words.modules[m];
                }
                p_.poster.Post(ombrix::WM_OCX_PANEL_PIN_TABLE);  // an open panel shows the new states
                toViewer = true;
                break;
            }
            case IOStatusType::ImageFeatures: {
                const auto features = PayloadOf<streamclient::ImageFeaturesPayload>(record);
                for (int c = 0; c < kMaxFeatureCameras; ++c) {
                    const uint32_t defog = c < 32 ? features.defog0to31 : features.defog32to63;
                    const uint32_t stabilizer = c < 32 ? features.stabilizer0to31 : features.stabilizer32to63;
                    const uint32_t bit = 1u << (c % 32);
                    state->imageFeatures[c] = ((defog & bit) ? 1u : 0u) | ((stabilizer & bit) ? 2u : 0u);
                }
                p_.poster.Post(ombrix::WM_OCX_SEND_STREAM_OPTIONS);
                if (p_.imageFeaturesChanged) p_.imageFeaturesChanged();
                break;
            }
            default:
                break;
        }
    }
    if (toViewer) PassToViewer();
    const auto type = static_cast<IOStatusType>(record.type);
    if (p_.serverStateReport) {
        if (type == IOStatusType::CameraRecordStatus) {
            const auto payload = PayloadOf<streamclient::CameraRecordPayload>(record);
            p_.serverStateReport({.kind = ServerStateReport::Kind::Recording,
                                  .cameras0to31 = payload.cameras0to31,
                                  .cameras32to63 = payload.cameras32to63,
                                  .enable = payload.adjustEnable});
        } else if (type == IOStatusType::IOMonitoring) {
            p_.serverStateReport({.kind = ServerStateReport::Kind::Monitoring,
                                  .active = Word(record, 4) != 0,
                                  .enable = Word(record, 8)});
        } else if (type == IOStatusType::Schedule) {
            p_.serverStateReport(
                {.kind = ServerStateReport::Kind::Schedule, .active = Word(record, 0) != 0, .enable = Word(record, 4)});
        }
    }
    if (p_.dialogRecord && (type == IOStatusType::PinEnableMasks || type == IOStatusType::OutputStates))
        p_.dialogRecord(record);
}

void IOControl::PassToViewer() {
    if (!p_.viewers || !p_.viewers->IsGUIMode()) return;
    const std::array<ViewerIOStatus, kMaxModules> viewer = state_.Lock()->viewer;
    const int modules = model_.ModuleCount();
    for (int m = 0; m < modules; ++m)
        p_.serverInfo.With([&](core::ServerInformation::Record) { p_.viewers->ViewerIOStatus(&viewer[m]); });
}

LRESULT IOControl::OnMsgIOStatus(WPARAM, LPARAM) {
    // The records are taken one at a time: a handler may close the control, or pump messages
    // and come back here.
    while (!p_.closing) {
        IOStatusRecord record;
        {
            auto queue = queue_.Lock();
            if (queue->records.empty()) {
                queue->posted = false;
                break;
            }
            record = queue->records.front();
            queue->records.pop_front();
        }
        FireEvents(record);
    }
    return 0;
}

void IOControl::FirePins(EventId id, int modules, const uint16_t* words) {
    for (int m = 0; m < modules && !p_.closing; ++m)
        for (int pin = 0; pin < kMaxPins && !p_.closing; ++pin) {
            const auto value = static_cast<int16_t>((words[m] >> pin) & 1);
            if (id == EventId::OutputPinStatusChange)
                p_.events.Fire(id, static_cast<int16_t>(m), static_cast<int16_t>(pin), value, int16_t{0});
            else
                p_.events.Fire(id, static_cast<int16_t>(m), static_cast<int16_t>(pin), value, int32_t{0});
        }
}

void IOControl::FireEvents(const IOStatusRecord& record) {
    switch (static_cast<IOStatusType>(record.type)) {
        case IOStatusType::CameraRecordStatus: {
            const auto payload = PayloadOf<streamclient::CameraRecordPayload>(record);
            const uint32_t cameras = std::min(
                p_.serverInfo.With([](core::ServerInformation::Record info) { return info ? info->cameraCount : 0u; }),
                kMaxStatusCameras);
            for (uint32_t c = 0; c < cameras && !p_.closing; ++c) {
                const uint32_t word = c < 32 ? payload.cameras0to31 : c < 64 ? payload.cameras32to63 : 0;
                const auto value = static_cast<int16_t>((word >> (c % 32)) & 1);
                p_.events.Fire(EventId::CamRecordStatusChange, static_cast<int16_t>(c), value, int32_t{0}, int32_t{0});
            }
            break;
        }
        case IOStatusType::IOMonitoring:
            p_.events.Fire(EventId::IOMonitorActiveChange, static_cast<int16_t>(Word(record, 4) != 0), int32_t{0},
                           int32_t{0}, int32_t{0});
            break;
        case IOStatusType::Schedule:
            p_.events.Fire(EventId::ScheduleActiveChange, static_cast<int16_t>(Word(record, 0) != 0), int32_t{0},
                           int32_t{0}, int32_t{0});
            break;
        case IOStatusType::PinEnableMasks: {
            const auto masks = PayloadOf<streamclient::PinEnablePayload>(record);
            const int modules = model_.ModuleCount();
            FirePins(EventId::InputPinActiveChange, modules, masks.inputs);
            FirePins(EventId::OutputPinActiveChange, modules, masks.outputs);
            break;
        }
        case IOStatusType::OutputStates: {
            const auto words = PayloadOf<streamclient::OutputStatesPayload>(record);
            FirePins(EventId::OutputPinStatusChange, model_.ModuleCount(), words.modules);
            break;
        }
        default:
            break;
    }
}

// ---- State for the other features ----

std::array<uint16_t, kMaxModules> IOControl::OutputStates() {
    return state_.Lock()->outputStates;
}

ViewerIOStatus IOControl::ViewerStatus(int module) {
    if (module < 0 || module >= kMaxModules) return {};
    return state_.Lock()->viewer[module];
}

uint32_t IOControl::ImageFeatures(int camera) {
    if (camera < 0 || camera >= kMaxFeatureCameras) return 0;
    return state_.Lock()->imageFeatures[camera];
}

bool IOControl::IOMonitoringActive() {
    return state_.Lock()->ioMonitoring;
}
bool IOControl::ScheduleActive() {
    return state_.Lock()->schedule;
}
ServerStateEnables IOControl::LastServerStateEnables() {
    auto state = state_.Lock();
    return {
        .recording = state->recordAdjustEnable, .monitoring = state->ioRowEnable, .schedule = state->scheduleRowEnable};
}

void IOControl::ResetAlarmState() noexcept {
    OnOutputHoldEnded();
    viewerHold_ = false;
    visualHold_ = false;
    {
        // The next server reports its own enable flags.
        auto state = state_.Lock();
        state->outputStates = {};
        state->recordAdjustEnable = state->ioRowEnable = state->scheduleRowEnable = 0;
    }
    auto queue = queue_.Lock();
    queue->records.clear();
    queue->posted = false;
}

}  // namespace io
