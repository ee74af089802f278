/*
 * Drives a ptz::LocalRoute from its commands down to the bytes for the camera's serial port, with
 * a device made of plain fields that the tests change. A test first calls CheckLocalPTZ or
 * OpenLocalPTZPanel, since the route takes no commands before that; commands then wait in a queue
 * until the test calls OnSendSerialData itself, in place of the posted message. The route reads
 * settings through DeviceClient::SendCommand and writes through the fixture's SendBlock, which
 * records each write in `sent`. Both work on device.port, so settings that were accepted are what
 * the next read returns.
 */
#include "ptz/local_route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "core/private_messages.h"
#include "ptz_folder.h"
#include "support/null_client.h"

namespace {

using streamclient::InfoCode;
using Bytes = std::vector<uint8_t>;

// A device whose camera 0 has a Pelco-D dome at 2400 baud; the port's settings are the server's.
class DeviceClient final : public test::NullClient {
  public:
    DeviceClient() {
        setup.enabled = 1;
        std::strcpy(setup.domeName, "Pelco-D");
        setup.serial.baudRate = 2400;
        setup.serial.dataBits = 8;
        setup.serial.stopBits = 1;
        // The port starts out equal to the setup, so a test that changes nothing sees no settings
        // write before its frames.
        port = setup.serial;
    }
    // Answers 1 when the block was filled in or the request taken, and 0 otherwise, leaving the
    // caller's memory untouched. The caller's block must be as large as the structure that belongs
    // to the code.
    std::uint8_t SendCommand(int, int, int command, std::uint32_t, void* data) noexcept override {
        std::lock_guard lock(mutex);
        switch (static_cast<InfoCode>(command)) {
            case InfoCode::PTZSetup:
                std::memcpy(data, &setup, sizeof setup);
                return 1;
            case InfoCode::PTZSerialSettings:
                // Fails only the reading of the port; the setup and the settings block can still
                // be read.
                if (!portReadable) return 0;
                std::memcpy(data, &port, sizeof port);
                return 1;
            case InfoCode::PTZSettingsBlock:
                std::memcpy(data, block.get(), sizeof *block);
                return 1;
            case InfoCode::RS485Transaction: {
                auto* request = static_cast<streamclient::RS485Request*>(data);
                transacted.emplace_back(request->bytes, request->bytes + request->length);
                return 1;
            }
            default:
                return 0;
        }
    }
    std::mutex mutex;
    streamclient::PTZCameraSetup setup{};
    streamclient::PTZSerialSettings port{};
    std::unique_ptr<streamclient::PTZSettingsBlock> block = std::make_unique<streamclient::PTZSettingsBlock>();
    bool portReadable = true;
    std::vector<Bytes> transacted;
};

// Records the messages and delivers none, so nothing leaves the queue behind a test's back.
struct Poster final : core::MessagePoster {
    std::vector<ombrix::PrivateMessage> posted;
    bool Post(ombrix::PrivateMessage message, WPARAM, LPARAM) noexcept override {
        posted.push_back(message);
        return true;
    }
    void Repaint() noexcept override {}
};

// What SetInfo was asked: the code, and the bytes of a port write.
struct Sent {
    InfoCode code;
    Bytes bytes;
    // Compares code and bytes, so that one EXPECT_EQ on a list of these checks the contents, the
    // order and that nothing extra was sent.
    bool operator==(const Sent&) const = default;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Sent; without it a
// failure would print raw object bytes.
void PrintTo(const Sent& sent, std::ostream* out) {
    *out << static_cast<int>(sent.code) << ':';
    // Going back to decimal after each byte keeps the code of the next entry from being printed in
    // hex.
    for (uint8_t b : sent.bytes)
        *out << ' ' << std::hex << static_cast<int>(b) << std::dec;
}

class LocalRouteTest : public testing::Test {
  protected:
    LocalRouteTest() {
        folders.ptz = folder.Path();
        folders.ptzResources = folder.Path() + L"\\PTZSetup_new\\PTZ_Res";
        camera.ptzPresent = 1;
        camera.ptz = &ptzInfo;
        ptzInfo.capabilities = &words;
        ptzInfo.tours = &tours;
        info.cameraCount = 1;
        info.cameras = &camera;
        // The slot takes the address of `info`, so a test can put other cameras into it later.
        serverInfo.Attach([&](core::ServerInformation::Record& slot) { slot = &info; });
    }

    // Plays the server's side of a write. The bytes of a port write are copied, since the block
    // belongs to the caller; other blocks are recorded by their code alone.
    bool SendBlock(InfoCode code, void* block) {
        switch (code) {
            case InfoCode::RS485Data: {
                const auto* data = static_cast<const streamclient::RS485DataBlock*>(block);
                sent.push_back({code, Bytes(data->bytes, data->bytes + data->length)});
                break;
            }
            case InfoCode::SetPTZSerialSettings:
                // Recorded before the refusal, so that a test can tell a refused attempt from none
                // at all.
                sent.push_back({code, {}});
                if (!acceptSettings) return false;
                std::memcpy(&device.port, block, sizeof device.port);
                break;
            default:
                sent.push_back({code, {}});
                break;
        }
        return true;
    }

    ptztest::PtzFolder folder;
    core::InstallFolders folders;
    DeviceClient device;
    core::ClientObject client{&device};
    streamclient::PTZCapabilityWords words{};
    streamclient::PTZTourList tours{};
    streamclient::CameraPTZInfo ptzInfo{};
    streamclient::CameraEntry camera{};
    streamclient::ServerInfo info{};
    core::ServerInformation serverInfo;
    std::atomic<int32_t> serverIndex{0};
    Poster poster;
    std::vector<Sent> sent;
    bool acceptSettings = true;
    int32_t deviceType = 4000;
    int16_t currentCamera = 0;
    // Declared last, so that it is built after everything it refers to and destroyed before it.
    // The camera and the device type are read through the callbacks at each call, which lets a
    // test change them midway.
    ptz::LocalRoute route{{.client = client,
                           .serverInfo = serverInfo,
                           .serverIndex = serverIndex,
                           .poster = poster,
                           .folders = folders,
                           .currentCamera = [this] { return currentCamera; },
                           .deviceType = [this] { return deviceType; },
                           .sessionReady = [] { return true; },
                           .osdDisplayMode = [] { return false; },
                           .sendBlock = [this](InfoCode code, void* block) { return SendBlock(code, block); },
                           .text = [](std::wstring_view key) { return std::wstring(key); },
                           .window = [] { return HWND{}; }}};
};

// Pelco-D frames end in a checksum, the sum of the bytes after the 0xFF modulo 256: 01 + 00 + 04 +
// 26 + 00 = 2B. This one is expected for Left with the arguments 0 and 13.
const Bytes kLeft = {0xFF, 0x01, 0x00, 0x04, 0x26, 0x00, 0x2B};
const Bytes kStop = {0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01};

TEST_F(LocalRouteTest, QueuedBytesWaitUntilThePortIsSetAsTheSetupHasIt) {
    ASSERT_TRUE(route.CheckLocalPTZ());
    EXPECT_TRUE(sent.empty()) << "the port's settings were the setup's already";
    route.SendCommand(ptz::LocalCode::Left, 0, 13);
    route.SendCommand(ptz::LocalCode::StopPan, 0, 0);
    EXPECT_EQ(route.QueuedFrames(), 2u);
    // One message for each queued frame, not one for the whole queue.
    EXPECT_EQ(std::count(poster.posted.begin(), poster.posted.end(), ombrix::WM_OCX_SERIAL_DATA_QUEUED), 2);

    // The port's settings can't be read, then the server changed them and refuses the setup's:
    // the bytes stay queued.
    device.portReadable = false;
    route.OnSendSerialData(0, 0);
    EXPECT_TRUE(sent.empty());
    device.portReadable = true;
    // The setup still says 2400, so the route has to write the settings before any frame may go
    // out.
    device.port.baudRate = 9600;
    acceptSettings = false;
    route.OnSendSerialData(0, 0);
    EXPECT_EQ(sent, (std::vector<Sent>{{InfoCode::SetPTZSerialSettings, {}}}));
    EXPECT_EQ(route.QueuedFrames(), 2u);

    // Taken: the settings first, then each frame in order.
    sent.clear();
    acceptSettings = true;
    route.OnSendSerialData(0, 0);
    EXPECT_EQ(sent,
              (std::vector<Sent>{
                  {InfoCode::SetPTZSerialSettings, {}}, {InfoCode::RS485Data, kLeft}, {InfoCode::RS485Data, kStop}}));
    // SendBlock copied the accepted settings into the device, so this shows that they were the
    // setup's and not what the port had.
    EXPECT_EQ(device.port.baudRate, 2400);
    EXPECT_EQ(route.QueuedFrames(), 0u);
}

TEST_F(LocalRouteTest, TheQueueIsBoundedAndClearedAtTheTeardown) {
    ASSERT_TRUE(route.CheckLocalPTZ());
    for (size_t i = 0; i < ptz::LocalRoute::kMaxQueuedFrames + 10; ++i)
        route.SendCommand(ptz::LocalCode::Left, 0, 13);
    // With this stop, 11 frames more than the limit have been queued, so the 11 oldest Lefts must
    // go. Dropping the newest instead would lose the stop and leave the dome turning.
    route.SendCommand(ptz::LocalCode::StopPan, 0, 0);
    ASSERT_EQ(route.QueuedFrames(), ptz::LocalRoute::kMaxQueuedFrames);
    route.OnSendSerialData(0, 0);
    // The oldest went: the last of what was sent is the stop.
    ASSERT_EQ(sent.size(), ptz::LocalRoute::kMaxQueuedFrames);
    EXPECT_EQ(sent.back().bytes, kStop);

    route.SendCommand(ptz::LocalCode::Left, 0, 13);
    route.ClearQueue();
    EXPECT_EQ(route.QueuedFrames(), 0u);
}

// The library's control dialog for its first dome (Pelco-D).
HWND ControlDialog() {
    // GetModuleHandleW finds the library only while it is loaded and does not keep it loaded, so
    // the route must have opened it before this is called.
    auto dialogOf = reinterpret_cast<HWND(__cdecl*)(int)>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"DomeSetup.dll"), "DomeSetup_GetCtrlDlgHandle")));
    return dialogOf ? dialogOf(0) : nullptr;
}

// A user's hand on the dialog's Left button.
void HoldLeftInTheDialog() {
    constexpr int kLeftButton = 1004;
    HWND left = ::GetDlgItem(ControlDialog(), kLeftButton);
    // A failed ASSERT leaves only this helper and not the test; the caller notices by the frame
    // missing from the queue.
    ASSERT_NE(left, nullptr);
    ::SendMessageW(left, WM_LBUTTONDOWN, MK_LBUTTON, 0);
}

TEST_F(LocalRouteTest, TheControlDialogOpensWithTheServersPresetNames) {
    // Set before the panel opens, because the names are expected in the list as soon as it does.
    std::strcpy(device.block->sections[0].presetNames[0], "Gate");
    ASSERT_TRUE(route.OpenLocalPTZPanel(nullptr));
    constexpr int kPresetList = 1023;
    HWND presets = ::GetDlgItem(ControlDialog(), kPresetList);
    ASSERT_NE(presets, nullptr);
    wchar_t first[64] = {}, second[64] = {};
    ::SendMessageW(presets, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    ::SendMessageW(presets, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(second));
    EXPECT_STREQ(first, L"Gate");
    // The server has no name for the second preset here, so the list shows a numbered one.
    EXPECT_STREQ(second, L"Preset2");
    route.Release();
}

// A disconnect (the release) and a camera change: the dome's stops, and the stop of the button
// still held in the library's dialog, reach the camera being left at once; nothing is left for the
// next login, and the route sends nothing until it is checked again.
TEST_F(LocalRouteTest, LettingGoOfTheDomeStopsItAtOnceAndLeavesNothingQueued) {
    const auto stops = [](size_t n) { return std::vector<Sent>(n, {InfoCode::RS485Data, kStop}); };
    // All four cases run on the same route, so each round also shows that the one before left
    // nothing behind.
    for (bool cameraChange : {false, true}) {
        for (bool portReadable : {true, false}) {
            SCOPED_TRACE(testing::Message() << "camera change " << cameraChange << ", port readable " << portReadable);
            sent.clear();
            ASSERT_TRUE(route.OpenLocalPTZPanel(nullptr));
            HoldLeftInTheDialog();
            // SendMessage returns only after the dialog has handled the button, so the Left is
            // already queued here, and no message loop is needed.
            ASSERT_EQ(route.QueuedFrames(), 1u);
            device.portReadable = portReadable;
            cameraChange ? route.OnCameraChanging() : route.Release();
            device.portReadable = true;
            std::vector<Sent> expected;
            // With a readable port, the queued Left goes out before the stops, seven frames in all
            // and no settings write, as the port already matches. With an unreadable one nothing
            // may be sent, yet the queue must still end up empty.
            if (portReadable) {
                // Left at the dialog's speed, the host's default 16.
                expected = {{InfoCode::RS485Data, Bytes{0xFF, 0x01, 0x00, 0x04, 0x10, 0x00, 0x15}}};
                // Pan, tilt, both, zoom and focus; then the dialog's button.
                const auto six = stops(6);
                expected.insert(expected.end(), six.begin(), six.end());
            }
            EXPECT_EQ(sent, expected);
            EXPECT_EQ(route.QueuedFrames(), 0u);

            // The dome has been let go, so this command must be ignored rather than kept for
            // whoever logs in next.
            route.SendCommand(ptz::LocalCode::Left, 0, 13);
            EXPECT_EQ(route.QueuedFrames(), 0u);
            ASSERT_TRUE(route.CheckLocalPTZ());
            // A message posted earlier can arrive when the queue is already empty; the route must
            // still take the next command after it.
            route.OnSendSerialData(0, 0);
            route.SendCommand(ptz::LocalCode::Left, 0, 13);
            EXPECT_EQ(route.QueuedFrames(), 1u);
            route.Release();
        }
    }
}

TEST_F(LocalRouteTest, BytesForACameraThatIsNoLongerCurrentAreDropped) {
    ASSERT_TRUE(route.CheckLocalPTZ());
    route.SendCommand(ptz::LocalCode::Left, 0, 13);
    // The camera changed before the queue was sent: the new camera's port gets nothing.
    currentCamera = 1;
    route.OnSendSerialData(0, 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(route.QueuedFrames(), 0u);
}

TEST_F(LocalRouteTest, TheLibrarysAnswersBecomeTheCamerasCapabilitiesAndTours) {
    ASSERT_TRUE(route.CheckLocalPTZ());
    route.LoadLocalPTZCaps();
    auto& host = route.Host();
    // Compared with the host's own answers rather than fixed numbers, so the test follows what the
    // library says about its dome.
    EXPECT_EQ(words.words[0], host.IsFunctionSupported(domesetup::kFunctionHome));
    EXPECT_EQ(words.words[4], host.IsFunctionSupported(domesetup::kFunctionPresets));
    EXPECT_EQ(words.words[2], 1);
    EXPECT_EQ(words.words[6], 1);
    const int count = host.GetAutoFunctionCount();
    ASSERT_GT(count, 0);
    EXPECT_EQ(words.words[9], count);
    ASSERT_EQ(tours.count, static_cast<uint32_t>(count));
    ASSERT_NE(tours.names, nullptr);
    EXPECT_EQ(std::string(tours.names), host.GetAutoFunctionName(0));

    // Each camera's record gets names of its own; a record with room of its own gets no more
    // names than it holds.
    ASSERT_GT(count, 1);
    streamclient::PTZTourList secondTours{}, roomy{};
    // Room for exactly one name and one byte more; that last 'x' shows whether anything was
    // written past the name.
    char room[streamclient::kTourNameBytes + 1];
    std::memset(room, 'x', sizeof room);
    // On the way in, the count says how many names the room holds; a record with no names, like
    // secondTours, is given storage by the route.
    roomy.count = 1;
    roomy.names = room;
    streamclient::CameraPTZInfo secondInfo{&words, &secondTours, nullptr}, roomyInfo{&words, &roomy, nullptr};
    streamclient::CameraEntry cameras[3] = {camera, camera, camera};
    cameras[1].ptz = &secondInfo;
    cameras[2].ptz = &roomyInfo;
    info.cameras = cameras;
    info.cameraCount = 3;
    for (int16_t c : {1, 2}) {
        // The route asks for the current camera during the call, so it must be set before the
        // capabilities are loaded.
        currentCamera = c;
        route.LoadLocalPTZCaps();
    }
    ASSERT_NE(secondTours.names, nullptr);
    // Storage shared between two cameras would let loading one overwrite the other's names.
    EXPECT_NE(secondTours.names, tours.names);
    EXPECT_EQ(secondTours.count, static_cast<uint32_t>(count));
    EXPECT_EQ(std::string(secondTours.names), host.GetAutoFunctionName(0));
    EXPECT_EQ(roomy.names, room);
    // The library has more than one tour, as asserted above, but the count stays at what the room
    // can hold.
    EXPECT_EQ(roomy.count, 1u);
    EXPECT_EQ(std::string(room), host.GetAutoFunctionName(0));
    EXPECT_EQ(room[streamclient::kTourNameBytes], 'x');
}

TEST_F(LocalRouteTest, ThePortCarriesRepliesForTheViscaDeviceAndDome) {
    ASSERT_TRUE(route.CheckLocalPTZ());
    auto selMode = reinterpret_cast<int(__cdecl*)()>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"DomeSetup.dll"), "DomeSetup_GetSelMode")));
    ASSERT_NE(selMode, nullptr);
    EXPECT_EQ(selMode(), 1);
    deviceType = ptz::LocalRoute::kViscaDeviceType;
    // The answer goes from 1 to 2 with no second CheckLocalPTZ, so the device type must be looked
    // up when the library asks and not remembered from the check.
    EXPECT_EQ(selMode(), 2);
}

}  // namespace
