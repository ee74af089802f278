#include "link/server_link.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#include "win/text.h"
#include "link/address.h"

namespace link {

namespace {

using core::EventId;
using core::StatusCode;
namespace m = ombrix;

// Generic commands of the client library that the link sends itself.
enum class LinkCommand : int {
    DeviceMode = 41,  // device mode, with the device type's parameter
    ServerMode = 42,
    ReconnectDelay = 43,  // the server's reconnect delay in seconds, as the parameter
    Reboot = 148,
    AccessPointReset = 173,
};

// What the client library is told when the login did not go through word verification.
constexpr wchar_t kPlainLoginText[] = L"False";
// SetCntDeviceType raises the retry interval for single devices, which take longer to come back.
constexpr int32_t kDeviceRetryInterval = 40;
constexpr int32_t kDelayTickRetryInterval = 300;
// Consecutive camera-not-ready reports that stop the stream.
constexpr int32_t kMaxCameraNotReady = 500;
// The frame queue is emptied at a disconnect only when its lock comes within this time.
constexpr std::chrono::milliseconds kFlushWait{50};
constexpr size_t kMaxGuidLength = sizeof(streamclient::LoginGuid) - 1;

constexpr std::pair<int16_t, DeviceTypeRow> kDeviceTypes[] = {
    {1, {0, 0}},       {45, {45, 45}},    {4000, {1, 1}},    {4001, {4001, 1}}, {4003, {4003, 1}},
    {4004, {4004, 1}}, {4002, {4002, 0}}, {4005, {4005, 0}}, {4006, {4006, 0}}, {4007, {4007, 0}},
    {4008, {4008, 0}}, {4010, {4010, 0}}, {4011, {4011, 0}}, {4012, {4012, 0}}, {4300, {4300, 0}},
};

constexpr int32_t kProbeSvrType = 6000;

std::wstring Empty() {
    return {};
}

}  // namespace

std::optional<DeviceTypeRow> DeviceTypeOf(int16_t iType) noexcept {
    for (const auto& [kind, row] : kDeviceTypes)
        if (kind == iType) return row;
    return std::nullopt;
}

ServerLink::ServerLink(Parts parts, Hooks hooks)
    : p_(parts),
      hooks_(std::move(hooks)),
      relay_(p_.poster),
      sink_({state_,
             p_.status,
             p_.serverInfo,
             p_.hostCallback,
             p_.connection,
             p_.poster,
             relay_,
             p_.frames,
             p_.rates,
             p_.audio,
             p_.imageSize,
             p_.videoFormat,
             p_.statusLineNotice,
             p_.streamStopped,
             hooks_.currentQuality,
             hooks_.visualIOOn,
             p_.snapshots,
             p_.recorder,
             p_.viewers,
             p_.streamSettings,
             p_.multicast,
             p_.ptz,
             p_.ptzSetup,
             p_.io,
             p_.alarms,
             p_.detection,
             hooks_.loggedIn,
             p_.serverEvents,
             p_.remoteConfig,
             p_.remoteLog,
             hooks_.clearStreamOptionFlag}),
      probe_(p_.poster, m::WM_OCX_PROBE_DONE) {}

ServerLink::~ServerLink() {
    Shutdown();
}

void ServerLink::Start(HWND window, NoticeTexts texts) {
    // A control whose window is made again after a teardown starts over.
    if (shutDown_) {
        shutDown_ = false;
        statusThread_.reset();
    }
    window_ = window;
    texts_ = texts;
    if (auto* client = Client()) {
        sink_.Attach(client);
        client->RegisterCallBack(&sink_);
    }
    if (!statusThread_) {
        statusThread_.emplace(StatusNoticeThread::Setup{
            .status = p_.status,
            .event = p_.statusEvent.Get(),
            .lines = p_.statusLines,
            .poster = p_.poster,
            .texts = std::move(texts),
            .inputs =
                [this] {
                    auto settings = p_.connection.Lock();
                    return NoticeInputs{fixSize_, settings->device.mode == core::DeviceMode::Device, settings->camera};
                },
            .presentFrame = hooks_.presentFrame,
            .setVideoShown = hooks_.setVideoShown,
            .flushFrames = [this] { p_.frames.Flush(); },
        });
        statusThread_->Start();
    }
    if (window_) ::SetTimer(window_, kTimerId, 1000, nullptr);
}

bool ServerLink::Shutdown() {
    if (shutDown_) return true;
    shutDown_ = true;
    // The own display mode from here on, without applying it: frames no longer reach the viewer.
    if (p_.viewers) p_.viewers->ResetMode();
    p_.closing = true;

    // The file is finished first, so that the disconnect below does disconnect.
    if (p_.recorder) p_.recorder->StopFileSaveX();
    DisconnectCore();
    // The library frees the server description when the client object goes, and may drop the
    // stream-stopped report that would have let go of it: it is let go of here, first.
    p_.serverInfo.Clear();
    // Releasing the client object ends its links; no slot of the sink runs after it returns.
    p_.client.reset();
    sink_.Attach(nullptr);
    relay_.Clear();

    if (window_) ::KillTimer(window_, kTimerId);
    if (statusThread_) statusThread_->Stop();
    return true;
}

// Connecting

bool ServerLink::Connect() {
    StartConnect();
    return true;
}

bool ServerLink::PlayX() {
    if (p_.status.StartPlaying()) StartConnect();
    return true;
}

bool ServerLink::SetMagicNum(int32_t) {
    p_.connection.Lock()->verifiedLogin = true;
    return true;
}

bool ServerLink::LoginByGuid(const std::wstring& guid, int32_t, int32_t) {
    if (state_.loginDone) {
        p_.connection.Lock()->current.guid = {};
        return true;
    }
    std::string bytes = win::ToAnsi(guid);
    // A GUID is 36 characters; a text that does not fit the buffer is refused whole.
    if (guid.size() > kMaxGuidLength || bytes.size() > kMaxGuidLength) return false;
    streamclient::LoginGuid copy{};
    std::copy(bytes.begin(), bytes.end(), copy.text);
    auto settings = p_.connection.Lock();
    settings->current.guid = settings->alternate.guid = copy;
    return true;
}

int ServerLink::StartConnect() {
    if (p_.closing) return 0;
    state_.cameraNotReady = 0;
    const core::PropertyValues& properties = p_.properties.Values();
    core::ServerAccount account;
    bool verified = false;
    core::BandwidthMode bandwidth;
    bool mustLogIn;
    {
        auto settings = p_.connection.Lock();
        mustLogIn = !settings->loggedIn && !properties.disablePwd;
    }
    // The login dialog, modal on this thread. A login there (or one adopted meanwhile) goes on
    // with the connection at once, on this thread, and the sequence answers 1 as for any connect
    // started: the login worker never runs the connect itself. The host may have closed the
    // control while the dialog was open.
    if (mustLogIn && (!hooks_.logIn || !hooks_.logIn() || p_.closing)) return 0;
    {
        auto settings = p_.connection.Lock();
        account = settings->current;
        verified = settings->verifiedLogin;
        bandwidth = settings->bandwidth;
    }
    state_.defaultCam = properties.defaultCam;
    state_.autoSetCamera = properties.autoSetCamera;

    p_.rates.StartBytes();
    p_.rates.StartFrames();
    state_.stopping = false;

    if (auto* client = Client()) {
        const std::wstring& token = p_.install.verifiedLoginToken;
        client->SetMagicText(verified && !token.empty() ? token.c_str() : kPlainLoginText);
        client->SetLanMode(static_cast<streamclient::Bandwidth>(bandwidth));
    }
    // This connect takes the place of one that is still asking what the server is.
    probe_.Cancel();
    ++connectAttempt_;
    if (properties.svrType == kProbeSvrType && account.commandPort > 0 && account.commandPort <= 0xFFFF &&
        probe_.Start(account.host, static_cast<uint16_t>(account.commandPort))) {
        // The connect goes on in OnProbeDone; meanwhile the caption says that it is under way.
        p_.status.StoreAndShow(StatusCode::Connecting);
        return 1;
    }
    OpenLinks();
    return 1;
}

void ServerLink::OpenLinks() {
    // The viewer shows that a connection starts.
    TellViewer(viewpane::VI_CONNECTING);
    state_.refusalCode = 0;
    auto* client = Client();
    core::ServerAccount account;
    int16_t camera;
    bool deviceMode;
    {
        auto settings = p_.connection.Lock();
        account = settings->current;
        camera = settings->camera;
        deviceMode = settings->device.mode == core::DeviceMode::Device;
    }
    // A credential that can't be decoded is sent empty: the server refuses the login.
    std::wstring user = state_.credentialKey.Decode(account.userName).value_or(Empty());
    std::wstring password = state_.credentialKey.Decode(account.password).value_or(Empty());
    if (client) {
        client->Connect(account.host.c_str(), account.commandPort, account.dataPort, camera, user.c_str(),
                        password.c_str(), &account.guid);
        if (!deviceMode) {
            state_.refusalCode = 0;
            state_.serverIndex = client->ConnectControl(account.host.c_str(), account.commandPort, account.dataPort,
                                                        user.c_str(), password.c_str(), &account.guid);
            if (hooks_.controlLinkOpened) hooks_.controlLinkOpened();
        }
    } else if (!deviceMode) {
        state_.serverIndex = kNoServerIndex;
    }
    SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t));
}

LRESULT ServerLink::OnProbeDone(WPARAM, LPARAM) {
    // Nothing when the connect was cancelled or started over since the message was posted.
    std::optional<ProbeResult> result = probe_.Take();
    if (!result || p_.closing) return 0;
    const uint32_t attempt = connectAttempt_;
    if (result->kind != ProbeKind::Failed) {
        Fire(EventId::SvrType, static_cast<int32_t>(result->kind), result->version, result->deviceId, int32_t{0});
        // The page may have closed the control, disconnected or connected again from SvrType.
        if (p_.closing || attempt != connectAttempt_) return 0;
        SetCntDeviceType(static_cast<int16_t>(result->kind));
    }
    OpenLinks();
    return 0;
}

// What the login dialogs drive

std::wstring ServerLink::ResolveHost(std::wstring_view address) {
    // Called on the user-interface thread: a name that can't be looked up in time is given back
    // as it is, and the side channel then fails to connect to it with its own text.
    return link::ResolveHost(address, kLookupTimeoutMs);
}

bool ServerLink::CheckServerVersion(int32_t version) {
    state_.serverVersion = version;
    if (login::IsSupportedServerVersion(version)) return true;
    // Fired from the control's own message, never inside the dialog that asked.
    p_.poster.Post(m::WM_OCX_OLD_SERVER, static_cast<WPARAM>(version));
    return false;
}

void ServerLink::SetPlayState(bool playing) {
    p_.status.SetPlayState(playing ? core::PlayState::Playing : core::PlayState::Idle);
}

void ServerLink::DisconnectForSwitch(DWORD timeoutMs) {
    if (p_.streamStopped) ::ResetEvent(p_.streamStopped.Get());
    // A switch leaves the server whatever runs: a recording ends with it.
    if (p_.recorder) p_.recorder->StopFileSaveX();
    DisconnectCore();
    state_.guestCountDown = core::kNoGuestLimit;
    if (p_.streamStopped) ::WaitForSingleObject(p_.streamStopped.Get(), timeoutMs);
    p_.connection.Lock()->current.guid = {};
}

// Stopping

bool ServerLink::Disconnect() {
    state_.guestCountDown = core::kNoGuestLimit;
    return DisconnectCore();
}

bool ServerLink::StopX() {
    DisconnectCore();
    state_.guestCountDown = core::kNoGuestLimit;
    watchdog_.ResetStall();
    p_.imageSize.Reset();
    return true;
}

int32_t ServerLink::SendVSRebootCMD(int32_t index, int32_t) {
    if (auto* client = Client()) client->SendCommand(index, 0, static_cast<int>(LinkCommand::Reboot), 0, nullptr);
    StopX();
    return 0;
}

bool ServerLink::DisconnectCore() {
    // While a local recording runs, a disconnect ends only the recording; the next one disconnects.
    if (p_.recorder && p_.recorder->IsFileSave()) {
        watchdog_.ResetStall();
        p_.recorder->StopFileSaveX();
        return true;
    }
    // A connect still asking what the server is goes no further.
    probe_.Cancel();
    ++connectAttempt_;
    watchdog_.ResetStall();
    state_.stopping = true;
    // Talk-back and listening end with the connection they ride on.
    p_.audio.StopForDisconnect();
    p_.poster.Post(m::WM_OCX_HIDE_RATE_DIALOGS);
    // Before the window is made there is no stream to stop.
    if (!p_.ptzReset) return true;
    ::SetEvent(p_.ptzReset.Get());
    if (p_.ptzWake) ::SetEvent(p_.ptzWake.Get());

    auto* client = Client();
    bool serverMode = false;
    {
        auto settings = p_.connection.Lock();
        if (settings->device.mode == core::DeviceMode::Device) {
            if (settings->serverSwitched) {
                settings->current = settings->alternate;
                settings->serverSwitched = false;
            }
        } else {
            serverMode = true;
        }
    }
    if (hooks_.closeServerDialogs) hooks_.closeServerDialogs();
    // Ending the control link joins its thread: never with the settings' lock held, which the
    // library's other threads take.
    if (serverMode && client) {
        // The server hears that the outputs are free before the link ends.
        if (p_.io) p_.io->ReleaseForDisconnect();
        state_.serverIndex = client->IODisconnect(state_.serverIndex);
    }
    if (hooks_.releasePTZ) hooks_.releasePTZ();
    // Stopped before the library is told: the stream's end, which it reports on its own thread,
    // then finds the status that says the page asked for it.
    p_.status.Set(StatusCode::Stopped);
    if (client) client->Disconnect();
    p_.rates.ResetDataRate(0.0f);
    p_.rates.ResetFrameRate(0.0f);
    p_.status.SetAndShow(StatusCode::Stopped);
    if (auto frames = p_.frames.Lock(kFlushWait)) frames->RemoveAll();
    p_.imageSize.Reset();
    for (auto& lost : state_.videoLost)
        lost = 0;
    {
        auto settings = p_.connection.Lock();
        if (settings->cameraList == core::CameraList::Second) {
            settings->camera = 0;
            settings->cameraList = core::CameraList::First;
        }
    }
    if (hooks_.afterDisconnect) hooks_.afterDisconnect();
    return true;
}

// Connection state

bool ServerLink::IsLogin() {
    return p_.connection.Lock()->loggedIn;
}

int16_t ServerLink::GetCurCam() {
    return p_.connection.Lock()->camera;
}

int32_t ServerLink::SetDelayTick(int16_t tick) {
    // The delay is the command's parameter. SetInfo 43 sends the block its VARIANT points at
    // instead, and the tick is a value, not an address: it can't go that way.
    if (auto* client = Client())
        client->SendCommand(state_.serverIndex, GetCurCam(), static_cast<int>(LinkCommand::ReconnectDelay),
                            static_cast<uint32_t>(static_cast<int32_t>(tick)), nullptr);
    p_.properties.Put<&core::PropertyValues::maxRetries>(-1);
    p_.properties.Put<&core::PropertyValues::retryInterval>(kDelayTickRetryInterval);
    return 0;
}

std::wstring ServerLink::GetCamName(int32_t index) {
    if (!IsLogin()) return {};
    return p_.serverInfo.GetCamName(index);
}

int32_t ServerLink::GetCameraDeviceType(int32_t, int32_t camera, int32_t) {
    return p_.serverInfo.GetCameraDeviceType(camera);
}

// Device mode

bool ServerLink::SetCntDeviceType(int16_t iType) {
    auto* client = Client();
    if (!client) return false;
    const int32_t index = state_.serverIndex;
    if (state_.accessPointId == 2)
        client->SendCommand(index, -2, static_cast<int>(LinkCommand::AccessPointReset), 0, nullptr);
    if (iType == 0) {
        p_.connection.Lock()->device = {core::DeviceMode::Server, -1};
        return client->SendCommand(index, GetCurCam(), static_cast<int>(LinkCommand::ServerMode), 0, nullptr) != 0;
    }
    std::optional<DeviceTypeRow> row = DeviceTypeOf(iType);
    if (!row) return false;
    p_.connection.Lock()->device = {core::DeviceMode::Device, row->type};
    p_.properties.Put<&core::PropertyValues::retryInterval>(kDeviceRetryInterval);
    return client->SendCommand(index, GetCurCam(), static_cast<int>(LinkCommand::DeviceMode),
                               static_cast<uint32_t>(row->commandParam), nullptr) != 0;
}

int32_t ServerLink::GetSVRType() {
    return p_.connection.Lock()->device.type;
}

// The one-second timer

void ServerLink::OnTimer() {
    if (p_.closing) return;
    if (connectingNotice_.Tick(p_.status.Code())) p_.status.Signal();
    if (hooks_.keepAlive) hooks_.keepAlive();

    const core::PropertyValues& properties = p_.properties.Values();
    int32_t retryInterval = properties.retryInterval;
    SYSTEMTIME last = *state_.lastFrameTime.Lock();
    // The setup mode plays no stream: no frame is late.
    if (!(p_.ptzSetup && p_.ptzSetup->IsOn()))
        watchdog_.Tick(retryInterval,
                       {p_.status.Code(), !SameFrameTime(last, previousFrameTime_), properties.autoReConnect,
                        properties.maxRetries},
                       *this);
    if (p_.closing) return;
    if (retryInterval != p_.properties.Values().retryInterval)
        p_.properties.Put<&core::PropertyValues::retryInterval>(retryInterval);
    if (auto latest = state_.lastFrameTime.TryLock()) previousFrameTime_ = **latest;

    GuestCountDownTick(state_.guestCountDown, GetCurCam(), *this);
    if (hooks_.everySecond && !p_.closing) hooks_.everySecond();
}

void ServerLink::RestartRateWindows() {
    p_.rates.ResetDataRate(p_.rates.GetDataRate());
    p_.rates.ResetFrameRate(p_.rates.GetFrameRate());
}

void ServerLink::ShowReconnecting() {
    p_.status.Set(StatusCode::Reconnecting);
    if (!TellViewer(viewpane::VI_RECONNECTING)) p_.status.Signal();
}

void ServerLink::FireCountDown(int32_t seconds) {
    Fire(EventId::CountDown, seconds);
    if (seconds > 0 && !p_.closing) TellViewer(viewpane::VI_GUEST_TIME, seconds);
}

void ServerLink::GuestTimedOut() {
    // The viewer shows that the time is up.
    if (TellViewer(viewpane::VI_GUEST_TIME, 0)) return;
    p_.status.StoreAndShow(StatusCode::TimeLimitReached);
    Fire(EventId::OnGuestTimeOut);
}

// Messages

LRESULT ServerLink::OnConnectMessage(WPARAM, LPARAM) {
    Fire(EventId::OnConnect);
    return 0;
}

LRESULT ServerLink::OnDisconnectMessage(WPARAM, LPARAM) {
    if (hooks_.hideCameraTip) hooks_.hideCameraTip();
    Fire(EventId::OnDisconnect);
    return 0;
}

LRESULT ServerLink::OnPlayMessage(WPARAM, LPARAM) {
    Fire(EventId::OnPlay);
    return 0;
}

LRESULT ServerLink::OnPlayError(WPARAM, LPARAM) {
    Fire(EventId::OnPlayError);
    return 0;
}

LRESULT ServerLink::OnStopError(WPARAM, LPARAM) {
    Fire(EventId::OnStopError);
    return 0;
}

LRESULT ServerLink::OnChangeCamOk(WPARAM, LPARAM) {
    Fire(EventId::OnChangeCamOK);
    return 0;
}

LRESULT ServerLink::OnChangeCamErr(WPARAM, LPARAM) {
    Fire(EventId::OnChangeCamErr);
    return 0;
}

LRESULT ServerLink::OnCntConnect(WPARAM, LPARAM) {
    Fire(EventId::OnCntConnect);
    return 0;
}

LRESULT ServerLink::OnServerClose(WPARAM, LPARAM) {
    Fire(EventId::OnServerClose);
    return 0;
}

LRESULT ServerLink::OnThreadExit(WPARAM, LPARAM) {
    Fire(EventId::OnThreadExit);
    return 0;
}

LRESULT ServerLink::OnUpdateTitle(WPARAM, LPARAM) {
    Fire(EventId::UpdateHTMLTitle);
    return 0;
}

LRESULT ServerLink::OnVideoLost(WPARAM, LPARAM) {
    Fire(EventId::OnVideoLost);
    return 0;
}

LRESULT ServerLink::OnReleasePtz(WPARAM, LPARAM) {
    Fire(EventId::OnReleasePTZ, GetCurCam());
    return 0;
}

LRESULT ServerLink::OnTooManyUsers(WPARAM, LPARAM) {
    auto* client = Client();
    Fire(EventId::TooManyUsers, static_cast<int32_t>(client ? client->GetMaxUsers() : 0));
    return 0;
}

LRESULT ServerLink::OnSvrCamMotion(WPARAM wp, LPARAM) {
    Fire(EventId::OnSvrCamMotion, static_cast<int32_t>(wp));
    return 0;
}

LRESULT ServerLink::OnCamMotionStatus(WPARAM wp, LPARAM lp) {
    Fire(EventId::CamMotionStatus, static_cast<int32_t>(wp), static_cast<int32_t>(lp), int32_t{0});
    return 0;
}

LRESULT ServerLink::OnMotion(WPARAM, LPARAM) {
    TellViewer(viewpane::VI_MOTION);
    p_.poster.Post(m::WM_OCX_ALARM_SOUND);
    Fire(EventId::OnMotion);
    return 0;
}

LRESULT ServerLink::OnDiskFull(WPARAM, LPARAM) {
    Fire(EventId::CFDiskFull);
    return 0;
}

LRESULT ServerLink::OnIoEvent(WPARAM wp, LPARAM) {
    Fire(EventId::OnIOEvent, int16_t{7}, static_cast<int16_t>(wp), Empty(), Empty(), Empty(), Empty(), int32_t{0},
         int32_t{0});
    return 0;
}

LRESULT ServerLink::OnChangeCameraRequest(WPARAM wp, LPARAM) {
    p_.poster.Post(m::WM_OCX_CHANGE_CAMERA, wp, 0);
    return 0;
}

LRESULT ServerLink::OnGuiWindowSize(WPARAM wp, LPARAM lp) {
    const int width = static_cast<int>(wp), height = static_cast<int>(lp);
    Fire(EventId::v82GUIWindowSizeUpdate, int32_t{width}, int32_t{height}, int32_t{0}, int32_t{0});
    if (!p_.closing && hooks_.resizeControl) hooks_.resizeControl(width, height);
    return 0;
}

LRESULT ServerLink::OnDataCallback(WPARAM wp, LPARAM) {
    Fire(EventId::DataCallback, static_cast<int32_t>(wp), int32_t{0}, int32_t{0}, int32_t{0});
    return 0;
}

LRESULT ServerLink::OnLoginOk(WPARAM, LPARAM) {
    if (p_.remoteLog) p_.remoteLog->NotifyRemoteLogQueryLogin(true);
    Fire(EventId::OnLoginOK);
    return 0;
}

LRESULT ServerLink::OnLoginFail(WPARAM wp, LPARAM) {
    // The control's own choice undone, as the server list made it: the host is not told.
    if (wp == kLoginFailAfterSwitch) p_.properties.Store<&core::PropertyValues::disablePwd>(false);
    if (p_.remoteLog) p_.remoteLog->NotifyRemoteLogQueryLogin(false);
    Fire(EventId::v82ExtraEvent, state_.serverIndex.load(), int32_t{1}, int32_t{0}, Empty(), int32_t{0}, int32_t{0});
    Fire(EventId::OnLoginFail);
    return 0;
}

LRESULT ServerLink::OnCurrentImageSize(WPARAM, LPARAM) {
    media::FrameSize size = p_.imageSize.Get();
    // No feature keeps a resolution index of its own: the page is told 0.
    Fire(EventId::v82CurrentImageSize, int32_t{size.width}, int32_t{size.height}, state_.videoCodec.load(), int32_t{0});
    return 0;
}

LRESULT ServerLink::OnVideoCodecChanged(WPARAM codec, LPARAM) {
    // The viewer and the stream settings window are told too, once they are built.
    state_.videoCodec = static_cast<int32_t>(codec);
    return 0;
}

LRESULT ServerLink::OnInvalidVersion(WPARAM wp, LPARAM) {
    const auto version = static_cast<int32_t>(wp);
    p_.status.SetAndShow(StatusCode::InvalidVersion, version);
    Fire(EventId::OnInvalidVersion, kControlVersion, version);
    return 0;
}

void ServerLink::ShowNotice(const std::wstring& text, core::Colour fixColour, core::Colour otherColour) {
    core::StatusLines lines;
    if (fixSize_) {
        lines.line1 = text;
        lines.colour = fixColour;
    } else {
        lines.line3 = text;
        lines.colour = otherColour;
    }
    core::SetStatusText(p_.statusLines, std::move(lines));
    if (hooks_.setVideoShown) hooks_.setVideoShown(false);
    p_.poster.Repaint();
}

LRESULT ServerLink::OnNewPasswordNeeded(WPARAM, LPARAM) {
    ShowNotice(texts_.newPasswordNeeded, core::kStatusColour, core::kAlertColour);
    Fire(EventId::DataCallback, int32_t{8}, int32_t{0}, int32_t{0}, int32_t{0});
    return 0;
}

LRESULT ServerLink::OnRelayedData(WPARAM, LPARAM) {
    relay_.Drain(p_.events, p_.closing);
    return 0;
}

LRESULT ServerLink::OnSvrNotSupport(WPARAM, LPARAM) {
    Fire(EventId::SvrNotSupport, int32_t{1}, int32_t{0}, int32_t{0});
    return 0;
}

LRESULT ServerLink::OnDisconnectRequest(WPARAM, LPARAM) {
    if (!p_.closing) DisconnectCore();
    return 0;
}

LRESULT ServerLink::OnClientDisconnect(WPARAM, LPARAM) {
    if (auto* client = Client()) client->Disconnect();
    return 0;
}

LRESULT ServerLink::OnStop(WPARAM, LPARAM) {
    if (!p_.closing) StopX();
    return 0;
}

LRESULT ServerLink::OnCameraNotReady(WPARAM, LPARAM) {
    Fire(EventId::OnCameraNotReady);
    if (++state_.cameraNotReady > kMaxCameraNotReady) {
        if (!p_.closing) StopX();
        state_.cameraNotReady = 0;
    }
    return 0;
}

LRESULT ServerLink::OnNetworkChanged(WPARAM, LPARAM) {
    if (p_.closing) return 0;
    StopX();
    core::StatusLines lines;
    lines.line3 = texts_.networkChanged;
    lines.colour = core::kAlertColour;
    core::SetStatusText(p_.statusLines, std::move(lines));
    p_.poster.Repaint();
    Fire(EventId::NetworkSettingChange);
    return 0;
}

LRESULT ServerLink::OnOldServer(WPARAM wp, LPARAM) {
    Fire(EventId::OnInvalidVersion, kControlVersion, static_cast<int32_t>(wp));
    return 0;
}

LRESULT ServerLink::OnServerChange(WPARAM wp, LPARAM) {
    if (p_.closing || state_.upgradeInProgress) return 0;
    // 0: the device took a new address; 20: it is updating its firmware.
    if (wp == 0 || wp == 20) {
        StopX();
        p_.status.Set(wp == 0 ? StatusCode::AddressChanged : StatusCode::FirmwareUpdate);
        if (!TellViewer(wp == 0 ? viewpane::VI_SERVER_CHANGING : viewpane::VI_SERVER_CHANGED, 1)) p_.status.Signal();
    }
    return 0;
}

LRESULT ServerLink::OnDisconnectNotice(WPARAM, LPARAM) {
    if (p_.closing || !InViewerMode()) return 1;
    DisconnectCore();
    // The picture-only mode shows no notice of its own.
    if (p_.viewers->Mode() != 3) TellViewer(viewpane::VI_DISCONNECTED, 1);
    return 1;
}

LRESULT ServerLink::OnPtzLibraryFailed(WPARAM, LPARAM) {
    if (p_.closing || !InViewerMode()) return 0;
    DisconnectCore();
    TellViewer(viewpane::VI_DISCONNECTED, 2);
    return 0;
}

}  // namespace link
