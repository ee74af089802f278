/*
 * Takes the client library's callbacks and turns them into stored state, statuses to show and
 * posted messages. Status codes go through a table first and a switch second; video, audio, server
 * data and remote events have entries of their own, which hand the data to those collaborators in
 * `p_` that are present. Login attaches the server's description, camera selection reads it, and
 * the end of the stream clears it. Connection settings are shared under a lock that is taken for
 * short reads and writes, so the code copies what it needs and calls others after letting go.
 */
#include "link/callback_sink.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "io/io_images.h"
#include "media/stream_tables.h"
#include "win/text.h"

namespace link {

namespace {

using ombrix::PrivateMessage;
using S = core::StatusCode;
using C = ClientStatus;
namespace m = ombrix;

// The empty message. A row that lists fewer messages than `posts` has room for leaves empty ones
// at its end, and OnStatus skips them.
constexpr PrivateMessage kNone{};

// Status codes that need no logic: the code, the status to show if there is one, whether it goes
// through SetAndShow with value 0 or through StoreAndShow, and the messages in posting order.
// CameraChangeFailedDisconnect, for example, shows CameraAccessFailed with SetAndShow, then posts
// WM_OCX_CHANGE_CAM_ERR and WM_OCX_DISCONNECT. A code listed here does not reach the switch in
// OnStatus, so a case added there for the same code would not run.
constexpr StatusRow kPlainRows[] = {
    {C::Playing, std::nullopt, false, {m::WM_OCX_PLAY}},
    {C::CameraChanging, S::ChangingCamera, false, {}},
    {C::CameraChanged, std::nullopt, false, {m::WM_OCX_SEND_STREAM_OPTIONS, m::WM_OCX_CHANGE_CAM_OK}},
    {C::CameraChangeFailed, S::CameraAccessFailed, true, {m::WM_OCX_CHANGE_CAM_ERR}},
    {C::CameraChangeFailedDisconnect, S::CameraAccessFailed, true, {m::WM_OCX_CHANGE_CAM_ERR, m::WM_OCX_DISCONNECT}},
    {C::CameraChangedQuietly, std::nullopt, false, {m::WM_OCX_CHANGE_CAM_OK}},
    {C::CameraChangedQuietly2, std::nullopt, false, {m::WM_OCX_CHANGE_CAM_OK}},
    {C::Connecting, S::Connecting, false, {}},
    {C::PlayFailed, std::nullopt, false, {m::WM_OCX_PLAY_ERROR}},
    {C::Ignored82, std::nullopt, false, {m::WM_OCX_IGNORED_BE}},
    {C::NetworkChanged, std::nullopt, false, {m::WM_OCX_NETWORK_CHANGED}},
    {C::NetworkChanged2, std::nullopt, false, {m::WM_OCX_NETWORK_CHANGED}},
    {C::DisconnectRequest, std::nullopt, false, {m::WM_OCX_DISCONNECT_REQUEST}},
    {C::Ignored89, std::nullopt, false, {m::WM_OCX_IGNORED_1145}},
    {C::Ignored90, std::nullopt, false, {m::WM_OCX_IGNORED_143D}},
    {C::CameraSwitchRefused, S::CameraSwitchRefused, true, {m::WM_OCX_CHANGE_CAM_ERR}},
};

// Extended events that only post a message: the message and the wParam it carries (p1 is the
// lParam), or, with `wpFromP1`, wParam p1 and lParam p2.
struct ExtendedRow {
    int code;
    PrivateMessage message;
    // Read only when `wpFromP1` is false; the other rows carry a 0 that goes nowhere.
    WPARAM wp;
    bool wpFromP1;
};
// Code 97 with p1 = 5 posts WM_OCX_AUDIO_ERROR with wParam 9 and lParam 5. Code 104 with p1 = 5
// and p2 = 6 posts WM_OCX_AUDIO_CODEC_CHANGED with wParam 5 and lParam 6.
constexpr ExtendedRow kExtendedRows[] = {
    {96, m::WM_OCX_AUDIO_ERROR, 0, false},         {97, m::WM_OCX_AUDIO_ERROR, 9, false},
    {98, m::WM_OCX_AUDIO_ERROR, 2, false},         {100, m::WM_OCX_AUDIO_ERROR, 7, false},
    {101, m::WM_OCX_AUDIO_ERROR, 8, false},        {110, m::WM_OCX_AUDIO_ERROR, 1, false},
    {111, m::WM_OCX_AUDIO_ERROR, 3, false},        {112, m::WM_OCX_AUDIO_ERROR, 5, false},
    {104, m::WM_OCX_AUDIO_CODEC_CHANGED, 0, true}, {105, m::WM_OCX_VIDEO_CODEC_CHANGED, 0, true},
    {118, m::WM_OCX_VIEWER_INFO_18, 0, true},
};

}  // namespace

// Searches the table in order and returns a copy of the first match, so a second row for the same
// code would have no effect. An empty result sends OnStatus on to its switch.
std::optional<StatusRow> PlainStatusRow(ClientStatus client) noexcept {
    for (const StatusRow& row : kPlainRows)
        if (row.client == client) return row;
    return std::nullopt;
}

// Called when the picture ends (stream stopped, video lost, stopped by the server), so that the
// last measured rates do not linger. OnCompressedVideo counts them up again.
void WebCallBack::ResetRates() noexcept {
    p_.rates.ResetDataRate(0.0f);
    p_.rates.ResetFrameRate(0.0f);
}

// Marks the connection as logged out and returns the wParam for WM_OCX_LOGIN_FAIL:
// kLoginFailAfterSwitch when the settings say the server was switched, otherwise 0.
WPARAM WebCallBack::LoseLogin(bool rsaFailure) noexcept {
    bool switched = false;
    {
        // The flag is cleared and `serverSwitched` read under one lock, so both belong to the same
        // connection. The block ends the lock before the rate dialogs are told.
        auto settings = p_.connection.Lock();
        settings->loggedIn = false;
        switched = settings->serverSwitched;
    }
    p_.state.rsaFailure = rsaFailure;
    if (p_.streamSettings) p_.streamSettings->PostToRateDialogs();
    return switched ? kLoginFailAfterSwitch : 0;
}

// Tries the table, then the switch; a code that neither knows is ignored. The cases that store a
// status or a refusal code do so before they post, so a message's handler finds the new state.
void WebCallBack::OnStatus(int code) noexcept {
    try {
        const auto client = static_cast<ClientStatus>(code);
        if (auto row = PlainStatusRow(client)) {
            if (row->status) {
                // A notice to show, or a code stored directly with the status event set.
                if (row->withValue) {
                    p_.status.SetAndShow(*row->status, 0);
                } else {
                    p_.status.StoreAndShow(*row->status);
                }
            }
            for (PrivateMessage message : row->posts)
                if (message != kNone) Post(message);
            return;
        }
        switch (client) {
            case C::StreamStopped:
                OnStreamStopped();
                break;
            case C::CannotConnect:
                // Stopping() is asked again before each step, because a stop may begin between
                // them. The play state becomes Idle whether or not the control is stopping.
                p_.frames.Flush();
                if (!Stopping() && p_.ptzSetup) p_.ptzSetup->NotifyVSPtzDlgDisconnected();
                if (!Stopping()) Show(S::CannotConnect);
                if (!Stopping()) Detection(detect::kStatusCannotConnect);
                p_.status.SetPlayState(core::PlayState::Idle);
                break;
            case C::LoginRefused:
                // During a stop a refusal is shown as a failed connection: the login state stays
                // as it is and no login failure is posted.
                if (Stopping()) {
                    Show(S::CannotConnect);
                    break;
                }
                Show(S::LoginRefused);
                p_.state.refusalCode = 0;
                // LoseLogin runs while the argument is evaluated, so `loggedIn` is already false
                // when the message goes out.
                Post(m::WM_OCX_LOGIN_FAIL, LoseLogin(false));
                break;
            case C::LoggedIn:
                OnLoggedIn();
                break;
            case C::ServerClosed:
                OnServerClosed();
                break;
            case C::VersionReport:
                p_.frames.Flush();
                if (Stopping()) {
                    Show(S::CannotConnect);
                    break;
                }
                // Without a client the version stored earlier is the one posted.
                if (client_) p_.state.serverVersion = client_->GetServerVersion();
                Post(m::WM_OCX_INVALID_VERSION, static_cast<WPARAM>(p_.state.serverVersion.load()));
                break;
            case C::TooManyUsers: {
                p_.frames.Flush();
                int32_t limit = client_ ? client_->GetMaxUsers() : 0;
                Show(S::TooManyUsers, limit);
                Post(m::WM_OCX_TOO_MANY_USERS);
                break;
            }
            case C::StreamResumed:
                // Two codes in a row: the notice thread shows only the last, which clears.
                p_.status.Store(S::StreamResumed);
                p_.status.Store(S::ClearAfterResume);
                p_.status.Signal();
                break;
            case C::QualityChanged: {
                const int quality = p_.currentQuality ? p_.currentQuality() : 0;
                if (quality < 0 || quality > 2) break;
                // Relies on three consecutive status codes starting at BestQuality: quality 0
                // gives BestQuality itself, quality 2 the code two above it. Any other quality has
                // left the case by now, since the sum would name an unrelated status.
                p_.status.Set(static_cast<S>(static_cast<int>(S::BestQuality) + quality));
                // The viewer is told first. The notice thread is signalled only when there is no
                // viewer or Tell returns false.
                if (!(p_.viewers && p_.viewers->Tell(viewpane::VI_QUALITY, media::ViewerQualityCode(quality))))
                    p_.status.Signal();
                break;
            }
            case C::StreamPaused:
                // Stored without a signal, unlike the resume above, so this case wakes nobody to
                // show it.
                p_.status.Store(S::StreamPaused);
                break;
            case C::CameraReady:
                OnCameraReady();
                break;
            case C::VideoFormat: {
                BITMAPINFOHEADER known{};
                {
                    // The library writes the header straight into the shared format, under its
                    // lock. Detection gets a copy once the lock is released; without a client that
                    // copy is the format stored before.
                    auto format = p_.videoFormat.Lock();
                    if (client_) client_->GetVideoFormat(&*format);
                    known = *format;
                }
                if (p_.detection) p_.detection->OnVideoFormat(known);
                break;
            }
            case C::VideoLost:
                Show(S::VideoLost);
                Detection(detect::kStatusVideoLost);
                RemoteConfigVideo(false);
                ResetRates();
                Post(m::WM_OCX_VIDEO_LOST);
                // A missing `visualIOOn` callback counts as off, so the message is posted then
                // too.
                if (!(p_.visualIOOn && p_.visualIOOn())) Post(m::WM_OCX_VISUAL_IO_OFF);
                break;
            case C::StreamStoppedByServer:
                p_.status.Set(S::CameraOff);
                RemoteConfigVideo(false);
                ResetRates();
                Post(m::WM_OCX_CAMERA_NOT_READY);
                if (!(p_.viewers && p_.viewers->Tell(viewpane::VI_STREAM_STOPPED))) p_.status.Signal();
                break;
            case C::RsaFailure:
                Show(S::RsaFailure);
                Post(m::WM_OCX_LOGIN_FAIL, LoseLogin(true));
                break;
            case C::NetworkCongestion:
                p_.statusLineNotice.Show(core::NoticeKind::NetworkCongestion, 20);
                break;
            case C::DiskFull:
                Post(m::WM_OCX_DISK_FULL);
                p_.statusLineNotice.Show(core::NoticeKind::DiskFull, 60);
                break;
            case C::NewPasswordNeeded: {
                // Called first because it changes the login state, but its result waits for the
                // last post: the page's new-password message has to precede the login failure, and
                // `refusalCode` must be set before both.
                const WPARAM lost = LoseLogin(false);
                p_.state.refusalCode = kRefusalNewPassword;
                Show(S::NewPasswordNeeded);
                Post(m::WM_OCX_NEW_PASSWORD_NEEDED);
                Post(m::WM_OCX_LOGIN_FAIL, lost);
                break;
            }
            default:  // the library's own codes, and those of later features
                break;
        }
    } catch (...) {
        // Nothing may leave a library callback; a status lost to low memory is lost.
    }
}

// Winds down the link's state when the library reports the end of the stream. The first block runs
// only if the current status is Stopped; the rest runs for every end, whatever caused it.
void WebCallBack::OnStreamStopped() noexcept {
    if (p_.status.Code() == S::Stopped) {
        p_.frames.Flush();
        Post(m::WM_OCX_DISCONNECT);
    }
    p_.status.Show();  // the current status again
    if (p_.streamSettings) {
        p_.streamSettings->PostToRateDialogs();
        p_.streamSettings->HideForStreamEnd();
    }
    ResetRates();
    p_.status.SetPlayState(core::PlayState::Idle);
    if (p_.remoteConfig) p_.remoteConfig->CloseForLinkEnd();
    Post(m::WM_OCX_RESET_SIZE);
    // The dialogs are closed and the play state is Idle before the event is set, so a thread that
    // waits for it finds them that way.
    if (p_.streamStopped) ::SetEvent(p_.streamStopped.Get());
    Post(m::WM_OCX_DIRECTDRAW);
    // From here on the library may free the record.
    p_.serverInfo.Clear();
}

// A stop already under way suppresses the notices, the disconnect and the report to the I/O model;
// the play state, the dialogs and the panels are dealt with in either case. The server's
// description is kept here, since only OnStreamStopped clears it.
void WebCallBack::OnServerClosed() noexcept {
    if (!Stopping()) {
        p_.frames.Flush();
        Show(S::ServerClosed);
        Detection(detect::kStatusServerClosed);
        Post(m::WM_OCX_SERVER_CLOSE);
        Post(m::WM_OCX_DISCONNECT);
        if (p_.io) p_.io->OnServerClosed();
    }
    p_.status.SetPlayState(core::PlayState::Idle);
    if (p_.streamSettings) p_.streamSettings->HideForStreamEnd();
    if (p_.remoteConfig) p_.remoteConfig->CloseForLinkEnd();
    Post(m::WM_OCX_VISUAL_IO_OFF);
    Post(m::WM_OCX_VISUAL_IO_OFF);
    Post(m::WM_OCX_DELETE_PTZ_PANEL_2);
}

// Works in stages: fetch the server's description, tell the viewer, the host and the setup dialog,
// choose the starting camera, take over the accepted account, and last mark the control logged in
// and post. Without a client nothing happens; with a camera the server does not list, it ends
// after the second stage.
void WebCallBack::OnLoggedIn() noexcept {
    if (!client_) return;
    // The lock lasts only for this statement. `camera` stays the number the login was made with,
    // even if a default camera replaces it in the settings below.
    const int camera = p_.connection.Lock()->camera;
    bool cameraListed = false;
    int32_t serverType = 0;
    core::ServerInformation::Record handed = nullptr;
    // The library fills in the record pointer while Attach runs this function. What is needed
    // later is copied out here: the pointer, the server type and whether the camera is listed.
    p_.serverInfo.Attach([&](core::ServerInformation::Record& record) {
        client_->GetServerInfo(0, 0, &record, 0, 0);
        handed = record;
        if (record) serverType = record->serverType;
        // With `cameraCount` 4 the cameras 0 to 3 pass. Camera 4 or -1 returns with `cameraListed`
        // false but `handed` already set, so the viewer and the host still hear of the login.
        if (!record || !record->cameras || camera < 0 || static_cast<uint32_t>(camera) >= record->cameraCount) return;
        cameraListed = true;
        p_.state.guestCountDown = record->cameras[camera].guestTimeLimit;
    });
    // The host's object is called with the lock released: it may call the control back, or wait
    // for a thread that waits for the lock. The record stays valid throughout: the library frees it
    // only after reporting that the stream stopped, which it does on this thread, after we return.
    if (handed && p_.viewers) p_.viewers->OnLogin(camera, *handed);
    if (handed) p_.hostCallback.NotifyLogin(p_.state.serverIndex, handed);
    if (handed && p_.ptzSetup) p_.ptzSetup->PostFillVSPtzDlg();
    // A current camera that the server does not list: the record stays, the login goes no further.
    if (!cameraListed) return;

    int start = p_.serverInfo.GetDefaultCameraIndex(p_.state.defaultCam, p_.state.autoSetCamera);
    // -1 means there is no default to go to, and the camera already in use needs no change.
    if (start != -1 && start != camera) {
        // Stored before the library is asked to change, so callbacks that follow read the new
        // number.
        p_.connection.Lock()->camera = static_cast<int16_t>(start);
        client_->ChangeCamera(start);
        if (p_.viewers) p_.viewers->CameraChanged();
    }
    p_.state.loginDone = true;

    bool serverMode = p_.connection.Lock()->device.mode == core::DeviceMode::Server;
    // The account is taken over only in server mode and only while no credential key is set.
    if (!p_.state.credentialKey.IsSet() && serverMode) {
        // The account the server accepted becomes the one the control logs in with next time.
        streamclient::LoginAccount account{};
        if (client_->GetLoginAccount(&account, 0, 0)) {
            std::wstring user = win::FromAnsi(account.userName);
            std::wstring password = win::FromAnsi(account.password);
            // The text is converted before the lock is taken, which is then held just for the
            // assignments. Current and alternate settings both get the account, so they agree on
            // it.
            auto settings = p_.connection.Lock();
            settings->current.userName = settings->alternate.userName = user;
            settings->current.password = settings->alternate.password = password;
        }
        // Wipes the password from the stack. A plain memset could be optimised away here, since
        // `account` is not read again.
        SecureZeroMemory(&account, sizeof account);
        // The token of the login before is spent, whether or not the library tells the account.
        p_.connection.Lock()->current.guid = {};
    }
    // Stored before the `loggedIn` callback runs, so that the callback can already read the
    // version.
    p_.state.serverVersion = client_->GetServerVersion();
    if (p_.loggedIn) p_.loggedIn();

    Post(m::WM_OCX_REBUILD_CAMERA_MENU);
    // Set before WM_OCX_SEND_STREAM_OPTIONS and WM_OCX_LOGIN_OK are posted, so their handlers find
    // the control logged in. LoseLogin takes it back.
    p_.connection.Lock()->loggedIn = true;
    if (serverType == kServerTypeNoStreamOption && p_.clearStreamOptionFlag) p_.clearStreamOptionFlag();
    Post(m::WM_OCX_SEND_STREAM_OPTIONS);
    Post(m::WM_OCX_LOGIN_OK);
    PostOpenPTZAndOSD();
}

void WebCallBack::PostOpenPTZAndOSD() noexcept {
    // The OSD editor's mode shows the dome's OSD dialog beside the picture, once the camera plays:
    // asked at login and again when the camera is ready, it opens at the first that finds it so.
    if (p_.viewers && p_.viewers->Mode() == static_cast<int32_t>(media::DisplayMode::OsdConfig))
        Post(m::WM_OCX_OPEN_PTZ_OSD);
}

// Checks the chosen camera, then starts the stream or the log query. Either refusal shows a
// status, posts both disconnect messages and returns before the play state changes.
void WebCallBack::OnCameraReady() noexcept {
    const int camera = p_.connection.Lock()->camera;
    // A negative number means no camera is chosen and is refused without asking the server's
    // description.
    if (camera < 0 || !p_.serverInfo.IsCameraValid(camera)) {
        Show(S::CameraAccessFailed);
        Post(m::WM_OCX_CHANGE_CAM_ERR);
        Post(m::WM_OCX_DISCONNECT);
        Post(m::WM_OCX_CLIENT_DISCONNECT);
        return;
    }
    // Read again: the stream may have stopped since, and taken the server's description with it.
    if (!p_.serverInfo.HasAnyValidCamera()) {
        Show(S::NoValidCamera);
        Post(m::WM_OCX_DISCONNECT);
        Post(m::WM_OCX_CLIENT_DISCONNECT);
        return;
    }
    // The setup mode shows the setup dialog, not the camera; the log query's mode asks for the
    // server's log instead of the stream.
    if (client_ && !(p_.ptzSetup && p_.ptzSetup->IsOn())) {
        if (p_.viewers && p_.viewers->Mode() == static_cast<int32_t>(media::DisplayMode::RemoteLog))
            StartRemoteLogQuery();
        else
            client_->Play();
    }
    // Reached from every branch above: the state becomes Playing and WM_OCX_CONNECT is posted also
    // when the setup dialog kept Play from being called.
    p_.status.SetPlayState(core::PlayState::Playing);
    Post(m::WM_OCX_CONNECT);
    PostOpenPTZAndOSD();
}

// Uses `client_` without a test; the caller must have made sure that it is set.
void WebCallBack::StartRemoteLogQuery() noexcept {
    // On the control link, for camera 0: the server answers with its newest log entries.
    client_->SendCommand(p_.state.serverIndex, 0, static_cast<int>(streamclient::InfoCode::RemoteLogQueryStart), 0,
                         nullptr);
}

// Posts the size messages only when Update returns true for the new size: a 640 by 480 frame gives
// wParam 640 and lParam 480. A zero or negative side is not taken as a size and leaves the stored
// one alone.
void WebCallBack::TrackImageSize(const BITMAPINFOHEADER& header) noexcept {
    const int width = header.biWidth, height = header.biHeight;
    if (width > 0 && height > 0 && p_.imageSize.Update({width, height})) {
        // The layout lays the control out for the size that the message carries.
        Post(m::WM_OCX_IMAGE_SIZE, static_cast<WPARAM>(width), static_cast<LPARAM>(height));
        Post(m::WM_OCX_IMAGE_SIZE_CHANGED, static_cast<WPARAM>(width), static_cast<LPARAM>(height));
        Post(m::WM_OCX_CURRENT_IMAGE_SIZE);
        if (p_.detection) p_.detection->OnVideoFormat(header);
    }
    // Asked outside the size test, so a waiting request is answered even by a frame whose size did
    // not change.
    if (p_.imageSize.TakeReceiveSizeRequest()) Post(m::WM_OCX_AUTO_RECEIVE_SIZE);
}

// The viewer's path for a frame. It uses `p_.viewers` untested, so it may be called only after
// InViewerMode() was true, and it lets exceptions through to OnVideoFrame, which catches them. The
// viewer gets the frame whatever its size or year, pixels or none; the checks below concern only
// the copies for the page.
void WebCallBack::ViewerFrame(int camera, const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
                              const SYSTEMTIME& time, int extra) {
    TrackImageSize(header);
    p_.viewers->SendFrame(camera, &header, pixels, time, extra);
    const int width = header.biWidth, height = header.biHeight;
    if (p_.state.pictureGrab && pixels && width > 0 && height > 0 && width <= media::kMaxFrameSide &&
        height <= media::kMaxFrameSide) {
        // Three bytes a pixel, rows without padding: 640 by 480 is 921,600 bytes. The cast comes
        // first so that the product is computed in size_t, and the side limits above bound it.
        const size_t bytes = static_cast<size_t>(width) * 3 * static_cast<size_t>(height);
        p_.relay.QueueFrame(header, pixels, bytes, time);
        if (p_.snapshots && p_.snapshots->QueueFrame(camera, header, pixels, time)) Post(m::WM_OCX_SNAPSHOT_READY);
    }
    // Stored without waking the status-notice thread: the viewer shows the picture.
    p_.status.Store(S::NewFrame);
}

// Sorts a frame by stop, device mode and viewer mode, then by its year, which can mark it as a
// notice instead of a picture. Only a picture reaches the frame buffer, the motion detection and
// the page.
void WebCallBack::OnVideoFrame(int camera, const BITMAPINFOHEADER* header, const std::uint8_t* pixels, SYSTEMTIME time,
                               int extra) noexcept {
    try {
        if (Stopping() || !header) return;
        // Does not wait for the lock: if another thread holds it, this frame's time goes
        // unrecorded and a later frame brings a newer one.
        if (auto last = p_.state.lastFrameTime.TryLock()) **last = time;

        {
            // In device mode, frames of cameras other than the chosen one are dropped. The block
            // releases the lock before the frame is passed on.
            auto settings = p_.connection.Lock();
            if (settings->device.mode == core::DeviceMode::Device && camera != settings->camera) return;
        }
        if (InViewerMode()) {
            ViewerFrame(camera, *header, pixels, time, extra);
            return;
        }
        TrackImageSize(*header);
        const int width = header->biWidth, height = header->biHeight;

        const bool serverMode = p_.connection.Lock()->device.mode == core::DeviceMode::Server;
        // The year is compared with marker values here. Video loss counts in every mode, the
        // not-ready marker only in server mode; elsewhere a frame with that year is treated as a
        // picture.
        if (time.wYear == kVideoLostYear) {
            p_.status.StoreAndShow(S::VideoLost);
            Detection(detect::kStatusVideoLost);
            Post(m::WM_OCX_VIDEO_LOST);
        } else if (time.wYear == kCameraNotReadyYear && serverMode) {
            p_.status.StoreAndShow(S::CameraOff);
            Post(m::WM_OCX_CAMERA_NOT_READY);
        } else {
            if (!pixels || width <= 0 || height <= 0 || width > media::kMaxFrameSide || height > media::kMaxFrameSide)
                return;
            const size_t bytes = static_cast<size_t>(width) * 3 * static_cast<size_t>(height);
            if (p_.state.pictureGrab) p_.relay.QueueFrame(*header, pixels, bytes, time);
            // The picture goes into the buffer before NewFrame is announced, so whoever reacts to
            // the status finds it there.
            p_.frames.Lock().AddBuffer(width, height, pixels, time);
            p_.status.StoreAndShow(S::NewFrame);
            RemoteConfigVideo(true);
            if (p_.detection) p_.detection->OnVideoFrame(pixels, width, height, bytes);
            if (p_.state.pictureGrab && p_.snapshots && p_.snapshots->QueueFrame(camera, *header, pixels, time))
                Post(m::WM_OCX_SNAPSHOT_READY);
        }
        // A pending file snapshot takes whatever picture the frame carries, a notice's too.
        if (p_.snapshots && pixels && width > 0 && height > 0 && width <= media::kMaxFrameSide &&
            height <= media::kMaxFrameSide) {
            const size_t bytes = static_cast<size_t>(width) * 3 * static_cast<size_t>(height);
            // The view points into the library's own pixels, which last only until this callback
            // returns. For 320 by 240 it covers 230,400 bytes with a row length of 960.
            p_.snapshots->SaveRequestedFile({{pixels, bytes}, width, height, width * 3});
        }
    } catch (...) {
        // A frame lost to low memory is dropped.
    }
}

void WebCallBack::OnRemoteEvent(int code, int value, const wchar_t* text1, const wchar_t* text2, const wchar_t* text3,
                                const wchar_t* text4, int module, int pin) noexcept {
    // The page hears of every remote event but those the relay leaves to the sink, first.
    if (p_.serverEvents) p_.serverEvents->QueueRemoteEvent(code, value, text1, text2, text3, text4, module, pin);
    // The arguments change meaning with the code: `pin` is the camera number for motion and for
    // codes 55 and 56, while `module` carries the wait time for PTZ and is passed on for a held
    // output.
    switch (code) {
        case streamclient::kRemoteInputAlarm:
        case streamclient::kRemoteInputNormal:
            if (p_.alarms)
                p_.alarms->OnInputAlarm(code == streamclient::kRemoteInputAlarm, text2, text3, text4, module, pin);
            break;
        case streamclient::kRemoteMotion:
        case streamclient::kRemoteMotionEnded:
            if (p_.alarms) p_.alarms->OnMotionReport(code == streamclient::kRemoteMotion, pin);
            // The range test protects the `videoLost` index. A camera marked as lost keeps that
            // icon, since motion reports would otherwise replace it with the alarm or camera
            // image.
            if (p_.io && pin >= 0 && pin < kMaxCameras && !p_.state.videoLost[pin])
                p_.io->SetCameraIcon(pin, code == streamclient::kRemoteMotion ? io::kImageAlarm : io::kImageCamera);
            if (p_.detection) p_.detection->OnMotionReport(pin, code == streamclient::kRemoteMotion);
            break;
        case 7:
            Post(m::WM_OCX_IO_EVENT, static_cast<WPARAM>(value));
            break;
        case 91:
            // Only keeps the reason; the login failure itself is posted from OnStatus.
            p_.state.refusalCode = kRefusalNewPassword;
            break;
        case 13:
            if (client_) p_.state.serverVersion = client_->IOGetServerVersion(value);
            if (Stopping())
                Show(S::CannotConnect);
            else
                Post(m::WM_OCX_INVALID_VERSION, static_cast<WPARAM>(p_.state.serverVersion.load()));
            break;
        case 55:
        case 56:
            // 55 marks the camera's video as lost and 56 clears the mark, which the motion case
            // above consults. A number out of range changes neither mark nor icon, but code 56
            // still posts its message.
            if (pin >= 0 && pin < kMaxCameras) {
                p_.state.videoLost[pin] = code == 55 ? 1 : 0;
                if (p_.io) p_.io->SetCameraIcon(pin, code == 55 ? io::kImageVideoLost : io::kImageCamera);
            }
            if (code == 56) Post(m::WM_OCX_SCENE_CHANGE_MODE);
            break;
        case 87:
            Post(m::WM_OCX_SVR_NOT_SUPPORT);
            break;
        case streamclient::kRemotePTZHeld:
        case streamclient::kRemotePTZWaiting:
            // Clamped before it is narrowed to 16 bits: 70000 becomes 65535 and not 4464, and -1
            // becomes 0 and not 65535.
            if (p_.ptz)
                p_.ptz->SetPTZWaitTime(code == streamclient::kRemotePTZHeld,
                                       static_cast<uint16_t>(std::clamp(module, 0, 0xFFFF)));
            break;
        case streamclient::kRemotePTZReset:
            if (p_.ptz) p_.ptz->ResetPTZQueue();
            break;
        case streamclient::kRemoteOutputHeld:
        case streamclient::kRemoteOutputWaiting:
            if (p_.io) p_.io->OnOutputHoldReport(code == streamclient::kRemoteOutputHeld, module);
            break;
        case streamclient::kRemoteOutputTakenBack:
        case streamclient::kRemoteOutputEnded:
            if (p_.io) p_.io->OnOutputHoldEnded();
            break;
        default:
            break;
    }
}

// The order matters: multicast and the recorder get the library's own format, and the viewer and
// the page get a copy with the recorded width. A null `format` skips multicast and the viewer, but
// the recorder is still called and the rates still count.
void WebCallBack::OnCompressedVideo(int channel, int length, BOOL keyFrame, const BITMAPINFO* format,
                                    const std::uint8_t* data, SYSTEMTIME time) noexcept {
    try {
        if (p_.multicast && format) {
            // The codec is set before the data goes out, so the sender knows it from the first
            // packet.
            p_.multicast->SetCompressedCodec(format->bmiHeader.biCompression);
            p_.multicast->MulticastSendVideo(channel, length, keyFrame, format, data, time);
        }
        if (p_.recorder) p_.recorder->RecordVideo(keyFrame, format, data, length, time);
        // Whoever comes after the recorder sees the width it recorded; the library's header is
        // left as it is. Compressed formats carry no colour table: the header is the whole format.
        BITMAPINFO recorded{};
        if (format) {
            // From here `format` points at a local copy that ends with this call, so a recipient
            // that keeps the header must copy it, as the relay does.
            recorded.bmiHeader = format->bmiHeader;
            recorded.bmiHeader.biWidth = media::RecordedWidth(recorded.bmiHeader.biWidth);
            format = &recorded;
        }
        if (p_.viewers && format)
            p_.viewers->SendCompressedVideo(channel, length, keyFrame, &format->bmiHeader, data, time);
        if (p_.state.compressedData) p_.relay.QueueCompressed(channel, keyFrame != FALSE, format, data, length, time);
        // Each call counts as one frame, whether or not anyone took the data. The decoded path in
        // OnVideoFrame adds nothing, so a frame is not counted twice.
        p_.rates.AddBytes(length);
        p_.rates.AddFrames(1);
    } catch (...) {
    }
}

void WebCallBack::OnServerData(int source, streamclient::ServerDataKind kind, const void* data, int) noexcept {
    // What the I/O model, the remote configuration and the log query make of their records belongs
    // to them; the page is handed a copy of each I/O status record and configuration reply.
    if (!data) return;
    // `kind` alone decides which type `data` is read as.
    switch (kind) {
        case streamclient::ServerDataKind::IOStatus:
            if (p_.viewers) p_.viewers->ViewerSetInfo66(0, data);
            // Copies a fixed number of bytes, so the record must be at least kIOStatusRecordBytes
            // long.
            p_.relay.QueueIOStatus(source, data, streamclient::kIOStatusRecordBytes);
            // The relay's events are every link's; the I/O model's only the control link's.
            if (p_.serverEvents)
                p_.serverEvents->QueueIOStatusRecords(source, *static_cast<const streamclient::IOStatusRecord*>(data));
            if (p_.io) p_.io->OnIOStatusRecord(source, *static_cast<const streamclient::IOStatusRecord*>(data));
            break;
        case streamclient::ServerDataKind::RemoteConfigReply: {
            if (p_.viewers) p_.viewers->ViewerSetInfo66(1, data);
            const auto& reply = *static_cast<const streamclient::RemoteConfigReply*>(data);
            const auto& payloads = streamclient::kRemoteConfigPayloadBytes;
            // A reply of a kind whose payload the control does not know is handed on without it.
            const size_t payloadBytes =
                reply.kind >= 0 && static_cast<size_t>(reply.kind) < std::size(payloads) ? payloads[reply.kind] : 0;
            // A `kind` of -1, or one equal to the table's length, gives 0 bytes, and the relay's
            // copy then points at no payload.
            p_.relay.QueueConfigReply(source, reply, payloadBytes);
            if (p_.remoteConfig) {
                // The dialog reads the payload only for the kinds whose size is known.
                streamclient::RemoteConfigReply known = reply;
                // The copy is shallow and shares the library's payload. Clearing the pointer in it
                // leaves the library's record unchanged.
                if (payloadBytes == 0) known.payload = nullptr;
                p_.remoteConfig->OnRemoteConfigData(known);
            }
            break;
        }
        case streamclient::ServerDataKind::LogQueryReply:
            if (p_.remoteLog) p_.remoteLog->ForwardToRemoteLogQuery(source, data);
            break;
        default:
            break;
    }
}

// Hands one compressed packet to multicast, the viewer, the listening count and the recorder, in
// that order. A null packet reaches none of them.
void WebCallBack::OnCompressedAudio(int channel, int, const streamclient::AudioPacket* packet, int) noexcept {
    if (!packet) return;
    if (p_.multicast) p_.multicast->MulticastSendAudio(channel, packet);
    if (p_.viewers)
        p_.viewers->SendCompressedAudio(channel, static_cast<int>(packet->length), nullptr, packet->samples,
                                        packet->time);
    p_.audio.CountListened(*packet);
    if (p_.recorder) p_.recorder->RecordAudio(*packet);
}

// Tries the viewer information, the table and code 106 in turn, and each match returns.
// `serverEvents` therefore sees only codes that were not handled here.
void WebCallBack::OnExtendedEvent(int code, int p1, int p2, const void* data) noexcept {
    if (code == streamclient::kExtendedViewerInfo) {
        const auto* event = static_cast<const streamclient::ViewerInfoEvent*>(data);
        // The event and its block may each be null; the code then counts as handled and nothing is
        // posted.
        if (event && event->block) Post(m::WM_OCX_VIEWER_INFO_60, event->block->value);
        return;
    }
    for (const ExtendedRow& row : kExtendedRows) {
        if (row.code != code) continue;
        if (row.wpFromP1)
            Post(row.message, static_cast<WPARAM>(p1), static_cast<LPARAM>(p2));
        else
            Post(row.message, row.wp, static_cast<LPARAM>(p1));
        return;
    }
    // Kept out of the table because it carries p1 as wParam and leaves p2 out, which neither kind
    // of row can express.
    if (code == 106) {
        Post(m::WM_OCX_DISCONNECT_NOTICE, static_cast<WPARAM>(p1));
        return;
    }
    // The auxiliary data: GPS, Zigbee, counters, scans, the SD card, scene changes.
    if (p_.serverEvents) p_.serverEvents->OnExtendedEvent(code, p1, p2, data);
}

// Takes only the listening level from this packet; counting and recording work on the packets of
// OnCompressedAudio.
void WebCallBack::OnAudioData(int, int, const streamclient::AudioPacket* packet, int) noexcept {
    if (packet) p_.audio.CopyListenLevel(*packet);
}

// Microphone sound goes to multicast and the level display, not to the recorder or the viewer.
void WebCallBack::OnMicData(int channel, int, const streamclient::AudioPacket* packet, int) noexcept {
    if (!packet) return;
    if (p_.multicast) p_.multicast->MulticastSendMicAudio(channel, packet);
    p_.audio.CopyMicrophoneLevel(*packet);
}

}  // namespace link
