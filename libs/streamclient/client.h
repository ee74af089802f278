// The client object of StreamClient_8200.dll.
#pragma once

#include <cstdint>
#include <string>

#include "platform/streamclient.h"
#include "win/guarded.h"

namespace streamclient {

// True for the open records this library understands.
bool IsKnownOpenRecord(const ClientOpenRecord& record) noexcept;

// The network side is not built yet: the client keeps what the control tells it (the sink and the
// stream settings) and answers every operation that would need a server as a failure (-1, 0, FALSE,
// an empty text), without sending anything. No link is ever open, so no callback runs.
class Client final : public WebCamClient {
  public:
    explicit Client(const ClientOpenRecord& record) noexcept;

    // Ends every link and forgets the sink; ReleaseWebCam calls it before the object goes.
    void Close() noexcept;

    BOOL Disconnect() noexcept override;
    BOOL Pause() noexcept override;
    BOOL Resume() noexcept override;
    BOOL Play() noexcept override;
    void RegisterCallBack(CClientCallBack* sink) noexcept override;
    void DisableDecoder(BOOL disable) noexcept override;
    void SetLanMode(Bandwidth mode) noexcept override;
    void SetMagicText(const wchar_t* text) noexcept override;
    BOOL GetVideoFormat(BITMAPINFOHEADER* header) noexcept override;
    BOOL RequestKeyFrame() noexcept override;
    BOOL ChangeCamera(int camera) noexcept override;
    std::uint16_t GetMaxUsers() noexcept override;

    int IOConnect(const wchar_t* host, int commandPort, int dataPort, const wchar_t* userName,
                  const wchar_t* password) noexcept override;
    int IODisconnect(int index) noexcept override;
    std::uint8_t IODisconnectAll() noexcept override;
    BOOL IOCamPTZ(int index, int camera) noexcept override;
    int IOGetPTZPresetCount(int index, std::int16_t camera) noexcept override;
    int IOGetValidCam(int index) noexcept override;
    int IOGetModuleCount(int index) noexcept override;
    int IOGetInPinCount(int index, int module) noexcept override;
    int IOGetCamName(int index, int camera, wchar_t* text, int capacity) noexcept override;
    int IOGetPresetName(int index, int camera, int preset, wchar_t* text, int capacity) noexcept override;
    int IOGetInPinName(int index, int module, std::int16_t pin, wchar_t* text, int capacity) noexcept override;
    int IOGetOutPinName(int index, int module, int pin, wchar_t* text, int capacity) noexcept override;
    int IOGetOutPinCount(int index, int module) noexcept override;
    int IOSetOutPin(int index, int module, int pin) noexcept override;
    int IOGetServerVersion(int index) noexcept override;
    int GetServerVersion() noexcept override;
    BOOL IOInputEnable(std::int16_t index) noexcept override;
    void CheckEmapClient(BOOL on) noexcept override;
    int GetUserCount() noexcept override;
    void SkipVideoFrame(std::uint16_t frames) noexcept override;
    BOOL IOOutputEnable(std::int16_t index) noexcept override;

    std::uint8_t SendCommand(int index, int camera, int command, std::uint32_t param, void* data) noexcept override;
    BOOL GetServerInfo(int reserved1, int reserved2, const ServerInfo** info, int reserved3,
                       int reserved4) noexcept override;
    int Connect(const wchar_t* host, int commandPort, int dataPort, std::int16_t camera, const wchar_t* userName,
                const wchar_t* password, const LoginGuid* guid) noexcept override;
    int ConnectControl(const wchar_t* host, int commandPort, int dataPort, const wchar_t* userName,
                       const wchar_t* password, const LoginGuid* guid) noexcept override;
    BOOL SetAudio(BOOL on, const AudioStartRequest* request) noexcept override;
    BOOL ChangeCamera2(int camera, int reserved1, int reserved2) noexcept override;
    std::uint8_t PTZ(int index, int camera, int command, int speed, int param, int reserved1,
                     int reserved2) noexcept override;
    std::uint8_t OutputControl(int index, int camera, int a, int b, int c, int d, int e,
                               int reserved) noexcept override;
    std::uint8_t SetMonitor(int index, int reserved1, std::uint32_t flags, BOOL on, int reserved2,
                            int reserved3) noexcept override;
    BOOL ChangeCodec(int deviceType, int camera, int codec, int version, int reserved1,
                     int reserved2) noexcept override;
    BOOL ChangeResolution(int deviceType, int camera, int quality, int width, int height, int codec, int version,
                          int reserved) noexcept override;
    BOOL ChangeQuality(int deviceType, int camera, int quality, int version, int reserved1,
                       int reserved2) noexcept override;
    BOOL ChangeCodecResolution(int deviceType, int camera, int quality, int width, int height, int codec, int reserved1,
                               int version, int reserved2) noexcept override;
    void SetUseKRIC(BOOL on, int reserved) noexcept override;
    BOOL GetLoginAccount(LoginAccount* account, int reserved1, int reserved2) noexcept override;
    BOOL SetMicrophone(int reserved1, BOOL on, int audioPort, int serverVersion, int reserved2,
                       int reserved3) noexcept override;

  private:
    // What the control has told the client; the links will read it when they open.
    struct Settings {
        CClientCallBack* sink = nullptr;
        bool decodeVideo = true;
        Bandwidth bandwidth = Bandwidth::Lan;
        std::wstring magicText;
        std::uint16_t frameSkip = 0;
        bool emapClient = false;
        bool useKric = false;
    };
    win::Guarded<Settings> settings_;
};

}  // namespace streamclient
