// PTZ through the client library against the development server, in this process: control of a
// camera passed between clients, each command seen by the server, the PTZ records kept across
// logins, and the camera's view moving with a held direction and stopping.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "harness.h"
#include "platform/info_code.h"
#include "platform/ptz_records.h"

namespace {

using namespace harness;
using streamclient::InfoCode;
using streamclient::PTZCommand;
using streamclient::ToCommand;

// The client's PTZ takes a plain int, so the enumerator's own number is what gets sent: the server
// prints RightDown as 82 and Release as 255.
int Code(PTZCommand c) {
    return static_cast<int>(c);
}

// A client of its own, logged in over a control link as the control sends its PTZ commands.
struct Controller {
    // The sink is registered before the link is opened, so a report raised while connecting
    // already has somewhere to go. The sink exists by then because it is declared ahead of the
    // client.
    explicit Controller(Server& server, const Library& library) : client(library.Create()) {
        client->RegisterCallBack(&sink);
        link = client->ConnectControl(kHost, server.CommandPort(), server.DataPort(), L"admin", L"s3cret", nullptr);
    }
    // Gives back the answer to the command: 1 when it is carried out or control is held, 0 when it
    // is refused or the client has to wait. The speed of 12 is a default for commands whose speed
    // does not matter to the test.
    std::uint8_t PTZ(int camera, PTZCommand command, int speed = 12, int param = 0) {
        return client->PTZ(link, camera, Code(command), speed, param, 0, 0);
    }
    // Waits for a hold report of `code` for `camera`; its seconds, or -1.
    int WaitFor(int code, int camera) {
        // Stays -1 if the wait ends without a match, so a report of 0 seconds still counts as
        // found. The scan does not stop at the first match: of several matching reports, the
        // latest one recorded gives the seconds.
        int seconds = -1;
        sink.WaitFor([&] {
            for (const RecordingSink::Remote& r : sink.Remotes())
                if (r.code == code && r.pin == camera && r.value == link) seconds = r.module;
            return seconds >= 0;
        });
        return seconds;
    }
    // Declared before the client because members are destroyed in reverse order: the client ends
    // while the sink it was given still exists.
    RecordingSink sink;
    Library::Client client;
    // Compared with each report's value in WaitFor. Open expects 0, the number of the first link
    // of a fresh client.
    int link = -1;
};

// Asks until `asked` holds, for at most `timeout`.
bool Eventually(const std::function<bool()>& asked, std::chrono::milliseconds timeout = kWait) {
    // The question is asked before the clock is looked at, so it is put at least once even with a
    // zero timeout. The wait can overrun by one pause and one call. In the control tests each
    // question is itself a keep-alive, which is what keeps the waiter asking.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!asked()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// Compares whole lines over all that the server's Lines holds, so a line left by an earlier,
// identical command is found as well. A test that wants to tell two commands apart needs them to
// print differently.
bool Printed(Server& server, const std::string& line) {
    for (const std::string& l : server.Lines())
        if (l == line) return true;
    return false;
}

class PTZ : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test creates a client from a
    // library that did not load.
    void SetUp() override { ASSERT_TRUE(library_); }
    // The Controller lives on the heap because its client holds the address of its sink, which
    // must not move. The link is checked with EXPECT because the ASSERT macros can't be used in a
    // function that returns a value, so the caller gets a Controller even when the link failed.
    std::unique_ptr<Controller> Open(Server& server) {
        auto c = std::make_unique<Controller>(server, library_);
        EXPECT_EQ(c->link, 0);
        return c;
    }
    // A member of the fixture, so it outlasts the controllers and clients, which are locals of the
    // test bodies.
    Library library_;
};

// Short enough for a test to wait out, yet not a whole number of seconds, so the reports also show
// how the time is rounded: 1500 ms is told as 2.
devserver::Options ShortHold() {
    devserver::Options o = TestOptions();
    o.ptzHoldMs = 1500;
    return o;
}

TEST_F(PTZ, TheFirstHoldsTheSecondWaitsAndTheHoldersSilenceHandsControlOn) {
    Server server(ShortHold());
    // Both are declared after the server and so end before it. Each has a client and a sink of its
    // own, so although both links are number 0 their reports can't mix.
    auto first = Open(server), second = Open(server);
    // A keep-alive doubles as the request for control: 1 means this client now holds the camera, 0
    // that another does.
    ASSERT_EQ(first->PTZ(1, PTZCommand::KeepAlive), 1);
    EXPECT_EQ(first->WaitFor(streamclient::kRemotePTZHeld, 1), 2) << "1.5 s, told in whole seconds";

    EXPECT_EQ(second->PTZ(1, PTZCommand::KeepAlive), 0);
    // The full 1.5 s is told as 2, but part of it may have passed since the holder's last command,
    // so 1 is right too.
    const int wait = second->WaitFor(streamclient::kRemotePTZWaiting, 1);
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 2);
    EXPECT_EQ(second->PTZ(1, PTZCommand::Up), 0) << "a waiting client moves nothing";
    EXPECT_EQ(second->PTZ(2, PTZCommand::KeepAlive), 1) << "another camera is free";

    // The holder's keep-alives keep it in control for longer than the hold time.
    for (int i = 0; i < 6; ++i) {
        // Six rounds of 500 ms last 3 s, twice the hold, while each gap is a third of it. The
        // waiter's refused requests in between must neither win control nor cut the holder's time
        // short.
        ASSERT_EQ(first->PTZ(1, PTZCommand::KeepAlive), 1);
        EXPECT_EQ(second->PTZ(1, PTZCommand::KeepAlive), 0);
        std::this_thread::sleep_for(500ms);
    }
    // Silent now: the waiter, still asking, is handed control and told so; the old holder is told
    // that it lost it, and waits in turn.
    ASSERT_TRUE(Eventually([&] { return second->PTZ(1, PTZCommand::KeepAlive) == 1; }, 5s));
    // This client took camera 2 earlier, so WaitFor's match on the camera number is what keeps a
    // report for that one from passing as the handover of camera 1.
    EXPECT_EQ(second->WaitFor(streamclient::kRemotePTZHeld, 1), 2);
    // A reset carries 0 seconds; had no such report come, the result would be -1.
    EXPECT_EQ(first->WaitFor(streamclient::kRemotePTZReset, 1), 0);
    EXPECT_EQ(first->PTZ(1, PTZCommand::Left), 0);
}

TEST_F(PTZ, AReleaseOrADisconnectHandsControlToTheWaiterAtOnce) {
    Server server;  // a hold of 10 s: nothing here waits for it
    auto first = Open(server), second = Open(server);
    ASSERT_EQ(first->PTZ(0, PTZCommand::KeepAlive), 1);
    ASSERT_EQ(second->PTZ(0, PTZCommand::KeepAlive), 0);
    EXPECT_EQ(first->PTZ(0, PTZCommand::Release), 1);
    EXPECT_EQ(second->WaitFor(streamclient::kRemotePTZHeld, 0), 10) << "the waiter is handed control";
    // An auto function keeps the camera turning, without repeats, until its holder goes.
    ASSERT_EQ(second->PTZ(0, PTZCommand::AutoScan, 12, 17), 1);
    // The first client gave up its place by releasing, so it has to ask again to become the
    // waiter. The 0 also shows that the second still holds the camera.
    ASSERT_EQ(first->PTZ(0, PTZCommand::KeepAlive), 0);
    // No command from the holder falls between the two looks at the view, so a difference can only
    // come from the scan running by itself.
    const devserver::ptz::View scanning = server->View(0);
    std::this_thread::sleep_for(300ms);
    EXPECT_NE(server->View(0), scanning);
    // Only the client goes; the Controller and its sink stay. Its PTZ must not be called after
    // this, as it would go through an empty pointer.
    second->client.reset();  // the holder's client ends
    // The server learns of the disconnect in its own time, hence the polling. The 5 s limit is
    // well under the 10 s hold, so control gained here can't be the old hold running out.
    ASSERT_TRUE(Eventually([&] { return first->PTZ(0, PTZCommand::KeepAlive) == 1; }, 5s));
    const devserver::ptz::View left = server->View(0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(server->View(0), left) << "the camera stopped with its holder";
}

TEST_F(PTZ, TheServerPrintsEachCommandAndTheSerialBytes) {
    Server server;
    auto c = Open(server);
    // One command with the answer expected and the exact line the server has to print for it.
    struct Case {
        PTZCommand command;
        int speed, param;
        std::uint8_t answer;
        const char* line;
    };
    // The order matters: the keep-alive takes control first, preset 7 is set before it is called
    // up, and the release comes last. Preset 9 is answered 0 but its line is still expected, so
    // that refusal is made by the server after it has seen the command.
    const Case cases[] = {
        {PTZCommand::KeepAlive, 12, 0, 1, "ptz 0 camera 1 speed 12 param 0"},
        {PTZCommand::RightDown, 24, 0, 1, "ptz 82 camera 1 speed 24 param 0"},
        {PTZCommand::EndMove, 14, 0, 1, "ptz 100 camera 1 speed 14 param 0"},
        {PTZCommand::SetPreset, 12, 7, 1, "ptz 15 camera 1 speed 12 param 7"},
        {PTZCommand::GoToPreset, 12, 7, 1, "ptz 14 camera 1 speed 12 param 7"},
        {PTZCommand::GoToPreset, 12, 9, 0, "ptz 14 camera 1 speed 12 param 9"},  // never set
        {PTZCommand::AutoScan, 12, 17, 1, "ptz 86 camera 1 speed 12 param 17"},
        {PTZCommand::MoveTo, 40, 40, 1, "ptz 85 camera 1 speed 40 param 40"},
        {PTZCommand::Release, 12, 0, 1, "ptz 255 camera 1 speed 12 param 0"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c->PTZ(1, k.command, k.speed, k.param), k.answer) << k.line;
        EXPECT_TRUE(Printed(server, k.line)) << k.line;
    }
    // Command 0 is the keep-alive that camera 1 accepted in the first row, so it is the camera
    // number that is refused.
    EXPECT_EQ(c->client->PTZ(c->link, 9, 0, 12, 0, 0, 0), 0) << "a camera the server has not";

    // RS-485 bytes as written, and as a transaction, printed as hex pairs.
    const std::uint8_t pelco[] = {0xFF, 0x01, 0x00, 0x04, 0x20, 0x00, 0x25};
    // The block holds a length and a pointer to the caller's bytes, so the array has to live until
    // SendCommand returns.
    streamclient::RS485DataBlock write{7, pelco};
    EXPECT_EQ(c->client->SendCommand(c->link, 0, ToCommand(InfoCode::RS485Data), 0, &write), 1);
    EXPECT_TRUE(Printed(server, "serial FF 01 00 04 20 00 25"));
    streamclient::RS485Request transaction{};
    const std::uint8_t query[] = {0x81, 0x09, 0x04, 0x47, 0xFF};
    transaction.commandType = 1;
    transaction.length = 5;
    transaction.bytes = query;
    transaction.expectedReplyLength = 7;
    // Starts at -1 so that the 0 checked below must have been written by the call. A transaction
    // that gets no reply still succeeds; the length is what tells the caller that nothing came.
    transaction.replyLength = -1;
    EXPECT_EQ(c->client->SendCommand(c->link, 0, ToCommand(InfoCode::RS485Transaction), 0, &transaction), 1);
    EXPECT_TRUE(Printed(server, "serial 81 09 04 47 FF"));
    EXPECT_EQ(transaction.replyLength, 0) << "nothing on the port answers";

    // Out of bounds: refused unsent.
    const std::size_t lines = server.Lines().size();
    // Three blocks, each with its own defect: one byte more than the limit, a length of 3 without
    // bytes, and a negative length with a good pointer.
    const std::vector<std::uint8_t> long_(streamclient::kMaxRS485Bytes + 1, 0xAA);
    for (streamclient::RS485DataBlock bad :
         {streamclient::RS485DataBlock{static_cast<std::int32_t>(long_.size()), long_.data()},
          streamclient::RS485DataBlock{3, nullptr}, streamclient::RS485DataBlock{-1, pelco}})
        EXPECT_EQ(c->client->SendCommand(c->link, 0, ToCommand(InfoCode::RS485Data), 0, &bad), 0) << bad.length;
    // A null pointer is accepted when the length is 0. It counts as done, yet prints no line, so
    // the count below covers this call together with the three refused ones.
    streamclient::RS485DataBlock nothing{0, nullptr};
    EXPECT_EQ(c->client->SendCommand(c->link, 0, ToCommand(InfoCode::RS485Data), 0, &nothing), 1);
    EXPECT_EQ(server.Lines().size(), lines);
}

// Built the same way for writing and for comparing after the new login. Fields not set here are
// zero, which lets the test compare whole records byte by byte.
streamclient::PTZCameraSetup SampleSetup() {
    streamclient::PTZCameraSetup setup{};
    setup.enabled = 1;
    setup.addressIndex = 3;
    setup.speedIndex = 2;
    setup.camera = 2;
    std::strcpy(setup.domeName, "Pelco-P");
    setup.serial = {0, 9600, 8, 0, 1, 0};
    return setup;
}

TEST_F(PTZ, PresetsAndTheSetupRecordsAreReadBackAfterANewLogin) {
    Server server;
    devserver::ptz::View preset;
    {
        auto c = Open(server);
        ASSERT_EQ(c->PTZ(2, PTZCommand::Right, 14), 1);
        std::this_thread::sleep_for(300ms);
        // The move has to end before the view is noted. If the camera were still turning, the
        // preset would be stored at another position than the one compared at the end.
        ASSERT_EQ(c->PTZ(2, PTZCommand::EndMove), 1);
        preset = server->View(2);
        // An unmoved camera would make the final return to the preset prove nothing.
        EXPECT_NE(preset, devserver::ptz::View{});
        ASSERT_EQ(c->PTZ(2, PTZCommand::SetPreset, 12, 5), 1);

        streamclient::PTZCameraSetup setup = SampleSetup();
        EXPECT_EQ(c->client->SendCommand(c->link, 2, ToCommand(InfoCode::SetPTZSetup), 0, &setup), 1);
        EXPECT_EQ(c->client->SendCommand(c->link, 2, ToCommand(InfoCode::SetPTZSerialSettings), 0, &setup.serial), 1);
        // The block carries a section for each camera, so it is read first, changed in two places
        // and sent back whole. The read also fills in the magic, without which the write is
        // refused.
        auto block = std::make_unique<streamclient::PTZSettingsBlock>();
        ASSERT_EQ(c->client->SendCommand(c->link, 2, ToCommand(InfoCode::PTZSettingsBlock), 0, block.get()), 1);
        EXPECT_EQ(block->magic, streamclient::kPTZSettingsMagic);
        block->sections[2].speed4 = 9;
        std::strcpy(block->sections[2].presetNames[5], "Gate");
        EXPECT_EQ(c->client->SendCommand(c->link, 2, ToCommand(InfoCode::SetPTZConfig), 0, block.get()), 1);
        // Moves the camera off the preset, so the last check passes only if GoToPreset really
        // brings it back.
        ASSERT_EQ(c->PTZ(2, PTZCommand::Home), 1);
    }

    // A new login lists the preset by index and reads every record back as it was written.
    RecordingSink sink;
    Library::Client client = library_.Create();
    client->RegisterCallBack(&sink);
    const streamclient::ServerInfo* info = nullptr;
    // Set before Connect so that the login status can't slip past. harness::Code is spelled out
    // because this file's own Code hides it and takes a PTZCommand only.
    sink.onStatus = [&](int code) {
        if (code == harness::Code(streamclient::ClientStatus::LoggedIn)) client->GetServerInfo(0, 0, &info, 0, 0);
    };
    const streamclient::LoginGuid guid{};
    client->Connect(kHost, server.CommandPort(), server.DataPort(), 0, L"admin", L"s3cret", &guid);
    // A status is recorded before its call goes on to read the description; the next one is
    // recorded only once that call has returned.
    ASSERT_TRUE(sink.WaitForStatus(streamclient::ClientStatus::CameraReady));
    // Guards the pointers followed below; the test stops here if the description was not read or
    // lists too few cameras.
    ASSERT_TRUE(info && info->cameraCount > 2 && info->cameras[2].ptz);
    const streamclient::PTZPresetList& presets = *info->cameras[2].ptz->presets;
    // The list reaches up to the highest preset set: index 5 makes a count of 6. Names sit in
    // cells of kPresetNameBytes each, so index 3 starts at 3 * kPresetNameBytes, and unset ones in
    // between are empty. Index 5 reads "Preset 6", counted from one; the "Gate" written to the
    // settings block does not appear here.
    ASSERT_EQ(presets.count, 6u);
    EXPECT_STREQ(presets.names, "Home");
    EXPECT_STREQ(presets.names + 3 * streamclient::kPresetNameBytes, "") << "never set";
    EXPECT_STREQ(presets.names + 5 * streamclient::kPresetNameBytes, "Preset 6");
    EXPECT_EQ(info->cameras[1].ptz->presets->count, 3u) << "other cameras keep theirs";

    streamclient::PTZCameraSetup setup{};
    // This client logged in with Connect and has no control link, so -1 stands in place of a link
    // number.
    ASSERT_EQ(client->SendCommand(-1, 2, ToCommand(InfoCode::PTZSetup), 0, &setup), 1);
    const streamclient::PTZCameraSetup written = SampleSetup();
    EXPECT_EQ(std::memcmp(&setup, &written, sizeof setup), 0);
    streamclient::PTZSerialSettings serial{};
    ASSERT_EQ(client->SendCommand(-1, 2, ToCommand(InfoCode::PTZSerialSettings), 0, &serial), 1);
    EXPECT_EQ(std::memcmp(&serial, &written.serial, sizeof serial), 0);
    auto block = std::make_unique<streamclient::PTZSettingsBlock>();
    // Asked for with camera 0, while the write named camera 2: the block is the same for the whole
    // server, and the section index picks the camera.
    ASSERT_EQ(client->SendCommand(-1, 0, ToCommand(InfoCode::PTZSettingsBlock), 0, block.get()), 1);
    EXPECT_EQ(block->sections[2].speed4, 9);
    EXPECT_STREQ(block->sections[2].presetNames[5], "Gate");

    EXPECT_EQ(client->PTZ(-1, 2, Code(PTZCommand::GoToPreset), 12, 5, 0, 0), 1);
    EXPECT_EQ(server->View(2), preset);
}

TEST_F(PTZ, ABlockThatWasNotReadIsNeverWrittenOverTheServers) {
    Server server;
    auto c = Open(server);
    // A read that fails leaves the caller's block as it was.
    streamclient::PTZCameraSetup setup;
    // A fill that is neither zero nor a likely setting, so any byte the failed read touched would
    // show.
    std::memset(&setup, 0xAB, sizeof setup);
    EXPECT_EQ(c->client->SendCommand(c->link, 9, ToCommand(InfoCode::PTZSetup), 0, &setup), 0);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&setup)[30], 0xAB);

    // A zeroed block, as such a caller holds it, is not sent.
    auto zeroed = std::make_unique<streamclient::PTZSettingsBlock>();
    // make_unique zeroes the block, so it lacks the magic a real read puts there. Were it sent, it
    // would replace the settings of every camera with zeros.
    EXPECT_EQ(c->client->SendCommand(c->link, 0, ToCommand(InfoCode::SetPTZConfig), 0, zeroed.get()), 0);
    EXPECT_EQ(c->client->SendCommand(c->link, 0, ToCommand(InfoCode::SetPTZConfig), 0, nullptr), 0);
    EXPECT_FALSE(Printed(server, "command 192 camera 0 param 0"));
    ASSERT_EQ(c->client->SendCommand(c->link, 0, ToCommand(InfoCode::PTZSettingsBlock), 0, zeroed.get()), 1);
    EXPECT_EQ(zeroed->magic, streamclient::kPTZSettingsMagic);
    EXPECT_EQ(zeroed->sections[0].speed6, 16) << "the server's block is whole";
}

TEST_F(PTZ, TheViewFollowsAHeldDirectionAndStopsAtTheStop) {
    Server server;
    auto c = Open(server);
    ASSERT_EQ(c->PTZ(0, PTZCommand::KeepAlive), 1);
    // An ASSERT that fails in here leaves only the lambda, not the test. The pause after the last
    // repeat counts too: four repeats hold the direction for 4 x 250 ms, one second.
    const auto hold = [&](PTZCommand direction, int repeats) {
        for (int i = 0; i < repeats; ++i) {
            ASSERT_EQ(c->PTZ(0, direction, 14), 1);
            std::this_thread::sleep_for(250ms);
        }
    };
    // Panning right: the view turns right until the end of the move, then stands.
    hold(PTZCommand::Right, 4);
    const devserver::ptz::View turned = server->View(0);
    EXPECT_GT(turned.pan, 200) << "about a second at the panel's fastest";
    ASSERT_EQ(c->PTZ(0, PTZCommand::EndMove), 1);
    // Noted anew after the end of the move, because the camera was still turning between the
    // previous look and that command.
    const devserver::ptz::View stopped = server->View(0);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(server->View(0), stopped);
    // In a picture 320 wide the middle is at 160, so a value below it places the landmark in the
    // left half.
    const devserver::Landmark landmark = devserver::LandmarkIn(stopped, 320, 240);
    EXPECT_LT(landmark.x, 160) << "the scene's landmark has moved left in the picture";

    // Tilting up, then no more repeats and no end of the move: the lease stops the camera.
    hold(PTZCommand::Up, 3);
    // The lease runs from the last repeat, and hold has already slept 250 ms since then; the extra
    // 100 ms is margin. The view noted next must therefore be a standing one.
    std::this_thread::sleep_for(std::chrono::milliseconds(devserver::ptz::kMoveLeaseMs + 100));
    const devserver::ptz::View coasted = server->View(0);
    EXPECT_GT(coasted.tilt, 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(server->View(0), coasted);
    ASSERT_EQ(c->PTZ(0, PTZCommand::Home), 1);
    EXPECT_EQ(server->View(0), devserver::ptz::View{});
}

TEST_F(PTZ, ADeviceHasAPelcoDDomeOnCameraZero) {
    devserver::Options options = TestOptions();
    options.deviceMode = true;
    options.deviceId = 1;
    Server server(options);
    auto c = Open(server);
    streamclient::PTZCameraSetup setup{};
    ASSERT_EQ(c->client->SendCommand(c->link, 0, ToCommand(InfoCode::PTZSetup), 0, &setup), 1);
    EXPECT_EQ(setup.enabled, 1);
    EXPECT_STREQ(setup.domeName, "Pelco-D");
    EXPECT_EQ(setup.addressIndex, 0);
    EXPECT_EQ(setup.serial.baudRate, 2400);
    streamclient::PTZSerialSettings serial{};
    ASSERT_EQ(c->client->SendCommand(c->link, 0, ToCommand(InfoCode::PTZSerialSettings), 0, &serial), 1);
    // Has to come before the next read, which reuses the setup for camera 1 and overwrites what is
    // compared here.
    EXPECT_EQ(std::memcmp(&serial, &setup.serial, sizeof serial), 0) << "the port is set as the setup says";
    ASSERT_EQ(c->client->SendCommand(c->link, 1, ToCommand(InfoCode::PTZSetup), 0, &setup), 1);
    EXPECT_EQ(setup.enabled, 0);

    // Copies the bytes into a vector, which owns them until SendCommand has returned; the block
    // itself only points at them.
    const auto send = [&](std::initializer_list<std::uint8_t> bytes) {
        const std::vector<std::uint8_t> b(bytes);
        streamclient::RS485DataBlock block{static_cast<std::int32_t>(b.size()), b.data()};
        return c->client->SendCommand(c->link, 0, ToCommand(InfoCode::RS485Data), 0, &block);
    };
    // The last byte of a Pelco-D frame is the sum of those after the first, modulo 256: 01 + 00 +
    // 10 + 00 + 20 gives 31 in hex. Address byte 01 goes with the setup's address index of 0.
    ASSERT_EQ(send({0xFF, 0x01, 0x00, 0x10, 0x00, 0x20, 0x31}), 1);  // tilt down at speed 0x20
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(server->View(0).tilt, 0);
    ASSERT_EQ(send({0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}), 1);  // stop
    const devserver::ptz::View stopped = server->View(0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(server->View(0), stopped);

    // Another address, or a port set otherwise than the dome's, moves nothing.
    ASSERT_EQ(send({0xFF, 0x02, 0x00, 0x02, 0x20, 0x00, 0x24}), 1);
    // Only the port's rate changes, from 2400 to 9600; the dome's setup keeps the old one. The
    // next frame carries the right address, so the rate alone must stop it. One look at the view
    // at the end covers this frame and the wrongly addressed one before it.
    serial.baudRate = 9600;
    ASSERT_EQ(c->client->SendCommand(c->link, 0, ToCommand(InfoCode::SetPTZSerialSettings), 0, &serial), 1);
    ASSERT_EQ(send({0xFF, 0x01, 0x00, 0x02, 0x20, 0x00, 0x23}), 1);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(server->View(0), stopped);
}

}  // namespace
