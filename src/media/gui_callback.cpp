#include "media/gui_callback.h"

#include <cstring>

namespace media {

namespace {

namespace vp = viewpane;
using core::EventId;
using ombrix::PrivateMessage;

constexpr MouseEventStep kLeftDown[] = {{EventId::OnLButtonDown, false}, {EventId::MouseLButtonDown, true}};
constexpr MouseEventStep kLeftUp[] = {{EventId::MouseLButtonUp, true}};
constexpr MouseEventStep kLeftDouble[] = {{EventId::OnDBClick, false}, {EventId::MouseLButtonDblClk, true}};
constexpr MouseEventStep kRightDown[] = {{EventId::OnRButtonDown, false}, {EventId::MouseRButtonDown, true}};
constexpr MouseEventStep kRightUp[] = {{EventId::MouseRButtonUp, true}};
constexpr MouseEventStep kRightDouble[] = {{EventId::MouseRButtonDblClk, true}};
constexpr MouseEventStep kMove[] = {{EventId::OCXMouseMove, true}};
constexpr MouseEventStep kEnter[] = {{EventId::MouseEnter, false}};
constexpr MouseEventStep kLeave[] = {{EventId::MouseLeave, false}};

// Fixed by the code's table: posts carry the RECT's right and bottom.
LPARAM Bottom(const RECT& r) noexcept {
    return static_cast<LPARAM>(r.bottom);
}

}  // namespace

std::span<const MouseEventStep> ViewerMouseEvents(int type) noexcept {
    switch (type) {
        case vp::kMouseLeftDown:
            return kLeftDown;
        case vp::kMouseLeftUp:
            return kLeftUp;
        case vp::kMouseLeftDouble:
            return kLeftDouble;
        case vp::kMouseRightDown:
            return kRightDown;
        case vp::kMouseRightUp:
            return kRightUp;
        case vp::kMouseRightDouble:
            return kRightDouble;
        case vp::kMouseMove:
            return kMove;
        case vp::kMouseEnter:
            return kEnter;
        case vp::kMouseLeave:
            return kLeave;
        default:
            return {};
    }
}

BOOL CGUICallBack::OnQuery(int) noexcept {
    return TRUE;
}

BOOL CGUICallBack::WindowSize(const void* data) noexcept {
    if (!site_.IsGUIMode()) return FALSE;
    if (const auto* rect = static_cast<const RECT*>(data))
        site_.PostToControl(ombrix::WM_OCX_GUI_WINDOW_SIZE, static_cast<WPARAM>(rect->right), Bottom(*rect));
    return TRUE;
}

BOOL CGUICallBack::OnNotify(int code, int value, void* data) noexcept {
    try {
        // Codes that act in the viewer modes only are refused in the control's own display.
        switch (code) {
            case vp::kNotifyWindowSize:
            case vp::kNotifyQueryCamSetting:
            case vp::kNotifySetCamSetting:
            case vp::kNotifySetCamSettingSaved:
            case vp::kNotifyVisualPtz:
            case vp::kNotifyVisualIo:
            case vp::kNotifyRecord:
            case vp::kNotifySaveCamSettings:
            case vp::kNotifySizeRequest:
            case vp::kNotifyMouse:
            case vp::kNotifyGps:
            case vp::kNotifyMonitorFlags:
            case vp::kNotifyCountRequest:
                if (!site_.IsGUIMode()) return FALSE;
                break;
            default:
                break;
        }
        switch (code) {
            case vp::kNotifyWindowSize:
                return WindowSize(data);
            case vp::kNotifyQueryCamSetting:
                return GuiQueryCamSetting(value, data);
            case vp::kNotifySetCamSetting:
                return GuiSetCamSetting(value, data, 0);
            case vp::kNotifySetCamSettingSaved:
                return GuiSetCamSetting(value, data, 1);
            case vp::kNotifyVisualPtz:
                site_.PostToControl(ombrix::WM_OCX_VISUAL_PTZ, static_cast<WPARAM>(value), 0);
                return TRUE;
            case vp::kNotifyVisualIo:
                site_.PostToControl(ombrix::WM_OCX_VISUAL_IO, static_cast<WPARAM>(value), 0);
                return TRUE;
            case vp::kNotifyRecord:
                return site_.ViewerRecord(value, static_cast<const vp::RecordRequest*>(data));
            case vp::kNotifySaveCamSettings:
                return site_.SendCameraCommand(static_cast<int32_t>(GuiCommand::SaveCameraSettings), 0, data);
            case vp::kNotifySizeRequest:
                site_.ViewerSizeRequest(value, static_cast<const RECT*>(data));
                return TRUE;
            case vp::kNotifyMouse:
                OnViewerMouseEvent(value, static_cast<const vp::MousePoint*>(data));
                return TRUE;
            case vp::kNotifyListen:
            case vp::kNotifyTalk:
                site_.SwitchAudio(code == vp::kNotifyTalk, value != 0);
                return TRUE;
            case vp::kNotifyMulticastRelay:
                if (multicast_)
                    multicast_->EnableMulticastSend(value != 0,
                                                    static_cast<const castrelay::MulticastDescriptor*>(data));
                return TRUE;
            case vp::kNotifyMulticastSource:
                if (multicast_) multicast_->SetMulticastSourceInfo(value, data);
                return TRUE;
            case vp::kNotifyMonitorFlags:
                // The monitor flags come with the server settings; until then nothing is asked.
                return FALSE;
            case vp::kNotifyGps:
                return events_ ? events_->OnViewerGPSToggle(value != 0) : TRUE;
            case vp::kNotifyCountRequest:
                // The request goes out; the viewer is told it was taken, whatever the server answers.
                if (events_) events_->OnViewerCountRequest();
                return TRUE;
            case vp::kNotifyExtraEvent:
                if (events_) events_->QueueViewerExtraRecord(value, data);
                return TRUE;
            case vp::kNotifyGpsRecord:
                if (events_ && data) {
                    float values[4];
                    std::memcpy(values, data, sizeof values);
                    events_->QueueGPSData2Record(values);
                }
                return TRUE;
            case vp::kNotifyOpenMap:
                if (events_) events_->QueueOpenMapRecord();
                return TRUE;
            case vp::kNotifySettingsBlock:
                // The viewer learns whether the block was read (its buffer is left as it was when
                // not) or whether the upload was taken.
                return site_.ExchangeSettingsBlock(value != 0, data) ? TRUE : FALSE;
            case vp::kNotifyBoxInfo:
                site_.QueryBoxInfo(value != 0);
                return TRUE;
            // The viewer learns when nothing was asked of the update library (it can't be loaded,
            // or the flag means nothing), rather than waiting for a report that never comes.
            case vp::kNotifyUpdateCheck:
                return update_ ? update_->OnViewerOnlineUpdate(value, data) : TRUE;
            case vp::kNotifyUpdateStart:
                return update_ ? update_->OnViewerStartUpdate(value, data) : TRUE;
            default:
                return TRUE;
        }
    } catch (...) {
        return FALSE;
    }
}

BOOL CGUICallBack::OnPtzButton(int code, int value, void* data) noexcept {
    try {
        if (code == vp::kPtzOutputOn || code == vp::kPtzOutputOff || code == vp::kPtzOutputPulse ||
            code == vp::kPtzOutputHoldOn || code == vp::kPtzOutputHoldOff) {
            site_.ViewerOutputButton(code, static_cast<const int32_t*>(data));
            return TRUE;
        }
        if (code < vp::kPtzHoldOn || code > vp::kPtzAux) return TRUE;
        site_.ViewerPTZButton(code, value);
    } catch (...) {
        // A release that failed is left to the next one, or to the disconnect.
    }
    return TRUE;
}

BOOL CGUICallBack::OnMulticastRequest(int code, int value, int, void* data, int, int, int) noexcept {
    if (code == vp::kMulticastWindowSize) return WindowSize(data);
    if (!multicast_) return TRUE;
    try {
        const auto* descriptor = static_cast<const castrelay::MulticastDescriptor*>(data);
        switch (code) {
            case vp::kMulticastJoin0:
            case vp::kMulticastJoin1:
            case vp::kMulticastJoin2:
                multicast_->JoinMulticastGroup(descriptor, (code - vp::kMulticastJoin0) / 2, value);
                break;
            case vp::kMulticastLeave0:
            case vp::kMulticastLeave1:
            case vp::kMulticastLeave2:
                multicast_->LeaveMulticastGroup(descriptor, (code - vp::kMulticastLeave0) / 2, value);
                break;
            case vp::kMulticastReceive:
                multicast_->EnableMulticastReceive(value != 0, data);
                break;
            case vp::kMulticastCommand:
                multicast_->SendMulticastCommand(value != 0, data);
                break;
            case vp::kMulticastCommand2:
                multicast_->SendMulticastCommand2(value != 0 ? 1 : 0, data);
                break;
            default:
                break;
        }
    } catch (...) {
    }
    return TRUE;
}

BOOL CGUICallBack::OnKeyAction(int key, int value, void* data) noexcept {
    try {
        switch (key) {
            case vp::kKeyServerCommandR:
                site_.SendCameraCommand(static_cast<int32_t>(GuiCommand::ViewerKeyR), 0, data);
                break;
            case vp::kKeyServerCommandS:
                site_.SendCameraCommand(static_cast<int32_t>(GuiCommand::ViewerKeyS), 0, data);
                break;
            case vp::kKeyStreamOption:
                site_.SetStreamOptionFlag(value != 0);
                break;
            default:
                break;
        }
    } catch (...) {
    }
    return FALSE;
}

BOOL CGUICallBack::OnSizeNotify(int code, int, void* data) noexcept {
    if (code != vp::kSizeWindow) return TRUE;
    return WindowSize(data);
}

BOOL CGUICallBack::GuiQueryCamSetting(int value, void* data) {
    const auto param = static_cast<uint32_t>(value);
    const auto query = static_cast<int32_t>(GuiCommand::QueryCamSetting);
    if (site_.IsDeviceMode()) return site_.SendCameraCommand(query, param, data);
    if (site_.ServerVersion() >= kCamSettingVersion && site_.HasCameraSettingsRight() &&
        site_.SendCameraCommand(query, param, data))
        return TRUE;
    // Servers that can't answer leave the viewer a record that says "none".
    if (data) {
        const int32_t none = 0;
        std::memcpy(static_cast<uint8_t*>(data) + kCamSettingResultOffset, &none, sizeof none);
    }
    return TRUE;
}

BOOL CGUICallBack::GuiSetCamSetting(int value, void* data, int which) {
    if (!site_.IsDeviceMode() && !(site_.ServerVersion() >= kCamSettingVersion && site_.HasCameraSettingsRight()))
        return FALSE;
    const GuiCommand command = which == 0 ? GuiCommand::SetCamSetting : GuiCommand::SetCamSetting2;
    return site_.SendCameraCommand(static_cast<int32_t>(command), static_cast<uint32_t>(value), data);
}

void CGUICallBack::OnViewerMouseEvent(int type, const vp::MousePoint* point) {
    for (const MouseEventStep& step : ViewerMouseEvents(type)) {
        if (step.withPoint && !point) continue;
        site_.FireMouseEvent(step.event, step.withPoint ? point : nullptr);
    }
}

BOOL CGUIRemoteDBCallBack::OnResult(int type, int value, void* data) noexcept {
    // The module hands a log request of 16 bytes and its length: anything else goes nowhere.
    constexpr int kLogRequestBytes = 16;
    if (!data || value != kLogRequestBytes) return FALSE;
    switch (type) {
        case 2:
            site_.SendCommandFor(0, static_cast<int32_t>(GuiCommand::RemoteLogRequest2), 0, data);
            break;
        case 4:
            site_.SendCameraCommand(static_cast<int32_t>(GuiCommand::RemoteLogRequest4), 0, data);
            break;
        default:
            break;
    }
    return TRUE;
}

}  // namespace media
