// COmbrixCtrl: the object that a host creates for each embedded control. It owns the features
// and binds them to the automation surface and to its window's messages; the work is done by the
// features themselves.
#pragma once

#include <windows.h>

#include <atomic>

#include "config/server_record.h"
#include "config/config_site.h"
#include "config/record_page.h"
#include "config/remote_config_dialog.h"
#include "config/small_images.h"
#include "control/inert_methods.h"
#include "core/busy_notice.h"
#include "core/color_static.h"
#include "core/connection_settings.h"
#include "core/connection_status.h"
#include "core/crash_dump.h"
#include "core/events.h"
#include "core/installation.h"
#include "core/message_box.h"
#include "core/poster.h"
#include "core/properties.h"
#include "core/server_information.h"
#include "core/status_line.h"
#include "detect/mask_store.h"
#include "detect/motion_mode.h"
#include "io/alarm_settings.h"
#include "io/alarm_dialog.h"
#include "io/alarm_notifier.h"
#include "io/io_control.h"
#include "io/io_front.h"
#include "lang/language.h"
#include "link/account_requests.h"
#include "link/address.h"
#include "link/capture_files.h"
#include "link/command_multiplexer.h"
#include "link/control_menus.h"
#include "link/device_queries.h"
#include "link/device_settings.h"
#include "link/host_callback.h"
#include "link/remote_log.h"
#include "link/link_view.h"
#include "link/server_events.h"
#include "link/server_link.h"
#include "link/server_queries.h"
#include "login/encryption.h"
#include "login/password_dialog.h"
#include "login/server_list.h"
#include "login/shared_login_waiter.h"
#include "media/audio.h"
#include "media/frame_queue.h"
#include "media/gui_callback.h"
#include "media/full_screen.h"
#include "media/image_size.h"
#include "media/layout.h"
#include "media/multicast.h"
#include "media/online_update.h"
#include "media/presenter.h"
#include "media/rate_meter.h"
#include "media/recorder.h"
#include "media/site.h"
#include "media/snapshots.h"
#include "media/stream_settings.h"
#include "media/stream_switch.h"
#include "media/video_options.h"
#include "media/video_window.h"
#include "media/viewer_library.h"
#include "media/viewers.h"
#include "media/volume_popup.h"
#include "platform/info_blocks.h"
#include "ptz/local_route.h"
#include "ptz/ptz_driver.h"
#include "ptz/ptz_front.h"
#include "ptz/setup_mode.h"
#include "scene/scene_change.h"
#include "visual/visual_io.h"
#include "win/activex/control.h"
#include "win/dispatch.h"
#include "win/guarded.h"
#include "win/handle.h"
#include "win/menu.h"

namespace ombrix {

// The control's five events, made when its window is created.
struct ControlEvents {
    win::UniqueHandle ptzReset;       // manual reset: the PTZ repeat thread starts over
    win::UniqueHandle streamStopped;  // the previous stream has stopped (server switch)
    win::UniqueHandle ptzWake;        // the PTZ repeat thread has work
    win::UniqueHandle snapshot;       // the frame callback is asked for a snapshot file
    win::UniqueHandle status;         // manual reset: a new status for the status-notice thread

    // Creates each event that does not exist yet; none is signalled.
    void CreateMissing();
};

class COmbrixCtrl final : public win::ax::Control,
                          private core::PropertyObserver,
                          private media::MediaSite,
                          private media::AudioSite,
                          private media::VideoMouseSink,
                          private media::GuiSite,
                          private media::ViewerWindow,
                          private core::EventFirer,
                          private config::ConfigSite {
  public:
    // What the registry and containers learn of the control.
    static const win::ax::ControlClass kClass;

    // The class factory makes the control with one reference; its last Release deletes it.
    COmbrixCtrl();
    ~COmbrixCtrl() override;

    // The one table of the dispatch interface, bound by name to the members of the features
    // (dispatch_table.cpp).
    static win::dispatch::Table& DispatchMembers();

  private:
    // win::ax::Control
    int OnCreate() override;
    void OnClose() override;
    void DoPropExchange(win::ax::PropertyExchange& px) override;
    win::dispatch::Table& DispatchTable() override { return DispatchMembers(); }
    void* DispatchRoot() noexcept override { return this; }
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // core::PropertyObserver
    void OnPropertyChanged() override;
    void OnLayoutPropertyChanged() override;

    // media::MediaSite
    HWND ControlWindow() noexcept override { return Hwnd(); }
    core::DeviceMode DeviceMode() noexcept override { return connection_.Lock()->device.mode; }
    std::optional<core::DeviceMode> TryDeviceMode() noexcept override {
        if (auto settings = connection_.TryLock()) return (*settings)->device.mode;
        return std::nullopt;
    }
    bool IsPlaying() noexcept override { return connectionStatus_.IsPlay(); }
    bool IsLoggedIn() noexcept override { return connection_.Lock()->loggedIn; }
    bool FixSize() noexcept override { return properties_.Values().fixSize; }
    SIZE FixedSize() noexcept override { return {properties_.Values().fixWidth, properties_.Values().fixHeight}; }
    void SetFixedSize(SIZE size) override;
    SIZE InitialControlSize() noexcept override { return clientSize_; }
    void MarkCamera(core::CameraList list, int camera) noexcept override { menus_.MarkCamera(list, camera); }
    void MarkCameraName(bool shown) noexcept override {
        menus_.MarkCameraName(shown);
        visual_.OnCameraNameShown(shown);
    }
    void MarkDirectDraw(bool on) noexcept override { menus_.MarkDirectDraw(on); }
    void MarkMegaPixelView(bool on) noexcept override { menus_.MarkMegaPixelView(on); }
    bool IsMegaPixelViewMarked() noexcept override { return menus_.IsMegaPixelViewMarked(); }
    streamclient::WebCamClient* Client() noexcept override { return client_.get(); }
    std::optional<media::CameraCaps> Camera(core::CameraList list, int camera) override {
        return media::ReadCameraCaps(serverInfo_, list, camera);
    }
    std::wstring Text(std::wstring_view key) override { return language_.GetString(key); }
    void SetDefaultCam(int16_t camera) override;
    bool TryCurrentCamera(std::optional<media::NamedCamera>& camera) noexcept override;
    void RefreshStatusLine(const SYSTEMTIME& frameTime) noexcept override;
    void FeedCameraCfgPreview(const BITMAPINFOHEADER& header, const void* pixels) noexcept override {
        remoteConfig_.FeedCameraCfgPreview(header, pixels);
    }
    void RequestControlSize(int width, int height) override { RequestSize(width, height); }
    void StopListening() override;
    void StopRecording() override { recorder_.StopFileSaveX(); }

    // media::AudioSite (Client, Text and IsPlaying are the media site's)
    int32_t ServerIndex() noexcept override { return link_.State().serverIndex; }
    int32_t ServerVersion() noexcept override { return link_.State().serverVersion; }
    int32_t AudioDataPort() noexcept override { return properties_.Values().audioDataPort; }
    void DescribeConnection(streamclient::AudioStartRequest& request) override;
    bool HasMicrophoneRight(int32_t index) override;
    bool SendSwitch(streamclient::InfoCode code, int32_t index, int32_t camera) override;
    void SendVolume(streamclient::InfoCode code, int32_t index, int32_t camera, int32_t volume) override;
    void ShowMessage(std::wstring_view text, std::wstring_view caption) override;
    void FireAudioError(int16_t type) override;
    bool IsClosing() noexcept override { return closing_; }
    void HideRateDialogs() noexcept override;
    void TellAudioState(media::AudioDirection direction, bool on) noexcept override {
        streamSettings_.Relay(media::WM_AUDIO_STATE, static_cast<WPARAM>(direction), on ? 1 : 0);
    }

    // media::GuiSite (the viewer library's callbacks)
    bool IsGUIMode() noexcept override { return viewers_.IsGUIMode(); }
    void PostToControl(PrivateMessage message, WPARAM wp, LPARAM lp) noexcept override {
        poster_.Post(message, wp, lp);
    }
    bool IsDeviceMode() noexcept override { return DeviceMode() == core::DeviceMode::Device; }
    bool HasCameraSettingsRight() noexcept override;
    bool SendCameraCommand(int32_t command, uint32_t param, void* data) noexcept override;
    bool SendCommandFor(int32_t camera, int32_t command, uint32_t param, void* data) noexcept override;
    BOOL ViewerRecord(int kind, const viewpane::RecordRequest* request) override;
    void ViewerSizeRequest(int kind, const RECT* rect) override;
    void FireMouseEvent(core::EventId event, const viewpane::MousePoint* point) override;
    void SetStreamOptionFlag(bool on) override;
    bool ExchangeSettingsBlock(bool set, void* buffer) override;
    void QueryBoxInfo(bool all) override;
    void SwitchAudio(bool microphone, bool on) override;
    void ViewerPTZButton(int code, int value) override { ptzFront_.OnViewerPTZ(code, value); }
    void ViewerOutputButton(int code, const int32_t* data) override { visual_.OnViewerOutputButton(code, data); }

    // media::ViewerWindow (the layout in viewer display modes)
    bool InViewerMode() noexcept override { return viewers_.IsGUIMode(); }
    void SetViewerRect(const RECT& rect) noexcept override { viewers_.SetWindowRect(rect); }
    bool IsStopping() noexcept override { return link_.State().stopping; }

    // The viewer display modes' share of the one-second timer: rates and levels.
    void SendRatesToViewer();

    // config::ConfigSite (Text, FixSize, IsClosing, IsDeviceMode, ControlWindow, KeepOwnerAlive,
    // ServerVersion and HasCameraSettingsRight are the other sites')
    win::DialogLook Look() override {
        return {.text = [this](std::wstring_view key) { return language_.GetString(key); },
                .font = language_.GetFont(),
                .rightToLeft = rightToLeft_};
    }
    int ShowMessage(HWND owner, std::wstring_view key, UINT type) override;
    bool SendBlock(streamclient::InfoCode code, void* block) override;
    bool Query(streamclient::InfoCode code, void* block) override {
        return queries_.Query(code, link_.State().serverIndex, block);
    }
    std::wstring HostText() override { return core::StripUrl(properties_.Values().ipAddress); }
    int32_t CurrentCamera() override { return connection_.Lock()->camera; }
    HIMAGELIST SmallImages() override;
    int32_t DisplayMode() override { return viewers_.Mode(); }
    bool SendCommand(streamclient::InfoCode code, void* data) override {
        return SendCameraCommand(streamclient::ToCommand(code), 0, data);
    }
    void PostServerChange(uint32_t word) noexcept override { poster_.Post(WM_OCX_SERVER_CHANGE, word); }
    std::vector<ServerCamera> ServerCameras() override { return config::ListServerCameras(serverInfo_); }
    int32_t PlayState() override { return static_cast<int32_t>(connectionStatus_.GetPlayState()); }
    int32_t DeviceType() override { return connection_.Lock()->device.type; }
    void DisconnectStep() override { link_.DisconnectCore(); }
    std::wstring ResolvedHost() override { return deviceQueries_.GetConnectIP(); }
    int32_t CommandPort() override { return properties_.Values().commandPort; }
    std::wstring DecodedUser() override {
        const std::wstring user = connection_.Lock()->current.userName;
        return link_.State().credentialKey.Decode(user).value_or(std::wstring());
    }
    std::wstring DecodedPassword() override {
        const std::wstring password = connection_.Lock()->current.password;
        return link_.State().credentialKey.Decode(password).value_or(std::wstring());
    }
    void SetFirmwarePageOpen(bool open) override { link_.State().firmwarePageOpen = open; }
    void SetUpgradeInProgress(bool on) override { link_.State().upgradeInProgress = on; }
    bool StopFirmwareUpgrade() override {
        // The stop carries no data: it goes the way of SetInfo's other codes without a block.
        const int16_t camera = connection_.Lock()->camera;  // not held while the upload's thread ends
        return multiplexer_.SendSwitch(streamclient::InfoCode::FirmwareUpgradeStop, link_.State().serverIndex, camera);
    }
    ServerEnables LastServerEnables() override {
        const io::ServerStateEnables last = io_.LastServerStateEnables();
        return {.recording = last.recording, .monitoring = last.monitoring, .schedule = last.schedule};
    }

    // core::EventFirer
    void FireArgs(DISPID id, std::span<VARIANT> argsLastFirst) override { FireEventArgs(id, argsLastFirst); }

    // media::VideoMouseSink
    void OnVideoMouse(core::EventId event, WPARAM flags, int x, int y) override;
    IUnknown* KeepOwnerAlive() noexcept override {
        IOleObject* self = this;
        self->AddRef();
        return self;
    }

    // Window messages (message_table.cpp binds the private ones).
    bool HandlePrivateMessage(UINT msg, WPARAM wp, LPARAM lp);
    void Paint(HDC dc);
    LRESULT OnNoEffect(WPARAM, LPARAM) { return 0; }
    LRESULT OnRefreshCaption(WPARAM, LPARAM);
    // In the server PTZ setup mode and the detection-editing mode a dialog takes the video's place
    // and keeps the size.
    bool DialogInVideoPlace() const noexcept { return ptzSetup_.IsOn() || motion_.IsOn(); }
    LRESULT OnRelayout(WPARAM wp, LPARAM lp) { return DialogInVideoPlace() ? 0 : layout_.OnMsgRelayout(wp, lp); }
    LRESULT OnImageSize(WPARAM wp, LPARAM lp) { return DialogInVideoPlace() ? 0 : layout_.OnMsgImageSize(wp, lp); }
    // The present cameras of the server's list, for the detection dialog.
    std::vector<detect::CameraEntry> DetectionCameras();
    LRESULT OnAutoReceiveSize(WPARAM wp, LPARAM lp) { return layout_.OnMsgAutoReceiveSize(wp, lp); }
    LRESULT OnResetSize(WPARAM wp, LPARAM lp) { return layout_.OnMsgResetSize(wp, lp); }
    // A camera change first lets go of PTZ for the camera left.
    LRESULT OnChangeCamera(WPARAM wp, LPARAM lp);
    // After the link's login steps, visual I/O's blocks.
    LRESULT OnLoginOk(WPARAM wp, LPARAM lp);
    LRESULT OnChangeSubCamera(WPARAM wp, LPARAM lp);
    // SetInfo 82 with the stream option word, for the current camera.
    void SendStreamOptions(uint32_t word);
    // The server's audio codec: the audio page preselects it and the viewer shows it.
    LRESULT OnAudioCodecChanged(WPARAM kind, LPARAM type) {
        streamSettings_.OnMsgAudioCodecChanged(kind, type);
        return viewers_.OnMsgAudioCodecChanged(kind, type);
    }
    LRESULT OnVideoCodecChanged(WPARAM wp, LPARAM lp) {
        link_.OnVideoCodecChanged(wp, lp);
        return viewers_.OnMsgVideoCodecChanged(wp, lp);
    }
    // With auto snapshots on: the current picture into the dated folder of the current camera.
    void TakeAlarmSnapshot();
    // The alert sound, through the sound player the host or a test may replace.
    void PlayAlarmSound(const std::wstring& path);
    // What the alarm settings dialog edits, from the features that keep it.
    io::AlarmChoices AlarmChoices();
    void StoreAlarmChoices(const io::AlarmChoices& choices);
    LRESULT OnSnapshotReady(WPARAM, LPARAM) {
        snapshots_.DeliverPictures(*this, Hwnd(), closing_);
        return 0;
    }

    // Members are built in this order and destroyed in the reverse one: a feature comes after
    // what it is given.
    core::Installation installation_;
    // Crash dumps of the host, when the install folder's debug settings ask for them: registered at
    // creation, given back at teardown.
    std::unique_ptr<core::CrashDumpLoader> crashDump_;
    win::Guarded<core::ConnectionSettings> connection_;
    // The server's address as looked up at the last login: alarm snapshots are filed under it, and
    // the library's thread that takes them makes no lookup of its own.
    win::Guarded<std::wstring> alarmHost_;
    core::ControlProperties properties_;
    lang::CLanguage language_;
    const bool rightToLeft_;
    io::AlarmSettings alarms_;
    InertMethods inert_;

    core::StatusStore status_;
    core::StatusTexts statusTexts_;
    ControlEvents events_;
    core::ColorStatic caption_;
    core::BusyNotice busy_;
    win::CommandUpdates commandUpdates_;
    win::CommandRoutes commands_;
    core::ClientObject client_;
    SIZE clientSize_{};
    std::atomic<bool> closing_{false};

    // The live picture: the frame queue and its meters, the video window, full screen, layout and
    // stream switching.
    core::ConnectionStatus connectionStatus_{events_.status};
    core::ServerInformation serverInfo_;
    core::AlarmNotice statusLineNotice_;
    media::ViewState view_{closing_};
    media::CBufferControl frames_;
    media::CCalculateRate rates_;
    media::ImageSize imageSize_;
    media::CCurWnd videoWindow_{view_, *this, rightToLeft_};
    media::FullScreen fullScreen_{frames_, view_, *this};
    media::FramePresenter presenter_{frames_, view_, videoWindow_, fullScreen_, status_, caption_, *this};
    media::VideoOptions videoOptions_{
        videoWindow_,
        *this,
        {.look = {.text = [this](std::wstring_view key) { return language_.GetString(key); },
                  .font = language_.GetFont(),
                  .rightToLeft = rightToLeft_},
         // The current camera's image-feature word, as the server last reported it.
         .cameraFeatures = [this] { return io_.ImageFeatures(connection_.Lock()->camera); },
         .send = [this](uint32_t word) { SendStreamOptions(word); }}};
    media::Layout layout_{videoWindow_, caption_, imageSize_, view_, connection_, *this};
    media::StreamSwitch streams_{connection_, imageSize_, view_, layout_, *this};
    media::Snapshots snapshots_;

    // Listening and talk-back, and the popup that switches them.
    media::CVolumnDlg volumePopup_;
    media::AudioChannel audio_{
        {*this, serverInfo_, connection_, frames_, view_, volumePopup_, {}, [this] { streamSettings_.Hide(); }}};

    // The stream-settings window, its lock and the frame-skip word.
    media::StreamSettings streamSettings_;

    // The remote-configuration dialog and its pages; it outlives the link, whose callbacks reach it.
    config::CRemoteCfgDlg remoteConfig_{static_cast<config::ConfigSite&>(*this)};
    config::UniqueImageList smallImages_;

    // Local recording into AVI files, through the writer library.
    media::AviLibrary aviLibrary_;
    media::AviRecorder recorder_;

    // The server link: connect, callback sink, status notices, timer, teardown.
    core::WindowPoster poster_;

    // Scene-change detection in display mode 14: its library from the client library's folder.
    scene::SceneChangeDetection sceneChange_{
        {.load = [this] { return scene::SceneChangeLoader::Load(installation_.Folders().root); },
         .currentCamera = [this] { return static_cast<int>(connection_.Lock()->camera); },
         .serverIndex = [this] { return link_.State().serverIndex.load(); },
         .sendCommand =
             [this](int32_t index, int camera, int command, void* data) {
                 streamclient::WebCamClient* client = client_.get();
                 return client && client->SendCommand(index, camera, command, 0, data) != 0;
             }}};

    // The viewer display modes: the viewer library from the install folder, the callback objects
    // every viewer object and the remote log query report through, and the objects themselves.
    media::ViewerLibrary viewerLibrary_{installation_.Folders().root};
    media::CGUICallBack guiCallback_{static_cast<media::GuiSite&>(*this), &multicast_, &serverEvents_};
    media::CGUIRemoteDBCallBack remoteDbCallback_{static_cast<media::GuiSite&>(*this)};
    link::RemoteLogQueryHost remoteLog_{{.load = [] { return link::RemoteLogQueryLib::Load(); },
                                         .callback = remoteDbCallback_,
                                         .poster = poster_,
                                         .window = [this] { return Hwnd(); },
                                         .showCaption =
                                             [this](bool shown) {
                                                 if (HWND caption = caption_.Hwnd())
                                                     ::ShowWindow(caption, shown ? SW_SHOW : SW_HIDE);
                                             },
                                         .displayMode = [this] { return viewers_.Mode(); },
                                         .showNotInstalled =
                                             [this] {
                                                 core::ShowMessageBox(Hwnd(),
                                                                      language_.GetString(L"IDS_INSTALL_VIEW_LOG"), L"",
                                                                      MB_ICONINFORMATION, rightToLeft_);
                                             }}};
    media::ViewerObjects viewers_;
    // The online update of the viewer modes, through the update library from the install folder.
    media::OnlineUpdate onlineUpdate_{
        {.viewer = viewers_,
         .load = [this] { return media::LoadUpdaterLibrary(installation_.Folders().root); },
         .installFolder = installation_.Folders().root,
         .defaultHost = installation_.Settings().updateHost,
         .defaultAccount = installation_.Settings().updateAccount,
         .resolve = [](std::wstring_view host) { return link::ResolveHost(host); }}};

    // The multicast relay and reception, through the multicast library from the install folder.
    media::MulticastRelay multicast_;

    link::HostCallback hostCallback_{this};
    link::ServerLink link_;

    // The login dialog, owned for the control's life, and the shared-login waiter.
    login::Password loginDialog_{{link_.Site(), language_, properties_, connection_, poster_, &login::CanEncrypt,
                                  login::kLoginTimeLimitMs, [this] { streamSettings_.PostToRateDialogs(); }}};
    login::SharedLoginWaiter sharedLogin_{
        {properties_, connection_, poster_, link_.Site(), [this] { return loginDialog_.EndLoggedIn(); }}};

    link::LinkView linkView_{link_.State(), connectionStatus_, connection_};

    // PTZ: the protocol route's host of the dome's library and its output queue; the commands of
    // both routes, the hold of the server's control and the repeat thread.
    ptz::LocalRoute ptzLocal_{
        {.client = client_,
         .serverInfo = serverInfo_,
         .serverIndex = link_.State().serverIndex,
         .poster = poster_,
         .folders = installation_.Folders(),
         .currentCamera = [this] { return connection_.Lock()->camera; },
         .deviceType = [this] { return connection_.Lock()->device.type; },
         .sessionReady = [this] { return connectionStatus_.IsPlay() && connectionStatus_.IsSessionUsable(); },
         .osdDisplayMode = [this] { return viewers_.Mode() == static_cast<int32_t>(media::DisplayMode::OsdConfig); },
         .sendBlock =
             [this](streamclient::InfoCode code, void* block) {
                 const int16_t camera = connection_.Lock()->camera;  // not held during the command
                 return multiplexer_.SendBlock(code, link_.State().serverIndex, camera, block);
             },
         .text = [this](std::wstring_view key) { return language_.GetString(key); },
         .rightToLeft = rightToLeft_,
         .window = [this] { return Hwnd(); },
         .showOSDConfig = [this] { return viewers_.ShowOSDConfig(); },
         .takeOSDDialog = [this](HWND dialog) { return viewers_.TakeOSDDialog(dialog); }}};
    ptz::PTZDriver ptz_{{.client = client_,
                         .serverInfo = serverInfo_,
                         .serverIndex = link_.State().serverIndex,
                         .serverVersion = link_.State().serverVersion,
                         .wake = events_.ptzWake,
                         .disconnected = events_.ptzReset,
                         .deviceMode = [this] { return DeviceMode(); },
                         .currentCamera = [this] { return connection_.Lock()->camera; },
                         .text = [this](std::wstring_view key) { return language_.GetString(key); },
                         .poster = poster_,
                         .events = static_cast<core::EventFirer&>(*this),
                         .outputHoldCleared = [this] { io_.OnOutputHoldEnded(); },
                         .local = &ptzLocal_}};
    // The PTZ menu, the panel, the joystick, the viewer's PTZ buttons and visual PTZ.
    ptz::PTZFrontEnds ptzFront_{
        {.driver = ptz_,
         .serverInfo = serverInfo_,
         .poster = poster_,
         .viewer = viewers_,
         .installFolder = installation_.Folders().root,
         .resourceFolder = installation_.Folders().ptzResources,
         .rightToLeft = rightToLeft_,
         .text = [this](std::wstring_view key) { return language_.GetString(key); },
         .loggedIn = [this] { return IsLoggedIn(); },
         .playing = [this] { return IsPlaying(); },
         .usable = [this] { return linkView_.IsSessionUsable(); },
         .hasPTZRight = [this] { return queries_.HasRight(link_.State().serverIndex, streamclient::kRightPTZ) != 0; },
         .serverVersion = [this] { return link_.State().serverVersion.load(); },
         .currentCamera = [this] { return connection_.Lock()->camera; },
         .analyticsPanel = [this](int mode) { return visual_.ShowVisualPTZ(mode); },
         .visualIOGivesWay = [this] { visual_.GiveWayToVisualPTZ(); }}};
    link::ControlMenus menus_;
    link::CaptureFiles captures_;
    link::AccountRequests accounts_;
    link::CommandMultiplexer multiplexer_;
    link::ServerQueries queries_;

    // The server's own recording, I/O monitoring and schedule, switched from the page.
    config::ServerRecording serverRecording_{
        {.serverIndex = [this] { return link_.State().serverIndex.load(); },
         .serverVersion = [this] { return link_.State().serverVersion.load(); },
         .hasRight = [this](int32_t index, uint32_t mask) { return queries_.HasRight(index, mask); },
         .query = [this](int32_t index, streamclient::InfoCode code,
                         void* block) { return queries_.Query(code, index, block); },
         .send =
             [this](int32_t index, streamclient::InfoCode code, void* block) {
                 const int16_t camera = connection_.Lock()->camera;  // not held during the command
                 return multiplexer_.SendBlock(code, index, camera, block);
             },
         .showMessage =
             [this](std::wstring_view key) {
                 core::ShowMessageBox(Hwnd(), language_.GetString(key), L"", MB_ICONINFORMATION, rightToLeft_);
             }}};

    // Inputs and outputs: the model, the pins, the output hold, the records and the I/O links.
    io::IOControl io_{
        {.client = client_,
         .serverInfo = serverInfo_,
         .serverIndex = link_.State().serverIndex,
         .serverVersion = link_.State().serverVersion,
         .closing = closing_,
         .deviceMode = [this] { return IsDeviceMode(); },
         .currentCamera = [this] { return connection_.Lock()->camera; },
         .hasIORight = [this] { return queries_.HasRightBit12(); },
         .sendBlock =
             [this](streamclient::InfoCode code, void* block) {
                 const int16_t camera = connection_.Lock()->camera;  // not held during the command
                 return multiplexer_.SendBlock(code, link_.State().serverIndex, camera, block);
             },
         .clearRefusal = [this] { link_.State().refusalCode = 0; },
         .imageFeaturesChanged = [this] { streamSettings_.Relay(media::WM_VIDEO_OPTIONS, 0, 0); },
         .poster = poster_,
         .events = static_cast<core::EventFirer&>(*this),
         .viewers = &viewers_,
         .dialogRecord = [this](const streamclient::IOStatusRecord& r) { ioFront_.OnDialogRecord(r); },
         .serverClosed = [this] { ioFront_.PostToDialog(WM_CLOSE); },
         .cameraIcon = [this](int camera, int image) { ioFront_.SetCameraIcon(camera, image); },
         .holdTime = [this](bool granted, int32_t seconds) { visual_.OnOutputHoldTime(granted, seconds); },
         .serverStateReport = [this](const io::ServerStateReport& r) { remoteConfig_.OnServerStateReport(r); }}};
    // The I/O menu and the I/O control dialog.
    io::IOFront ioFront_{{.io = io_,
                          .serverInfo = serverInfo_,
                          .look = {.text = [this](std::wstring_view key) { return language_.GetString(key); },
                                   .font = language_.GetFont(),
                                   .rightToLeft = rightToLeft_},
                          .loggedIn = [this] { return IsLoggedIn(); },
                          .playing = [this] { return IsPlaying(); },
                          .serverClosed = [this] { return connectionStatus_.Code() == core::StatusCode::ServerClosed; },
                          .noPicture =
                              [this] {
                                  const core::StatusCode code = connectionStatus_.Code();
                                  return code == core::StatusCode::VideoLost || code == core::StatusCode::CameraOff;
                              },
                          .deviceMode = [this] { return IsDeviceMode(); },
                          .serverVersion = [this] { return link_.State().serverVersion.load(); },
                          .hasIORight = [this] { return queries_.HasRightBit12(); },
                          .readMasks =
                              [this](streamclient::IOActiveMaskBlock& masks) {
                                  return queries_.Query(streamclient::InfoCode::IOActiveMask, link_.State().serverIndex,
                                                        &masks);
                              },
                          .inputAlarms =
                              [this] {
                                  std::array<uint32_t, io::kMaxModules> words{};
                                  for (int m = 0; m < io::kMaxModules; ++m)
                                      words[m] = alarmNotifier_.InputAlarmWord(m);
                                  return words;
                              },
                          .serverAddress = [this] { return properties_.Values().ipAddress; },
                          .keepAlive = [this] { return KeepOwnerAlive(); },
                          .visualIOAvailable =
                              [this] {
                                  // The camera is read first: the settings' lock is not held while the
                                  // server information's is taken.
                                  const int16_t camera = connection_.Lock()->camera;
                                  return visual_.HasVisualIO(camera);
                              },
                          .toggleVisualIO = [this] { visual_.OnMenu(); }}};
    // Visual I/O and the analytics panel over the video window.
    visual::VisualIO visual_{{.serverInfo = serverInfo_,
                              .io = io_,
                              .ptz = ptz_,
                              .viewer = viewers_,
                              .poster = poster_,
                              .deviceMode = [this] { return IsDeviceMode(); },
                              .playing = [this] { return IsPlaying(); },
                              .serverVersion = [this] { return link_.State().serverVersion.load(); },
                              .currentCamera = [this] { return connection_.Lock()->camera; },
                              .videoWindow = [this] { return videoWindow_.Hwnd(); },
                              .tipShown = [this] { return videoOptions_.CameraNameShown(); },
                              .text = [this](std::wstring_view key) { return language_.GetString(key); },
                              .sendBlock =
                                  [this](streamclient::InfoCode code, void* block) {
                                      const int16_t camera = connection_.Lock()->camera;  // not held during the command
                                      return multiplexer_.SendBlock(code, link_.State().serverIndex, camera, block);
                                  },
                              .readBlock =
                                  [this](streamclient::InfoCode code, void* block) {
                                      streamclient::WebCamClient* client = client_.get();
                                      const int16_t camera = connection_.Lock()->camera;
                                      return client &&
                                             client->SendCommand(link_.State().serverIndex, camera,
                                                                 streamclient::ToCommand(code), 0, block) != 0;
                                  },
                              .outputControl =
                                  [this](int32_t module, int32_t pin, int32_t type, int32_t value) {
                                      streamclient::WebCamClient* client = client_.get();
                                      const int16_t camera = connection_.Lock()->camera;  // not held during the command
                                      return client && client->OutputControl(link_.State().serverIndex, camera, 31,
                                                                             module, pin, type, value, 0) != 0;
                                  },
                              .markMenu = [this](bool on) { ioFront_.MarkVisualIO(on); },
                              .unmarkVisualPTZ =
                                  [this] {
                                      if (ptzFront_.VisualOn()) ptzFront_.EnableVisualPTZ(false);
                                  }}};
    // Alarm notification: the events, caption, notice, sound and snapshot of input alarms and motion.
    io::AlarmNotifier alarmNotifier_{
        {.settings = alarms_,
         .notice = statusLineNotice_,
         .poster = poster_,
         .events = static_cast<core::EventFirer&>(*this),
         .closing = closing_,
         .inputDevice = [this] { return io_.InputDevice(); },
         .ioNotification = [this] { return io_.IONotification(); },
         .motionNotification = [this] { return io_.MotionNotification(); },
         .queryInputStates = [this] { return io_.QueryInputStatesFlag(); },
         .currentCamera = [this] { return static_cast<int>(connection_.Lock()->camera); },
         .mainCameraList = [this] { return connection_.Lock()->cameraList == core::CameraList::First; },
         .takeSnapshot = [this] { TakeAlarmSnapshot(); },
         .viewerIOAlarm = [this] { viewers_.Tell(viewpane::VI_IO_ALARM); },
         .toIODialog = [this](const io::SensorAlarmRecord& record) { ioFront_.OnSensorAlarm(record); },
         .playSound = [this](const std::wstring& path) { PlayAlarmSound(path); },
         .untrustedCaller = [this] { return IsUntrustedCaller(); },
         .installFolder = installation_.Folders().root}};
    // The alarm notification settings dialog (menu command 164 and ShowAlarmNotifyDlg).
    io::MotionDlg alarmDialog_{{.look = {.text = [this](std::wstring_view key) { return language_.GetString(key); },
                                         .font = language_.GetFont(),
                                         .rightToLeft = rightToLeft_},
                                .load = [this] { return AlarmChoices(); },
                                .store = [this](const io::AlarmChoices& choices) { StoreAlarmChoices(choices); },
                                .browse = {},
                                .keepAlive = [this] { return KeepOwnerAlive(); }}};

    // The privacy masks: the device's record of every camera's, read at login in mask mode (and
    // forgotten at the other logins and at each disconnect) and written back at Save.
    detect::MaskStore masks_{{.sendBlock =
                                  [this](streamclient::InfoCode code, void* block) {
                                      streamclient::WebCamClient* client = client_.get();
                                      const int16_t camera = connection_.Lock()->camera;  // not held during the command
                                      return client &&
                                             client->SendCommand(link_.State().serverIndex, camera,
                                                                 streamclient::ToCommand(code), 0, block) != 0;
                                  },
                              .showSending = [this] { busy_.ShowDataSending(L"IDS_LIVE_DATA_SENDING"); },
                              .sendingDone = [this] { busy_.SetProgressValue(2); }}};

    // The server-event relay: auxiliary data, remote events and I/O states become the page's events;
    // RS-485 sends, GPS reception and counter queries. The scene-change detector takes its reports.
    link::ServerEvents serverEvents_{{.client = client_,
                                      .serverInfo = serverInfo_,
                                      .status = connectionStatus_,
                                      .captures = captures_,
                                      .poster = poster_,
                                      .events = static_cast<core::EventFirer&>(*this),
                                      .serverIndex = link_.State().serverIndex,
                                      .closing = closing_,
                                      .currentCamera = [this] { return connection_.Lock()->camera; },
                                      .deviceType = [this] { return connection_.Lock()->device.type; },
                                      .moduleCount = [this] { return io_.Model().ModuleCount(); },
                                      .viewer = &viewers_,
                                      .sceneChangeReport =
                                          [this](int camera, std::span<const uint8_t> report) {
                                              sceneChange_.OnSceneChangeReport(camera, report);
                                          }}};

    // An IP device's settings and the server's small questions; the client library's switches.
    link::DeviceSettings deviceSettings_{{.client = client_,
                                          .link = linkView_,
                                          .queries = queries_,
                                          .multiplexer = multiplexer_,
                                          .untrustedCaller = [this] { return IsUntrustedCaller(); }}};
    link::DeviceQueries deviceQueries_{{.client = client_,
                                        .state = link_.State(),
                                        .link = linkView_,
                                        .ipAddress = [this] { return properties_.Values().ipAddress; },
                                        .currentHost = [this] { return connection_.Lock()->current.host; },
                                        .resolveHost = [](std::wstring_view host) { return link::ResolveHost(host); }}};

    // The server list, shown by its menu command and dispatch methods.
    login::ReConnect serverList_;

    // The server PTZ setup mode and its dialog.
    ptz::ServerPTZSetup ptzSetup_{{.client = client_,
                                   .serverInfo = serverInfo_,
                                   .serverIndex = link_.State().serverIndex,
                                   .poster = poster_,
                                   .window = [this] { return Hwnd(); },
                                   .currentCamera = [this] { return static_cast<int>(connection_.Lock()->camera); },
                                   .sendBlock =
                                       [this](streamclient::InfoCode code, int32_t camera, void* block) {
                                           return multiplexer_.SendBlock(code, link_.State().serverIndex, camera,
                                                                         block);
                                       },
                                   .hideVideo =
                                       [this] {
                                           if (videoWindow_.IsWindow())
                                               ::PostMessageW(videoWindow_.Hwnd(), media::WM_VIDEO_SHOW, FALSE, 0);
                                       },
                                   .requestSize = [this](int width, int height) { RequestSize(width, height); },
                                   .ptzFolder = [this] { return installation_.Folders().ptz; },
                                   .ptzResourceFolder = [this] { return installation_.Folders().ptzResources; },
                                   .look = {.text = [this](std::wstring_view key) { return language_.GetString(key); },
                                            .font = language_.GetFont(),
                                            .rightToLeft = rightToLeft_},
                                   .keepAlive = [this] { return KeepOwnerAlive(); }}};

    // The detection-editing mode and its dialog. The panel mode's editor is not bound here.
    detect::MotionDetection motion_{
        {.poster = poster_,
         .window = [this] { return Hwnd(); },
         .currentCamera = [this] { return static_cast<int32_t>(connection_.Lock()->camera); },
         .read =
             [this](streamclient::InfoCode code, int32_t camera, void* reply) {
                 streamclient::WebCamClient* client = client_.get();
                 return client && client->SendCommand(link_.State().serverIndex, camera, streamclient::ToCommand(code),
                                                      0, reply) != 0;
             },
         .sendBlock =
             [this](streamclient::InfoCode code, int32_t camera, void* block) {
                 return multiplexer_.SendBlock(code, link_.State().serverIndex, camera, block);
             },
         .hideVideo =
             [this] {
                 if (videoWindow_.IsWindow()) ::PostMessageW(videoWindow_.Hwnd(), media::WM_VIDEO_SHOW, FALSE, 0);
             },
         .requestSize = [this](int width, int height) { RequestSize(width, height); },
         .cameras = [this] { return DetectionCameras(); },
         .look = {.text = [this](std::wstring_view key) { return language_.GetString(key); },
                  .font = language_.GetFont(),
                  .rightToLeft = rightToLeft_},
         .masks = &masks_,
         .openPanelEditor = [this](HWND parent, int camera) { return visual_.OpenRegionEditor(parent, camera); },
         .closePanelEditor = [this] { visual_.CloseRegionEditor(); },
         .panelEditorOpen = [this] { return visual_.Mode() == visual::PanelMode::Editor; },
         .panelFrame = [this](const BITMAPINFOHEADER& header,
                              const void* pixels) { visual_.TakeEditorFrame(header, pixels); },
         .keepAlive = [this] { return KeepOwnerAlive(); }}};
};

}  // namespace ombrix
