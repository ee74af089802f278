#include "core/connection_settings.h"

#include <algorithm>
#include <array>

namespace core {

namespace {

wchar_t AsciiUpper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Product kinds that a SvrType value names directly, in device mode.
constexpr std::array<int32_t, 12> kDeviceTypes = {45, 4001, 4002, 4004, 4005, 4006, 4007, 4008, 4010, 4011, 4012, 4300};

}  // namespace

BandwidthMode BandwidthModeOf(std::wstring_view bandWidth) {
    constexpr std::wstring_view lan = L"LAN";
    bool isLan = bandWidth.size() == lan.size() && std::equal(bandWidth.begin(), bandWidth.end(), lan.begin(),
                                                              [](wchar_t a, wchar_t b) { return AsciiUpper(a) == b; });
    return isLan ? BandwidthMode::Lan : BandwidthMode::Other;
}

std::optional<DeviceKind> DeviceKindOf(int32_t svrType) {
    switch (svrType) {
        case 0:
            return DeviceKind{DeviceMode::Server, -1};
        case 1:
            return DeviceKind{DeviceMode::Device, 0};
        case 4000:
            return DeviceKind{DeviceMode::Device, 1};
        default:
            if (std::find(kDeviceTypes.begin(), kDeviceTypes.end(), svrType) != kDeviceTypes.end())
                return DeviceKind{DeviceMode::Device, svrType};
            return std::nullopt;
    }
}

std::wstring StripUrl(std::wstring_view address) {
    if (address.find(L"file:///") != std::wstring_view::npos) return L"127.0.0.1";
    size_t scheme = address.find(L"://");
    if (scheme == std::wstring_view::npos) return std::wstring(address);
    std::wstring_view host = address.substr(scheme + 3);
    host = host.substr(0, host.find(L'/'));
    host = host.substr(0, host.find(L':'));
    return std::wstring(host);
}

ConnectionSettings::ConnectionSettings(std::wstring_view guestAccount) {
    for (ServerAccount* account : {&current, &alternate}) {
        account->userName = guestAccount;
        account->password = guestAccount;
    }
}

void ConnectionSettings::Assign(std::wstring_view address, int32_t commandPort, int32_t dataPort, int32_t audioDataPort,
                                std::wstring_view userName, std::wstring_view password) {
    std::wstring host = StripUrl(address);
    current =
        ServerAccount{std::wstring(address), commandPort, dataPort, std::wstring(userName), std::wstring(password)};
    alternate = ServerAccount{host, commandPort, dataPort, std::wstring(userName), std::wstring(password)};
    serverDisplayName = std::move(host);
    audioPort = audioDataPort;
}

void ConnectionSettings::ApplyAddress(std::wstring_view address) {
    if (serverSwitched) return;
    serverDisplayName = StripUrl(address);
    current.host = address;
    alternate.host = serverDisplayName;
}

void ConnectionSettings::ApplyCommandPort(int32_t port) {
    if (serverSwitched) return;
    current.commandPort = alternate.commandPort = port;
}

void ConnectionSettings::ApplyDataPort(int32_t port) {
    current.dataPort = alternate.dataPort = port;
}

void ConnectionSettings::ApplyAudioPort(int32_t port) {
    audioPort = port;
}

void ConnectionSettings::ApplyUserName(std::wstring_view userName) {
    verifiedLogin = false;
    current.userName = alternate.userName = userName;
}

void ConnectionSettings::ApplyPassword(std::wstring_view password) {
    verifiedLogin = false;
    current.password = alternate.password = password;
    loggedIn = false;
}

void ConnectionSettings::SelectDefaultCamera(int16_t defaultCam) {
    camera = static_cast<int16_t>(defaultCam - 1);
    cameraList = CameraList::First;
}

}  // namespace core
