#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "link/device_queries.h"
#include "link/device_settings.h"
#include "platform/device_blocks.h"
#include "platform/info_blocks.h"

namespace {

using namespace streamclient;

class DeviceSettings : public test::LinkFixture {
  protected:
    link::DeviceSettings settings{
        {.client = client, .link = view, .queries = queries, .multiplexer = commands, .untrustedCaller = [this] {
             return untrusted;
         }}};
    link::DeviceQueries devices{{.client = client, .state = state, .link = view}};
};

TEST(DeviceFields, ATextFitsWholeWithItsTerminatorOrNotAtAll) {
    char field[4] = {'x', 'x', 'x', 'x'};
    EXPECT_TRUE(link::PutField(field, L"abc"));
    EXPECT_EQ(std::string(field), "abc");
    EXPECT_FALSE(link::PutField(field, L"abcd"));
    EXPECT_EQ(std::string(field), "abc") << "a refused text leaves the field alone";
    EXPECT_FALSE(link::PutField(field, std::wstring(L"a\0b", 3)));
    EXPECT_TRUE(link::PutField(field, L""));
    EXPECT_EQ(field[0], '\0');
}

// Without a client object every method reports its failure value and nothing is sent.
TEST_F(DeviceSettings, WithoutAClientObjectNothingIsSent) {
    state.serverIndex = 0;
    NoClient();
    uint8_t data[4] = {};
    const std::vector<std::pair<const char*, std::function<int32_t()>>> calls = {
        {"SetSVRStaticIP", [&] { return settings.SetSVRStaticIP(0, L"1.2.3.4", L"", L"", L"", L""); }},
        {"SetVSUseDHCP", [&] { return settings.SetVSUseDHCP(0, 0); }},
        {"SetIPDeviceNTP", [&] { return settings.SetIPDeviceNTP(0, 0, L"ntp", 0); }},
        {"SetVSExtraData", [&] { return settings.SetVSExtraData(0, 1, 0, 1, 4, test::AddressOf(data)); }},
        {"SetSVRCamInstantRecord", [&] { return settings.SetSVRCamInstantRecord(0, 1, 1, 0, 0); }},
        {"ReleaseRemoteControl", [&] { return settings.ReleaseRemoteControl(0) ? 1 : 0; }},
        {"IOReleaseRemoteConfigPrev", [&] { return settings.IOReleaseRemoteConfigPrev(0); }},
        {"IsCamVideoLost", [&] { return devices.IsCamVideoLost(0, 0); }},
        {"GetUserCount", [&] { return devices.GetUserCount(); }},
        {"PauseX", [&] { return devices.PauseX() ? 1 : 0; }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(call(), 0) << name;
    EXPECT_EQ(settings.SendToRS485(0, L"0a", 1, 0), -1);
    EXPECT_EQ(devices.GetZibeeInfo(0, 0, 0), -1);
    EXPECT_EQ(devices.GetPreGPSDataStroeInDevice(0, 1, 0), -1);
    EXPECT_TRUE(fake.commands.empty());
}

TEST_F(DeviceSettings, AStatusWordAnsweredOrAReplyNotWrittenIsNoAnswer) {
    uint32_t status = 0;
    bool answered = true;
    fake.answer = [&](const test::Command& c, void* data) {
        if (c.command == ToCommand(InfoCode::StoredGPSData)) {
            auto* block = static_cast<StoredDataBlock*>(data);
            EXPECT_EQ(block->command, 2);
            EXPECT_EQ(block->camera, 5);
            block->status = status;
            block->answer = 42;
        }
        return answered;
    };
    EXPECT_EQ(devices.GetPreGPSDataStroeInDevice(0, 2, 5), 42);
    status = 3;
    EXPECT_EQ(devices.GetPreGPSDataStroeInDevice(0, 2, 5), -1);
    status = 0;
    answered = false;
    EXPECT_EQ(devices.GetPreGPSDataStroeInDevice(0, 2, 5), -1);
    EXPECT_EQ(fake.commands.back(), (test::Command{0, 5, 181, 2, fake.commands.back().data, {}}));
}

TEST_F(DeviceSettings, InDeviceModeTheDeviceNamesTheServerIndex) {
    connection.Lock()->device.mode = core::DeviceMode::Device;
    connection.Lock()->camera = 2;
    bool answered = false;
    fake.answer = [&](const test::Command& c, void* data) {
        if (c.command == ToCommand(InfoCode::ServerIndex)) static_cast<StateWord*>(data)->value = 7;
        return answered;
    };
    devices.QueryServerIndex();
    EXPECT_EQ(state.serverIndex, link::kNoServerIndex) << "an unanswered query changes nothing";
    answered = true;
    devices.QueryServerIndex();
    EXPECT_EQ(state.serverIndex, 7);
    EXPECT_EQ(fake.commands.back().server, 0);
    EXPECT_EQ(fake.commands.back().camera, 2);
    // An index the client cannot name is no index: the one held stays.
    for (const uint32_t named : {uint32_t{kServerIndexCount}, 0xFFFFFFFFu}) {
        fake.answer = [&](const test::Command& c, void* data) {
            if (c.command == ToCommand(InfoCode::ServerIndex)) static_cast<StateWord*>(data)->value = named;
            return true;
        };
        devices.QueryServerIndex();
        EXPECT_EQ(state.serverIndex, 7) << named;
    }

    // A device grants no remote-configuration right: nothing is given back.
    fake.commands.clear();
    EXPECT_TRUE(settings.ReleaseRemoteControl(0));
    EXPECT_EQ(settings.IOReleaseRemoteConfigPrev(3), 1);
    EXPECT_TRUE(fake.commands.empty());
    // Without a client object there is no link whose right could be given back.
    NoClient();
    EXPECT_FALSE(settings.ReleaseRemoteControl(0));
    EXPECT_EQ(settings.IOReleaseRemoteConfigPrev(3), 0);
}

}  // namespace

namespace {

// The viewer's settings block: an answer replaces the caller's block, a failed read leaves it as it
// was (the viewer writes back what it read), and an upload carries the current camera.
TEST_F(DeviceSettings, TheViewersSettingsBlockIsReadWholeOrNotAtAll) {
    state.serverIndex = 4;
    connection.Lock()->camera = 3;
    bool answered = true;
    ViewerSettingsBlock uploaded{};
    fake.answer = [&](const test::Command& c, void* data) {
        if (c.command == ToCommand(InfoCode::SettingsBlock) && answered)
            std::memset(data, 0x5A, sizeof(ViewerSettingsBlock));
        if (c.command == ToCommand(InfoCode::SetSettingsBlock)) std::memcpy(&uploaded, data, sizeof uploaded);
        return answered;
    };
    std::vector<uint8_t> caller(sizeof(ViewerSettingsBlock), 0x11);
    EXPECT_TRUE(settings.ExchangeSettingsBlock(0, caller.data()));
    EXPECT_EQ(caller, std::vector<uint8_t>(caller.size(), 0x5A));
    EXPECT_EQ(fake.commands.back(), (test::Command{4, 3, 140, 0, fake.commands.back().data, {}}));

    answered = false;
    std::fill(caller.begin(), caller.end(), uint8_t{0x11});
    EXPECT_FALSE(settings.ExchangeSettingsBlock(0, caller.data()));
    EXPECT_EQ(caller, std::vector<uint8_t>(caller.size(), 0x11));

    answered = true;
    EXPECT_TRUE(settings.ExchangeSettingsBlock(1, caller.data()));
    EXPECT_EQ(uploaded.camera, 3);
    EXPECT_EQ(uploaded.settings[519], 0x11);
    EXPECT_EQ(fake.commands.back().command, 139);
    EXPECT_FALSE(settings.ExchangeSettingsBlock(0, nullptr));
}

}  // namespace
