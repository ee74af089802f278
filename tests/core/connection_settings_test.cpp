#include "core/connection_settings.h"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(ConnectionSettings, StartsWithTheGuestAccountInBothCopies) {
    ConnectionSettings settings(L"GUEST");
    for (const ServerAccount* account : {&settings.current, &settings.alternate}) {
        EXPECT_EQ(account->userName, L"GUEST");
        EXPECT_EQ(account->password, L"GUEST");
    }
    EXPECT_EQ(ConnectionSettings().current.userName, kDefaultGuestAccount);
}

TEST(StripUrl, ReducesAnAddressToItsHost) {
    const struct {
        const wchar_t* address;
        const wchar_t* host;
    } cases[] = {
        {L"192.168.1.20", L"192.168.1.20"},
        {L"camera.example.net", L"camera.example.net"},
        {L"http://camera.example.net:8080/live/view.html", L"camera.example.net"},
        {L"https://10.0.0.7/", L"10.0.0.7"},
        {L"http://10.0.0.7:80", L"10.0.0.7"},
        {L"file:///C:/pages/live.html", L"127.0.0.1"},
        {L"see file:///x", L"127.0.0.1"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripUrl(c.address), c.host) << c.address;
}

TEST(DeviceKindOf, MapsTheServerTypesThatNameAKind) {
    const struct {
        int32_t svrType;
        DeviceKind kind;
    } named[] = {
        {0, {DeviceMode::Server, -1}},      {1, {DeviceMode::Device, 0}},       {4000, {DeviceMode::Device, 1}},
        {45, {DeviceMode::Device, 45}},     {4001, {DeviceMode::Device, 4001}}, {4008, {DeviceMode::Device, 4008}},
        {4012, {DeviceMode::Device, 4012}}, {4300, {DeviceMode::Device, 4300}},
    };
    for (const auto& c : named)
        EXPECT_EQ(DeviceKindOf(c.svrType), c.kind) << c.svrType;
    for (int32_t other : {2, 44, 4003, 4009, 4013, 6000, -1})
        EXPECT_FALSE(DeviceKindOf(other).has_value()) << other;
}

TEST(BandwidthModeOf, OnlyLanInAnyCaseIsTheLocalNetwork) {
    for (const wchar_t* lan : {L"LAN", L"lan", L"LaN"})
        EXPECT_EQ(BandwidthModeOf(lan), BandwidthMode::Lan) << lan;
    for (const wchar_t* other : {L"", L"WAN", L"LAN ", L"LANX", L"DSL"})
        EXPECT_EQ(BandwidthModeOf(other), BandwidthMode::Other) << other;
}

}  // namespace
}  // namespace core
