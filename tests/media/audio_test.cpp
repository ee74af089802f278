/*
 * Drives an AudioChannel with a recording client and a recording site around it, then compares the
 * strings, event codes and message boxes those two collected. The fixture's fields are the knobs:
 * a test changes the camera, version, right or clock, and the next call on the channel sees the
 * new answer. Outside device mode a switch reaches the client's SetAudio or SetMicrophone; in
 * device mode it goes through the site's SendSwitch. Time is a plain counter moved by hand, so
 * data rates come out exact. The last tests add the volume popup over real windows of the test
 * thread, where posted messages must be pumped before the result can be read.
 */
#include "media/audio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/private_messages.h"
#include "media_ids.h"
#include "support/null_client.h"
#include "win/window.h"

namespace {

using media::AudioChannel;
using media::AudioDirection;
using streamclient::InfoCode;

// Records the audio requests; SetAudio and SetMicrophone answer as `accept` says, and the
// microphone byte count is `sent`, once per query.
class AudioClient final : public test::NullClient {
  public:
    // Kept in order of arrival, so comparing the whole vector also shows that no further request
    // was made.
    std::vector<std::string> calls;
    streamclient::AudioStartRequest lastRequest{};
    bool accept = true;
    uint32_t sent = 0;

    BOOL SetAudio(BOOL on, const streamclient::AudioStartRequest* request) noexcept override {
        calls.push_back(on ? "listen on" : "listen off");
        // A null request leaves the earlier one in place, so a test can still inspect what the
        // start passed.
        if (request) lastRequest = *request;
        return accept;
    }
    // Port and version go into the text because start and stop differ in them: "talk 1 6550 8300"
    // for a start, "talk 0 0 8300" for a stop.
    BOOL SetMicrophone(int, BOOL on, int port, int version, int, int) noexcept override {
        calls.push_back("talk " + std::to_string(on) + " " + std::to_string(port) + " " + std::to_string(version));
        return accept;
    }
    // Only the byte count query with a buffer to fill gets an answer; other commands return 0 and
    // leave no entry in `calls`.
    std::uint8_t SendCommand(int index, int camera, int command, std::uint32_t, void* data) noexcept override {
        if (command != streamclient::ToCommand(InfoCode::MicrophoneByteCount) || !data) return 0;
        calls.push_back("count " + std::to_string(index) + " " + std::to_string(camera));
        *static_cast<uint32_t*>(data) = sent;
        return 1;
    }
};

// Stands for the control around the channel. The plain fields decide its answers and the vectors
// keep what the channel did with them.
class RecordingSite final : public media::AudioSite {
  public:
    AudioClient client;
    bool hasClient = true;
    // Differs from the camera numbers in use, so swapped arguments would show: "setinfo 33 3 0" is
    // server 3, camera 0.
    int32_t serverIndex = 3;
    // Above 7100, so by default a talk-back start outside device mode asks for the microphone
    // right first.
    int32_t version = 8300;
    int32_t audioPort = 6550;
    bool playing = true;
    bool right = true;
    bool switchAccepted = true;
    // Makes FireAudioError set `closing`, which plays a container that closes the control from
    // inside its event handler.
    bool closeOnEvent = false;
    bool closing = false;
    std::vector<std::string> sent;  // switches and volumes, and the rights asked for
    std::vector<int16_t> events;
    std::vector<std::pair<std::wstring, std::wstring>> boxes;
    int hides = 0;

    // The site keeps ownership of the client. Null stands for a control that has no client object.
    streamclient::WebCamClient* Client() noexcept override { return hasClient ? &client : nullptr; }
    int32_t ServerIndex() noexcept override { return serverIndex; }
    int32_t ServerVersion() noexcept override { return version; }
    int32_t AudioDataPort() noexcept override { return audioPort; }
    bool IsPlaying() noexcept override { return playing; }
    // Fills the host and two ports only. The audio port, camera and audio mode that the first test
    // finds in the request are put there by the channel.
    void DescribeConnection(streamclient::AudioStartRequest& request) override {
        std::strcpy(request.host, "10.1.2.3");
        request.commandPort = 4550;
        request.dataPort = 5550;
    }
    // Logs the question as well as answering it, so a test can tell "not asked" from "asked and
    // granted".
    bool HasMicrophoneRight(int32_t index) override {
        sent.push_back("right " + std::to_string(index));
        return right;
    }
    // Logged before the answer is given, so a refused switch still appears in `sent`.
    bool SendSwitch(InfoCode code, int32_t index, int32_t camera) override {
        sent.push_back("setinfo " + std::to_string(streamclient::ToCommand(code)) + " " + std::to_string(index) + " " +
                       std::to_string(camera));
        return switchAccepted;
    }
    void SendVolume(InfoCode code, int32_t index, int32_t camera, int32_t volume) override {
        sent.push_back("volume " + std::to_string(streamclient::ToCommand(code)) + " " + std::to_string(index) + " " +
                       std::to_string(camera) + " " + std::to_string(volume));
    }
    // An unlisted key comes back as itself, which lets tests compare captions with key names. The
    // two short texts combine with a count of 5 into "Too many (Max: 5)".
    std::wstring Text(std::wstring_view key) override {
        if (key == L"IDS_VS_CNT_CONNECT_AUDSERVER") return connectText;
        if (key == L"IDS_TOMANYUSER") return L"Too many";
        if (key == L"IDS_MAXUSERS") return L"Max";
        return std::wstring(key);
    }
    void ShowMessage(std::wstring_view text, std::wstring_view caption) override {
        boxes.emplace_back(std::wstring(text), std::wstring(caption));
    }
    void FireAudioError(int16_t type) override {
        events.push_back(type);
        if (closeOnEvent) closing = true;
    }
    bool IsClosing() noexcept override { return closing; }
    void HideRateDialogs() noexcept override { ++hides; }
    // Kept apart from `sent`, so the order of state changes can be compared without the commands
    // between them.
    void TellAudioState(media::AudioDirection direction, bool on) noexcept override {
        told.emplace_back(direction, on);
    }
    std::vector<std::pair<media::AudioDirection, bool>> told;

    // Names the default audio port twice. With audioPort at 7000 the box must read "Open port 7000
    // (7000).", so both places have to be replaced.
    std::wstring connectText = L"Open port 6550 (6550).";
};

// A server with two cameras: camera 0 has audio and a microphone, camera 1 neither.
class AudioTest : public ::testing::Test {
  protected:
    AudioTest() {
        cameras[0].audioPresent = 1;
        cameras[0].microphonePresent = 1;
        record.cameraCount = 2;
        record.cameras = cameras;
        // The callback points the slot at the fixture's own record, so later edits to `cameras`
        // are visible through it. serverInfo.Clear() takes the description away again.
        serverInfo.Attach([&](core::ServerInformation::Record& slot) { slot = &record; });
        auto settings = connection.Lock();
        settings->loggedIn = true;
    }

    // The lock lasts only until the return, so it is not held while the test goes on to call the
    // channel.
    void UseCamera(int camera, core::CameraList list = core::CameraList::First) {
        auto settings = connection.Lock();
        settings->camera = static_cast<int16_t>(camera);
        settings->cameraList = list;
    }
    void UseDeviceMode() { connection.Lock()->device = {core::DeviceMode::Device, 4001}; }
    std::vector<std::string>& Calls() { return site.client.calls; }

    streamclient::CameraEntry cameras[2]{};
    streamclient::ServerInfo record{};
    core::ServerInformation serverInfo;
    win::Guarded<core::ConnectionSettings> connection{std::in_place};
    media::CBufferControl frames;
    std::atomic<bool> closing{false};
    media::ViewState view{closing};
    // The popup reads this through a lambda at the time of use, so VolumePopupTest can set it
    // after the popup object exists.
    HWND controlWindow = nullptr;  // what the popup posts to
    media::CVolumnDlg popup{{.look = {.text = [](std::wstring_view key) { return std::wstring(key); }},
                             .control = [this] { return controlWindow; },
                             .openAudioSettings = {}}};
    RecordingSite site;
    // The channel reads it through the lambda below. Being 32 bits wide and unsigned, it wraps to
    // 0 as a tick count does.
    uint32_t now = 1000;
    // Declared last because it is built from the members above: they must exist before it and are
    // destroyed after it.
    AudioChannel audio{{site, serverInfo, connection, frames, view, popup, [this] { return now; }}};
};

TEST_F(AudioTest, ListeningStartsOnceWithTheRequestAndStopsOnce) {
    UseCamera(0);
    // Not the default 6550, so the request can only have got 7000 by asking the site.
    site.audioPort = 7000;
    // Must precede the start, since the mode travels in the start request.
    audio.SetAudioMode(2);
    std::vector<uint8_t> pixels(4 * 4 * 3, 1);
    // One 4 by 4 frame of three bytes per pixel goes into the queue; without it, the count of 0
    // after the start would prove nothing.
    frames.Lock().AddBuffer(4, 4, pixels.data(), SYSTEMTIME{});

    EXPECT_TRUE(audio.StartAudio());
    EXPECT_TRUE(audio.IsAudioPlay());
    EXPECT_TRUE(view.listening);
    EXPECT_EQ(frames.Lock().GetCount(), 0);  // the queue was emptied
    const auto& request = site.client.lastRequest;
    EXPECT_STREQ(request.host, "10.1.2.3");
    EXPECT_EQ(request.commandPort, 4550);
    EXPECT_EQ(request.dataPort, 5550);
    EXPECT_EQ(request.audioPort, 7000);
    EXPECT_EQ(request.camera, 0);
    EXPECT_EQ(request.audioMode, 2);

    EXPECT_FALSE(audio.StartAudio());  // already on: nothing sent
    EXPECT_TRUE(audio.StopAudio());
    EXPECT_FALSE(audio.StopAudio());  // already off: nothing sent
    EXPECT_EQ(Calls(), (std::vector<std::string>{"listen on", "listen off"}));
    EXPECT_FALSE(audio.IsAudioPlay());
    EXPECT_FALSE(view.listening);
}

TEST_F(AudioTest, ACameraWithoutTheDirectionStartsNothing) {
    struct Case {
        const char* what;
        int camera;
        core::CameraList list;
        bool withRecord;
    };
    // Camera 5 lies past the two in the record, and camera 0 of the second list is refused
    // although camera 0 of the first has both directions. The case without a record must stay
    // last, because nothing attaches the record again after Clear.
    const Case cases[] = {
        {"no audio", 1, core::CameraList::First, true},
        {"beyond the list", 5, core::CameraList::First, true},
        {"second list", 0, core::CameraList::Second, true},
        {"no server information", 0, core::CameraList::First, false},
    };
    for (const Case& c : cases) {
        UseCamera(c.camera, c.list);
        if (!c.withRecord) serverInfo.Clear();
        EXPECT_FALSE(audio.StartAudio()) << c.what;
        EXPECT_FALSE(audio.StartMicrophone()) << c.what;
        EXPECT_FALSE(audio.StopAudio()) << c.what;
        // The two stops answer differently when there is nothing to stop: StopAudio gives false,
        // StopMicrophone true. Neither sends a request.
        EXPECT_TRUE(audio.StopMicrophone()) << c.what;
        EXPECT_FALSE(audio.IsAudioPlay() || audio.IsMicPlay()) << c.what;
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(site.sent.empty());
}

TEST_F(AudioTest, ADirectionTheLibraryDidNotStartStaysOff) {
    UseCamera(0);
    site.client.accept = false;
    EXPECT_FALSE(audio.StartAudio());
    EXPECT_FALSE(audio.StartMicrophone());
    EXPECT_FALSE(audio.IsAudioPlay() || audio.IsMicPlay());
    // Client() now returns null, and a start has to report failure instead of calling through it.
    site.hasClient = false;
    EXPECT_FALSE(audio.StartAudio());
    EXPECT_FALSE(audio.StartMicrophone());
}

TEST_F(AudioTest, TalkBackAsksForTheRightOnlyAfterVersion7100) {
    struct Case {
        int32_t version;
        bool right;
        bool started;
        bool asked;
    };
    // At 7100 the start succeeds although the right is denied, because it is not consulted. 7101
    // is the first version that asks, and at 8300 the denial stops the start with a box.
    for (const Case c :
         {Case{7100, false, true, false}, Case{7101, true, true, true}, Case{8300, false, false, true}}) {
        UseCamera(0);
        site.version = c.version;
        site.right = c.right;
        // One channel serves all three cases, so the logs are emptied to leave only this case's
        // entries.
        site.sent.clear();
        site.boxes.clear();
        Calls().clear();
        EXPECT_EQ(audio.StartMicrophone(), c.started) << c.version;
        EXPECT_EQ(audio.IsMicPlay(), c.started) << c.version;
        // Outside device mode the switches go to the client, so an entry in `sent` here can only
        // be the question about the right.
        EXPECT_EQ(!site.sent.empty(), c.asked) << c.version;
        if (c.started) {
            EXPECT_EQ(Calls(), (std::vector<std::string>{"talk 1 6550 " + std::to_string(c.version)}));
            EXPECT_TRUE(audio.StopMicrophone());
            EXPECT_EQ(Calls().back(), "talk 0 0 " + std::to_string(c.version));
        } else {
            EXPECT_TRUE(Calls().empty());
            ASSERT_EQ(site.boxes.size(), 1u);
            EXPECT_EQ(site.boxes[0].first, L"IDS_2AUDIO_NO_PRIVILEGE");
            EXPECT_EQ(site.boxes[0].second, L"IDS_MV_MICROPHONE");
        }
    }
}

TEST_F(AudioTest, DeviceModeSwitchesByGenericCommandsAndTheDisconnectHasItsOwn) {
    UseCamera(0);
    UseDeviceMode();
    // With this version and no right, a start outside device mode would be refused, so the
    // successes below show that device mode skips the check.
    site.version = 9000;
    site.right = false;  // devices are not asked
    EXPECT_TRUE(audio.StartAudio());
    EXPECT_TRUE(audio.StartMicrophone());
    EXPECT_TRUE(audio.StopMicrophone());
    EXPECT_TRUE(audio.StartMicrophone());
    audio.StopForDisconnect();
    // Listening uses 33 for on and 34 for off. Talk-back uses 92 for on and 93 for an ordinary
    // stop, but 217 when StopForDisconnect ends it. The disconnect stops talk-back before
    // listening.
    EXPECT_EQ(site.sent, (std::vector<std::string>{"setinfo 33 3 0", "setinfo 92 3 0", "setinfo 93 3 0",
                                                   "setinfo 92 3 0", "setinfo 217 3 0", "setinfo 34 3 0"}));
    using D = media::AudioDirection;
    EXPECT_EQ(site.told, (std::vector<std::pair<D, bool>>{{D::Speaker, true},
                                                          {D::Microphone, true},
                                                          {D::Microphone, false},
                                                          {D::Microphone, true},
                                                          {D::Microphone, false},
                                                          {D::Speaker, false}}))
        << "the stream-settings window hears of every change";
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(audio.IsAudioPlay() || audio.IsMicPlay());
}

TEST_F(AudioTest, ADeviceThatRefusesTheSwitchLeavesTheDirectionOff) {
    UseCamera(0);
    UseDeviceMode();
    site.switchAccepted = false;
    EXPECT_FALSE(audio.StartAudio());
    EXPECT_FALSE(audio.StartMicrophone());
    EXPECT_FALSE(audio.IsAudioPlay() || audio.IsMicPlay());
    // Both switches were tried, and no "off" follows them, since a refused start leaves nothing to
    // undo.
    EXPECT_EQ(site.sent, (std::vector<std::string>{"setinfo 33 3 0", "setinfo 92 3 0"}));
}

TEST_F(AudioTest, ARunningDirectionStopsWhenTheCamerasDescriptionIsGone) {
    UseCamera(0);
    ASSERT_TRUE(audio.StartAudio());
    ASSERT_TRUE(audio.StartMicrophone());
    serverInfo.Clear();               // the stream stopped
    // The false does not mean that nothing was sent: "listen off" still reaches the client, as the
    // list below shows. A caller can't use this result to tell whether listening was running.
    EXPECT_FALSE(audio.StopAudio());  // the camera no longer says it has audio
    EXPECT_TRUE(audio.StopMicrophone());
    EXPECT_FALSE(audio.IsAudioPlay() || audio.IsMicPlay());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"listen on", "talk 1 6550 8300", "listen off", "talk 0 0 8300"}));
}

TEST_F(AudioTest, NoticesTurnIntoFlagsEventsAndBoxes) {
    struct Case {
        int type;
        bool speakerAfter, microphoneAfter;
        bool event;
        bool hidden;
        const wchar_t* text;  // the box's, or none
        const wchar_t* caption;
    };
    // Types 0, 2, 7 and 9 end listening, while 1 and 3 end talk-back. Type 6 only fires the event,
    // and 5 and 8 do nothing visible. A notice that ends a direction also hides the rate dialogs,
    // and 1, 2 and 3 show a box as well.
    const Case cases[] = {
        {0, false, true, true, true, nullptr, nullptr},
        {1, true, false, true, true, L"Open port 7000 (7000).", L"IDS_MV_MICROPHONE"},
        {2, false, true, true, true, L"Too many (Max: 5)", L"IDS_MV_SPEAKER"},
        {3, true, false, true, true, L"Too many (Max: 5)", L"IDS_MV_MICROPHONE"},
        {5, true, true, false, false, nullptr, nullptr},
        {6, true, true, true, false, nullptr, nullptr},
        {7, false, true, true, true, nullptr, nullptr},
        {8, true, true, false, false, nullptr, nullptr},
        {9, false, true, true, true, nullptr, nullptr},
    };
    UseCamera(0);
    site.audioPort = 7000;
    for (const Case& c : cases) {
        // Brings back whichever direction the previous case ended; for one still on, the call has
        // no effect. The logs are cleared only afterwards, so they hold the notice's effects
        // alone.
        audio.StartAudio();
        audio.StartMicrophone();
        Calls().clear();
        site.events.clear();
        site.boxes.clear();
        site.hides = 0;
        // The 5 is the user limit that appears in the boxes of types 2 and 3; the other cases show
        // no trace of it.
        audio.OnMsgAudioError(static_cast<WPARAM>(c.type), 5);
        EXPECT_EQ(audio.IsAudioPlay(), c.speakerAfter) << c.type;
        EXPECT_EQ(audio.IsMicPlay(), c.microphoneAfter) << c.type;
        EXPECT_EQ(site.events, c.event ? std::vector<int16_t>{static_cast<int16_t>(c.type)} : std::vector<int16_t>{})
            << c.type;
        EXPECT_EQ(site.hides > 0, c.hidden) << c.type;
        if (c.text) {
            // Asserted rather than expected, because the next lines index the first box.
            ASSERT_EQ(site.boxes.size(), 1u) << c.type;
            EXPECT_EQ(site.boxes[0].first, c.text) << c.type;
            EXPECT_EQ(site.boxes[0].second, c.caption) << c.type;
        } else {
            EXPECT_TRUE(site.boxes.empty()) << c.type;
        }
        // Only the talk-back notices tell the library to stop; the listening ones find it stopped.
        const bool talkStopped = c.type == 1 || c.type == 3;
        EXPECT_EQ(Calls(), talkStopped ? std::vector<std::string>{"talk 0 0 8300"} : std::vector<std::string>{})
            << c.type;
    }
}

TEST_F(AudioTest, ATextWithoutThePortIsShownAsItIsAndAClosedControlShowsNoBox) {
    UseCamera(0);
    site.connectText = L"No audio server.";
    audio.StartMicrophone();
    audio.OnMsgAudioError(1, 0);
    ASSERT_EQ(site.boxes.size(), 1u);
    EXPECT_EQ(site.boxes[0].first, L"No audio server.");

    site.boxes.clear();
    site.closeOnEvent = true;
    // Type 2 normally shows the "Too many" box. Here the event fires first and sets `closing`, so
    // the channel must look at IsClosing after the event and leave the box out.
    audio.OnMsgAudioError(2, 3);
    EXPECT_EQ(site.events.back(), 2);
    EXPECT_TRUE(site.boxes.empty());
}

// The clock starts at 1000 and the first query while listening opens the window there. Ten packets
// of 800 bytes make 8000; at 2500 the old figure still stands, and at 3500 the window closes with
// 8000 / 2.5 = 3200 bytes a second.
TEST_F(AudioTest, TheListenFigureIsTheBytesOfAWindowOfTwoSeconds) {
    UseCamera(0);
    streamclient::AudioPacket packet{};
    packet.length = 800;
    EXPECT_EQ(audio.GetAudioDataRateX(0), 0.0f);  // off
    ASSERT_TRUE(audio.StartAudio());
    EXPECT_EQ(audio.GetAudioDataRateX(0), 0.0f);  // the window starts
    for (int i = 0; i < 10; ++i)
        audio.CountListened(packet);
    now += 1500;
    EXPECT_EQ(audio.GetAudioDataRateX(0), 0.0f);  // within two seconds: the figure before
    now += 1000;
    EXPECT_FLOAT_EQ(audio.GetAudioDataRateX(0), 8000.0f / 2.5f);
    // Exactly 2000 ms is enough to close a window; otherwise the previous 3200 would be returned
    // again.
    now += 2000;
    EXPECT_EQ(audio.GetAudioDataRateX(0), 0.0f);  // nothing came in that window
    // Across the tick count's wrap.
    audio.CountListened(packet);
    now = 0xFFFFFF00u;
    // Called for its side effect: it closes the window holding the packet counted just before and
    // opens a new one at this tick, so only the next packet counts below.
    audio.GetAudioDataRateX(0);
    audio.CountListened(packet);
    // Wraps to 3744, a smaller number than the window's start. Unsigned subtraction still gives
    // 4000 ms, hence 800 / 4 = 200.
    now = 0xFFFFFF00u + 4000;
    EXPECT_FLOAT_EQ(audio.GetAudioDataRateX(0), 800.0f / 4.0f);
    audio.StopAudio();
    // Once listening is off the figure is 0 at once, without waiting for the window to end.
    EXPECT_EQ(audio.GetAudioDataRateX(0), 0.0f);
}

// A query both fetches a count from the client and adds it to the running sum. With 1000 bytes
// reported at 0, 500 and 1000 ms, the one-second window closes with 3000 bytes, so skipping the
// addition on a query that gives no new figure would lose bytes.
TEST_F(AudioTest, TheMicrophoneFigureCountsEveryByteTheLibraryReported) {
    UseCamera(0);
    ASSERT_TRUE(audio.StartMicrophone());
    site.client.sent = 1000;
    EXPECT_EQ(audio.GetMicDataRateX(0), 0.0f);  // the window starts; the first count is kept
    now += 500;
    EXPECT_EQ(audio.GetMicDataRateX(0), 0.0f);  // half a second: counted, no figure yet
    now += 500;
    EXPECT_FLOAT_EQ(audio.GetMicDataRateX(0), 3000.0f);  // all three counts over one second
    EXPECT_EQ(Calls().back(), "count 3 0");
}

TEST_F(AudioTest, LevelsAreCopiedOnlyIntoABufferAStartMade) {
    UseCamera(0);
    std::vector<uint8_t> samples(1000);
    // A sample holds its index modulo 256, so a position can be checked by value: 399 gives 143
    // and 279 gives 23.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>(i);
    streamclient::AudioPacket packet{};
    packet.samples = samples.data();
    packet.length = static_cast<uint32_t>(samples.size());
    // Comes back through ReadLevel as the sample type.
    packet.level = 4;

    std::array<uint8_t, AudioChannel::kLevelCopyBytes> copy{};
    audio.CopyListenLevel(packet);
    // The packet copied just before was dropped, as there was no buffer to put it in.
    EXPECT_FALSE(audio.CopyLevel(AudioDirection::Speaker, copy));  // never started: no buffer

    ASSERT_TRUE(audio.StartAudio());
    std::array<uint8_t, AudioChannel::kLevelBytes> level{};
    int32_t sampleType = 0;
    ASSERT_TRUE(audio.ReadLevel(AudioDirection::Speaker, level, &sampleType));
    EXPECT_EQ(level, (std::array<uint8_t, AudioChannel::kLevelBytes>{}));  // made zero-filled

    audio.CopyListenLevel(packet);
    ASSERT_TRUE(audio.ReadLevel(AudioDirection::Speaker, level, &sampleType));
    EXPECT_EQ(sampleType, 4);
    EXPECT_EQ(level[399], 143);  // 400 bytes of the packet's 1000
    ASSERT_TRUE(audio.CopyLevel(AudioDirection::Speaker, copy));
    EXPECT_EQ(copy[279], 23);

    // A short packet overwrites only its own bytes; the buffer outlives the stop.
    packet.length = 2;
    samples[0] = samples[1] = 0xEE;
    audio.StopAudio();
    // Listening is off by now, yet the copy still lands: bytes 0 and 1 become 0xEE while byte 2
    // keeps the 2 of the earlier packet.
    audio.CopyListenLevel(packet);
    ASSERT_TRUE(audio.ReadLevel(AudioDirection::Speaker, level));
    EXPECT_EQ(level[1], 0xEE);
    EXPECT_EQ(level[2], 2);

    // Talk-back has a buffer of its own, so the one made for listening doesn't serve it.
    EXPECT_FALSE(audio.CopyLevel(AudioDirection::Microphone, copy));
    ASSERT_TRUE(audio.StartMicrophone());
    audio.CopyMicrophoneLevel(packet);
    ASSERT_TRUE(audio.CopyLevel(AudioDirection::Microphone, copy));
    EXPECT_EQ(copy[0], 0xEE);
}

TEST_F(AudioTest, ACodecChoiceRestartsItsDirectionAndVolumesGoToTheCurrentCamera) {
    UseCamera(0);
    // The low word carries the rate type and the high word the kind. Choosing a codec for a
    // direction that is off also switches it on.
    audio.OnMsgAudioParams(0, MAKELPARAM(9, 1));  // rate type 9 of kind 1, while off
    EXPECT_EQ(audio.SpeakerCodec().kind, 1);
    EXPECT_EQ(audio.SpeakerCodec().type, 9);
    EXPECT_TRUE(audio.IsAudioPlay());
    audio.OnMsgAudioParams(1, MAKELPARAM(1, 11));
    EXPECT_EQ(audio.MicrophoneCodec().kind, 11);
    // Listening is already on, so it is stopped and started again for the new codec, which
    // accounts for the last two calls in the list.
    audio.OnMsgAudioParams(0, MAKELPARAM(2, 1));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"listen on", "talk 1 6550 8300", "listen off", "listen on"}));

    // The first argument is the direction, 0 for the speaker and 1 for the microphone; the second
    // is on or off.
    audio.OnMsgAudioSwitch(0, 0);
    audio.OnMsgAudioSwitch(1, 0);
    audio.OnMsgAudioSwitch(7, 1);  // no such direction
    EXPECT_FALSE(audio.IsAudioPlay() || audio.IsMicPlay());

    site.sent.clear();
    audio.OnMsgAudioVolume(0, 120);
    audio.OnMsgAudioVolume(1, 30);
    audio.OnMsgAudioVolume(2, 30);
    // The speaker's volume goes out as command 98 and the microphone's as 100, even though both
    // directions are off. Direction 2 leaves no entry.
    EXPECT_EQ(site.sent, (std::vector<std::string>{"volume 98 3 0 120", "volume 100 3 0 30"}));
}

TEST_F(AudioTest, TheSinkNeverWaitsForAQuery) {
    UseCamera(0);
    ASSERT_TRUE(audio.StartAudio());
    std::vector<uint8_t> samples(400, 1);
    streamclient::AudioPacket packet{};
    packet.samples = samples.data();
    packet.length = 400;
    std::atomic<bool> stop{false};
    std::atomic<int> packets{0};
    // Plays the library's delivery thread, counting and copying packets while the test thread
    // queries the rate and reads the level.
    std::thread sink([&] {
        while (!stop) {
            audio.CountListened(packet);
            audio.CopyListenLevel(packet);
            ++packets;
        }
    });
    std::array<uint8_t, AudioChannel::kLevelBytes> level{};
    // Runs until there have been both 2000 queries and 2000 packets, so a sink thread that starts
    // late still overlaps with the queries.
    for (int i = 0; i < 2000 || packets < 2000; ++i) {
        now += 10;
        audio.GetAudioDataRateX(0);
        audio.ReadLevel(AudioDirection::Speaker, level);
    }
    // Has to come before the join, or the sink's loop would not end.
    stop = true;
    sink.join();
    // Goes past the two-second window, so the query works out a new figure instead of repeating
    // the last one.
    now += 3000;
    EXPECT_GT(audio.GetAudioDataRateX(0), 0.0f);
}

// The popup, over a window of this thread that stands for the control's.
class VolumePopupTest : public AudioTest {
  protected:
    // The control's window must exist and be stored before CreateHidden, because the popup is
    // created over it and posts its requests to it.
    void SetUp() override {
        control_.reset(::CreateWindowExW(0, L"STATIC", L"control", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr,
                                         nullptr, nullptr, nullptr));
        ASSERT_TRUE(control_);
        controlWindow = control_.get();
        ASSERT_TRUE(popup.CreateHidden(controlWindow));
        UseCamera(0);
    }
    // Members of this class are destroyed before those of AudioTest, so without this the control's
    // window would go while the popup was still open.
    void TearDown() override { popup.Close(); }

    // The switch requests posted to the control, as (direction, on).
    std::vector<std::pair<WPARAM, LPARAM>> Switches() {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        MSG msg;
        // Filters on a single message, so whatever else is queued stays there for Pump.
        while (::PeekMessageW(&msg, controlWindow, ombrix::WM_OCX_AUDIO_SWITCH, ombrix::WM_OCX_AUDIO_SWITCH, PM_REMOVE))
            out.emplace_back(msg.wParam, msg.lParam);
        return out;
    }
    // The null window takes in messages for all windows of this thread, the popup and its controls
    // included.
    static void Pump() {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
    }
    HWND Enable() const { return popup.Item(IDC_VOLUME_ENABLE); }
    bool Checked() const { return ::SendMessageW(Enable(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    std::wstring Title() const {
        wchar_t text[64] = {};
        ::GetWindowTextW(popup.Hwnd(), text, 64);
        return text;
    }

    // Lets a unique_ptr own the window handle, so it is also destroyed when a test stops early.
    struct WindowCloser {
        void operator()(HWND hwnd) const noexcept { ::DestroyWindow(hwnd); }
    };
    std::unique_ptr<std::remove_pointer_t<HWND>, WindowCloser> control_;
};

TEST_F(VolumePopupTest, ShowsOnlyForALoggedInStream) {
    site.playing = false;
    EXPECT_FALSE(audio.AudioControlX());
    site.playing = true;
    connection.Lock()->loggedIn = false;
    EXPECT_FALSE(audio.MicControlX());
    EXPECT_FALSE(popup.IsShown());
    connection.Lock()->loggedIn = true;
    // Playing and login are both restored by now, so the missing window alone explains the
    // refusal.
    popup.Close();
    EXPECT_FALSE(audio.AudioControlX());  // no window
}

TEST_F(VolumePopupTest, NamesItsDirectionAndItsBoxSwitchesIt) {
    ASSERT_TRUE(audio.AudioControlX());
    EXPECT_TRUE(popup.IsShown());
    EXPECT_EQ(Title(), L"IDS_MV_SPEAKER");
    EXPECT_NE(::SendMessageW(popup.Hwnd(), WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_TRUE(::IsWindowEnabled(Enable()));
    EXPECT_FALSE(Checked());
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT placed{};
    ::GetWindowRect(popup.Hwnd(), &placed);
    EXPECT_EQ(placed.left, cursor.x);
    EXPECT_EQ(placed.top, cursor.y);

    // A click asks the control to switch; the control's start checks the box.
    ::SendMessageW(Enable(), BM_CLICK, 0, 0);
    // The click has only posted the request, speaker on. Nothing handles the message here, so the
    // test plays the control's part by calling OnMsgAudioSwitch itself.
    EXPECT_EQ(Switches(), (std::vector<std::pair<WPARAM, LPARAM>>{{0, 1}}));
    audio.OnMsgAudioSwitch(0, 1);
    // The box is read only after queued messages have been dispatched, since its update may arrive
    // as one.
    Pump();
    EXPECT_TRUE(Checked());
    // A notice that ends listening unchecks it; one of the other direction leaves it.
    ASSERT_TRUE(audio.StartMicrophone());
    audio.OnMsgAudioError(1, 0);
    Pump();
    EXPECT_TRUE(Checked());
    audio.OnMsgAudioError(0, 0);
    Pump();
    EXPECT_FALSE(Checked());

    audio.OnMsgHideRateDialogs(0, 0);
    EXPECT_FALSE(popup.IsShown());
}

TEST_F(VolumePopupTest, ACameraWithoutAMicrophoneLeavesTheBoxDisabled) {
    UseCamera(1);
    // Showing depends on the stream and the login, not on the camera, so it succeeds for camera 1;
    // only the box reflects the missing microphone.
    ASSERT_TRUE(audio.MicControlX());
    EXPECT_EQ(Title(), L"IDS_MV_MICROPHONE");
    EXPECT_FALSE(::IsWindowEnabled(Enable()));
    EXPECT_FALSE(Checked());
    EXPECT_FALSE(::IsWindowEnabled(popup.Item(IDC_VOLUME_SETTINGS)));  // no stream settings to open
    // Closing only hides it, for the next showing.
    ::SendMessageW(popup.Hwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_TRUE(popup.IsWindow());
}

}  // namespace
