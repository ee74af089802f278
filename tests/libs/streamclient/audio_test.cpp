// Listening and talk-back against the development server, in this process. The test machine has
// no sound card: its wave devices are a null device, which is what these tests run on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "harness.h"
#include "platform/info_code.h"
#include "wire/commands.h"

namespace {

using namespace harness;
using streamclient::AudioStartRequest;
using streamclient::ClientStatus;

class Audio : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(library_);
        client_ = library_.Create();
        ASSERT_NE(client_, nullptr);
        client_->RegisterCallBack(&sink_);
    }

    void LogIn(Server& server, int camera = 0) {
        const streamclient::LoginGuid guid{};
        ASSERT_EQ(client_->Connect(kHost, server.CommandPort(), server.DataPort(), static_cast<std::int16_t>(camera),
                                   L"admin", L"s3cret", &guid),
                  0);
        ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::CameraReady));
    }

    static AudioStartRequest Request(Server& server, int camera, int audioPort = -1) {
        AudioStartRequest request{};
        std::strcpy(request.host, "127.0.0.1");
        request.commandPort = server.CommandPort();
        request.dataPort = server.DataPort();
        request.audioPort = audioPort < 0 ? server->AudioPort() : audioPort;
        request.camera = camera;
        request.audioMode = static_cast<std::int32_t>(streamclient::AudioMode::Normal);
        return request;
    }

    BOOL Talk(Server& server, bool on) {
        return client_->SetMicrophone(0, on ? TRUE : FALSE, on ? server->AudioPort() : 0, 8300, 0, 0);
    }

    std::uint32_t TalkBytesSinceLastAsked() {
        std::uint32_t count = 0xFFFFFFFF;
        EXPECT_EQ(client_->SendCommand(0, 0, static_cast<int>(streamclient::InfoCode::MicrophoneByteCount), 0, &count),
                  1);
        return count;
    }

    // The server's `talk-back N bytes` lines, as N.
    static std::vector<std::uint64_t> TalkBackLines(Server& server) {
        std::vector<std::uint64_t> counts;
        for (const std::string& line : server.Lines())
            if (line.rfind("talk-back ", 0) == 0) counts.push_back(std::stoull(line.substr(10)));
        return counts;
    }

    // Waits until everything handed to the sink so far has reached it: the sink is called in the
    // order things were handed over, and the answer to a request made now comes after them all.
    void Drain() {
        const int answered = sink_.StatusCount(ClientStatus::QualityChanged);
        ASSERT_TRUE(client_->ChangeQuality(0, 0, 0, 8330, 0, 0));
        ASSERT_TRUE(sink_.WaitForStatus(ClientStatus::QualityChanged, answered + 1));
    }

    int AudioFailures(int code) {
        int n = 0;
        for (auto [c, p1] : sink_.ExtendedEvents())
            if (c == code) ++n;
        return n;
    }

    Library library_;
    RecordingSink sink_;
    Library::Client client_{nullptr, {nullptr}};
};

// The frequency of a tone from its zero crossings.
double Frequency(const std::vector<std::int16_t>& samples) {
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    return crossings / 2.0 / (static_cast<double>(samples.size()) / 8000.0);
}

TEST_F(Audio, ListeningDeliversTheCamerasToneUntilStopped) {
    Server server;
    LogIn(server);
    for (int camera : {0, 2}) {
        SCOPED_TRACE(camera);
        const AudioStartRequest request = Request(server, camera);
        ASSERT_EQ(client_->SetAudio(TRUE, &request), TRUE);
        Drain();  // of the camera before, what still waited for the sink
        const int before = sink_.Sound().heardPackets;
        // A second of sound of this camera only.
        ASSERT_TRUE(sink_.WaitFor([&] { return sink_.Sound().heardPackets >= before + 22; }));
        const RecordingSink::Audio sound = sink_.Sound();
        EXPECT_EQ(sound.heardCamera, camera);
        EXPECT_NEAR(Frequency(sound.heard), devserver::ToneOf(camera), devserver::ToneOf(camera) * 0.05);
        EXPECT_GT(sound.heardLevel, devserver::kToneAmplitude * 9 / 10);  // the peak of the full-volume tone
        EXPECT_EQ(sound.compressedPackets, sound.heardPackets);
    }
    EXPECT_EQ(client_->SetAudio(FALSE, nullptr), TRUE);
    Drain();  // what was heard before the stop may still be on its way to the sink
    const int stopped = sink_.Sound().heardPackets;
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(sink_.Sound().heardPackets, stopped);
    EXPECT_EQ(AudioFailures(streamclient::kExtendedListenFailed), 0);
}

TEST_F(Audio, TheSpeakerVolumeKeptByTheServerSetsTheLoudness) {
    Server server;
    LogIn(server);
    std::uint32_t volume = 51;  // a fifth of the sliders' range
    ASSERT_EQ(client_->SendCommand(0, 1, static_cast<int>(streamclient::InfoCode::SetSpeakerVolume), 0, &volume), 1);
    const AudioStartRequest request = Request(server, 1);
    ASSERT_EQ(client_->SetAudio(TRUE, &request), TRUE);
    ASSERT_TRUE(sink_.WaitFor([&] { return sink_.Sound().heardPackets >= 3; }));
    EXPECT_NEAR(sink_.Sound().heardLevel, devserver::kToneAmplitude / 5, 100);
}

TEST_F(Audio, ACameraWithoutAudioOrMicrophoneGivesNothing) {
    Server server;
    const AudioStartRequest early = Request(server, 0);
    EXPECT_EQ(client_->SetAudio(TRUE, &early), FALSE);  // not logged in yet
    EXPECT_EQ(Talk(server, true), FALSE);
    LogIn(server, devserver::kSilentCamera);
    const AudioStartRequest silent = Request(server, devserver::kSilentCamera);
    EXPECT_EQ(client_->SetAudio(TRUE, &silent), FALSE);
    EXPECT_EQ(Talk(server, true), FALSE);  // talk-back goes to the streamed camera
    const AudioStartRequest missing = Request(server, 9);
    EXPECT_EQ(client_->SetAudio(TRUE, &missing), FALSE);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(sink_.Sound().heardPackets, 0);
    EXPECT_EQ(sink_.Sound().sentPackets, 0);
    EXPECT_TRUE(sink_.ExtendedEvents().empty());
    EXPECT_EQ(TalkBytesSinceLastAsked(), 0u);
    EXPECT_TRUE(TalkBackLines(server).empty());
}

TEST_F(Audio, TalkBackIsCountedByTheServer) {
    Server server;
    LogIn(server);
    ASSERT_EQ(Talk(server, true), TRUE);
    ASSERT_TRUE(sink_.WaitFor([&] { return sink_.Sound().sentBytes >= 8000; }));  // half a second
    std::uint64_t counted = TalkBytesSinceLastAsked();
    EXPECT_GT(counted, 0u);
    EXPECT_EQ(Talk(server, false), TRUE);
    counted += TalkBytesSinceLastAsked();
    EXPECT_EQ(TalkBytesSinceLastAsked(), 0u);  // each query counts from the one before
    ASSERT_TRUE(sink_.WaitFor([&] { return !TalkBackLines(server).empty(); }));
    EXPECT_EQ(TalkBackLines(server), std::vector<std::uint64_t>{counted});
    EXPECT_LE(sink_.Sound().sentBytes, counted);
    EXPECT_EQ(AudioFailures(streamclient::kExtendedTalkFailed), 0);
}

TEST_F(Audio, AFailedAudioLinkIsReported) {
    devserver::Options options = TestOptions();
    options.rights = ~wire::right::kMicrophone;
    Server server(options);
    LogIn(server);
    // The server refuses talk-back to an account without the microphone right.
    ASSERT_EQ(Talk(server, true), TRUE);
    EXPECT_TRUE(sink_.WaitFor([&] { return AudioFailures(streamclient::kExtendedTalkFailed) == 1; }));
    // Nothing listens on port 1.
    const AudioStartRequest wrongPort = Request(server, 0, 1);
    ASSERT_EQ(client_->SetAudio(TRUE, &wrongPort), TRUE);
    EXPECT_TRUE(sink_.WaitFor([&] { return AudioFailures(streamclient::kExtendedListenFailed) == 1; }));
    // The login ending ends listening with it, and says so.
    const AudioStartRequest request = Request(server, 0);
    ASSERT_EQ(client_->SetAudio(TRUE, &request), TRUE);
    ASSERT_TRUE(sink_.WaitFor([&] { return sink_.Sound().heardPackets >= 2; }));
    client_->Disconnect();
    EXPECT_TRUE(sink_.WaitFor([&] { return AudioFailures(streamclient::kExtendedListenFailed) == 2; }));
    EXPECT_TRUE(TalkBackLines(server).empty());
}

TEST_F(Audio, ASlowSinkLosesSoundAndHearsNothingAfterRelease) {
    Server server;
    LogIn(server);
    sink_.audioDelay = 150ms;  // three times slower than the sound comes
    const AudioStartRequest request = Request(server, 0);
    ASSERT_EQ(client_->SetAudio(TRUE, &request), TRUE);
    ASSERT_EQ(Talk(server, true), TRUE);
    std::this_thread::sleep_for(3s);
    ASSERT_EQ(client_->SetAudio(FALSE, nullptr), TRUE);
    const int atStop = sink_.Sound().heardPackets;
    // What still waits is a second's worth at most, not the 40 packets the sink fell behind by.
    sink_.audioDelay = 0ms;
    std::this_thread::sleep_for(500ms);
    EXPECT_LE(sink_.Sound().heardPackets - atStop, 21);
    EXPECT_GE(atStop, 10);

    // Released while talking: no call comes after.
    client_.reset();
    const int calls = sink_.Calls();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(sink_.Calls(), calls);
    EXPECT_TRUE(sink_.WaitFor([&] { return TalkBackLines(server).size() == 1; }));
}

}  // namespace
