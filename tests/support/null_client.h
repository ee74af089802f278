// A client object that does nothing and answers every operation neutrally: operations that ask
// for something succeed, queries find nothing. Test doubles derive from it and override what they
// record or answer.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/streamclient.h"

namespace test {

class NullClient : public streamclient::WebCamClient {
  public:
    BOOL Disconnect() noexcept override { return TRUE; }
    BOOL Pause() noexcept override { return TRUE; }
    BOOL Resume() noexcept override { return TRUE; }
    BOOL Play() noexcept override { return TRUE; }
    void RegisterCallBack(streamclient::CClientCallBack*) noexcept override {}
    void DisableDecoder(BOOL) noexcept override {}
    void SetLanMode(streamclient::Bandwidth) noexcept override {}
    void SetMagicText(const wchar_t*) noexcept override {}
    BOOL GetVideoFormat(BITMAPINFOHEADER*) noexcept override { return FALSE; }
    BOOL RequestKeyFrame() noexcept override { return TRUE; }
    std::uint16_t GetMaxUsers() noexcept override { return 0; }
    int IOConnect(const wchar_t*, int, int, const wchar_t*, const wchar_t*) noexcept override { return -1; }
    int IODisconnect(int) noexcept override { return -1; }
    std::uint8_t IODisconnectAll() noexcept override { return 0; }
    BOOL IOCamPTZ(int, int) noexcept override { return FALSE; }
    int IOGetPTZPresetCount(int, std::int16_t) noexcept override { return 0; }
    int IOGetValidCam(int) noexcept override { return 0; }
    int IOGetModuleCount(int) noexcept override { return 0; }
    int IOGetInPinCount(int, int) noexcept override { return 0; }
    int IOGetCamName(int, int, wchar_t*, int) noexcept override { return 0; }
    int IOGetPresetName(int, int, int, wchar_t*, int) noexcept override { return 0; }
    int IOGetInPinName(int, int, std::int16_t, wchar_t*, int) noexcept override { return 0; }
    int IOGetOutPinName(int, int, int, wchar_t*, int) noexcept override { return 0; }
    int IOGetOutPinCount(int, int) noexcept override { return 0; }
    int IOSetOutPin(int, int, int) noexcept override { return 0; }
    int IOGetServerVersion(int) noexcept override { return 0; }
    int GetServerVersion() noexcept override { return 0; }
    BOOL IOInputEnable(std::int16_t) noexcept override { return FALSE; }
    void CheckEmapClient(BOOL) noexcept override {}
    int GetUserCount() noexcept override { return 0; }
    void SkipVideoFrame(std::uint16_t) noexcept override {}
    BOOL IOOutputEnable(std::int16_t) noexcept override { return FALSE; }
    std::uint8_t SendCommand(int, int, int, std::uint32_t, void*) noexcept override { return 0; }
    BOOL GetServerInfo(int, int, const streamclient::ServerInfo**, int, int) noexcept override { return FALSE; }
    int Connect(const wchar_t*, int, int, std::int16_t, const wchar_t*, const wchar_t*,
                const streamclient::LoginGuid*) noexcept override {
        return 0;
    }
    int ConnectControl(const wchar_t*, int, int, const wchar_t*, const wchar_t*,
                       const streamclient::LoginGuid*) noexcept override {
        return -1;
    }
    BOOL SetAudio(BOOL, const streamclient::AudioStartRequest*) noexcept override { return FALSE; }
    std::uint8_t PTZ(int, int, int, int, int, int, int) noexcept override { return 0; }
    std::uint8_t OutputControl(int, int, int, int, int, int, int, int) noexcept override { return 0; }
    std::uint8_t SetMonitor(int, int, std::uint32_t, BOOL, int, int) noexcept override { return 0; }
    void SetUseKRIC(BOOL, int) noexcept override {}
    BOOL GetLoginAccount(streamclient::LoginAccount*, int, int) noexcept override { return FALSE; }
    BOOL SetMicrophone(int, BOOL, int, int, int, int) noexcept override { return FALSE; }

    BOOL ChangeCamera(int) noexcept override { return TRUE; }
    BOOL ChangeCamera2(int, int, int) noexcept override { return TRUE; }
    BOOL ChangeCodec(int, int, int, int, int, int) noexcept override { return TRUE; }
    BOOL ChangeResolution(int, int, int, int, int, int, int, int) noexcept override { return TRUE; }
    BOOL ChangeQuality(int, int, int, int, int, int) noexcept override { return TRUE; }
    BOOL ChangeCodecResolution(int, int, int, int, int, int, int, int, int) noexcept override { return TRUE; }
};

}  // namespace test
