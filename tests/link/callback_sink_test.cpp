#include "link/callback_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "recording_client.h"
#include "link_fixture.h"
#include "support/audio_parts.h"

namespace {

using core::StatusCode;
using link::ClientStatus;
using namespace ombrix;

bool IsSet(HANDLE event) {
    return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

class SinkTest : public testing::Test {
  protected:
    void SetUp() override { sink.Attach(&client); }

    // Reports a client status with the status event cleared first; the messages it posted.
    std::vector<PrivateMessage> Report(ClientStatus code) {
        ::ResetEvent(statusEvent.Get());
        poster.Take();
        sink.OnStatus(static_cast<int>(code));
        return poster.Messages();
    }

    void Frame(int camera, int width, int height, WORD year) {
        BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), width, height, 1, 24};
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3, 0x40);
        SYSTEMTIME time{year, 1, 0, 1, 12, 0, 0, 0};
        sink.OnVideoFrame(camera, &header, pixels.data(), time, 0);
    }

    win::UniqueHandle statusEvent{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    win::UniqueHandle streamStopped{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    link::LinkState state;
    core::ConnectionStatus status{statusEvent};
    core::ServerInformation serverInfo;
    link::HostCallback host{this};
    win::Guarded<core::ConnectionSettings> connection{std::in_place};
    test::RecordingPoster poster;
    link::CallbackRelay relay{poster};
    media::CBufferControl frames;
    media::CCalculateRate rates;
    media::ImageSize imageSize;
    media::VideoFormat videoFormat;
    core::AlarmNotice notice;
    test::RecordingClient client;
    int quality = 1;  // what the stream switching last asked for
    bool visualIOOn = false;
    test::AudioParts audio{serverInfo, connection, frames};
    link::WebCallBack sink{{state, status, serverInfo, host, connection, poster, relay, frames, rates, audio.channel,
                            imageSize, videoFormat, notice, streamStopped, [this] { return quality; },
                            [this] { return visualIOOn; }}};
};

// The translation of client statuses: the status stored, whether the notice thread is woken, and
// the messages posted, in order.
struct Translation {
    ClientStatus client;
    std::optional<StatusCode> status;  // nothing: the status stays as it was
    bool shown;
    std::vector<PrivateMessage> posts;
};

TEST_F(SinkTest, TranslatesClientStatusesIntoStatusCodesAndMessages) {
    const Translation table[] = {
        {ClientStatus::Playing, {}, false, {WM_OCX_PLAY}},
        {ClientStatus::QualityChanged, StatusCode::GoodQuality, true, {}},
        {ClientStatus::CannotConnect, StatusCode::CannotConnect, true, {}},
        {ClientStatus::LoginRefused, StatusCode::LoginRefused, true, {WM_OCX_LOGIN_FAIL}},
        {ClientStatus::ServerClosed,
         StatusCode::ServerClosed,
         true,
         {WM_OCX_SERVER_CLOSE, WM_OCX_DISCONNECT, WM_OCX_VISUAL_IO_OFF, WM_OCX_VISUAL_IO_OFF,
          WM_OCX_DELETE_PTZ_PANEL_2}},
        {ClientStatus::VersionReport, {}, false, {WM_OCX_INVALID_VERSION}},
        {ClientStatus::TooManyUsers, StatusCode::TooManyUsers, true, {WM_OCX_TOO_MANY_USERS}},
        {ClientStatus::CameraChanging, StatusCode::ChangingCamera, true, {}},
        {ClientStatus::CameraChanged, {}, false, {WM_OCX_SEND_STREAM_OPTIONS, WM_OCX_CHANGE_CAM_OK}},
        {ClientStatus::CameraChangeFailed, StatusCode::CameraAccessFailed, true, {WM_OCX_CHANGE_CAM_ERR}},
        {ClientStatus::CameraChangeFailedDisconnect,
         StatusCode::CameraAccessFailed,
         true,
         {WM_OCX_CHANGE_CAM_ERR, WM_OCX_DISCONNECT}},
        {ClientStatus::CameraChangedQuietly, {}, false, {WM_OCX_CHANGE_CAM_OK}},
        {ClientStatus::CameraChangedQuietly2, {}, false, {WM_OCX_CHANGE_CAM_OK}},
        {ClientStatus::Connecting, StatusCode::Connecting, true, {}},
        {ClientStatus::StreamPaused, StatusCode::StreamPaused, false, {}},
        {ClientStatus::StreamResumed, StatusCode::ClearAfterResume, true, {}},
        {ClientStatus::PlayFailed, {}, false, {WM_OCX_PLAY_ERROR}},
        {ClientStatus::VideoLost, StatusCode::VideoLost, true, {WM_OCX_VIDEO_LOST, WM_OCX_VISUAL_IO_OFF}},
        {ClientStatus::StreamStoppedByServer, StatusCode::CameraOff, true, {WM_OCX_CAMERA_NOT_READY}},
        {ClientStatus::RsaFailure, StatusCode::RsaFailure, true, {WM_OCX_LOGIN_FAIL}},
        {ClientStatus::Ignored82, {}, false, {WM_OCX_IGNORED_BE}},
        {ClientStatus::NetworkCongestion, {}, false, {}},
        {ClientStatus::DiskFull, {}, false, {WM_OCX_DISK_FULL}},
        {ClientStatus::NetworkChanged, {}, false, {WM_OCX_NETWORK_CHANGED}},
        {ClientStatus::NetworkChanged2, {}, false, {WM_OCX_NETWORK_CHANGED}},
        {ClientStatus::DisconnectRequest, {}, false, {WM_OCX_DISCONNECT_REQUEST}},
        {ClientStatus::Ignored89, {}, false, {WM_OCX_IGNORED_1145}},
        {ClientStatus::Ignored90, {}, false, {WM_OCX_IGNORED_143D}},
        {ClientStatus::NewPasswordNeeded,
         StatusCode::NewPasswordNeeded,
         true,
         {WM_OCX_NEW_PASSWORD_NEEDED, WM_OCX_LOGIN_FAIL}},
        {ClientStatus::CameraSwitchRefused, StatusCode::CameraSwitchRefused, true, {WM_OCX_CHANGE_CAM_ERR}},
        {static_cast<ClientStatus>(99), {}, false, {}},
    };
    for (const Translation& t : table) {
        status.Set(StatusCode::NewFrame, 0);
        std::vector<PrivateMessage> posts = Report(t.client);
        SCOPED_TRACE(static_cast<int>(t.client));
        EXPECT_EQ(status.Code(), t.status.value_or(StatusCode::NewFrame));
        EXPECT_EQ(IsSet(statusEvent.Get()), t.shown);
        EXPECT_EQ(posts, t.posts);
    }
}

// Visual I/O that is on outlives a loss of video; the server's end turns it off all the same.
TEST_F(SinkTest, VisualIOThatIsOnStaysOnWhenTheVideoIsLost) {
    visualIOOn = true;
    EXPECT_EQ(Report(ClientStatus::VideoLost), (std::vector<PrivateMessage>{WM_OCX_VIDEO_LOST}));
    const std::vector<PrivateMessage> closed = Report(ClientStatus::ServerClosed);
    EXPECT_EQ(std::count(closed.begin(), closed.end(), WM_OCX_VISUAL_IO_OFF), 2);
}

TEST_F(SinkTest, FailuresWhileStoppingOnlySayTheServerCantBeReached) {
    state.stopping = true;
    for (ClientStatus code : {ClientStatus::LoginRefused, ClientStatus::VersionReport}) {
        status.Set(StatusCode::Stopped, 0);
        EXPECT_TRUE(Report(code).empty());
        EXPECT_EQ(status.Code(), StatusCode::CannotConnect);
    }
    // A server that closes while stopping posts no events of its own.
    status.Set(StatusCode::Stopped, 0);
    EXPECT_EQ(Report(ClientStatus::ServerClosed),
              (std::vector<PrivateMessage>{WM_OCX_VISUAL_IO_OFF, WM_OCX_VISUAL_IO_OFF, WM_OCX_DELETE_PTZ_PANEL_2}));
    EXPECT_EQ(status.Code(), StatusCode::Stopped);
}

TEST_F(SinkTest, RefusalsRecordWhyAndEndTheLogin) {
    connection.Lock()->loggedIn = true;
    client.maxUsers = 12;
    Report(ClientStatus::TooManyUsers);
    EXPECT_EQ(status.Get().value, 12);  // the notice shows the server's limit

    Report(ClientStatus::RsaFailure);
    EXPECT_TRUE(state.rsaFailure);
    EXPECT_FALSE(connection.Lock()->loggedIn);

    Report(ClientStatus::NewPasswordNeeded);
    EXPECT_FALSE(state.rsaFailure);
    EXPECT_EQ(state.refusalCode, link::kRefusalNewPassword);

    // A login lost after a switch through the server list has the page's DisablePWD undone.
    for (bool switched : {false, true}) {
        connection.Lock()->serverSwitched = switched;
        for (ClientStatus code :
             {ClientStatus::LoginRefused, ClientStatus::RsaFailure, ClientStatus::NewPasswordNeeded}) {
            connection.Lock()->loggedIn = true;
            poster.Take();
            sink.OnStatus(static_cast<int>(code));
            std::vector<test::Posted> posted = poster.Take();
            SCOPED_TRACE(static_cast<int>(code));
            ASSERT_FALSE(posted.empty());
            EXPECT_EQ(posted.back().message, WM_OCX_LOGIN_FAIL);
            EXPECT_EQ(posted.back().wp, switched ? link::kLoginFailAfterSwitch : 0u);
            EXPECT_FALSE(connection.Lock()->loggedIn);
        }
    }

    client.serverVersion = 7100;
    poster.Take();
    sink.OnStatus(static_cast<int>(ClientStatus::VersionReport));
    std::vector<test::Posted> posted = poster.Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wp, 7100u);
}

TEST_F(SinkTest, LoginTakesTheServerRecordChoosesTheStartCameraAndKeepsTheAccount) {
    test::TestServer server(4);
    server.cameras[0].valid = 0;
    server.cameras[1].guestTimeLimit = 30;
    client.info = &server.info;
    client.serverVersion = 8300;
    std::strcpy(client.account.userName, "viewer");
    std::strcpy(client.account.password, "secret");
    state.defaultCam = 1;  // camera 0, not valid: the first valid one instead
    state.autoSetCamera = true;
    {
        auto settings = connection.Lock();
        settings->camera = 1;
        settings->current.guid.text[0] = 'g';
    }

    std::vector<PrivateMessage> posts = Report(ClientStatus::LoggedIn);

    EXPECT_EQ(posts,
              (std::vector<PrivateMessage>{WM_OCX_REBUILD_CAMERA_MENU, WM_OCX_SEND_STREAM_OPTIONS, WM_OCX_LOGIN_OK}));
    EXPECT_TRUE(serverInfo.HasRecord());
    EXPECT_EQ(state.guestCountDown, 30);
    EXPECT_EQ(state.serverVersion, 8300);
    EXPECT_TRUE(state.loginDone);
    EXPECT_EQ(client.changedTo, -1);  // camera 1 is already current
    auto settings = connection.Lock();
    EXPECT_TRUE(settings->loggedIn);
    EXPECT_EQ(settings->current.userName, L"viewer");
    EXPECT_EQ(settings->alternate.password, L"secret");
    EXPECT_EQ(settings->current.guid.text[0], '\0');
}

TEST_F(SinkTest, LoginSwitchesToTheDefaultCamera) {
    test::TestServer server(4);
    client.info = &server.info;
    state.defaultCam = 3;
    Report(ClientStatus::LoggedIn);
    EXPECT_EQ(client.changedTo, 2);
    EXPECT_EQ(connection.Lock()->camera, 2);
}

TEST_F(SinkTest, LoginWhoseCameraIsNotListedGoesNoFurther) {
    test::TestServer server(2);
    client.info = &server.info;
    connection.Lock()->camera = 5;
    EXPECT_TRUE(Report(ClientStatus::LoggedIn).empty());
    EXPECT_TRUE(serverInfo.HasRecord());  // the record stays set
    EXPECT_FALSE(connection.Lock()->loggedIn);
    EXPECT_FALSE(state.loginDone);
}

// The host's object gets the record at every login, even one that goes no further, and may read
// the control's server information meanwhile: no lock of the control is held during the call.
TEST_F(SinkTest, LoginHandsTheRecordToTheHostsCallback) {
    struct Callback : link::HostLoginCallback {
        core::ServerInformation* serverInfo = nullptr;
        std::vector<std::tuple<int32_t, int32_t, int32_t, int64_t, const void*>> calls;
        std::vector<std::thread> readers;
        int readsInTime = 0;
        int32_t OnLogin(int32_t a, int32_t index, int32_t b, int64_t control,
                        const streamclient::ServerInfo* info) override {
            calls.emplace_back(a, index, b, control, info);
            // A read from another thread, as the host's user-interface thread would make it, must
            // not have to wait for the call to end. The reader is joined once the call has ended.
            std::promise<std::wstring> name;
            std::future<std::wstring> read = name.get_future();
            readers.emplace_back(
                [this, name = std::move(name)]() mutable { name.set_value(serverInfo->GetCamName(0)); });
            if (read.wait_for(std::chrono::seconds(5)) == std::future_status::ready && read.get() == L"Camera 1")
                ++readsInTime;
            return 1;
        }
    } callback;
    callback.serverInfo = &serverInfo;
    host.Register(&callback);
    test::TestServer server(2);
    client.info = &server.info;
    state.serverIndex = 3;

    Report(ClientStatus::LoggedIn);
    connection.Lock()->camera = 5;  // not listed: the login stops after the hand-over
    Report(ClientStatus::LoggedIn);
    client.info = nullptr;  // a library with nothing to hand over: the host is not called
    Report(ClientStatus::LoggedIn);

    const auto expected = std::make_tuple(0, 3, 0, static_cast<int64_t>(reinterpret_cast<uintptr_t>(this)),
                                          static_cast<const void*>(&server.info));
    for (std::thread& reader : callback.readers)
        reader.join();
    EXPECT_EQ(callback.calls, (std::vector{expected, expected}));
    EXPECT_EQ(callback.readsInTime, 2);
}

// The login clears the stream-option flag for one server type only, before the word is asked for;
// the GUID of the login before is cleared even when the library has no account to tell.
TEST_F(SinkTest, LoginClearsTheStreamOptionFlagForItsServerTypeAndTheGuidAlways) {
    client.accountKnown = false;
    std::vector<int> clearedAtPosts;
    link::WebCallBack::Parts parts{state,
                                   status,
                                   serverInfo,
                                   host,
                                   connection,
                                   poster,
                                   relay,
                                   frames,
                                   rates,
                                   audio.channel,
                                   imageSize,
                                   videoFormat,
                                   notice,
                                   streamStopped,
                                   [this] { return quality; },
                                   [this] { return visualIOOn; }};
    parts.clearStreamOptionFlag = [&] { clearedAtPosts.push_back(static_cast<int>(poster.Messages().size())); };
    link::WebCallBack typed{std::move(parts)};
    typed.Attach(&client);
    test::TestServer server(1);
    client.info = &server.info;
    for (int32_t type : {61, link::kServerTypeNoStreamOption, 600}) {
        server.info.serverType = type;
        connection.Lock()->current.guid.text[0] = 'g';
        poster.Take();
        typed.OnStatus(static_cast<int>(ClientStatus::LoggedIn));
        EXPECT_EQ(connection.Lock()->current.guid.text[0], '\0') << type;
    }
    EXPECT_EQ(clearedAtPosts, std::vector<int>{1});  // after the camera menu's rebuild is posted
}

TEST_F(SinkTest, EncipheredCredentialsAreNotReplacedByTheAccount) {
    test::TestServer server(1);
    client.info = &server.info;
    std::strcpy(client.account.userName, "viewer");
    ASSERT_TRUE(state.credentialKey.Set(L"key"));
    connection.Lock()->current.userName = L"0a1b";
    Report(ClientStatus::LoggedIn);
    EXPECT_EQ(connection.Lock()->current.userName, L"0a1b");
}

TEST_F(SinkTest, StreamStopClearsTheRecordAndReportsADisconnectOnlyWhenStopped) {
    test::TestServer server(1);
    client.info = &server.info;
    Report(ClientStatus::LoggedIn);
    frames.Lock().AddBuffer(2, 2, nullptr, SYSTEMTIME{});
    status.SetPlayState(core::PlayState::Playing);

    status.Set(StatusCode::NewFrame, 0);
    std::vector<PrivateMessage> posts = Report(ClientStatus::StreamStopped);
    EXPECT_EQ(posts, (std::vector<PrivateMessage>{WM_OCX_RESET_SIZE, WM_OCX_DIRECTDRAW}));
    EXPECT_FALSE(serverInfo.HasRecord());
    EXPECT_TRUE(serverInfo.GetCamName(0).empty());
    EXPECT_FALSE(status.IsPlay());
    EXPECT_TRUE(IsSet(streamStopped.Get()));
    EXPECT_EQ(frames.Lock().GetCount(), 1);

    status.Set(StatusCode::Stopped, 0);
    posts = Report(ClientStatus::StreamStopped);
    EXPECT_EQ(posts, (std::vector<PrivateMessage>{WM_OCX_DISCONNECT, WM_OCX_RESET_SIZE, WM_OCX_DIRECTDRAW}));
    EXPECT_EQ(frames.Lock().GetCount(), 0);
}

TEST_F(SinkTest, CameraReadyPlaysOnlyAValidCamera) {
    test::TestServer server(3);
    server.cameras[1].valid = 0;
    client.info = &server.info;
    Report(ClientStatus::LoggedIn);

    connection.Lock()->camera = 0;
    EXPECT_EQ(Report(ClientStatus::CameraReady), std::vector<PrivateMessage>{WM_OCX_CONNECT});
    EXPECT_EQ(client.calls.back(), "Play");
    EXPECT_TRUE(status.IsPlay());

    connection.Lock()->camera = 1;
    EXPECT_EQ(Report(ClientStatus::CameraReady),
              (std::vector<PrivateMessage>{WM_OCX_CHANGE_CAM_ERR, WM_OCX_DISCONNECT, WM_OCX_CLIENT_DISCONNECT}));
    EXPECT_EQ(status.Code(), StatusCode::CameraAccessFailed);

    // A server without a valid camera at all refuses the current one like any other.
    for (auto& camera : server.cameras)
        camera.valid = 0;
    connection.Lock()->camera = 0;
    EXPECT_EQ(Report(ClientStatus::CameraReady),
              (std::vector<PrivateMessage>{WM_OCX_CHANGE_CAM_ERR, WM_OCX_DISCONNECT, WM_OCX_CLIENT_DISCONNECT}));
    EXPECT_EQ(status.Code(), StatusCode::CameraAccessFailed);
    connection.Lock()->camera = -1;
    EXPECT_EQ(Report(ClientStatus::CameraReady),
              (std::vector<PrivateMessage>{WM_OCX_CHANGE_CAM_ERR, WM_OCX_DISCONNECT, WM_OCX_CLIENT_DISCONNECT}));
    EXPECT_EQ(std::count(client.calls.begin(), client.calls.end(), "Play"), 1);
}

TEST_F(SinkTest, VideoFormatIsReadUnderItsLock) {
    client.format.biWidth = 704;
    Report(ClientStatus::VideoFormat);
    EXPECT_EQ(videoFormat.Lock()->biWidth, 704);
}

TEST_F(SinkTest, FramesAreQueuedAndMarkedByTheirYear) {
    Frame(0, 4, 2, 2026);
    EXPECT_EQ(status.Code(), StatusCode::NewFrame);
    EXPECT_TRUE(IsSet(statusEvent.Get()));
    EXPECT_EQ(frames.Lock().GetCount(), 1);
    const std::vector<test::Posted> sized = poster.Take();
    ASSERT_EQ(sized.size(), 3u);
    const PrivateMessage order[] = {WM_OCX_IMAGE_SIZE, WM_OCX_IMAGE_SIZE_CHANGED, WM_OCX_CURRENT_IMAGE_SIZE};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(sized[i].message, order[i]);
    // The layout and the stream settings are told the size itself.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sized[i].wp, 4u);
        EXPECT_EQ(sized[i].lp, 2);
    }
    EXPECT_EQ(state.lastFrameTime.Lock()->wYear, 2026);

    // The same size again posts nothing; a video-lost frame and, in server mode, a frame of year
    // 0 are not queued.
    Frame(0, 4, 2, link::kVideoLostYear);
    EXPECT_EQ(status.Code(), StatusCode::VideoLost);
    EXPECT_EQ(poster.Messages(), std::vector<PrivateMessage>{WM_OCX_VIDEO_LOST});
    Frame(0, 4, 2, link::kCameraNotReadyYear);
    EXPECT_EQ(status.Code(), StatusCode::CameraOff);
    EXPECT_EQ(poster.Messages(), std::vector<PrivateMessage>{WM_OCX_CAMERA_NOT_READY});
    EXPECT_EQ(frames.Lock().GetCount(), 1);

    // In device mode year 0 is an ordinary frame, and only the current camera's frames count.
    connection.Lock()->device = {core::DeviceMode::Device, 0};
    Frame(0, 4, 2, link::kCameraNotReadyYear);
    EXPECT_EQ(status.Code(), StatusCode::NewFrame);
    status.Set(StatusCode::Stopped, 0);
    Frame(1, 4, 2, 2026);
    EXPECT_EQ(status.Code(), StatusCode::Stopped);
}

TEST_F(SinkTest, AFrameAfterAReceiveSizeRequestAsksForTheNearestSizeOnce) {
    Frame(0, 4, 2, 2026);
    poster.Take();
    imageSize.RequestReceiveSize();  // not enabled by the page: nothing
    Frame(0, 4, 2, 2026);
    EXPECT_TRUE(poster.Messages().empty());

    imageSize.EnableReceiveSizeRequests(true);
    Frame(0, 4, 2, 2026);
    const std::vector<test::Posted> asked = poster.Take();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, WM_OCX_AUTO_RECEIVE_SIZE);
    EXPECT_EQ(asked[0].wp, 0u);
    EXPECT_EQ(asked[0].lp, 0);
    Frame(0, 4, 2, 2026);
    EXPECT_TRUE(poster.Messages().empty());
}

TEST_F(SinkTest, FramesAreDroppedWhileStoppingAndWhenAbsurd) {
    state.stopping = true;
    Frame(0, 4, 2, 2026);
    EXPECT_EQ(frames.Lock().GetCount(), 0);
    EXPECT_EQ(status.Code(), StatusCode::Stopped);
    EXPECT_TRUE(poster.Messages().empty());

    state.stopping = false;
    sink.OnVideoFrame(0, nullptr, nullptr, SYSTEMTIME{2026}, 0);
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 4, 2, 1, 24};
    sink.OnVideoFrame(0, &header, nullptr, SYSTEMTIME{2026}, 0);
    EXPECT_EQ(frames.Lock().GetCount(), 0);
    EXPECT_EQ(status.Code(), StatusCode::Stopped);
}

TEST_F(SinkTest, PictureGrabbingRelaysACopyOfEachFrame) {
    state.pictureGrab = true;
    Frame(0, 4, 2, 2026);
    EXPECT_EQ(relay.PendingCount(), 1u);
}

TEST_F(SinkTest, CompressedFramesFeedTheRateMeters) {
    std::vector<uint8_t> data(100);
    BITMAPINFO format{};
    sink.OnCompressedVideo(0, 100, TRUE, &format, data.data(), SYSTEMTIME{2026});
    EXPECT_EQ(relay.PendingCount(), 0u);
    state.compressedData = true;
    sink.OnCompressedVideo(0, 100, TRUE, &format, data.data(), SYSTEMTIME{2026});
    EXPECT_EQ(relay.PendingCount(), 1u);
}

TEST_F(SinkTest, RemoteEvents) {
    sink.OnRemoteEvent(7, 3, L"", L"", L"", L"", 0, 0);
    std::vector<test::Posted> posted = poster.Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_OCX_IO_EVENT);
    EXPECT_EQ(posted[0].wp, 3u);

    sink.OnRemoteEvent(91, 0, L"", L"", L"", L"", 0, 0);
    EXPECT_EQ(state.refusalCode, link::kRefusalNewPassword);
    sink.OnRemoteEvent(55, 0, L"", L"", L"", L"", 0, 2);
    EXPECT_EQ(state.videoLost[2], 1);
    sink.OnRemoteEvent(56, 0, L"", L"", L"", L"", 0, 2);
    EXPECT_EQ(state.videoLost[2], 0);
    sink.OnRemoteEvent(55, 0, L"", L"", L"", L"", 0, 200);  // a pin beyond the cameras is ignored
    sink.OnRemoteEvent(87, 0, L"", L"", L"", L"", 0, 0);
    EXPECT_EQ(poster.Messages(), (std::vector<PrivateMessage>{WM_OCX_SCENE_CHANGE_MODE, WM_OCX_SVR_NOT_SUPPORT}));
}

TEST_F(SinkTest, ExtendedEventsPostTheirMessages) {
    sink.OnExtendedEvent(97, 4, 0, nullptr);
    sink.OnExtendedEvent(105, 6, 7, nullptr);
    sink.OnExtendedEvent(106, 1, 0, nullptr);
    sink.OnExtendedEvent(99, 0, 0, nullptr);
    std::vector<test::Posted> posted = poster.Take();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].message, WM_OCX_AUDIO_ERROR);
    EXPECT_EQ(posted[0].wp, 9u);
    EXPECT_EQ(posted[0].lp, 4);
    EXPECT_EQ(posted[1].message, WM_OCX_VIDEO_CODEC_CHANGED);
    EXPECT_EQ(posted[1].wp, 6u);
    EXPECT_EQ(posted[1].lp, 7);
    EXPECT_EQ(posted[2].message, WM_OCX_DISCONNECT_NOTICE);

    // 117 carries its value in the block that its data names; without one nothing is read.
    streamclient::ViewerInfoBlock block{};
    block.value = 0xBEEF;
    streamclient::ViewerInfoEvent event{};
    sink.OnExtendedEvent(streamclient::kExtendedViewerInfo, 0, 0, nullptr);
    sink.OnExtendedEvent(streamclient::kExtendedViewerInfo, 0, 0, &event);
    event.block = &block;
    sink.OnExtendedEvent(streamclient::kExtendedViewerInfo, 0, 0, &event);
    posted = poster.Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_OCX_VIEWER_INFO_60);
    EXPECT_EQ(posted[0].wp, 0xBEEFu);
}

template <typename T>
const T* At(const std::wstring& address) {
    return reinterpret_cast<const T*>(static_cast<intptr_t>(std::stol(address)));
}

// I/O status records and configuration replies reach the page through DataCallback, as copies
// that outlive the library's buffers.
TEST_F(SinkTest, ServerDataIsHandedToThePage) {
    using Kind = streamclient::ServerDataKind;
    std::vector<uint8_t> io(streamclient::kIOStatusRecordBytes, 0);
    io.front() = 16;
    io.back() = 0x5A;
    uint8_t payload[20] = {};
    payload[16] = 20;
    streamclient::RemoteConfigReply reply{};
    reply.kind = 1;
    reply.payload = payload;
    streamclient::RemoteConfigReply unknown = reply;
    unknown.kind = 7;
    sink.OnServerData(3, Kind::IOStatus, io.data(), 0);
    sink.OnServerData(4, Kind::RemoteConfigReply, &reply, 0);
    sink.OnServerData(5, Kind::RemoteConfigReply, &unknown, 0);
    sink.OnServerData(6, Kind::LogQueryReply, io.data(), 0);  // the log query's own
    sink.OnServerData(7, Kind::IOStatus, nullptr, 0);
    std::fill(io.begin(), io.end(), 0);  // the library reuses its buffers
    payload[16] = 0;

    test::RecordingEvents events;
    std::vector<std::vector<std::wstring>> args;
    std::vector<int> seen;
    events.onFire = [&](const test::Fired& f) {
        args.push_back(f.args);
        if (f.args[0] == L"1") {
            const uint8_t* record = At<uint8_t>(f.args[2]);
            seen.push_back(record[0]);
            seen.push_back(record[streamclient::kIOStatusRecordBytes - 1]);
        } else {
            const auto* copy = At<streamclient::RemoteConfigReply>(f.args[2]);
            seen.push_back(copy->kind);
            seen.push_back(copy->payload ? static_cast<const uint8_t*>(copy->payload)[16] : -1);
        }
    };
    std::atomic<bool> closing{false};
    relay.Drain(events, closing);
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(events.Ids(), std::vector<core::EventId>(3, core::EventId::DataCallback));
    const std::wstring firsts[][2] = {{L"1", L"3"}, {L"2", L"4"}, {L"2", L"5"}};
    for (size_t i = 0; i < args.size(); ++i) {
        EXPECT_EQ(args[i][0], firsts[i][0]);
        EXPECT_EQ(args[i][1], firsts[i][1]);
        EXPECT_EQ(args[i][3], L"0");
    }
    EXPECT_EQ(seen, (std::vector<int>{16, 0x5A, 1, 20, 7, -1}));
}

TEST_F(SinkTest, ThePagesCopyOfANarrowCompressedFrameIsAsWideAsItIsRecorded) {
    std::vector<uint8_t> data(100);
    BITMAPINFO format{};
    format.bmiHeader.biWidth = 352;
    format.bmiHeader.biHeight = 240;
    state.compressedData = true;
    sink.OnCompressedVideo(0, 100, TRUE, &format, data.data(), SYSTEMTIME{2026});
    EXPECT_EQ(format.bmiHeader.biWidth, 352) << "the library's header is left alone";
    test::RecordingEvents events;
    int width = 0;
    events.onFire = [&](const test::Fired& f) {
        width = At<link::CompressDataRecord>(f.args[1])->format->bmiHeader.biWidth;
    };
    std::atomic<bool> closing{false};
    relay.Drain(events, closing);
    EXPECT_EQ(width, 360);
}

}  // namespace
