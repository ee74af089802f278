// The control's private window messages: each bound to its one handler. A message whose feature
// is not built yet has no entry, and gets the window's default handling.
#include "control/control.h"
#include "core/private_messages.h"

namespace ombrix {

namespace {

// A handler is a member of the control, or of one of its features (bound with Feature<>).
struct MessageEntry {
    using Own = LRESULT (COmbrixCtrl::*)(WPARAM, LPARAM);
    using Bound = LRESULT (*)(COmbrixCtrl&, WPARAM, LPARAM);

    constexpr MessageEntry(PrivateMessage m, Own h) : message(m), own(h) {}
    constexpr MessageEntry(PrivateMessage m, Bound h) : message(m), bound(h) {}

    LRESULT Call(COmbrixCtrl& control, WPARAM wp, LPARAM lp) const {
        return own ? (control.*own)(wp, lp) : bound(control, wp, lp);
    }

    PrivateMessage message;
    Own own = nullptr;
    Bound bound = nullptr;
};

// The handler `Fn` of the feature that the control's member `Owner` holds.
template <auto Owner, auto Fn>
LRESULT Feature(COmbrixCtrl& control, WPARAM wp, LPARAM lp) {
    return ((control.*Owner).*Fn)(wp, lp);
}

}  // namespace

bool COmbrixCtrl::HandlePrivateMessage(UINT msg, WPARAM wp, LPARAM lp) {
    constexpr auto link = &COmbrixCtrl::link_;
    using L = link::ServerLink;
    constexpr auto sharedLogin = &COmbrixCtrl::sharedLogin_;
    using S = login::SharedLoginWaiter;
    constexpr auto audio = &COmbrixCtrl::audio_;
    using A = media::AudioChannel;
    constexpr auto video = &COmbrixCtrl::videoOptions_;
    using VO = media::VideoOptions;
    constexpr auto viewers = &COmbrixCtrl::viewers_;
    using V = media::ViewerObjects;
    constexpr auto settings = &COmbrixCtrl::streamSettings_;
    using Settings = media::StreamSettings;
    constexpr auto menus = &COmbrixCtrl::menus_;
    constexpr auto ptz = &COmbrixCtrl::ptz_;
    using P = ptz::PTZDriver;
    constexpr auto ptzFront = &COmbrixCtrl::ptzFront_;
    using PF = ptz::PTZFrontEnds;
    constexpr auto ptzLocal = &COmbrixCtrl::ptzLocal_;
    using PL = ptz::LocalRoute;

    static constexpr MessageEntry kHandlers[] = {
        // Posted by outside components; they ask for nothing.
        {WM_OCX_IGNORED_BE, &COmbrixCtrl::OnNoEffect},
        {WM_OCX_BLINK_MOTION_BLOCKS, &COmbrixCtrl::OnNoEffect},
        {WM_OCX_IGNORED_1145, &COmbrixCtrl::OnNoEffect},
        {WM_OCX_IGNORED_143D, &COmbrixCtrl::OnNoEffect},

        // PTZ
        {WM_OCX_IO_STATUS, &Feature<&COmbrixCtrl::io_, &io::IOControl::OnMsgIOStatus>},
        {WM_OCX_OUTPUT_HOLD_TIME, &Feature<&COmbrixCtrl::io_, &io::IOControl::OnMsgOutputHoldTime>},
        {WM_OCX_OUTPUTS, &Feature<&COmbrixCtrl::io_, &io::IOControl::OnMsgOutputs>},
        {WM_OCX_VISUAL_IO, &Feature<&COmbrixCtrl::visual_, &visual::VisualIO::OnMsgVisualIO>},
        {WM_OCX_VISUAL_IO_OFF, &Feature<&COmbrixCtrl::visual_, &visual::VisualIO::OnMsgVisualIOOff>},
        {WM_OCX_PANEL_MODE, &Feature<&COmbrixCtrl::visual_, &visual::VisualIO::OnMsgPanelMode>},
        {WM_OCX_REFRESH_VISUAL_PTZ, &Feature<&COmbrixCtrl::visual_, &visual::VisualIO::OnMsgRefreshVisualPTZ>},
        {WM_OCX_PANEL_PIN_TABLE, &Feature<&COmbrixCtrl::visual_, &visual::VisualIO::OnMsgPanelPinTable>},
        {WM_OCX_SENSOR_ALARM, &Feature<&COmbrixCtrl::alarmNotifier_, &io::AlarmNotifier::OnMsgSensorAlarm>},
        {WM_OCX_SERVER_EVENTS, &Feature<&COmbrixCtrl::serverEvents_, &link::ServerEvents::OnMsgServerEvents>},
        {WM_OCX_ALARM_SOUND, &Feature<&COmbrixCtrl::alarmNotifier_, &io::AlarmNotifier::OnMsgAlarmSound>},
        {WM_OCX_UPLOAD_DEVICE_BLOCK, &Feature<&COmbrixCtrl::masks_, &detect::MaskStore::OnMsgUpload>},
        {WM_OCX_ACTIVATE_PTZ, &Feature<ptz, &P::OnMsgActivate>},
        {WM_OCX_PTZ_PANEL_ACTION, &Feature<ptz, &P::OnMsgPanelAction>},
        {WM_OCX_PTZ_PANEL_VALUE, &Feature<ptz, &P::OnMsgPanelValue>},
        {WM_OCX_PTZ_HOLD_TIME, &Feature<ptzFront, &PF::OnMsgHoldTime>},
        {WM_OCX_DELETE_PTZ_PANEL, &Feature<ptzFront, &PF::OnMsgDeletePanel>},
        {WM_OCX_DELETE_PTZ_PANEL_2, &Feature<ptzFront, &PF::OnMsgDeletePanel>},
        {WM_OCX_RESET_PTZ_PANEL_TIME, &Feature<ptzFront, &PF::OnMsgResetPanelTime>},
        {WM_OCX_PTZ_FILES_MISSING, &Feature<ptzFront, &PF::OnMsgFilesMissing>},
        {WM_OCX_VISUAL_PTZ, &Feature<ptzFront, &PF::OnMsgVisualPTZ>},
        {WM_OCX_SERIAL_DATA_QUEUED, &Feature<ptzLocal, &PL::OnSendSerialData>},
        {WM_OCX_OPEN_PTZ_OSD, &Feature<ptzLocal, &PL::OnOpenPTZAndOSD>},
        {WM_OCX_FILL_VSPTZ_DLG, &Feature<&COmbrixCtrl::ptzSetup_, &ptz::ServerPTZSetup::OnFillVSPtzDlg>},
        {WM_OCX_REFRESH_MOTION_DLG, &Feature<&COmbrixCtrl::motion_, &detect::MotionDetection::OnRefreshMotionDlg>},
        {WM_OCX_SEND_MOTION_REGIONS, &Feature<&COmbrixCtrl::motion_, &detect::MotionDetection::OnSendMotionRegions>},

        // Menus of the control
        {WM_OCX_REBUILD_CAMERA_MENU, &Feature<menus, &link::ControlMenus::OnRebuildCameraMenu>},

        // The server link: connection events
        {WM_OCX_CONNECT, &Feature<link, &L::OnConnectMessage>},
        {WM_OCX_DISCONNECT, &Feature<link, &L::OnDisconnectMessage>},
        {WM_OCX_PLAY, &Feature<link, &L::OnPlayMessage>},
        {WM_OCX_PLAY_ERROR, &Feature<link, &L::OnPlayError>},
        {WM_OCX_STOP_ERROR, &Feature<link, &L::OnStopError>},
        {WM_OCX_CHANGE_CAM_OK, &Feature<link, &L::OnChangeCamOk>},
        {WM_OCX_CHANGE_CAM_ERR, &Feature<link, &L::OnChangeCamErr>},
        {WM_OCX_CNT_CONNECT, &Feature<link, &L::OnCntConnect>},
        {WM_OCX_SERVER_CLOSE, &Feature<link, &L::OnServerClose>},
        {WM_OCX_THREAD_EXIT, &Feature<link, &L::OnThreadExit>},
        {WM_OCX_UPDATE_TITLE, &Feature<link, &L::OnUpdateTitle>},
        {WM_OCX_VIDEO_LOST, &Feature<link, &L::OnVideoLost>},
        {WM_OCX_RELEASE_PTZ, &Feature<link, &L::OnReleasePtz>},
        {WM_OCX_TOO_MANY_USERS, &Feature<link, &L::OnTooManyUsers>},
        {WM_OCX_SVR_CAM_MOTION, &Feature<link, &L::OnSvrCamMotion>},
        {WM_OCX_CAM_MOTION_STATUS, &Feature<link, &L::OnCamMotionStatus>},
        {WM_OCX_MOTION, &Feature<link, &L::OnMotion>},
        {WM_OCX_DISK_FULL, &Feature<link, &L::OnDiskFull>},
        {WM_OCX_IO_EVENT, &Feature<link, &L::OnIoEvent>},
        {WM_OCX_CHANGE_CAMERA_REQ, &Feature<link, &L::OnChangeCameraRequest>},
        {WM_OCX_GUI_WINDOW_SIZE, &Feature<link, &L::OnGuiWindowSize>},
        {WM_OCX_DATA_CALLBACK, &Feature<link, &L::OnDataCallback>},
        {WM_OCX_LOGIN_OK, &COmbrixCtrl::OnLoginOk},
        {WM_OCX_LOGIN_FAIL, &Feature<link, &L::OnLoginFail>},
        {WM_OCX_CURRENT_IMAGE_SIZE, &Feature<link, &L::OnCurrentImageSize>},
        {WM_OCX_VIDEO_CODEC_CHANGED, &COmbrixCtrl::OnVideoCodecChanged},
        {WM_OCX_INVALID_VERSION, &Feature<link, &L::OnInvalidVersion>},
        {WM_OCX_NEW_PASSWORD_NEEDED, &Feature<link, &L::OnNewPasswordNeeded>},
        {WM_OCX_RELAYED_DATA, &Feature<link, &L::OnRelayedData>},
        {WM_OCX_PROBE_DONE, &Feature<link, &L::OnProbeDone>},
        {WM_OCX_SVR_NOT_SUPPORT, &Feature<link, &L::OnSvrNotSupport>},
        {WM_OCX_OLD_SERVER, &Feature<link, &L::OnOldServer>},
        // The server link: disconnecting
        {WM_OCX_DISCONNECT_REQUEST, &Feature<link, &L::OnDisconnectRequest>},
        {WM_OCX_CLIENT_DISCONNECT, &Feature<link, &L::OnClientDisconnect>},
        {WM_OCX_STOP, &Feature<link, &L::OnStop>},
        {WM_OCX_CAMERA_NOT_READY, &Feature<link, &L::OnCameraNotReady>},
        {WM_OCX_NETWORK_CHANGED, &Feature<link, &L::OnNetworkChanged>},
        {WM_OCX_SERVER_CHANGE, &Feature<link, &L::OnServerChange>},
        {WM_OCX_DISCONNECT_NOTICE, &Feature<link, &L::OnDisconnectNotice>},
        {WM_OCX_PTZ_LIBRARY_FAILED, &Feature<link, &L::OnPtzLibraryFailed>},

        // The shared login
        {WM_OCX_SHARED_LOGIN, &Feature<sharedLogin, &S::OnSharedLogin>},
        {WM_OCX_SHARED_LOGIN_CONNECT, &Feature<sharedLogin, &S::OnSharedLoginConnect>},

        // Listening and talk-back
        {WM_OCX_AUDIO_SWITCH, &Feature<audio, &A::OnMsgAudioSwitch>},
        {WM_OCX_AUDIO_PARAMS, &Feature<audio, &A::OnMsgAudioParams>},
        {WM_OCX_AUDIO_ERROR, &Feature<audio, &A::OnMsgAudioError>},
        {WM_OCX_AUDIO_VOLUME, &Feature<audio, &A::OnMsgAudioVolume>},

        // The volume popup and the stream-settings window
        {WM_OCX_HIDE_RATE_DIALOGS, &Feature<settings, &Settings::OnMsgHideRateDialogs>},

        // The live picture
        {WM_OCX_REFRESH_CAPTION, &COmbrixCtrl::OnRefreshCaption},
        {WM_OCX_RELAYOUT, &COmbrixCtrl::OnRelayout},
        {WM_OCX_IMAGE_SIZE, &COmbrixCtrl::OnImageSize},
        {WM_OCX_AUTO_RECEIVE_SIZE, &COmbrixCtrl::OnAutoReceiveSize},
        {WM_OCX_RESET_SIZE, &COmbrixCtrl::OnResetSize},
        {WM_OCX_CHANGE_CAMERA, &COmbrixCtrl::OnChangeCamera},
        {WM_OCX_CHANGE_SUB_CAMERA, &COmbrixCtrl::OnChangeSubCamera},
        {WM_OCX_SNAPSHOT_READY, &COmbrixCtrl::OnSnapshotReady},
        {WM_OCX_SEND_STREAM_OPTIONS, &Feature<video, &VO::OnMsgSendStreamOptions>},

        // The viewer display modes
        {WM_OCX_DIRECTDRAW, &Feature<viewers, &V::OnMsgDirectDraw>},
        {WM_OCX_DRAW_RECT, &Feature<viewers, &V::OnMsgDrawRect>},
        {WM_OCX_VIEWER_INFO_18, &Feature<viewers, &V::OnMsgViewerInfo18>},
        {WM_OCX_VIEWER_INFO_60, &Feature<viewers, &V::OnMsgViewerInfo60>},
        {WM_OCX_AUDIO_CODEC_CHANGED, &COmbrixCtrl::OnAudioCodecChanged},
        {WM_OCX_IMAGE_SIZE_CHANGED, &Feature<viewers, &V::OnMsgImageSizeChanged>},
        {WM_OCX_HALF_SIZE, &Feature<viewers, &V::OnMsgHalfSize>},

        // Scene-change detection
        {WM_OCX_SCENE_CHANGE_DATA,
         &Feature<&COmbrixCtrl::sceneChange_, &scene::SceneChangeDetection::OnMsgSceneChangeData>},
        {WM_OCX_SCENE_CHANGE_MODE,
         &Feature<&COmbrixCtrl::sceneChange_, &scene::SceneChangeDetection::OnMsgSceneChangeMode>},
    };
    for (const MessageEntry& entry : kHandlers) {
        if (entry.message == msg) {
            entry.Call(*this, wp, lp);
            return true;
        }
    }
    return false;
}

}  // namespace ombrix
