// The client object of StreamClient_8200.dll.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "audio_link.h"
#include "delivery.h"
#include "firmware_upload.h"
#include "link.h"
#include "platform/io_records.h"
#include "platform/streamclient.h"
#include "win/guarded.h"
#include "win/socket.h"

namespace streamclient {

// True for the open records this library understands.
bool IsKnownOpenRecord(const ClientOpenRecord& record) noexcept;

// The installation's token of a verified login: [Login] VerifiedToken of the settings file in
// `installFolder`, the one the control reads. Empty when there is no folder, file or key, or the
// value is not a token of 1 to 63 characters.
std::wstring ReadVerifiedLoginToken(std::wstring_view installFolder);

// One stream link (Connect) and up to kMaxControlLinks control links (ConnectControl, IOConnect),
// whose index is the server index of the commands sent over them; a command with any other index
// goes over the stream link. A ConnectControl closes the control link the last one opened, as
// Connect closes the last stream link; IOConnect links stay until IODisconnect. Everything the links
// report reaches the sink through the one delivery thread. Listening and talk-back each have at most
// one audio link, on the stream link's login. The I/O queries (IOGet..., IOCamPTZ, IOInputEnable,
// IOOutputEnable) answer from the description of the login of the control or I/O link they name,
// and 0 or "" for an index that names none that is logged in.
class Client final : public WebCamClient {
  public:
    static constexpr int kMaxControlLinks = kServerIndexCount;

    explicit Client(const ClientOpenRecord& record);

    // False when the client cannot work (no Winsock, no delivery thread).
    bool Start() noexcept;
    // Ends every link and the delivery thread; afterwards the sink is not called again.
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
    // What the control has told the client; links read it when they open.
    struct Settings {
        Bandwidth bandwidth = Bandwidth::Lan;
        bool verifiedLogin = false;
        bool emapClient = false;
        bool useKric = false;
    };
    struct AudioLinks {
        std::unique_ptr<AudioLink> listen;
        std::unique_ptr<AudioLink> talk;
    };
    struct Links {
        std::shared_ptr<Link> stream;  // the last one opened, kept after it ended for its facts
        std::array<std::shared_ptr<Link>, kMaxControlLinks> control;
        int controlIndex = -1;  // the one ConnectControl opened last
        bool closed = false;
    };

    std::optional<LinkTarget> MakeTarget(const wchar_t* host, int commandPort, int dataPort, const wchar_t* userName,
                                         const wchar_t* password, int camera);
    int OpenControlLink(const wchar_t* host, int commandPort, int dataPort, const wchar_t* userName,
                        const wchar_t* password, bool replacesControlLink) noexcept;
    std::shared_ptr<Link> StreamLink() noexcept;
    std::shared_ptr<Link> ControlLink(int index) noexcept;
    // The control link `index` names, or else the stream link.
    std::shared_ptr<Link> CommandLink(int index) noexcept;
    // A stream request whose reply becomes a status; false when it could not be sent.
    bool StreamRequest(wire::Op op, int camera, std::array<std::int32_t, wire::kRequestArgs> args,
                       std::optional<ClientStatus> onOk = std::nullopt,
                       std::optional<ClientStatus> onFailure = std::nullopt,
                       std::optional<ClientStatus> announce = std::nullopt) noexcept;
    // The audio link of a direction, started over the stream link; false when it could not start.
    bool StartAudioLink(wire::AudioDirection direction, std::int32_t camera, int port, std::size_t playBuffers,
                        std::unique_ptr<WaveRecorder> recorder) noexcept;
    // Ends both audio links; unless quietly, their ending is reported as a failure.
    void StopAudioLinks(bool quietly) noexcept;
    // Bytes for the RS-485 port `port` of `camera`, and the port's reply of at most `replyRoom`
    // bytes; nothing when the bytes are out of bounds or the server did not take them.
    std::optional<wire::Bytes> Serial(int index, int camera, std::int32_t port, const std::uint8_t* bytes,
                                      std::int32_t length, std::size_t replyRoom) noexcept;
    // The scene-change detector's data of a camera, read into the caller's request record.
    bool SceneChangeData(int index, int camera, std::uint32_t param, SceneChangeRequest& request) noexcept;
    // The description of the login of the control or I/O link `index`; null when none is logged in.
    std::shared_ptr<const ServerRecord> LinkRecord(int index) noexcept;
    // Command 64: starts an upgrade unless one is under way. Command 65: ends the one there is.
    bool StartFirmwareUpload(const FirmwareUpgradeRequest* request) noexcept;
    void StopFirmwareUpload() noexcept;
    // A request answered with a byte result (PTZ, outputs, monitoring).
    std::uint8_t ByteRequest(int index, wire::Op op, int camera,
                             std::array<std::int32_t, wire::kRequestArgs> args) noexcept;

    // The installation's token, read when the client is made (from the library's own folder);
    // empty: no login is ever marked verified.
    const std::wstring verifiedToken_;
    win::Winsock winsock_;
    Delivery delivery_;
    win::Guarded<Settings> settings_;
    std::mutex openMutex_;  // one Connect, Disconnect or Close at a time
    win::Guarded<Links> links_;
    std::mutex audioMutex_;  // one audio start or stop at a time; taken after openMutex_
    win::Guarded<AudioLinks> audio_;
    std::atomic<std::uint32_t> talkBytes_{0};   // sent since the last MicrophoneByteCount
    std::mutex firmwareMutex_;                  // one upgrade start or stop at a time
    std::unique_ptr<FirmwareUpload> firmware_;  // the last upgrade started, until the next or its stop
};

}  // namespace streamclient
