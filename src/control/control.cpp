#include "control/control.h"

#include <mmsystem.h>

#include <array>
#include <utility>

#include "core/menu_items.h"
#include "core/message_box.h"
#include "core/private_messages.h"
#include "link/address.h"
#include "login/scramble.h"
#include "ombrix_idl.h"
#include "platform/info_blocks.h"
#include "win/gdi.h"
#include "win/text.h"

namespace ombrix {

namespace {

constexpr DWORD kMiscStatus = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
static_assert(kMiscStatus == 0x20191, "the registry and containers have always been given these flags");

// The layout a property change asks for: the default picture size, until a stream says otherwise.
constexpr WPARAM kLayoutWidth = 320;
constexpr LPARAM kLayoutHeight = 240;

// The size the default layout fills: the caption bar above a 320 x 240 picture, with margins.
constexpr SIZE kNaturalSize{360, 300};

// Child window ids of the control's window. The video window is 5000.
constexpr int kCaptionLabelId = 115;

win::UniqueHandle NewEvent(bool manualReset) {
    return win::UniqueHandle(::CreateEventW(nullptr, manualReset, FALSE, nullptr));
}

}  // namespace

void ControlEvents::CreateMissing() {
    if (!ptzReset) ptzReset = NewEvent(true);
    if (!streamStopped) streamStopped = NewEvent(false);
    if (!ptzWake) ptzWake = NewEvent(false);
    if (!snapshot) snapshot = NewEvent(false);
    if (!status) status = NewEvent(true);
}

const win::ax::ControlClass COmbrixCtrl::kClass = {
    &CLSID_Ombrix,
    &DIID__DOmbrix,
    &DIID__DOmbrixEvents,
    &LIBID_OmbrixLib,
    1,
    0,
    kMiscStatus,
    std::span<const CLSID>(&CLSID_OmbrixPropPage, 1),
    L"OmbrixControl",
    kNaturalSize,
};

COmbrixCtrl::COmbrixCtrl()
    : win::ax::Control(kClass),
      connection_(std::in_place, installation_.Settings().guestAccount),
      properties_(connection_, static_cast<core::PropertyObserver&>(*this)),
      rightToLeft_(language_.IsRightToLeft()),
      busy_({.text = [this](std::wstring_view key) { return language_.GetString(key); },
             .font = language_.GetFont(),
             .rightToLeft = language_.IsRightToLeft(),
             .window = [this] { return Hwnd(); }}),
      snapshots_({.site = *this,
                  .frames = frames_,
                  .status = connectionStatus_,
                  .videoShown = view_.videoShown,
                  .event = events_.snapshot,
                  .untrustedCaller = [this] { return IsUntrustedCaller(); },
                  .look = {.text = [this](std::wstring_view key) { return language_.GetString(key); },
                           .font = language_.GetFont(),
                           .rightToLeft = rightToLeft_}}),

      volumePopup_({.look = {.text = [this](std::wstring_view key) { return language_.GetString(key); },
                             .font = language_.GetFont(),
                             .rightToLeft = rightToLeft_},
                    .control = [this] { return Hwnd(); },
                    .openAudioSettings =
                        [this] { streamSettings_.ShowStreamSettingsDlg(static_cast<int>(media::RateTab::Audio)); }}),
      streamSettings_({.site = *this,
                       .audio = audio_,
                       .streams = streams_,
                       .image = imageSize_,
                       .serverInfo = serverInfo_,
                       .connection = connection_,
                       .popup = volumePopup_,
                       .closing = closing_,
                       .look = {.text = [this](std::wstring_view key) { return language_.GetString(key); },
                                .font = language_.GetFont(),
                                .rightToLeft = rightToLeft_},
                       .rightToLeft = rightToLeft_,
                       .serverVersion = [this] { return link_.State().serverVersion.load(); },
                       .videoCodec = [this] { return link_.State().videoCodec.load(); },
                       .hasImageRight = [this] { return queries_.HasRightBit12(); },
                       .volume =
                           [this](media::AudioDirection direction) {
                               uint32_t volume = 0;
                               const auto code = direction == media::AudioDirection::Speaker
                                                     ? streamclient::InfoCode::SpeakerVolume
                                                     : streamclient::InfoCode::MicrophoneVolume;
                               if (!queries_.Query(code, link_.State().serverIndex, &volume)) return int32_t{0};
                               return static_cast<int32_t>(volume);
                           },
                       .imageFeatures =
                           [this](int camera) {
                               auto& features = link_.State().imageFeatures;
                               return camera >= 0 && camera < static_cast<int>(features.size())
                                          ? features[static_cast<size_t>(camera)].load()
                                          : uint32_t{0};
                           },
                       .skipVideoFrame = [this](uint16_t frames) { queries_.SkipVideoFrame(frames); },
                       .setImageProcess =
                           [this](int32_t camera, int32_t enable, int32_t type) {
                               const int32_t index = link_.State().serverIndex;
                               return queries_.SetSVRImageProcess(index, camera, enable, type, 0) != 0;
                           }}),
      recorder_(
          {.writers = aviLibrary_.Factory(),
           .recording = view_.recording,
           .loggedIn = [this] { return IsLoggedIn(); },
           .hasRecordRight = [this] { return queries_.HasRecordRight(); },
           .playing = [this] { return IsPlaying(); },
           .saveBlocked =
               [this] {
                   using S = core::StatusCode;
                   const S code = connectionStatus_.Code();
                   return code == S::VideoLost || code == S::CameraOff || code == S::ServerClosed;
               },
           .serverMode = [this] { return DeviceMode() == core::DeviceMode::Server; },
           .untrustedCaller = [this] { return IsUntrustedCaller(); },
           .listening = [this] { return audio_.IsAudioPlay(); },
           .requestKeyFrame =
               [this] {
                   if (auto* client = client_.get()) client->RequestKeyFrame();
               },
           .report =
               [this](media::RecordReport report) { poster_.Post(WM_OCX_DATA_CALLBACK, static_cast<WPARAM>(report)); },
           .showNoRight =
               [this] {
                   ShowMessage(language_.GetString(L"IDS_NO_PRIVILEGE_RECORD"),
                               language_.GetString(L"IDS_LIVE_CAM_RECORD"));
               },
           .askPath = [this] { return media::AskRecordingPath(Hwnd()); },
           .ticks = {}}),
      viewers_({.api = viewerLibrary_.Api(),
                .callback = guiCallback_,
                .poster = poster_,
                .connection = connection_,
                .view = view_,
                .camera = [this](core::CameraList list, int camera) { return Camera(list, camera); },
                .showCaption =
                    [this](bool shown) {
                        if (HWND caption = caption_.Hwnd()) ::ShowWindow(caption, shown ? SW_SHOW : SW_HIDE);
                    },
                .directDrawEnabled = [this] { return videoOptions_.DirectDrawEnabled(); },
                // The stream-settings window takes these once it is built.
                .relayToStreamSettings = [this](UINT msg, WPARAM wp, LPARAM lp) { streamSettings_.Relay(msg, wp, lp); },
                .viewerPadGone = [this] { ptzFront_.OnViewerPadGone(); },
                .scene = &sceneChange_,
                .remoteLog = &remoteLog_,

                .sendUpdateServer = [this] { onlineUpdate_.SendDescriptor(); }}),
      multicast_({.load = [this] { return std::make_unique<media::MulticastLoader>(installation_.Folders().root); },
                  .viewer = viewers_,
                  .poster = poster_,
                  .imageSize = imageSize_,
                  .ticks = {}}),
      link_({client_,
             installation_.Settings(),
             connection_,
             properties_,
             connectionStatus_,
             serverInfo_,
             hostCallback_,
             poster_,
             static_cast<core::EventFirer&>(*this),
             status_,
             statusLineNotice_,
             frames_,
             rates_,
             audio_,
             imageSize_,
             view_.format,
             events_.status,
             events_.streamStopped,
             events_.ptzReset,
             events_.ptzWake,
             closing_,
             &snapshots_,
             &recorder_,
             &viewers_,
             &streamSettings_,
             &multicast_,
             &ptz_,
             &ptzSetup_,
             &io_,
             &alarmNotifier_,
             &motion_,
             &serverEvents_,
             &remoteConfig_,
             &remoteLog_},
            {.presentFrame = [this] { presenter_.OnFrameReady(); },
             .setVideoShown = [this](bool shown) { view_.videoShown = shown; },
             .hideCameraTip =
                 [this] {
                     if (videoWindow_.IsWindow()) ::PostMessageW(videoWindow_.Hwnd(), media::WM_VIDEO_SHOW_TIP, 0, 0);
                 },
             .resizeControl = [this](int width, int height) { RequestSize(width, height); },
             .currentQuality = [this] { return streams_.CurrentQuality(); },
             .visualIOOn = [this] { return visual_.IsOn(); },
             .afterDisconnect =
                 [this] {
                     streams_.ResetStream();
                     streamSettings_.ResetFrameSkip();
                     videoOptions_.ResetCameraName();
                     layout_.MegaPixelViewOff();
                     snapshots_.ClearFrames();
                     visual_.OnDisconnect();
                     io_.ResetAlarmState();
                     alarmNotifier_.ResetAlarmState();
                     masks_.Forget();
                 },
             // The I/O dialog and its settings work with this server's pins and masks.
             .closeServerDialogs = [this] { ioFront_.CloseDialog(); },
             .releasePTZ =
                 [this] {
                     ptz_.OnDisconnect();
                     ptzFront_.OnDisconnect();
                     // Last, while the link is still up: the protocol route's dome stops, with
                     // the stops the front ends' releases made, and they are sent at once.
                     ptzLocal_.Release();
                 },
             .keepAlive =
                 [this] {
                     ptz_.PTZKeepAlive();
                     io_.EverySecond();
                 },
             .everySecond =
                 [this] {
                     alarmNotifier_.EverySecond();
                     serverEvents_.EverySecond();
                 },
             .controlLinkOpened = [this] { io_.SendMonitorFlags(); },
             .loggedIn =
                 [this] {
                     const bool deviceMode = IsDeviceMode();
                     if (deviceMode) deviceQueries_.QueryServerIndex();
                     masks_.OnLoggedIn(deviceMode);
                     deviceSettings_.ReadSettingsBlockAtLogin();
                 },
             .clearStreamOptionFlag = [this] { videoOptions_.ClearStreamOptionFlag(); },
             .logIn = [this] { return loginDialog_.Run(Hwnd()); }}),
      menus_({.text = [this](std::wstring_view key) { return language_.GetString(key); },
              .rightToLeft = rightToLeft_,
              .window = [this] { return Hwnd(); },
              .cameraNameShown = [this] { return videoOptions_.CameraNameShown(); },
              .directDraw = [this] { return videoOptions_.DirectDrawEnabled(); },
              .recording = [this] { return recorder_.IsFileSave(); },
              .displayMode = [this] { return viewers_.Mode(); }},
             linkView_, serverInfo_, commandUpdates_, commands_),
      multiplexer_(
          {.client = client_,
           .busy = busy_,
           .link = link_.State(),
           .serverInfo = serverInfo_,
           .properties = properties_,
           .menus = menus_,
           .hostCallback = hostCallback_,
           .captures = captures_,
           .window = [this] { return Hwnd(); },
           .untrustedCaller = [this] { return IsUntrustedCaller(); },
           .hooks = {.stopKeepingLastFrame = [this] { videoWindow_.DropLastFrame(); },
                     .setAlternateBackground = [this](bool on) { videoWindow_.SetAlternateBackground(on); },
                     .setMegaPixelOption = [this](int32_t option) { layout_.SetMegaPixelOption(option); },
                     .requestNearestResolution = [this] { layout_.RequestReceiveSize(); },
                     .showStreamMenu = [this] { streams_.ShowStreamMenu(); },
                     .setAudioMode = [this](int32_t mode) { audio_.SetAudioMode(mode); },
                     .setDisplayOptionBits = [this](int32_t bits) { videoOptions_.SetDisplayOptionBits(bits); },
                     .setRecordId = [this](int32_t id) { recorder_.SetRecordId(id); },
                     .subscribeExtraNotices = [this](int32_t index) { io_.SubscribeExtraNotices(index); },
                     .copyLevel =
                         [this](bool microphone, void* out) {
                             audio_.CopyLevel(
                                 microphone ? media::AudioDirection::Microphone : media::AudioDirection::Speaker,
                                 std::span<uint8_t, media::AudioChannel::kLevelCopyBytes>(
                                     static_cast<uint8_t*>(out), media::AudioChannel::kLevelCopyBytes));
                         },
                     .openRemoteConfig = [this](int32_t mode) { remoteConfig_.ShowInMode(mode); },
                     .launchRemoteLogViewer =
                         [this](std::wstring_view subKey) { return remoteLog_.LaunchRemoteLogViewer(subKey); }},
           .accounts = &accounts_,
           .viewers = &viewers_,
           .ptz = &ptz_,
           .ptzFront = &ptzFront_,
           .ioFront = &ioFront_,
           .visual = &visual_,
           .update = &onlineUpdate_}),
      queries_({.client = client_,
                .busy = busy_,
                .link = linkView_,
                .untrustedCaller = [this] { return IsUntrustedCaller(); },
                .accounts = &accounts_,
                .serverInfo = &serverInfo_}),
      serverList_({.site = link_.Site(),
                   .connection = connection_,
                   .properties = properties_,
                   .look = {.text = [this](std::wstring_view key) { return language_.GetString(key); },
                            .font = language_.GetFont(),
                            .rightToLeft = rightToLeft_},
                   .window = [this] { return Hwnd(); },
                   .disconnect = [this] { link_.DisconnectCore(); }}) {
    menus_.SetActions({.connect = [this] { link_.Connect(); },
                       .disconnect = [this] { link_.DisconnectCore(); },
                       .qualityMenu = [this] { streams_.ShowQulMenuX(); },
                       .fullScreen = [this] { fullScreen_.FullScreenX(); },
                       .cameraChecked = [this] { viewers_.ViewerSetCameraMode(); },
                       .motionNotifyOff = [this] { io_.ClearMotionNotification(); }});
    guiCallback_.AttachOnlineUpdate(&onlineUpdate_);
    // Notices go to the viewer in its display modes; the layout hides the own windows there.
    connectionStatus_.SetRoute(&viewers_);
    layout_.AttachViewer(this);
    // The features whose requests the viewer carries out in its display modes.
    streams_.AttachViewer(&viewers_, [this] { return videoOptions_.ViewerNameTip(); });
    videoOptions_.AttachViewer(&viewers_);
    fullScreen_.AttachViewer(&viewers_);
    snapshots_.AttachViewer(&viewers_);
    recorder_.AttachViewer({.viewer = &viewers_,
                            .applicationId = [this] { return link_.State().accessPointId.load(); },
                            .camera = [this] { return link_.GetCurCam(); }});
    ptzFront_.Register(commandUpdates_, commands_);
    ioFront_.Register(commandUpdates_, commands_);
    commands_.Add(core::kShowCameraName, [this](UINT) { videoOptions_.OnMenuCameraName(); });
    commands_.Add(core::kDirectDraw, [this](UINT) { videoOptions_.OnMenuDirectDraw(); });
    commands_.Add(core::kImageEnhance, [this](UINT) { videoOptions_.ShowImgEnhaceDlg(); });
    commands_.Add(core::kMegaPixelView, [this](UINT) { layout_.OnMenuMegaPixelView(); });
    commands_.Add(core::kSave, [this](UINT) { recorder_.SaveX(); });
    commands_.Add(core::kRecordSaveAs, [this](UINT) { recorder_.SaveAs(); });
    commands_.Add(core::kServerList, [this](UINT) { serverList_.OnMenuServerList(); });
    // The main menu's snapshot, and its change of server: the stream ends, then the list opens.
    commands_.Add(core::kSnapshot, [this](UINT) { snapshots_.SnapShotX(); });
    commands_.Add(core::kChangeServer, [this](UINT) { serverList_.OnMenuServerList(); });
    commands_.Add(core::kMulticastSend, [this](UINT) { multicast_.OnMenuSend(); });
    commands_.Add(core::kMulticastReceive, [this](UINT) { multicast_.OnMenuReceive(); });
    commands_.Add(core::kMulticastTest, [this](UINT) { multicast_.OnMenuTest(); });
    commands_.Add(core::kAlarmNotify, [this](UINT) { alarmDialog_.Show(); });
    commands_.Add(core::kRemoteConfig, [this](UINT) { remoteConfig_.ShowRemoteCfgDlg(); });
    commands_.Add(core::kStreamSettings,
                  [this](UINT) { streamSettings_.ShowStreamSettingsDlg(static_cast<int>(media::RateTab::Video)); });
    // A table that can't be read leaves every text empty; the control works on.
    language_.Load(installation_.StringTablePath());
}

COmbrixCtrl::~COmbrixCtrl() {
    connectionStatus_.SetRoute(nullptr);
}

int COmbrixCtrl::OnCreate() {
    // No step's failure ends the creation: the feature it brings stays absent.
    core::InitCrashDump(crashDump_, installation_.Folders().root);
    statusTexts_ = core::CacheStatusTexts([this](std::wstring_view key) { return language_.GetString(key); });
    client_ = installation_.Client().CreateClient();
    events_.CreateMissing();
    snapshots_.CreateDefaultFolder();
    poster_.Attach(Hwnd());
    serverEvents_.Open();

    // The caption label and the video window stay hidden until the first layout shows them.
    caption_.Create(Hwnd(), kCaptionLabelId, RECT{20, 15, 340, 35}, WS_CHILD | SS_SUNKEN | SS_CENTER);
    caption_.SetColors(core::kStatusColour, 0);
    caption_.SetMiddleText(L"LIVE", core::kStatusColour, 0);
    ::SetWindowTextW(caption_.Hwnd(), L"LIVE");
    videoWindow_.Create(Hwnd());
    videoWindow_.SetFrameTap(&visual_);
    // Without the viewer library the viewer modes stay off.
    viewers_.CreateViewer(Hwnd(), installation_.Folders().ptzResources);
    menus_.Create();
    ptzFront_.Create(Hwnd());
    ioFront_.Create(Hwnd());
    volumePopup_.CreateHidden(Hwnd());
    alarmDialog_.CreateHidden(Hwnd());

    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    clientSize_ = {client.right - client.left, client.bottom - client.top};
    closing_ = false;
    ptz_.Open();
    ::PostMessageW(Hwnd(), WM_OCX_RELAYOUT, kLayoutWidth, kLayoutHeight);
    // A setup mode asked for before the window existed (or kept from an earlier one) gets its dialog.
    if (ptzSetup_.IsOn()) ptzSetup_.CreateVSPtzDlg();
    motion_.CreateDialogIfOn();

    // The status-notice thread and the one-second timer.
    link_.SetFixSize(properties_.Values().fixSize);
    streamSettings_.SetFixSize(properties_.Values().fixSize);
    link_.Start(Hwnd(), link::LoadNoticeTexts([this](std::wstring_view key) { return language_.GetString(key); },
                                              statusTexts_));
    // The event reset, the waiter started, and with DisablePWD the properties published.
    sharedLogin_.Start();
    return 0;
}

void COmbrixCtrl::OnClose() {
    // The remote configuration goes now, with its pages, while the link can still carry what
    // their ends send (the release of the server, the camera's kept values); its modal run returns
    // afterwards.
    remoteConfig_.Destroy();
    // A server list still open ends first: its OK would connect again.
    serverList_.Close();
    // A login dialog still open ends, and its worker with it.
    loginDialog_.Close();
    snapshots_.CloseDialog();
    videoOptions_.CloseEnhanceDialog();
    // The PTZ panel and the joystick go while the server can still hear the control given back.
    ptzFront_.Close();
    visual_.Close();
    ioFront_.Close();
    // Disconnects, releases the client object (no callback of it runs after this), kills the
    // timer and joins the status-notice thread.
    ptz_.Shutdown();
    link_.Shutdown();
    // No producer runs any more; a record that comes all the same is not taken.
    serverEvents_.ClearEventRecords();
    // The protocol route's bytes that never reached the camera go with the link.
    ptzLocal_.ClearQueue();
    // The update library's worker reports to the viewer: it ends first.
    onlineUpdate_.Shutdown();
    // The display mode is 0 and no frame or notice arrives any more: the viewer objects go, and the
    // log query with its library.
    viewers_.Destroy();
    remoteLog_.CloseRemoteLogQuery();
    // No relay send comes any more; the reception's reports find no multicast viewer, and after
    // this none follows.
    multicast_.ShutdownMulticast();
    // No frame arrives any more: a file still open is finished.
    recorder_.Finish();
    snapshots_.ClearFrames();
    sharedLogin_.Stop();
    accounts_.Close();  // stops the account worker's threads
    menus_.Destroy();
    streams_.DestroyMenus();
    streamSettings_.Destroy();
    ptzSetup_.DestroyVSPtzDlg();
    motion_.Destroy();
    volumePopup_.Close();
    alarmDialog_.Close();
    busy_.Close();
    poster_.Detach();
    crashDump_.reset();
}

std::vector<detect::CameraEntry> COmbrixCtrl::DetectionCameras() {
    const uint32_t count = serverInfo_.With([](core::ServerInformation::Record r) { return r ? r->cameraCount : 0u; });
    std::vector<detect::CameraEntry> cameras;
    for (uint32_t camera = 0; camera < count && camera < static_cast<uint32_t>(link::kMaxCameras); ++camera) {
        const int index = static_cast<int>(camera);
        if (serverInfo_.IsCameraValid(index)) cameras.push_back({index, serverInfo_.GetCamName(index)});
    }
    return cameras;
}

void COmbrixCtrl::SetFixedSize(SIZE size) {
    properties_.Put<&core::PropertyValues::fixWidth>(size.cx);
    properties_.Put<&core::PropertyValues::fixHeight>(size.cy);
}

void COmbrixCtrl::StopListening() {
    audio_.StopAudio();
    HideRateDialogs();
}

void COmbrixCtrl::DescribeConnection(streamclient::AudioStartRequest& request) {
    core::ServerAccount account = connection_.Lock()->current;
    // The library listens over the stream link's own login; these only describe the connection.
    win::CopyAnsi(link::ResolveHost(account.host), request.host);
    request.commandPort = account.commandPort;
    request.dataPort = account.dataPort;
    link::CredentialKey& key = link_.State().credentialKey;
    std::string user = win::ToAnsi(key.Decode(account.userName).value_or(std::wstring()));
    std::wstring password = key.Decode(account.password).value_or(std::wstring());
    std::string scrambled = win::ToAnsi(login::ScrambleCredential(password));
    // Copied without a terminator, cut to the field.
    std::copy_n(user.begin(), std::min(user.size(), sizeof request.userName), request.userName);
    std::copy_n(scrambled.begin(), std::min(scrambled.size(), sizeof request.password), request.password);
    SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t));
    SecureZeroMemory(scrambled.data(), scrambled.size());
}

bool COmbrixCtrl::HasMicrophoneRight(int32_t index) {
    return queries_.HasRight(index, streamclient::kRightMicrophone) != 0;
}

bool COmbrixCtrl::SendSwitch(streamclient::InfoCode code, int32_t index, int32_t camera) {
    return multiplexer_.SendSwitch(code, index, camera);
}

void COmbrixCtrl::SendVolume(streamclient::InfoCode code, int32_t index, int32_t camera, int32_t volume) {
    multiplexer_.SendBlock(code, index, camera, &volume);
}

void COmbrixCtrl::SendStreamOptions(uint32_t word) {
    win::dispatch::RawVariant value;
    V_VT(value.value.Get()) = VT_I4;
    V_I4(value.value.Get()) = static_cast<LONG>(word);
    multiplexer_.SetInfo(streamclient::ToCommand(streamclient::InfoCode::StreamOptions), link_.State().serverIndex,
                         connection_.Lock()->camera, std::wstring(), value);
}

void COmbrixCtrl::ShowMessage(std::wstring_view text, std::wstring_view caption) {
    core::ShowMessageBox(Hwnd(), text, caption, MB_ICONINFORMATION, rightToLeft_);
}

void COmbrixCtrl::FireAudioError(int16_t type) {
    if (!closing_) FireEvent(static_cast<DISPID>(core::EventId::OnAudioError), type);
}

void COmbrixCtrl::HideRateDialogs() noexcept {
    poster_.Post(WM_OCX_HIDE_RATE_DIALOGS);
}

void COmbrixCtrl::SetDefaultCam(int16_t camera) {
    // Only the property: the camera to switch to is the caller's.
    properties_.Put<&core::PropertyValues::defaultCam>(camera);
}

bool COmbrixCtrl::TryCurrentCamera(std::optional<media::NamedCamera>& camera) noexcept {
    int index = -1;
    if (auto settings = connection_.TryLock())
        index = (*settings)->camera;
    else
        return false;
    try {
        if (index >= 0 && serverInfo_.HasRecord())
            camera = media::NamedCamera{index, serverInfo_.GetCamName(index)};
        else
            camera.reset();
    } catch (...) {
        return false;
    }
    return true;
}

void COmbrixCtrl::RefreshStatusLine(const SYSTEMTIME& frameTime) noexcept {
    videoOptions_.UpdateCameraCaption(view_.recording);
    core::StatusInputs in;
    in.frameTime = {frameTime.wHour, frameTime.wMinute, frameTime.wSecond};
    in.recording = view_.recording;
    in.recordingStartTick = recorder_.StartTick();
    in.nowTick = ::GetTickCount();
    in.guestCountDown = link_.GetCountDownTime();
    core::RefreshStatusLine(status_, statusTexts_, in, statusLineNotice_);
}

void COmbrixCtrl::OnVideoMouse(core::EventId event, WPARAM flags, int x, int y) {
    if (closing_) return;
    if (media::CarriesPosition(event))
        FireEvent(static_cast<DISPID>(event), static_cast<int32_t>(flags), static_cast<int32_t>(x),
                  static_cast<int32_t>(y));
    else
        FireEvent(static_cast<DISPID>(event));
}

void COmbrixCtrl::SendRatesToViewer() {
    if (!viewers_.IsGUIMode() || !viewers_.HasViewer()) return;
    media::ViewerRates rates;
    rates.byteRate = rates_.GetDataRate();
    rates.frameRate = rates_.GetFrameRate();
    static_assert(media::AudioChannel::kLevelCopyBytes == sizeof media::ViewerRates::Direction::level,
                  "the viewer is given the level copy whole");
    auto direction = [this](media::AudioDirection which, bool on, float byteRate, media::ViewerRates::Direction& d) {
        d.on = on;
        d.byteRate = byteRate;
        if (auto level = audio_.ReadLevelForViewer(which, on)) {
            d.lockFree = true;
            d.made = level->made;
            d.sampleType = level->sampleType;
            std::copy(level->bytes.begin(), level->bytes.end(), d.level);
        }
    };
    direction(media::AudioDirection::Speaker, audio_.IsAudioPlay(), audio_.GetAudioDataRateX(0), rates.speaker);
    direction(media::AudioDirection::Microphone, audio_.IsMicPlay(), audio_.GetMicDataRateX(0), rates.microphone);
    viewers_.SendRates(rates);
}

int COmbrixCtrl::ShowMessage(HWND owner, std::wstring_view key, UINT type) {
    return core::ShowMessageBox(owner, language_.GetString(key), L"", type, rightToLeft_);
}

bool COmbrixCtrl::SendBlock(streamclient::InfoCode code, void* block) {
    const int16_t camera = connection_.Lock()->camera;  // not held during the command
    // A code that carries no bytes (SaveCameraSettings) still goes SetInfo's way for block codes;
    // the library reads none of these.
    std::array<uint8_t, 8> none{};
    return multiplexer_.SendBlock(code, link_.State().serverIndex, camera, block ? block : none.data());
}

HIMAGELIST COmbrixCtrl::SmallImages() {
    if (!smallImages_) smallImages_ = config::MakeSmallImages();
    return smallImages_.Get();
}

bool COmbrixCtrl::HasCameraSettingsRight() noexcept {
    try {
        return queries_.HasRight(link_.State().serverIndex, streamclient::kRightCameraSettings) != 0;
    } catch (...) {
        return false;
    }
}

bool COmbrixCtrl::SendCameraCommand(int32_t command, uint32_t param, void* data) noexcept {
    return SendCommandFor(link_.GetCurCam(), command, param, data);
}

bool COmbrixCtrl::SendCommandFor(int32_t camera, int32_t command, uint32_t param, void* data) noexcept {
    streamclient::WebCamClient* client = client_.get();
    return client && client->SendCommand(link_.State().serverIndex, camera, command, param, data) != 0;
}

BOOL COmbrixCtrl::ViewerRecord(int kind, const viewpane::RecordRequest* request) {
    if (kind == viewpane::kRecordStopped) return recorder_.ViewerStop() ? TRUE : FALSE;
    if (!request) return FALSE;
    // The viewer's own Save-As chose the path; it is read within its field.
    const char* path = request->path;
    return recorder_.ViewerStart(std::string(path, strnlen(path, sizeof request->path))) ? TRUE : FALSE;
}

void COmbrixCtrl::ViewerSizeRequest(int kind, const RECT* rect) {
    layout_.OnViewerSizeRequest(kind, rect);
}

void COmbrixCtrl::FireMouseEvent(core::EventId event, const viewpane::MousePoint* point) {
    if (closing_) return;
    if (!media::CarriesPosition(event)) {
        FireEvent(static_cast<DISPID>(event));
        return;
    }
    const viewpane::MousePoint at = point ? *point : viewpane::MousePoint{};
    FireEvent(static_cast<DISPID>(event), at.flags, at.x, at.y);
}

bool COmbrixCtrl::ExchangeSettingsBlock(bool set, void* buffer) {
    return deviceSettings_.ExchangeSettingsBlock(set ? 1 : 0, buffer);
}

void COmbrixCtrl::QueryBoxInfo(bool all) {
    // The type that asks for every kind of box information.
    constexpr int32_t kAllBoxTypes = 0xFFFF;
    deviceQueries_.GetITBoxInfo(link_.State().serverIndex, link_.GetCurCam(), all ? kAllBoxTypes : 0, 0, 0);
}

void COmbrixCtrl::SetStreamOptionFlag(bool on) {
    videoOptions_.SetStreamOptionFlag(on);
}

void COmbrixCtrl::SwitchAudio(bool microphone, bool on) {
    if (microphone)
        on ? audio_.StartMicrophone() : audio_.StopMicrophone();
    else
        on ? audio_.StartAudio() : audio_.StopAudio();
}

LRESULT COmbrixCtrl::OnChangeCamera(WPARAM wp, LPARAM lp) {
    const int camera = static_cast<int>(wp);
    bool changes = false;
    {
        auto settings = connection_.Lock();
        changes = camera >= 0 && (settings->cameraList != core::CameraList::First || settings->camera != camera);
    }
    if (changes) {
        ptzFront_.OnCameraChange();
        visual_.OnCameraChange();
    }
    const LRESULT result = streams_.OnMsgChangeCamera(wp, lp);
    // The detection editor shows what the new camera has: a stream of the same size reports no
    // new format that would refresh it.
    if (changes) motion_.OnCameraChanged();
    return result;
}

LRESULT COmbrixCtrl::OnChangeSubCamera(WPARAM wp, LPARAM lp) {
    if (static_cast<int>(wp) >= 0) {
        ptzFront_.OnCameraChange();
        visual_.OnCameraChange();
    }
    return streams_.OnMsgChangeSubCamera(wp, lp);
}

LRESULT COmbrixCtrl::OnLoginOk(WPARAM wp, LPARAM lp) {
    const LRESULT result = link_.OnLoginOk(wp, lp);
    if (!closing_) {
        // A name is looked up now, while the server has just answered by it.
        const std::wstring address = connection_.Lock()->current.host;
        *alarmHost_.Lock() = link::ResolveHost(address);
    }
    if (!closing_ && IsLoggedIn()) {
        // A device's viewer gets its I/O status (from the panel's module records) before the
        // region table.
        visual_.OnLogin();
    }
    return result;
}

LRESULT COmbrixCtrl::OnRefreshCaption(WPARAM, LPARAM) {
    if (!closing_) presenter_.RefreshCaptionTexts();
    if (!closing_) ptzSetup_.RefreshPanel();
    return 0;
}

void COmbrixCtrl::TakeAlarmSnapshot() {
    if (!alarms_.AutoSnapshot()) return;
    std::wstring host = *alarmHost_.Lock();
    int camera = 0;
    {
        auto settings = connection_.Lock();
        if (host.empty()) host = settings->serverDisplayName;
        camera = settings->camera;
    }
    const SYSTEMTIME frameTime = *link_.State().lastFrameTime.Lock();
    snapshots_.AlarmSnapshot(host, camera, frameTime);
}

void COmbrixCtrl::PlayAlarmSound(const std::wstring& path) {
    ::PlaySoundW(path.c_str(), nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
}

io::AlarmChoices COmbrixCtrl::AlarmChoices() {
    return {.motionNotify = io_.MotionNotification(),
            .ioNotify = io_.IONotification(),
            .alertSound = alarms_.AlertSound(),
            .autoSnapshot = alarms_.AutoSnapshot(),
            .autoPopup = alarms_.AutoPopup(),
            .folder = snapshots_.Folder()};
}

void COmbrixCtrl::StoreAlarmChoices(const io::AlarmChoices& choices) {
    alarms_.EnableAlertSound(choices.alertSound);
    alarms_.AutoSnapShotToFile(choices.autoSnapshot);
    alarms_.SetAutoPopup(choices.autoPopup);
    snapshots_.SetSnapShotFolder(choices.folder);
    io_.SetNotifications(choices.motionNotify, choices.ioNotify);
}

void COmbrixCtrl::DoPropExchange(win::ax::PropertyExchange& px) {
    properties_.Exchange(px);
}

void COmbrixCtrl::OnPropertyChanged() {
    SetModifiedFlag();
}

void COmbrixCtrl::OnLayoutPropertyChanged() {
    link_.SetFixSize(properties_.Values().fixSize);
    streamSettings_.SetFixSize(properties_.Values().fixSize);
    // Before the window exists there is nothing to lay out: creation lays it out anyway.
    if (HWND hwnd = Hwnd()) ::PostMessageW(hwnd, WM_OCX_RELAYOUT, kLayoutWidth, kLayoutHeight);
}

bool COmbrixCtrl::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_SIZE) remoteLog_.FollowControlSize(LOWORD(lp), HIWORD(lp));
    if (Control::HandleMessage(msg, wp, lp, result)) return true;
    switch (msg) {
        case WM_ERASEBKGND:
            result = 1;  // the paint covers the whole client area
            return true;
        case WM_PAINT: {
            {
                win::PaintDc dc(Hwnd());
                Paint(dc.Get());
            }
            // A notice is drawn by repainting the control: the caption texts follow the status lines.
            if (!closing_) presenter_.RefreshCaptionTexts();
            return true;
        }
        case WM_PRINTCLIENT:  // the view's drawing for containers that print or draw the control
            Paint(reinterpret_cast<HDC>(wp));
            return true;
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lp) == caption_.Hwnd()) {
                result = reinterpret_cast<LRESULT>(caption_.OnCtlColor(reinterpret_cast<HDC>(wp)));
                return true;
            }
            return false;
        case WM_INITMENUPOPUP:
            return commandUpdates_.HandleMessage(msg, wp, lp);
        case WM_COMMAND:
            return commands_.HandleMessage(msg, wp, lp);
        case WM_TIMER:
            if (wp != link::kTimerId) return false;
            link_.OnTimer();  // while closing, not even the default handling
            if (!closing_) {
                SendRatesToViewer();
                multicast_.MulticastKeepAlive();
            }
            return true;
        default:
            if (HandlePrivateMessage(msg, wp, lp)) {
                result = 0;
                return true;
            }
            return false;
    }
}

void COmbrixCtrl::Paint(HDC dc) {
    if (closing_) return;
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    if (viewers_.Mode() == static_cast<int32_t>(media::DisplayMode::OsdConfig)) {
        // Behind the OSD editor's window, until it covers the control.
        const std::wstring text = language_.GetString(L"IDS_CONNTSERVER");
        ::SetTextColor(dc, core::kStatusColour);
        ::SetBkColor(dc, RGB(0, 0, 0));
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

}  // namespace ombrix
