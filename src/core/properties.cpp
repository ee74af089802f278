#include "core/properties.h"

#include <algorithm>

namespace core {

namespace {

void AsciiUpperInPlace(std::wstring& text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; });
}

}  // namespace

void ControlProperties::Exchange(win::ax::PropertyExchange& px) {
    uint32_t version = kVersion;
    px.Version(version, kVersion);  // there is no older layout to convert

    PropertyValues& v = values_;
    px.Exchange(L"IpAddress", v.ipAddress, L"127.0.0.1");
    px.Exchange(L"CommandPort", v.commandPort, 4550);
    px.Exchange(L"DataPort", v.dataPort, 5550);
    px.Exchange(L"AudioDataPort", v.audioDataPort, 6550);
    px.Exchange(L"BandWidth", v.bandWidth, L"LAN");
    px.Exchange(L"FixSize", v.fixSize, false);
    px.Exchange(L"FixWidth", v.fixWidth, 320);
    px.Exchange(L"FixHeight", v.fixHeight, 240);
    px.Exchange(L"SvrType", v.svrType, 0);
    px.Exchange(L"DisablePWD", v.disablePwd, false);
    px.Exchange(L"UserName", v.userName, L"");
    px.Exchange(L"Password", v.password, L"");
    px.Exchange(L"AutoLogin", v.autoLogin, false);
    px.Exchange(L"DefaultCam", v.defaultCam, int16_t{1});
    px.Exchange(L"AutoReConnect", v.autoReConnect, true);
    px.Exchange(L"MaxRetries", v.maxRetries, -1);
    px.Exchange(L"RetryInterval", v.retryInterval, 70);

    ApplyToConnection();
}

void ControlProperties::ApplyToConnection() {
    PropertyValues& v = values_;
    AsciiUpperInPlace(v.bandWidth);
    auto connection = connection_.Lock();
    connection->Assign(v.ipAddress, v.commandPort, v.dataPort, v.audioDataPort, v.userName, v.password);
    connection->bandwidth = BandwidthModeOf(v.bandWidth);
    if (auto kind = DeviceKindOf(v.svrType)) connection->device = *kind;
}

void ControlProperties::PutCommandPort(int32_t port) {
    values_.commandPort = port;
    connection_.Lock()->ApplyCommandPort(port);
    observer_.OnPropertyChanged();
}

void ControlProperties::PutDataPort(int32_t port) {
    values_.dataPort = port;
    connection_.Lock()->ApplyDataPort(port);
    observer_.OnPropertyChanged();
}

void ControlProperties::PutAudioDataPort(int32_t port) {
    values_.audioDataPort = port;
    connection_.Lock()->ApplyAudioPort(port);
    observer_.OnPropertyChanged();
}

void ControlProperties::PutDisablePwd(bool disable) {
    values_.disablePwd = disable;
    connection_.Lock()->loggedIn = false;
    observer_.OnPropertyChanged();
}

void ControlProperties::PutFixHeight(int32_t height) {
    values_.fixHeight = height;
    observer_.OnLayoutPropertyChanged();
    observer_.OnPropertyChanged();
}

void ControlProperties::PutFixSize(bool fix) {
    values_.fixSize = fix;
    observer_.OnLayoutPropertyChanged();
    observer_.OnPropertyChanged();
}

void ControlProperties::PutFixWidth(int32_t width) {
    values_.fixWidth = width;
    observer_.OnLayoutPropertyChanged();
    observer_.OnPropertyChanged();
}

void ControlProperties::PutIpAddress(std::wstring address) {
    values_.ipAddress = std::move(address);
    connection_.Lock()->ApplyAddress(values_.ipAddress);
    observer_.OnPropertyChanged();
}

void ControlProperties::PutPassword(std::wstring password) {
    values_.password = std::move(password);
    connection_.Lock()->ApplyPassword(values_.password);
    observer_.OnPropertyChanged();
}

void ControlProperties::PutUserName(std::wstring userName) {
    values_.userName = std::move(userName);
    connection_.Lock()->ApplyUserName(values_.userName);
    observer_.OnPropertyChanged();
}

void ControlProperties::PutDefaultCam(int16_t camera) {
    values_.defaultCam = camera > 0 ? camera : int16_t{1};
    connection_.Lock()->SelectDefaultCamera(values_.defaultCam);
    observer_.OnPropertyChanged();
}

void ControlProperties::StoreAccount(std::wstring userName, std::wstring password) {
    values_.userName = std::move(userName);
    values_.password = std::move(password);
}

}  // namespace core
