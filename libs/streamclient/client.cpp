#include "client.h"

#include <new>

namespace streamclient {

namespace {

constexpr int kNoLink = -1;

// The answer of a text query that has no text.
int NoText(wchar_t* text, int capacity) noexcept {
    if (text && capacity > 0) text[0] = L'\0';
    return 0;
}

}  // namespace

bool IsKnownOpenRecord(const ClientOpenRecord& record) noexcept {
    return record.version == kClientOpenVersion && record.flags == 0 && record.padding[0] == 0 &&
           record.padding[1] == 0 && record.reserved == 0 && record.decodeVideo <= 1;
}

Client::Client(const ClientOpenRecord& record) noexcept {
    settings_.Lock()->decodeVideo = record.decodeVideo != 0;
}

void Client::Close() noexcept {
    // With the links, this is where their threads are stopped and joined, so that the sink is not
    // called once the owner may delete it.
    settings_.Lock()->sink = nullptr;
}

BOOL Client::Disconnect() noexcept {
    return FALSE;
}

BOOL Client::Pause() noexcept {
    return FALSE;
}

BOOL Client::Resume() noexcept {
    return FALSE;
}

BOOL Client::Play() noexcept {
    return FALSE;
}

void Client::RegisterCallBack(CClientCallBack* sink) noexcept {
    settings_.Lock()->sink = sink;
}

void Client::DisableDecoder(BOOL disable) noexcept {
    settings_.Lock()->decodeVideo = !disable;
}

void Client::SetLanMode(Bandwidth mode) noexcept {
    settings_.Lock()->bandwidth = mode == Bandwidth::Lan ? Bandwidth::Lan : Bandwidth::Other;
}

void Client::SetMagicText(const wchar_t* text) noexcept {
    try {
        settings_.Lock()->magicText = text ? text : L"";
    } catch (const std::bad_alloc&) {
        settings_.Lock()->magicText.clear();
    }
}

BOOL Client::GetVideoFormat(BITMAPINFOHEADER*) noexcept {
    return FALSE;  // no stream, no format
}

BOOL Client::RequestKeyFrame() noexcept {
    return FALSE;
}

BOOL Client::ChangeCamera(int) noexcept {
    return FALSE;
}

std::uint16_t Client::GetMaxUsers() noexcept {
    return 0;
}

int Client::IOConnect(const wchar_t*, int, int, const wchar_t*, const wchar_t*) noexcept {
    return kNoLink;
}

int Client::IODisconnect(int) noexcept {
    return kNoLink;
}

std::uint8_t Client::IODisconnectAll() noexcept {
    return 0;
}

BOOL Client::IOCamPTZ(int, int) noexcept {
    return FALSE;
}

int Client::IOGetPTZPresetCount(int, std::int16_t) noexcept {
    return 0;
}

int Client::IOGetValidCam(int) noexcept {
    return 0;
}

int Client::IOGetModuleCount(int) noexcept {
    return 0;
}

int Client::IOGetInPinCount(int, int) noexcept {
    return 0;
}

int Client::IOGetCamName(int, int, wchar_t* text, int capacity) noexcept {
    return NoText(text, capacity);
}

int Client::IOGetPresetName(int, int, int, wchar_t* text, int capacity) noexcept {
    return NoText(text, capacity);
}

int Client::IOGetInPinName(int, int, std::int16_t, wchar_t* text, int capacity) noexcept {
    return NoText(text, capacity);
}

int Client::IOGetOutPinName(int, int, int, wchar_t* text, int capacity) noexcept {
    return NoText(text, capacity);
}

int Client::IOGetOutPinCount(int, int) noexcept {
    return 0;
}

int Client::IOSetOutPin(int, int, int) noexcept {
    return 0;
}

int Client::IOGetServerVersion(int) noexcept {
    return 0;
}

int Client::GetServerVersion() noexcept {
    return 0;
}

BOOL Client::IOInputEnable(std::int16_t) noexcept {
    return FALSE;
}

void Client::CheckEmapClient(BOOL on) noexcept {
    settings_.Lock()->emapClient = on != FALSE;
}

int Client::GetUserCount() noexcept {
    return 0;
}

void Client::SkipVideoFrame(std::uint16_t frames) noexcept {
    settings_.Lock()->frameSkip = frames;
}

BOOL Client::IOOutputEnable(std::int16_t) noexcept {
    return FALSE;
}

std::uint8_t Client::SendCommand(int, int, int, std::uint32_t, void*) noexcept {
    return 0;
}

BOOL Client::GetServerInfo(int, int, const ServerInfo** info, int, int) noexcept {
    if (info) *info = nullptr;  // no login, no record
    return FALSE;
}

int Client::Connect(const wchar_t*, int, int, std::int16_t, const wchar_t*, const wchar_t*, const LoginGuid*) noexcept {
    return kNoLink;
}

int Client::ConnectControl(const wchar_t*, int, int, const wchar_t*, const wchar_t*, const LoginGuid*) noexcept {
    return kNoLink;
}

BOOL Client::SetAudio(BOOL, const AudioStartRequest*) noexcept {
    return FALSE;
}

BOOL Client::ChangeCamera2(int, int, int) noexcept {
    return FALSE;
}

std::uint8_t Client::PTZ(int, int, int, int, int, int, int) noexcept {
    return 0;
}

std::uint8_t Client::OutputControl(int, int, int, int, int, int, int, int) noexcept {
    return 0;
}

std::uint8_t Client::SetMonitor(int, int, std::uint32_t, BOOL, int, int) noexcept {
    return 0;
}

BOOL Client::ChangeCodec(int, int, int, int, int, int) noexcept {
    return FALSE;
}

BOOL Client::ChangeResolution(int, int, int, int, int, int, int, int) noexcept {
    return FALSE;
}

BOOL Client::ChangeQuality(int, int, int, int, int, int) noexcept {
    return FALSE;
}

BOOL Client::ChangeCodecResolution(int, int, int, int, int, int, int, int, int) noexcept {
    return FALSE;
}

void Client::SetUseKRIC(BOOL on, int) noexcept {
    settings_.Lock()->useKric = on != FALSE;
}

BOOL Client::GetLoginAccount(LoginAccount*, int, int) noexcept {
    return FALSE;  // no login: the caller's record stays as it was
}

BOOL Client::SetMicrophone(int, BOOL, int, int, int, int) noexcept {
    return FALSE;
}

}  // namespace streamclient
