/*
 * Drives ServerLink through connect, probe, disconnect, timer and teardown against a recording
 * client, poster and event sink, and reads back what the link asked of them. LinkTest owns the
 * objects the link is built from and a real window on the test's thread. The probe's answer goes
 * from the poster into that window's queue and reaches the link only while a test pumps messages,
 * so the probing tests must call PumpUntil or PumpFor. Two loopback servers, one answering and one
 * silent, play the far end of the probe. The release function takes no context, so two file-level
 * pointers lead it to the running test.
 */
#include "link/server_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "recording_client.h"
#include "link_fixture.h"
#include "support/audio_parts.h"
#include "win/socket.h"
#include "win/window.h"

namespace {

using core::EventId;
using core::PropertyValues;
using core::StatusCode;
using namespace ombrix;

// Points at the running fixture's call log from LinkTest's constructor to its destructor. Outside
// that span it is null, and ReleaseFake records nothing.
std::vector<std::string>* g_log = nullptr;
// The control's server information, as the library's release finds it.
core::ServerInformation* g_serverInfo = nullptr;

// Frees nothing, since the fake client is a member of the fixture. The entry also tells whether
// the server record was still attached at the moment of release, so a plain "Release" in an
// expected list proves the order of the teardown as well.
void __cdecl ReleaseFake(streamclient::WebCamClient*) noexcept {
    if (!g_log) return;
    g_log->push_back(g_serverInfo && g_serverInfo->HasRecord() ? "Release with the record held" : "Release");
}

// Satisfies the observer that ControlProperties is built with; no test here looks at property
// notices.
struct NoObserver final : core::PropertyObserver {
    void OnPropertyChanged() override {}
    void OnLayoutPropertyChanged() override {}
};

using namespace std::chrono_literals;

// A message of the test's own, posted to see that the window is free to handle it.
constexpr UINT kMark = WM_APP + 1;

// The control's window as far as the connect is concerned: the probe's message goes to the link;
// the test's own is counted.
class LinkWindow final : public win::Window {
  public:
    // A window's messages are delivered to the thread that created it, so the pumping has to
    // happen on the test's own thread.
    explicit LinkWindow(link::ServerLink& link) : link_(link) {
        Create(L"OmbrixLinkTestWindow", 0, WS_POPUP, L"", 0, 0, 10, 10, nullptr, nullptr);
    }
    // Destroys the window while this object is still a LinkWindow. Once the base destructor runs,
    // the HandleMessage override no longer applies.
    ~LinkWindow() override { Destroy(); }

    // Handles this thread's messages until `done` holds or `timeout` has passed.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
        // The steady clock keeps a change of the system time from cutting the wait short or
        // stretching it.
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            MSG msg;
            // The null window handle takes messages for every window of this thread, and the queue
            // is emptied before the condition is looked at.
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&msg);
            // Tested ahead of the deadline, so a condition met by the last messages handled still
            // counts as success.
            if (done()) return true;
            // After this check the thread sleeps until input arrives or 20 ms have passed. The
            // short limit lets a condition that another thread changed without sending a message
            // be noticed too.
            if (std::chrono::steady_clock::now() >= end) return false;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
    // The condition never holds, so PumpUntil runs to its deadline and messages are handled all
    // the while. A plain sleep would leave a late probe answer in the queue, and a check that
    // nothing follows would pass without proving it.
    void PumpFor(std::chrono::milliseconds time) {
        PumpUntil([] { return false; }, time);
    }

    int marks = 0;

  protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        if (msg == WM_OCX_PROBE_DONE) {
            // The link's own return value becomes the message result, and both parameters pass
            // through as they were posted.
            result = link_.OnProbeDone(wp, lp);
            return true;
        }
        if (msg != kMark) return false;
        ++marks;
        result = 0;
        return true;
    }

  private:
    // Not owned. LinkTest declares its window after its link, so the window is destroyed first and
    // cannot hand a message to a link that is gone.
    link::ServerLink& link_;
};

// Member order matters here: the link is built from the members above it, and the window from the
// link. Destruction runs the other way round.
class LinkTest : public testing::Test {
  protected:
    LinkTest() {
        g_log = &fake.calls;
        g_serverInfo = &serverInfo;
        link.Start(nullptr, {});
        // Only the probe's answer is passed on to the real window; tests look up other messages in
        // the poster. PostMessageW queues the message, so the link handles it in a later pump and
        // not inside the posting call.
        poster.onPost = [hwnd = window.Hwnd()](const test::Posted& posted) {
            if (posted.message == WM_OCX_PROBE_DONE) ::PostMessageW(hwnd, posted.message, posted.wp, posted.lp);
        };
    }
    // The pointers are cleared before any member is destroyed. Since serverInfo is destroyed
    // before client, a release made by client's destructor would otherwise read an object that no
    // longer exists.
    ~LinkTest() override {
        link.Shutdown();
        g_log = nullptr;
        g_serverInfo = nullptr;
    }

    // The page's settings for a connection that needs no login dialog.
    void AllowConnect() {
        properties.Put<&PropertyValues::disablePwd>(true);
        auto settings = connection.Lock();
        // In order: host, command port, data port, user name and password. The connect sequence
        // test reads the same five back from the client.
        settings->current = {L"http://cam.example:80/live", 4550, 5550, L"admin", L"pw"};
    }
    // The same, with the probe asking `port` on this machine what the server is.
    void AllowProbedConnect(uint16_t port, const wchar_t* host = L"127.0.0.1") {
        AllowConnect();
        properties.Put<&PropertyValues::svrType>(6000);
        // AllowConnect has given its lock back by the time it returns, so this one does not nest
        // inside it.
        auto settings = connection.Lock();
        settings->current.host = host;
        settings->current.commandPort = port;
    }
    // Compares whole entries: "Connect" does not count "ConnectControl", and "Release" does not
    // count "Release with the record held".
    size_t Count(const std::string& call) const {
        return static_cast<size_t>(std::count(fake.calls.begin(), fake.calls.end(), call));
    }

    // statusEvent and ptzReset are manual-reset and stay signalled until reset, while
    // streamStopped and ptzWake are auto-reset and let one wait through per signal. All four start
    // unsignalled.
    win::UniqueHandle statusEvent{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    win::UniqueHandle streamStopped{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    win::UniqueHandle ptzReset{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    win::UniqueHandle ptzWake{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    test::RecordingClient fake;
    core::ClientObject client{&fake, core::ClientReleaser(&ReleaseFake)};
    core::InstallSettings install;
    win::Guarded<core::ConnectionSettings> connection{std::in_place};
    NoObserver observer;
    core::ControlProperties properties{connection, observer};
    core::ConnectionStatus status{statusEvent};
    core::ServerInformation serverInfo;
    link::HostCallback host{this};
    test::RecordingPoster poster;
    test::RecordingEvents events;
    core::StatusStore lines;
    core::AlarmNotice notice;
    media::CBufferControl frames;
    media::CCalculateRate rates;
    media::ImageSize imageSize;
    media::VideoFormat videoFormat;
    // Shutdown sets this. A test may set it by hand to act a host that closes the control, and
    // must clear it before starting the link again.
    std::atomic<bool> closing{false};
    // Left empty, it counts as a cancelled login, because the wrapper given to the link then
    // answers false.
    std::function<bool()> logIn;  // the login dialog
    // The features' shares of the one-second timer.
    std::function<void()> keepAlive, everySecond;
    test::AudioParts audio{serverInfo, connection, frames};
    // The callbacks look at the std::function members when they are called, so a test can install
    // one after the link is built. Each is tested first, because calling an empty std::function
    // throws.
    link::ServerLink link{{client,    install,     connection,  properties,    status,   serverInfo, host,
                           poster,    events,      lines,       notice,        frames,   rates,      audio.channel,
                           imageSize, videoFormat, statusEvent, streamStopped, ptzReset, ptzWake,    closing},
                          {.keepAlive =
                               [this] {
                                   if (keepAlive) keepAlive();
                               },
                           .everySecond =
                               [this] {
                                   if (everySecond) everySecond();
                               },
                           .logIn = [this] { return logIn && logIn(); }}};
    LinkWindow window{link};
};

TEST_F(LinkTest, ConnectWaitsForALoginUnlessPasswordsAreDisabled) {
    connection.Lock()->current.host = L"10.0.0.1";
    // True does not mean that a link was opened: no "Connect" has reached the client at this
    // point.
    EXPECT_TRUE(link.Connect());
    EXPECT_EQ(Count("Connect"), 0u);
    EXPECT_EQ(link.StartConnect(), 0);
}

TEST_F(LinkTest, WithoutALoginTheDialogDecidesWhetherTheConnectGoesOn) {
    // The user name and password are empty, so the dialog has to supply them.
    connection.Lock()->current = {L"10.0.0.1", 4550, 5550, L"", L""};
    int shown = 0;
    logIn = [&] {
        ++shown;
        return false;  // cancelled
    };
    EXPECT_EQ(link.StartConnect(), 0);
    EXPECT_EQ(Count("Connect"), 0u);

    logIn = [&] {
        ++shown;
        auto settings = connection.Lock();
        settings->loggedIn = true;
        settings->current.userName = L"typed";
        return true;
    };
    // The settings are read after the dialog returns. A copy taken before it would send the empty
    // user name.
    EXPECT_EQ(link.StartConnect(), 1);
    EXPECT_EQ(fake.user, L"typed");  // what the login left

    // A host that closed the control while the dialog was open gets no connection.
    connection.Lock()->loggedIn = false;
    logIn = [&] {
        closing = true;
        return true;
    };
    // Removes the "Connect" of the accepted login, which the count below would otherwise include.
    fake.calls.clear();
    EXPECT_EQ(link.StartConnect(), 0);
    EXPECT_EQ(Count("Connect"), 0u);
    // The third handler does not count itself, so the total is the cancelled dialog plus the
    // accepted one.
    EXPECT_EQ(shown, 2);
    closing = false;
}

TEST_F(LinkTest, TheLoginsVersionCheckTellsThePageByAPostedMessage) {
    login::LoginSite& site = link.Site();
    // 5300 and 5299 lie on either side of the limit: the first passes without a message, the
    // second is refused and posts one.
    EXPECT_TRUE(site.CheckServerVersion(5300));
    EXPECT_TRUE(poster.Take().empty());
    EXPECT_FALSE(site.CheckServerVersion(5299));
    EXPECT_EQ(link.State().serverVersion, 5299);
    auto posted = poster.Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_OCX_OLD_SERVER);
    EXPECT_TRUE(events.fired.empty());
    // The check itself fires nothing. The refused version travels in wp, and OnOldServer turns it
    // into the second argument of the event.
    link.OnOldServer(posted[0].wp, 0);
    ASSERT_EQ(events.fired.size(), 1u);
    EXPECT_EQ(events.fired[0].id, EventId::OnInvalidVersion);
    EXPECT_EQ(events.fired[0].args, (std::vector<std::wstring>{L"8330", L"5299"}));
}

TEST_F(LinkTest, ConnectSequencePreparesTheClientAndOpensBothLinks) {
    AllowConnect();
    properties.Put<&PropertyValues::defaultCam>(2);
    connection.Lock()->camera = 1;
    // Drops whatever the set-up logged. The list below is compared whole, so it checks the order
    // of the calls and that no other call slips in.
    fake.calls.clear();
    EXPECT_EQ(link.StartConnect(), 1);

    EXPECT_EQ(fake.calls, (std::vector<std::string>{"SetMagicText", "SetLanMode", "Connect", "ConnectControl"}));
    EXPECT_EQ(fake.magicText, L"False");
    EXPECT_EQ(fake.host, L"http://cam.example:80/live");  // as stored, not reduced
    EXPECT_EQ(fake.commandPort, 4550);
    EXPECT_EQ(fake.dataPort, 5550);
    EXPECT_EQ(fake.camera, 1);
    EXPECT_EQ(fake.user, L"admin");
    EXPECT_EQ(fake.password, L"pw");
    EXPECT_EQ(link.State().serverIndex, 5);
    EXPECT_EQ(link.State().defaultCam, 2);
    EXPECT_FALSE(link.State().stopping);

    // A verified login hands over the installation's token, when it has one.
    link.SetMagicNum(1);
    link.StartConnect();
    EXPECT_EQ(fake.magicText, L"False");
    // The magic number is the same as in the connect before; the token is the only thing added, so
    // it alone turns "False" into the new text.
    install.verifiedLoginToken = L"%token%";
    link.StartConnect();
    EXPECT_EQ(fake.magicText, L"%token%");
}

TEST_F(LinkTest, DeviceModeOpensNoControlLink) {
    AllowConnect();
    // Planted before the connect: that 3 is still there afterwards shows that a connect in device
    // mode leaves the index alone.
    link.State().serverIndex = 3;
    connection.Lock()->device = {core::DeviceMode::Device, 0};
    fake.calls.clear();
    link.StartConnect();
    EXPECT_EQ(Count("ConnectControl"), 0u);
    EXPECT_EQ(link.State().serverIndex, 3);
}

TEST_F(LinkTest, EncipheredCredentialsAreDecodedAndBadOnesSentEmpty) {
    AllowConnect();
    // Setting a key is what turns decoding on. In the sequence test, which sets none, "admin" and
    // "pw" go out as stored.
    ASSERT_TRUE(link.State().credentialKey.Set(L"k"));
    // Consists of hex digits only, yet arrives as an empty password: text that cannot be decoded
    // is not sent on as it stands.
    connection.Lock()->current.password = std::wstring(200, L'0');
    link.StartConnect();
    EXPECT_EQ(fake.password, L"");
    EXPECT_NE(fake.user, L"admin");  // "admin" read as hex is not the plain text
}

TEST_F(LinkTest, PlayConnectsOnlyWhenIdle) {
    AllowConnect();
    link.PlayX();
    link.PlayX();
    // The second PlayX finds the link no longer idle and opens nothing, or the count would be 2.
    EXPECT_EQ(Count("Connect"), 1u);
    EXPECT_TRUE(link.IsPlay());
}

TEST_F(LinkTest, DeviceTypes) {
    // 4000 switches to device mode, moves the retry interval to 40 and sends command 41 with
    // parameter 1.
    EXPECT_TRUE(link.SetCntDeviceType(4000));
    EXPECT_EQ(link.GetSVRType(), 1);
    EXPECT_EQ(connection.Lock()->device.mode, core::DeviceMode::Device);
    EXPECT_EQ(properties.Values().retryInterval, 40);
    ASSERT_EQ(fake.commands.size(), 1u);
    EXPECT_EQ(fake.commands[0].command, 41);
    EXPECT_EQ(fake.commands[0].param, 1u);

    // A refused type changes nothing: the reported type stays 1 and no second command is sent.
    EXPECT_FALSE(link.SetCntDeviceType(2));
    EXPECT_EQ(link.GetSVRType(), 1);
    EXPECT_EQ(fake.commands.size(), 1u);

    // Zero goes back to server mode with command 42. The retry interval is not put back and stays
    // at 40.
    EXPECT_TRUE(link.SetCntDeviceType(0));
    EXPECT_EQ(link.GetSVRType(), -1);
    EXPECT_EQ(connection.Lock()->device.mode, core::DeviceMode::Server);
    EXPECT_EQ(properties.Values().retryInterval, 40);
    EXPECT_EQ(fake.commands.back().command, 42);

    EXPECT_TRUE(link.SetCntDeviceType(4002));
    EXPECT_EQ(fake.commands.back().param, 0u);

    // With an access point set, command 173 goes out ahead of the type. It carries the id negated
    // in the camera field, so 2 becomes -2.
    link.State().accessPointId = 2;
    fake.commands.clear();
    link.SetCntDeviceType(45);
    ASSERT_EQ(fake.commands.size(), 2u);
    EXPECT_EQ(fake.commands[0], (test::SentCommand{-1, -2, 173, 0}));
    EXPECT_EQ(fake.commands[1].param, 45u);
}

TEST_F(LinkTest, DisconnectStopsTheStreamAndEndsTheGuestLimit) {
    // The guest count, the frame buffer and the lost-video flag are filled in beforehand so that
    // the resets checked below have something to undo.
    link.State().guestCountDown = 12;
    frames.Lock().AddBuffer(2, 2, nullptr, SYSTEMTIME{});
    link.State().videoLost[3] = 1;
    fake.calls.clear();
    EXPECT_TRUE(link.Disconnect());
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"IODisconnect", "Disconnect"}));
    EXPECT_EQ(link.State().serverIndex, -1);
    EXPECT_EQ(link.GetCountDownTime(), core::kNoGuestLimit);
    EXPECT_EQ(status.Code(), StatusCode::Stopped);
    EXPECT_TRUE(link.State().stopping);
    EXPECT_EQ(frames.Lock().GetCount(), 0);
    EXPECT_EQ(link.State().videoLost[3], 0);
    // A wait of 0 ms only asks whether the event is set, and since ptzReset is manual-reset the
    // look does not clear it.
    EXPECT_EQ(::WaitForSingleObject(ptzReset.Get(), 0), WAIT_OBJECT_0);
}

TEST_F(LinkTest, TheRebootCommandGoesToCameraZeroAndTheControlStops) {
    link.State().guestCountDown = 12;
    fake.commands.clear();
    fake.calls.clear();
    // The 3 arrives as the server of the command, while the 99 is dropped in favour of camera 0.
    EXPECT_EQ(link.SendVSRebootCMD(3, 99), 0);
    ASSERT_FALSE(fake.commands.empty());
    EXPECT_EQ(fake.commands[0], (test::SentCommand{3, 0, 148, 0}));
    // Front and back of the log give the order: the command has to leave while the link still
    // stands, ahead of the disconnect.
    EXPECT_EQ(fake.calls.front(), "SendCommand");
    EXPECT_EQ(fake.calls.back(), "Disconnect");
    EXPECT_EQ(status.Code(), StatusCode::Stopped);
    EXPECT_EQ(link.GetCountDownTime(), core::kNoGuestLimit);
}

TEST_F(LinkTest, TheServerChangeNoticeWaitsWhileAFirmwareUpgradeRuns) {
    status.Set(StatusCode::NewFrame, 0);
    link.State().upgradeInProgress = true;  // the upgrade itself makes the device announce a change
    // The same call is made again below, so the flag alone decides whether the status turns to
    // FirmwareUpdate.
    link.OnServerChange(20, 0);
    EXPECT_EQ(status.Code(), StatusCode::NewFrame);
    link.State().upgradeInProgress = false;
    link.OnServerChange(20, 0);
    EXPECT_EQ(status.Code(), StatusCode::FirmwareUpdate);
}

TEST_F(LinkTest, DisconnectAfterAServerSwitchInDeviceModeRestoresTheChosenServer) {
    {
        // Scoped so that the lock is given back before DisconnectCore changes the same settings.
        auto settings = connection.Lock();
        settings->device = {core::DeviceMode::Device, 0};
        settings->current.host = L"old";
        settings->alternate = {L"new", 1, 2, L"u", L"p"};
        settings->serverSwitched = true;
    }
    link.DisconnectCore();
    auto settings = connection.Lock();
    EXPECT_EQ(settings->current.host, L"new");
    EXPECT_FALSE(settings->serverSwitched);
}

TEST_F(LinkTest, TeardownDisconnectsThenReleasesOnce) {
    fake.calls.clear();
    EXPECT_TRUE(link.Shutdown());
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"IODisconnect", "Disconnect", "Release"}));
    EXPECT_TRUE(closing);
    EXPECT_FALSE(client);
    fake.calls.clear();
    // A second Shutdown still answers true. Neither it nor the timer or a connect after it reaches
    // a client, since the client object is empty by now.
    EXPECT_TRUE(link.Shutdown());
    link.OnTimer();
    link.Connect();
    EXPECT_TRUE(fake.calls.empty());
}

// The library frees the server description with the client object and need not report the
// stream's end first: nothing may read the record from the release on.
TEST_F(LinkTest, TeardownLetsGoOfTheServerRecordBeforeTheLibraryFreesIt) {
    test::TestServer server(2);
    server.cameras[1].audioPresent = 1;
    server.cameras[1].deviceType = 51;
    serverInfo.Attach([&](core::ServerInformation::Record& record) { record = &server.info; });
    connection.Lock()->loggedIn = true;
    // Shows that the record can be read beforehand; without this the empty answers below would
    // prove nothing. Camera indexes start at 0, so index 1 is "Camera 2".
    ASSERT_EQ(link.GetCamName(1), L"Camera 2");

    fake.calls.clear();
    link.Shutdown();  // the fake's Disconnect reports nothing, as a dropped report would leave it
    // The plain "Release" means that ReleaseFake found no record attached, so it was let go before
    // the release and not merely by the end of Shutdown.
    EXPECT_EQ(fake.calls.back(), "Release");
    EXPECT_EQ(link.GetCamName(1), L"");
    EXPECT_EQ(link.GetCamCount(), 0);
    EXPECT_EQ(link.GetValidAudio(), 0);
    EXPECT_EQ(link.GetCameraDeviceType(0, 1, 0), 0);
}

TEST_F(LinkTest, TheWatchdogReconnectsAStalledStream) {
    AllowConnect();
    properties.Put<&PropertyValues::retryInterval>(20);
    status.Set(StatusCode::NewFrame, 0);
    fake.calls.clear();
    // Seventeen ticks without a new frame are enough to trip the watchdog at this interval and too
    // few to trip it twice, so both counts are exactly 1.
    for (int i = 0; i < 17; ++i)
        link.OnTimer();
    EXPECT_EQ(Count("Disconnect"), 1u);
    EXPECT_EQ(Count("Connect"), 1u);
    EXPECT_EQ(status.Code(), StatusCode::Reconnecting);
}

// What the control holds is kept alive before the watchdog may drop the stream, in the same
// tick; the other periodic work comes after it.
TEST_F(LinkTest, TheKeepAlivesComeBeforeTheWatchdogsDisconnectAndTheRestAfterIt) {
    AllowConnect();
    properties.Put<&PropertyValues::retryInterval>(20);
    status.Set(StatusCode::NewFrame, 0);
    keepAlive = [&] { fake.calls.push_back("keepAlive"); };
    everySecond = [&] { fake.calls.push_back("everySecond"); };
    // The test does not fix which tick disconnects. The log is cleared before each tick and the
    // loop stops at the first "Disconnect", so the log then holds that tick alone; 20 bounds the
    // search.
    for (int i = 0; i < 20 && Count("Disconnect") == 0; ++i) {
        fake.calls.clear();
        link.OnTimer();
    }
    ASSERT_EQ(Count("Disconnect"), 1u);
    EXPECT_EQ(fake.calls.front(), "keepAlive");
    EXPECT_EQ(fake.calls.back(), "everySecond");
}

TEST_F(LinkTest, TheGuestLimitCountsDownThroughTheTimer) {
    link.State().guestCountDown = 1;
    for (int i = 0; i < 6; ++i)
        link.OnTimer();
    std::vector<EventId> ids = events.Ids();
    // Compared as a whole list: five CountDown events, then one time-out. A CountDown after the
    // time-out would fail here.
    EXPECT_EQ(ids, (std::vector<EventId>{EventId::CountDown, EventId::CountDown, EventId::CountDown, EventId::CountDown,
                                         EventId::CountDown, EventId::OnGuestTimeOut}));
    EXPECT_EQ(status.Code(), StatusCode::TimeLimitReached);
}

TEST_F(LinkTest, LoginFailureFiresTheExtraEventFirstAndStopsWhenTheHandlerCloses) {
    link.State().serverIndex = 4;
    link.OnLoginFail(0, 0);
    ASSERT_EQ(events.fired.size(), 2u);
    EXPECT_EQ(events.fired[0].id, EventId::v82ExtraEvent);
    // The leading 4 is the server index set at the start of the test.
    EXPECT_EQ(events.fired[0].args, (std::vector<std::wstring>{L"4", L"1", L"0", L"", L"0", L"0"}));
    EXPECT_EQ(events.fired[1].id, EventId::OnLoginFail);

    // After a switch through the server list the next connect asks for a login again.
    properties.Store<&PropertyValues::disablePwd>(true);
    // An ordinary failure leaves disablePwd alone; the code for a failure after a switch clears
    // it.
    link.OnLoginFail(0, 0);
    EXPECT_TRUE(properties.Values().disablePwd);
    link.OnLoginFail(link::kLoginFailAfterSwitch, 0);
    EXPECT_FALSE(properties.Values().disablePwd);

    // A page that releases the control from the first handler gets no second event.
    events.fired.clear();
    // Shutdown runs inside the first event, so the link has to look at its state again after
    // firing and before it goes on to OnLoginFail.
    events.onFire = [&](const test::Fired&) { link.Shutdown(); };
    link.OnLoginFail(0, 0);
    EXPECT_EQ(events.fired.size(), 1u);
}

TEST_F(LinkTest, InvalidVersionShowsItsNoticeAndReportsBothVersions) {
    link.OnInvalidVersion(7000, 0);
    EXPECT_EQ(status.Get().code, StatusCode::InvalidVersion);
    EXPECT_EQ(status.Get().value, 7000);
    ASSERT_EQ(events.fired.size(), 1u);
    EXPECT_EQ(events.fired[0].args, (std::vector<std::wstring>{L"8330", L"7000"}));
}

// The page is told the codec the server last announced, and codec 3 until it announces one.
TEST_F(LinkTest, CurrentImageSizeReportsTheAnnouncedCodec) {
    imageSize.Update({704, 480});
    link.OnCurrentImageSize(0, 0);
    link.OnVideoCodecChanged(15, 0);
    link.OnCurrentImageSize(0, 0);
    // Two events for three calls: OnVideoCodecChanged fires nothing itself and only changes the
    // third argument of the next size report.
    ASSERT_EQ(events.fired.size(), 2u);
    EXPECT_EQ(events.fired[0].id, EventId::v82CurrentImageSize);
    EXPECT_EQ(events.fired[0].args, (std::vector<std::wstring>{L"704", L"480", L"3", L"0"}));
    EXPECT_EQ(events.fired[1].args, (std::vector<std::wstring>{L"704", L"480", L"15", L"0"}));
}

TEST_F(LinkTest, ACameraNeverReadyStopsTheStreamOnce) {
    fake.calls.clear();
    for (int i = 0; i < 501; ++i)
        link.OnCameraNotReady(0, 0);
    EXPECT_EQ(Count("Disconnect"), 1u);
    // The counter is back at 0 after the last call, so the stop falls on the 501st notice. Had it
    // come sooner, the remaining notices would have counted up again.
    EXPECT_EQ(link.State().cameraNotReady, 0);
    EXPECT_EQ(events.fired.size(), 501u);
}

TEST_F(LinkTest, LoginGuidsThatDoNotFitAreRefused) {
    // 39 characters are accepted and 40 are refused, and the refusal leaves the current settings
    // without a guid.
    EXPECT_FALSE(link.LoginByGuid(std::wstring(40, L'a'), 0, 0));
    EXPECT_EQ(connection.Lock()->current.guid.text[0], '\0');
    EXPECT_TRUE(link.LoginByGuid(std::wstring(39, L'a'), 0, 0));
    EXPECT_EQ(std::string(connection.Lock()->alternate.guid.text), std::string(39, 'a'));
    link.State().loginDone = true;
    // Once the login is done the call still answers true, but "b" is stored in neither place: the
    // alternate settings keep the earlier guid.
    EXPECT_TRUE(link.LoginByGuid(L"b", 0, 0));
    EXPECT_EQ(connection.Lock()->current.guid.text[0], '\0');
    EXPECT_EQ(connection.Lock()->alternate.guid.text[0], 'a');
}

// A device that answers one probe on a loopback port.
class ProbedDevice {
  public:
    ProbedDevice() {
        // Port 0 lets the system choose a free port, which Port() passes on. The listener is open
        // before the thread starts, so a probe can connect straight away.
        EXPECT_EQ(win::Listener::Open(L"127.0.0.1", 0, listener_), 0);
        thread_ = std::thread([this] {
            // The limit lets the thread end when no probe comes; without it the join in the
            // destructor would hang.
            if (::WaitForSingleObject(listener_.AcceptEvent(), 5000) != WAIT_OBJECT_0) return;
            win::Connection peer = listener_.Accept();
            // The third and fourth words, 4001 and 8300, come back as arguments of the SvrType
            // event.
            const uint32_t words[] = {0x62526F4B, 0, 4001, 8300};
            peer.Send({reinterpret_cast<const uint8_t*>(words), sizeof words}, 1000, nullptr);
            // The accepted connection lives until the lambda ends, so this pause holds it open
            // while the probe reads.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        });
    }
    // Destroying a joinable std::thread ends the program. The join also keeps the listener in
    // place for as long as the thread uses it.
    ~ProbedDevice() { thread_.join(); }
    uint16_t Port() const { return listener_.Port(); }

  private:
    win::Winsock winsock_;
    win::Listener listener_;
    std::thread thread_;
};

TEST_F(LinkTest, TheProbeSetsTheDeviceModeAndFiresSvrType) {
    ProbedDevice device;
    AllowProbedConnect(device.Port());
    // Stays empty until an event arrives, so a missing event fails the comparison below.
    std::optional<core::DeviceMode> modeInHandler;
    events.onFire = [&](const test::Fired&) { modeInHandler = connection.Lock()->device.mode; };
    // 1 means that the connect is under way. "Connect" is logged only after the probe's answer has
    // been pumped through the window.
    EXPECT_EQ(link.StartConnect(), 1);
    ASSERT_TRUE(window.PumpUntil([&] { return Count("Connect") == 1; }));
    EXPECT_EQ(modeInHandler, core::DeviceMode::Server) << "the page hears of the answer before it is applied";

    EXPECT_EQ(connection.Lock()->device.mode, core::DeviceMode::Device);  // a device answered
    ASSERT_FALSE(events.fired.empty());
    EXPECT_EQ(events.fired[0].id, EventId::SvrType);
    EXPECT_EQ(events.fired[0].args, (std::vector<std::wstring>{L"1", L"8300", L"4001", L"0"}));
    EXPECT_EQ(Count("Connect"), 1u);
    EXPECT_EQ(Count("ConnectControl"), 0u);
}

TEST_F(LinkTest, APageThatClosesTheControlInSvrTypeStopsTheConnect) {
    ProbedDevice device;
    AllowProbedConnect(device.Port());
    events.onFire = [&](const test::Fired&) { link.Shutdown(); };
    link.StartConnect();
    ASSERT_TRUE(window.PumpUntil([&] { return !events.fired.empty(); }));
    // "Release" as the last entry shows that nothing touched the client after the handler had
    // closed the control.
    EXPECT_EQ(fake.calls.back(), "Release");
    EXPECT_EQ(Count("Connect"), 0u);
}

// A server that accepts connections and never says a word.
class SilentServer {
  public:
    SilentServer() : stop_(win::MakeEvent()) {
        EXPECT_EQ(win::Listener::Open(L"127.0.0.1", 0, listener_), 0);
        thread_ = std::thread([this] {
            // Keeps accepted connections open until the thread ends. Closing them would give the
            // probe an early end instead of silence.
            std::vector<win::Connection> held;
            // The stop event comes first because the wait reports the lowest signalled index, so a
            // stop wins over a connection arriving at the same time.
            const HANDLE handles[2] = {stop_.Get(), listener_.AcceptEvent()};
            while (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
                held.push_back(listener_.Accept());
        });
    }
    ~SilentServer() {
        ::SetEvent(stop_.Get());
        // The thread waits without a time limit, so the stop event has to be set before this join.
        thread_.join();
    }
    uint16_t Port() const { return listener_.Port(); }

  private:
    win::Winsock winsock_;
    win::UniqueHandle stop_;
    win::Listener listener_;
    std::thread thread_;
};

TEST_F(LinkTest, AConnectReturnsAtOnceAndTheWindowIsFreeWhileTheProbeWaits) {
    SilentServer server;
    AllowProbedConnect(server.Port());
    EXPECT_TRUE(link.Connect());
    EXPECT_EQ(Count("Connect"), 0u) << "the links are opened once the probe has its answer";
    EXPECT_EQ(status.Code(), StatusCode::Connecting);

    ::PostMessageW(window.Hwnd(), kMark, 0, 0);
    ASSERT_TRUE(window.PumpUntil([&] { return window.marks == 1; }));
    EXPECT_EQ(Count("Connect"), 0u) << "the window's message was handled while the probe waited";

    // The probe gives up on the silent server, and the connect goes on without a server type.
    ASSERT_TRUE(window.PumpUntil([&] { return Count("Connect") == 1; }));
    // Without an answer the mode stays Server, in which the control link is opened as well; an
    // answering device gets none.
    EXPECT_EQ(Count("ConnectControl"), 1u);
    EXPECT_TRUE(events.fired.empty());
    EXPECT_EQ(connection.Lock()->device.mode, core::DeviceMode::Server);
}

TEST_F(LinkTest, ClosingWhileTheProbeWaitsIsQuickAndNothingFollows) {
    SilentServer server;
    AllowProbedConnect(server.Port());
    link.StartConnect();
    // Gives the probe time to get under way, so that Shutdown meets it in the middle of its wait.
    window.PumpFor(200ms);
    const auto start = std::chrono::steady_clock::now();
    link.Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    window.PumpFor(2500ms);  // beyond the probe's time-out
    EXPECT_EQ(Count("Connect"), 0u);
    EXPECT_TRUE(events.fired.empty());
}

TEST_F(LinkTest, ADisconnectWhileTheProbeWaitsEndsTheConnect) {
    SilentServer server;
    AllowProbedConnect(server.Port());
    link.StartConnect();
    link.Disconnect();
    EXPECT_EQ(status.Code(), StatusCode::Stopped);
    window.PumpFor(2500ms);
    EXPECT_EQ(Count("Connect"), 0u);
    // Looked at again after the pumping, because a late end of the probe must not replace the
    // Stopped status.
    EXPECT_EQ(status.Code(), StatusCode::Stopped);
}

TEST_F(LinkTest, ASecondConnectWhileTheProbeWaitsStartsOverWithTheNewSettings) {
    SilentServer silent;
    ProbedDevice device;
    AllowProbedConnect(silent.Port());
    link.StartConnect();
    connection.Lock()->current.commandPort = device.Port();
    link.StartConnect();

    ASSERT_TRUE(window.PumpUntil([&] { return Count("Connect") == 1; }));
    window.PumpFor(2500ms);  // the first probe's time-out passes: it opens nothing
    EXPECT_EQ(Count("Connect"), 1u);
    // The port tells which attempt went through: the device's, and not the silent server's.
    EXPECT_EQ(fake.commandPort, device.Port());
    ASSERT_EQ(events.fired.size(), 1u);
    EXPECT_EQ(events.fired[0].id, EventId::SvrType);
}

TEST_F(LinkTest, AnUnresolvableNameEndsInTheCannotConnectNotice) {
    // The client library itself, on a window made again, as the control makes one.
    core::ClientLibrary library;
    ASSERT_TRUE(library);
    link.Shutdown();
    client = library.CreateClient();
    ASSERT_TRUE(client);
    // Shutdown left this set, and the link is about to be started again with a new client.
    closing = false;
    link.Start(nullptr, {});
    std::vector<PrivateMessage> posted;
    // Adds to the list on each pump round, so a message seen in an earlier round is still found in
    // a later one.
    auto heard = [&](PrivateMessage message) {
        for (PrivateMessage m : poster.Messages())
            posted.push_back(m);
        return std::find(posted.begin(), posted.end(), message) != posted.end();
    };

    // The .invalid top-level domain is reserved and never resolves in the public DNS, so the test
    // does not depend on a real host.
    AllowProbedConnect(4550, L"no-such-host.invalid");
    EXPECT_EQ(link.StartConnect(), 1);
    // The notice thread shows the notice and has OnCntConnect fired.
    EXPECT_TRUE(window.PumpUntil([&] { return heard(WM_OCX_CNT_CONNECT); }));
    EXPECT_EQ(status.Code(), StatusCode::CannotConnect);
    EXPECT_FALSE(link.IsPlay());
    EXPECT_TRUE(events.fired.empty()) << "no SvrType";

    const auto start = std::chrono::steady_clock::now();
    // The library is a local of this test and goes before the fixture does, so the client it made
    // has to be released here.
    link.Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

}  // namespace
