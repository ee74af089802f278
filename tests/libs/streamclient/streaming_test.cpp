// The client library against the development server, in this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "harness.h"
#include "wire/commands.h"

namespace {

using namespace harness;
using streamclient::ClientStatus;
using streamclient::ServerInfo;

// Drives one client from the library against a development server and checks three things: what
// the callback sink received, what the calls returned and what the server logged. SetUp creates
// the client and registers sink_ before the test body runs. A test then starts a Server, sets its
// hooks on the sink, connects and waits on the sink, because results arrive as callbacks and not
// as return values. Hooks have to be in place before Connect, since the first statuses may come at
// once. Locals of a test, its Server among them, are gone before the fixture releases the client.
class Streaming : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the tests use client_ without
    // checking it again.
    void SetUp() override {
        ASSERT_TRUE(library_);
        client_ = library_.Create();
        ASSERT_NE(client_, nullptr);
        client_->RegisterCallBack(&sink_);
    }

    // The 0 expected here means only that the attempt has begun: refused logins and closed ports
    // pass through the same kind of call and show up later as statuses. An attempt that fails at
    // once, as with port 0, returns -1 and cannot use this helper.
    void Connect(Server& server, int camera = 0, const wchar_t* user = L"admin", const wchar_t* password = L"s3cret") {
        const streamclient::LoginGuid guid{};
        EXPECT_EQ(client_->Connect(kHost, server.CommandPort(), server.DataPort(), static_cast<std::int16_t>(camera),
                                   user, password, &guid),
                  0);
    }

    // Logs in, plays and waits for the first pictures.
    void Play(Server& server, int camera = 0) {
        // This replaces any onStatus hook the test has set. It stays in place afterwards, so a
        // later login on the same sink starts playing by itself too.
        sink_.onStatus = [this](int code) {
            if (code == Code(ClientStatus::CameraReady)) client_->Play();
        };
        Connect(server, camera);
        // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own
        // next wait.
        ASSERT_TRUE(sink_.WaitForFrames(camera, 3));
    }

    // The order of these three matters. Members are destroyed last to first, so the client goes
    // while the sink it calls and the library it came from still exist.
    Library library_;
    RecordingSink sink_;
    Library::Client client_{nullptr, {nullptr}};
};

TEST_F(Streaming, LogsInPlaysAndShowsTheCamerasOwnColours) {
    Server server;
    // Filled in the callback and read by the test only after the wait for Playing, which follows
    // the login.
    const ServerInfo* info = nullptr;
    sink_.onStatus = [&](int code) {
        // As the control does: the description is read inside the login's call.
        if (code == Code(ClientStatus::LoggedIn)) client_->GetServerInfo(0, 0, &info, 0, 0);
        if (code == Code(ClientStatus::CameraReady)) client_->Play();
    };
    Connect(server, 1);
    // Waiting for camera 1 and not the default 0 shows that the camera number given to Connect was
    // used.
    ASSERT_TRUE(sink_.WaitForFrames(1, 3));
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::Playing));
    // The login's steps in order; then the answer to Play and the first picture's format, which
    // come over different connections, and so in either order.
    const std::vector<int> statuses = sink_.Statuses();
    // The iterators below reach begin() + 5; with fewer than five statuses they would run past the
    // end, so the test has to stop here.
    ASSERT_GE(statuses.size(), 5u);
    EXPECT_EQ(std::vector<int>(statuses.begin(), statuses.begin() + 3),
              (std::vector<int>{Code(ClientStatus::Connecting), Code(ClientStatus::LoggedIn),
                                Code(ClientStatus::CameraReady)}));
    // Sorting both lists makes either order of the two statuses compare equal, while a missing or
    // different status still fails.
    std::vector<int> started(statuses.begin() + 3, statuses.begin() + 5);
    std::vector<int> expected = {Code(ClientStatus::Playing), Code(ClientStatus::VideoFormat)};
    std::sort(started.begin(), started.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(started, expected);

    // ASSERT is used where the next lines follow a pointer or index an array, EXPECT where the
    // test can go on after a mismatch.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->version, 8300);
    ASSERT_EQ(info->cameraCount, 4u);
    EXPECT_STREQ(info->cameras[2].name, "Camera 3");
    EXPECT_EQ(info->cameras[0].valid, 1);
    EXPECT_EQ(info->cameras[0].guestTimeLimit, streamclient::kNoGuestLimit);
    ASSERT_GE(info->cameras[0].videoCodecCount, 2);
    EXPECT_EQ(info->cameras[0].videoCodecs[0].resolutions[0].width, 320);
    ASSERT_NE(info->cameras[0].ptz, nullptr);
    ASSERT_NE(info->cameras[0].ptz->presets, nullptr);
    // The preset names lie in one block with kPresetNameBytes for each, so adding that stride once
    // gives the second name.
    EXPECT_STREQ(info->cameras[0].ptz->presets->names + streamclient::kPresetNameBytes, "Door");
    ASSERT_NE(info->io, nullptr);
    ASSERT_EQ(info->io->moduleCount, 2);
    EXPECT_EQ(info->io->modules[0].outputCount, 4);
    EXPECT_STREQ(info->io->modules[0].inputs[3].name, "Input 4");
    EXPECT_EQ(info->io->modules[1].inputCount, 2);
    // Outputs are numbered on across the modules: module 0 has four, so index 1 of module 1 is 4 +
    // 2 = 6.
    EXPECT_STREQ(info->io->modules[1].outputs[1].name, "Output 6");

    RecordingSink::Frame frame = sink_.LastFrame();
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 240);
    // The colour belongs to camera 1, so a picture from another camera would fail even with the
    // right size.
    EXPECT_TRUE(Near(frame.topBand, devserver::CameraColour(1)));
    EXPECT_GT(sink_.CompressedFrames(), 0);
    BITMAPINFOHEADER format{};
    EXPECT_TRUE(client_->GetVideoFormat(&format));
    EXPECT_EQ(format.biWidth, 320);
    EXPECT_EQ(format.biBitCount, 24);

    // Another camera: its own colour follows the change.
    ASSERT_TRUE(client_->ChangeCamera(3));
    // The change is answered by a status first; only then are pictures counted, and by camera
    // number, so late ones from camera 1 do not satisfy the wait.
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::CameraChanged));
    ASSERT_TRUE(sink_.WaitForFrames(3, 2));
    EXPECT_TRUE(Near(sink_.LastFrame().topBand, devserver::CameraColour(3)));
    EXPECT_EQ(sink_.StatusCount(ClientStatus::CameraChanging), 1);

    // A camera the server has not.
    ASSERT_TRUE(client_->ChangeCamera(9));
    EXPECT_TRUE(sink_.WaitForStatus(ClientStatus::CameraChangeFailed));

    // A size the server offers: the format is reported again before the pictures.
    ASSERT_TRUE(client_->ChangeResolution(0, 3, 0, 640, 480, 0, 8330, 0));
    // The count runs from the start of the test: the first VideoFormat came with the first
    // picture, the second belongs to the new size.
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::VideoFormat, 2));
    // The last picture may still have the old size when the status arrives, so the test waits for
    // the width itself.
    ASSERT_TRUE(sink_.WaitFor([&] { return sink_.LastFrame().width == 640; }));
    EXPECT_TRUE(client_->GetVideoFormat(&format));
    EXPECT_EQ(format.biHeight, 480);

    ASSERT_TRUE(client_->Disconnect());
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::StreamStopped));
    // Without a connection the call fails and also sets the pointer to null, so a caller is not
    // left holding the earlier description.
    EXPECT_FALSE(client_->GetServerInfo(0, 0, &info, 0, 0));
    EXPECT_EQ(info, nullptr);
    // A disconnect the client asked for ends in StreamStopped alone; ServerClosed is kept for a
    // stream lost from the other side, as ASilentServerTimesOut shows.
    EXPECT_EQ(sink_.StatusCount(ClientStatus::ServerClosed), 0);
}

// The control's login handling sends commands from inside the login's call; the blocks come back
// filled before SendCommand returns, never beyond their size.
TEST_F(Streaming, SendCommandWorksFromInsideACallbackAndReadsBackWhatWasSet) {
    Server server;
    std::uint8_t rights[16];
    // The fill byte shows what was written: the last byte turning 0 proves that the answer covers
    // all 16 bytes, not just the first word.
    std::memset(rights, 0xEE, sizeof rights);
    // The first byte repeats the camera number, 2, and the next four are the values. The query
    // below has to return 10 at index 1 and 40 at index 4.
    std::uint8_t setImage[6] = {2, 10, 20, 30, 40, 0};
    // The block proper is 6 bytes; the two 0xA5 bytes behind it are guards that must survive the
    // answer.
    std::uint8_t image[8] = {2, 0, 0, 0, 0, 0, 0xA5, 0xA5};
    std::uint32_t untouched = 0xA5A5A5A5;
    // The calls return 0 or 1 here, so a -1 left over means that the call was never made.
    int results[5] = {-1, -1, -1, -1, -1};
    std::atomic<bool> done{false};
    sink_.onStatus = [&](int code) {
        if (code != Code(ClientStatus::LoggedIn)) return;
        // With only Connect made, there is no control link, and -1 sends these over the stream's
        // own login. Each call has to return inside the callback, or done is never set.
        results[0] = client_->SendCommand(-1, 0, static_cast<int>(wire::CommandId::UserRights), 0, rights);
        results[1] = client_->SendCommand(-1, 2, static_cast<int>(wire::CommandId::SetCameraImage), 0, setImage);
        results[2] = client_->SendCommand(-1, 2, static_cast<int>(wire::CommandId::CameraImage), 0, image);
        // The two calls differ in param, 77 and 78, so that the server's log can tell them apart.
        // Without a block there is nothing to fill and the unknown command goes out; with a block
        // its size would have to be known.
        results[3] = client_->SendCommand(-1, 0, 119, 77, nullptr);
        results[4] = client_->SendCommand(-1, 0, 119, 78, &untouched);
        // Set last: the store to the atomic makes the results and blocks written above visible to
        // the test's thread once it reads true.
        done = true;
    };
    Connect(server);
    ASSERT_TRUE(sink_.WaitFor([&] { return done.load(); }));
    EXPECT_EQ(results[0], 1);
    std::uint32_t word;
    // Copied out because a byte array need not be aligned for a 32-bit read.
    std::memcpy(&word, rights, 4);
    EXPECT_EQ(word, 0xFFFFFFFFu);
    EXPECT_EQ(rights[15], 0);
    EXPECT_EQ(results[1], 1);
    EXPECT_EQ(results[2], 1);
    EXPECT_EQ(image[1], 10);
    EXPECT_EQ(image[4], 40);
    EXPECT_EQ(image[6], 0xA5) << "written beyond the 6-byte block";
    EXPECT_EQ(results[3], 1);
    EXPECT_EQ(results[4], 0) << "a block of unknown size is refused, not dropped";
    EXPECT_EQ(untouched, 0xA5A5A5A5u);
    const std::vector<std::string> lines = server.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "command 119 camera 0 param 77"), lines.end());
    // The refusal happens before anything is sent, so param 78 must be absent from the server's
    // log while 77 is there.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "command 119 camera 0 param 78"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "command 17 camera 2 param 0"), lines.end());
}

TEST_F(Streaming, RightsAreCheckedOnEveryCommand) {
    devserver::Options options = TestOptions();
    // The account may move cameras and nothing else, so of the commands below only PTZ is expected
    // to return 1.
    options.rights = wire::right::kPtz;
    Server server(options);
    const int control =
        client_->ConnectControl(kHost, server.CommandPort(), server.DataPort(), L"admin", L"s3cret", nullptr);
    // ConnectControl returns the number of the link, which later calls take as their first
    // argument; 0 is also what the next test gets each time.
    ASSERT_EQ(control, 0);
    std::uint8_t image[6] = {0, 1, 2, 3, 4, 0};
    EXPECT_EQ(client_->SendCommand(control, 0, static_cast<int>(wire::CommandId::SetCameraImage), 0, image), 0);
    EXPECT_EQ(client_->PTZ(control, 0, 1, 2, 0, 0, 0), 1);
    EXPECT_EQ(client_->OutputControl(control, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(client_->IODisconnect(control), -1);
    EXPECT_EQ(client_->SendCommand(control, 0, static_cast<int>(wire::CommandId::UserRights), 0, image), 0)
        << "a closed link and no stream link: nothing to send over";
}

// A control that connects again without disconnecting gets its control link back, not one more.
TEST_F(Streaming, AnotherConnectControlReplacesTheLastButNotTheIOLinks) {
    Server server;
    const auto control = [&] {
        return client_->ConnectControl(kHost, server.CommandPort(), server.DataPort(), L"admin", L"s3cret", nullptr);
    };
    EXPECT_EQ(control(), 0);
    EXPECT_EQ(client_->IOConnect(kHost, server.CommandPort(), server.DataPort(), L"admin", L"s3cret"), 1);
    // If each call opened a further link, the number would not stay 0 through twenty repeats, with
    // link 1 already taken by IOConnect.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(control(), 0);
    std::uint8_t rights[16] = {};
    // Both links must still answer: 0 is the newest control link, and 1 shows that replacing it
    // left the IO link alone.
    EXPECT_EQ(client_->SendCommand(0, 0, static_cast<int>(wire::CommandId::UserRights), 0, rights), 1);
    EXPECT_EQ(client_->SendCommand(1, 0, static_cast<int>(wire::CommandId::UserRights), 0, rights), 1);
    EXPECT_EQ(client_->IOGetServerVersion(1), 8300);
    EXPECT_EQ(client_->IODisconnectAll(), 1);
    // A link that is gone reports version 0, not the last one it knew.
    EXPECT_EQ(client_->IOGetServerVersion(1), 0);
}

// The relay asks any link's server for its camera count and sends the viewer's count request to
// the server; each link answers for its own server.
TEST_F(Streaming, CameraCountAndCountRequestReachTheServerOfTheirLink) {
    Server server;
    ASSERT_EQ(client_->ConnectControl(kHost, server.CommandPort(), server.DataPort(), L"admin", L"s3cret", nullptr), 0);
    ASSERT_EQ(client_->IOConnect(kHost, server.CommandPort(), server.DataPort(), L"admin", L"s3cret"), 1);
    // Link 0 comes from ConnectControl and link 1 from IOConnect; both must behave alike.
    for (int link : {0, 1}) {
        // Only the first word may be written. The second is a guard against an answer longer than
        // the count.
        std::uint32_t cameras[2] = {0, 0xA5A5A5A5};
        EXPECT_EQ(client_->SendCommand(link, 0, static_cast<int>(wire::CommandId::CameraCount), 0, cameras), 1);
        EXPECT_EQ(cameras[0], static_cast<std::uint32_t>(devserver::kCameras)) << link;
        EXPECT_EQ(cameras[1], 0xA5A5A5A5u) << "written beyond the count";
        std::uint8_t zeros[92] = {};
        EXPECT_EQ(client_->SendCommand(link, 1, static_cast<int>(wire::CommandId::CountRequest), 0, zeros), 1);
    }
    const std::vector<std::string> lines = server.Lines();
    // Two log lines for each command, one per link: a request answered without asking the server
    // would leave the count short.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "command 158 camera 0 param 0"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "command 198 camera 1 param 0"), 2);
    EXPECT_EQ(client_->SendCommand(2, 0, static_cast<int>(wire::CommandId::CameraCount), 0, nullptr), 0)
        << "no such link";
}

TEST_F(Streaming, RefusedLoginsEndInTheirStatus) {
    Server server;
    struct Case {
        const wchar_t* user;
        const wchar_t* password;
    };
    // A wrong password, an unknown user and an empty account end in the same three statuses, so
    // the client does not learn which part was wrong.
    for (const Case& c : {Case{L"admin", L"wrong"}, Case{L"nobody", L"s3cret"}, Case{L"", L""}}) {
        // A new sink for each case starts with an empty status list, which lets the whole list be
        // compared.
        RecordingSink sink;
        client_->RegisterCallBack(&sink);
        Connect(server, 0, c.user, c.password);
        ASSERT_TRUE(sink.WaitForStatus(ClientStatus::StreamStopped));
        EXPECT_EQ(sink.Statuses(), (std::vector<int>{Code(ClientStatus::Connecting), Code(ClientStatus::LoginRefused),
                                                     Code(ClientStatus::StreamStopped)}));
        // The sink ends with this pass of the loop, so the client has to let go of it first.
        client_->RegisterCallBack(nullptr);
    }
    EXPECT_EQ(server->UsersLoggedIn(), 0);
}

// A host may destroy the sink it took back as soon as RegisterCallBack returns: a call to it that
// is under way has ended by then, and no further call reaches it.
TEST_F(Streaming, ASinkTakenBackIsNoLongerInACall) {
    std::atomic<bool> returned{false};
    sink_.onStatus = [&](int code) {
        if (code != Code(ClientStatus::Connecting)) return;
        // The pause gives RegisterCallBack time to be called while this call is still under way.
        // The flag is set only at the end, so it reads false if RegisterCallBack returns early.
        std::this_thread::sleep_for(300ms);
        returned = true;
    };
    const streamclient::LoginGuid guid{};
    EXPECT_EQ(client_->Connect(kHost, 0, 0, 0, L"admin", L"s3cret", &guid), -1);  // reported as failed at once
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::Connecting));
    client_->RegisterCallBack(nullptr);
    EXPECT_TRUE(returned);
    RecordingSink next;
    client_->RegisterCallBack(&next);
    client_->Connect(kHost, 0, 0, 0, L"admin", L"s3cret", &guid);
    ASSERT_TRUE(next.WaitForStatus(ClientStatus::StreamStopped));
    // Neither the remaining statuses of the first attempt nor those of the second may reach the
    // old sink; it keeps the single Connecting it had.
    EXPECT_EQ(sink_.Statuses(), std::vector<int>{Code(ClientStatus::Connecting)});
    client_->RegisterCallBack(nullptr);
}

TEST_F(Streaming, AServerWithoutAnAccountRefusesEveryone) {
    devserver::Options options = TestOptions();
    // With no account set up, empty credentials must not count as a match for the missing ones.
    options.user.reset();
    options.password.reset();
    Server server(options);
    Connect(server, 0, L"", L"");
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::LoginRefused));
}

TEST_F(Streaming, TooManyUsers) {
    devserver::Options options = TestOptions();
    options.maxUsers = 1;
    Server server(options);
    Connect(server);
    // The only place has to be taken before the second client tries, or the two logins would race
    // for it.
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::CameraReady));

    RecordingSink second;
    // Declared after its sink, so it is released before the sink is destroyed.
    Library::Client other = library_.Create();
    other->RegisterCallBack(&second);
    other->Connect(kHost, server.CommandPort(), server.DataPort(), 0, L"admin", L"s3cret", nullptr);
    ASSERT_TRUE(second.WaitForStatus(ClientStatus::StreamStopped));
    EXPECT_EQ(second.StatusCount(ClientStatus::TooManyUsers), 1);
    EXPECT_EQ(other->GetMaxUsers(), 1);

    // A user who leaves makes room.
    client_->Disconnect();
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::StreamStopped));
    // StreamStopped tells only that this client is done. The server may notice the departure
    // later, and until it does a new login could still be turned away.
    ASSERT_TRUE(second.WaitFor([&] { return server->UsersLoggedIn() == 0; }));
    other->Connect(kHost, server.CommandPort(), server.DataPort(), 0, L"admin", L"s3cret", nullptr);
    EXPECT_TRUE(second.WaitForStatus(ClientStatus::LoggedIn));
}

TEST_F(Streaming, VideoLostReachesTheStreamAndTheControlLink) {
    Server server;
    Play(server, 2);
    const int control =
        client_->ConnectControl(kHost, server.CommandPort(), server.DataPort(), L"admin", L"s3cret", nullptr);
    ASSERT_EQ(control, 0);
    std::uint8_t rights[16] = {};
    // The event is sent to links that are logged in, so the test waits for an answer on this one
    // before causing the incident.
    ASSERT_EQ(client_->SendCommand(control, 0, static_cast<int>(wire::CommandId::UserRights), 0, rights), 1)
        << "the control link answers once its login is through";
    server->Apply(devserver::VideoLostIncident{2, true});
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::VideoLost));
    ASSERT_TRUE(sink_.WaitFor([&] { return !sink_.RemoteEvents().empty(); }));
    EXPECT_EQ(sink_.RemoteEvents().front(), std::make_pair(streamclient::kRemoteVideoLost, 2));

    // Taken before the video is restored, so that a higher count later means new pictures and not
    // old ones.
    const int before = sink_.Frames();
    server->Apply(devserver::VideoLostIncident{2, false});
    ASSERT_TRUE(sink_.WaitFor([&] { return sink_.RemoteEvents().size() == 2; }));
    EXPECT_EQ(sink_.RemoteEvents().back(), std::make_pair(streamclient::kRemoteVideoBack, 2));
    EXPECT_TRUE(sink_.WaitFor([&] { return sink_.Frames() > before; })) << "the pictures come back";
}

TEST_F(Streaming, CodecChangeIsReported) {
    Server server;
    Play(server);
    ASSERT_TRUE(client_->ChangeCodec(0, 0, devserver::kJpegCodec, 8330, 0, 0));
    ASSERT_TRUE(sink_.WaitFor([&] { return !sink_.ExtendedEvents().empty(); }));
    // The pair holds the kind of event and the new codec; the braces turn the codec constant into
    // an int without allowing a narrowing conversion.
    EXPECT_EQ(sink_.ExtendedEvents().front(),
              std::make_pair(streamclient::kExtendedVideoCodecChanged, int{devserver::kJpegCodec}));
    ASSERT_TRUE(client_->ChangeQuality(0, 0, 2, 8330, 0, 0));
    EXPECT_TRUE(sink_.WaitForStatus(ClientStatus::QualityChanged));
}

TEST_F(Streaming, AServerResizeIsReportedBeforeItsPictures) {
    Server server;
    Play(server);
    server->Apply(devserver::ResizeIncident{{176, 144}});
    ASSERT_TRUE(sink_.WaitFor([&] { return sink_.LastFrame().width == 176; }));
    // One report for the first size and one for 176x144. No wait is needed here, because the
    // report must already be in when the first picture of the new size is.
    EXPECT_EQ(sink_.StatusCount(ClientStatus::VideoFormat), 2);
    EXPECT_EQ(sink_.LastFrame().height, 144);
    EXPECT_TRUE(Near(sink_.LastFrame().topBand, devserver::CameraColour(0)));
}

TEST_F(Streaming, AClosedPortOrAnUnknownNameCannotBeConnected) {
    Server server;
    // Read while the server still runs; after Stop the port is known but nobody listens on it.
    const int port = server.CommandPort();
    server->Stop();
    const streamclient::LoginGuid guid{};
    // Two different failures, a refused connection and a name that does not resolve, have to give
    // the same statuses. The .invalid domain is reserved and never resolves.
    for (const wchar_t* host : {kHost, L"no-such-host.invalid"}) {
        RecordingSink sink;
        client_->RegisterCallBack(&sink);
        client_->Connect(host, port, port, 0, L"admin", L"s3cret", &guid);
        ASSERT_TRUE(sink.WaitForStatus(ClientStatus::StreamStopped));
        EXPECT_EQ(sink.Statuses(), (std::vector<int>{Code(ClientStatus::Connecting), Code(ClientStatus::CannotConnect),
                                                     Code(ClientStatus::StreamStopped)}));
        client_->RegisterCallBack(nullptr);
    }
}

TEST_F(Streaming, ASilentServerTimesOut) {
    Server server;
    server->Apply(devserver::StallIncident{true});  // it accepts but does not even greet
    Connect(server);
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::StreamStopped));
    EXPECT_EQ(sink_.StatusCount(ClientStatus::CannotConnect), 1);

    // A stream whose server falls silent is taken for closed.
    server->Apply(devserver::StallIncident{false});
    // The same client connects again after its failed attempt, so a timeout must not leave it
    // unusable.
    Play(server);
    server->Apply(devserver::StallIncident{true});
    // The first StreamStopped belongs to the attempt that never connected; the second is the
    // playing stream given up after the silence.
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::StreamStopped, 2));
    EXPECT_EQ(sink_.StatusCount(ClientStatus::ServerClosed), 1);
}

TEST_F(Streaming, ReleaseWhileConnectingToASilentServerIsQuick) {
    Server server;
    server->Apply(devserver::StallIncident{true});
    Connect(server);
    // Makes sure that the release below interrupts an attempt in progress and does not merely come
    // before it.
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::Connecting));
    const auto start = std::chrono::steady_clock::now();
    client_.reset();
    // Release has to break off the pending wait for the greeting; sitting out the connection's
    // timeout would exceed this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    const int calls = sink_.Calls();
    EXPECT_FALSE(sink_.WaitFor([&] { return sink_.Calls() != calls; }, 500ms)) << "a call after the release";
}

TEST_F(Streaming, ReleaseRightAfterACallbackAndFromInsideOne) {
    Server server;
    Play(server);
    // From the test's thread, the moment a picture has been taken.
    ASSERT_TRUE(sink_.WaitForFrames(0, 1));
    client_.reset();
    const int calls = sink_.Calls();
    EXPECT_FALSE(sink_.WaitFor([&] { return sink_.Calls() != calls; }, 500ms)) << "a call after the release";

    // From inside a picture's call, as a page that closes the control in a frame event would.
    RecordingSink sink;
    // Held as a raw pointer because the callback releases it; an owning handle would release it a
    // second time at the end of the test.
    streamclient::WebCamClient* client = library_.create()(&streamclient::kControlOpenRecord);
    ASSERT_NE(client, nullptr);
    std::atomic<bool> released{false};
    sink.onFrame = [&](int) {
        // The exchange lets only the first picture release the client, should the hook be entered
        // again.
        if (!released.exchange(true)) library_.release()(client);
    };
    sink.onStatus = [&](int code) {
        if (code == Code(ClientStatus::CameraReady)) client->Play();
    };
    client->RegisterCallBack(&sink);
    client->Connect(kHost, server.CommandPort(), server.DataPort(), 0, L"admin", L"s3cret", nullptr);
    ASSERT_TRUE(sink.WaitFor([&] { return released.load(); }));
    EXPECT_FALSE(sink.WaitFor([&] { return sink.Frames() > 1; }, 500ms)) << "a picture after the release";
    ASSERT_TRUE(sink.WaitFor([&] { return server->UsersLoggedIn() == 0; })) << "the link ends with the client";
}

// Fed faster than it takes pictures, a sink gets the newest ones: the age of what it is shown stays
// flat instead of growing with the time it falls behind.
TEST_F(Streaming, ASlowSinkLosesPicturesInsteadOfFallingBehind) {
    devserver::Options options = TestOptions();
    options.fps = 30;
    Server server(options);
    // At 30 pictures a second one arrives about every 33 ms, while the sink takes 150 ms for each.
    // A queue would fall some 117 ms further behind with each picture shown, about 1.75 s over the
    // 15 awaited below, well past the 1 s allowed.
    sink_.frameDelay = 150ms;
    Play(server);
    const int start = sink_.Frames();
    ASSERT_TRUE(sink_.WaitFor([&] { return sink_.Frames() >= start + 15; }));  // some 2 s behind, if it queued
    EXPECT_LT(sink_.LastFrame().age, 1s);
    EXPECT_GT(sink_.CompressedFrames(), 0);
}

TEST_F(Streaming, CompressedOnlyWhenTheDecoderIsOff) {
    Server server;
    // Called before Connect, so that no picture is decoded at the start and the count of shown
    // pictures can be held to exactly 0.
    client_->DisableDecoder(TRUE);
    sink_.onStatus = [this](int code) {
        if (code == Code(ClientStatus::CameraReady)) client_->Play();
    };
    Connect(server);
    ASSERT_TRUE(sink_.WaitFor([&] { return sink_.CompressedFrames() >= 3; }));
    EXPECT_EQ(sink_.Frames(), 0);
}

TEST_F(Streaming, TheAccountAcceptedIsGivenBack) {
    Server server;
    Connect(server);
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::CameraReady));
    streamclient::LoginAccount account{};
    ASSERT_TRUE(client_->GetLoginAccount(&account, 0, 0));
    EXPECT_STREQ(account.userName, "admin");
    EXPECT_STREQ(account.password, "s3cret");
    EXPECT_EQ(client_->GetServerVersion(), 8300);
    // The count includes this client itself.
    EXPECT_EQ(client_->GetUserCount(), 1);
}

TEST_F(Streaming, ATooOldServerIsReportedWithItsVersion) {
    devserver::Options options = TestOptions();
    options.version = 5299;
    Server server(options);
    Connect(server);
    ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::StreamStopped));
    EXPECT_EQ(sink_.StatusCount(ClientStatus::VersionReport), 1);
    // The version stays readable after the stream has stopped, so a host can still show it.
    EXPECT_EQ(client_->GetServerVersion(), 5299);
}

TEST_F(Streaming, ADeviceGreetsLikeOneAndStreams) {
    devserver::Options options = TestOptions();
    options.deviceMode = true;
    // The id and the version differ, so the check at the end would notice if one were read as the
    // other.
    options.deviceId = 4000;
    options.version = 8100;
    Server server(options);
    Play(server);
    EXPECT_EQ(client_->GetServerVersion(), 8100);
}

}  // namespace
