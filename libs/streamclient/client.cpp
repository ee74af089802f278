#include "client.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "notices.h"
#include "win/library.h"
#include "win/text.h"
#include "win/window.h"
#include "platform/info_code.h"
#include "platform/io_records.h"
#include "platform/ptz_records.h"
#include "wire/commands.h"

namespace streamclient {

namespace {

constexpr int kNoLink = -1;

// The installation's settings, beside the library; the control reads the same file.
constexpr wchar_t kSettingsFile[] = L"Ombrix.ini";
constexpr DWORD kMaxTokenLength = 63;
// The longest password this library proves; a longer one could never have been set on a server.
constexpr std::size_t kMaxPasswordBytes = 255;

// The answer of a text query that has no text.
int NoText(wchar_t* text, int capacity) noexcept {
    if (text && capacity > 0) text[0] = L'\0';
    return 0;
}

bool ValidPort(int port) noexcept {
    return port > 0 && port <= 0xFFFF;
}

using Args = std::array<std::int32_t, wire::kRequestArgs>;

}  // namespace

bool IsKnownOpenRecord(const ClientOpenRecord& record) noexcept {
    return record.version == kClientOpenVersion && record.flags == 0 && record.padding[0] == 0 &&
           record.padding[1] == 0 && record.reserved == 0 && record.decodeVideo <= 1;
}

std::wstring ReadVerifiedLoginToken(std::wstring_view installFolder) {
    // Without a folder the bare file name would be looked for in the Windows folder.
    if (installFolder.empty()) return {};
    const std::wstring path = std::wstring(installFolder) + L"\\" + kSettingsFile;
    // Room for more than a token, so that a longer value is seen as such and not cut to fit.
    wchar_t token[kMaxTokenLength + 2] = {};
    const DWORD length =
        ::GetPrivateProfileStringW(L"Login", L"VerifiedToken", L"", token, kMaxTokenLength + 2, path.c_str());
    if (length == 0 || length > kMaxTokenLength) return {};
    return std::wstring(token, length);
}

Client::Client(const ClientOpenRecord& record)
    : verifiedToken_(ReadVerifiedLoginToken(win::FolderOf(win::ModulePath(win::ThisModule())))) {
    delivery_.SetDecoding(record.decodeVideo != 0);
}

bool Client::Start() noexcept {
    return static_cast<bool>(winsock_) && delivery_.Start();
}

void Client::Close() noexcept {
    std::lock_guard serial(openMutex_);
    Links ended;
    {
        auto links = links_.Lock();
        links->closed = true;
        ended = std::move(*links);
    }
    StopAudioLinks(true);  // no audio link starts now: there is no stream link to ride on
    StopFirmwareUpload();
    if (ended.stream) ended.stream->Stop();
    for (const std::shared_ptr<Link>& link : ended.control)
        if (link) link->Stop();
    delivery_.Stop();
}

std::shared_ptr<Link> Client::StreamLink() noexcept {
    return links_.Lock()->stream;
}

std::shared_ptr<Link> Client::ControlLink(int index) noexcept {
    if (index < 0 || index >= kMaxControlLinks) return nullptr;
    return links_.Lock()->control[static_cast<std::size_t>(index)];
}

std::shared_ptr<Link> Client::CommandLink(int index) noexcept {
    std::shared_ptr<Link> link = ControlLink(index);
    return link ? link : StreamLink();
}

std::optional<LinkTarget> Client::MakeTarget(const wchar_t* host, int commandPort, int dataPort,
                                             const wchar_t* userName, const wchar_t* password, int camera) {
    if (!host || !*host || !ValidPort(commandPort) || !ValidPort(dataPort)) return std::nullopt;
    LinkTarget target;
    target.host = host;
    target.commandPort = static_cast<std::uint16_t>(commandPort);
    target.dataPort = static_cast<std::uint16_t>(dataPort);
    target.user = win::ToUtf8(userName ? userName : L"");
    target.password = win::ToUtf8(password ? password : L"");
    if (target.user.size() > wire::kMaxUserBytes || target.password.size() > kMaxPasswordBytes) return std::nullopt;
    target.camera = camera;
    const Settings settings = *settings_.Lock();
    if (settings.bandwidth != Bandwidth::Lan) target.helloFlags |= wire::hello_flag::kNarrowBandwidth;
    if (settings.verifiedLogin) target.helloFlags |= wire::hello_flag::kVerifiedLogin;
    return target;
}

BOOL Client::Disconnect() noexcept {
    std::lock_guard serial(openMutex_);
    const std::shared_ptr<Link> link = StreamLink();
    if (!link) return FALSE;
    StopAudioLinks(false);  // their login ends: the page hears that its audio did
    link->Stop();           // reports StreamStopped, once, if it has not yet
    return TRUE;
}

int Client::Connect(const wchar_t* host, int commandPort, int dataPort, std::int16_t camera, const wchar_t* userName,
                    const wchar_t* password, const LoginGuid*) noexcept {
    try {
        std::lock_guard serial(openMutex_);
        if (links_.Lock()->closed) return kNoLink;
        StopAudioLinks(false);
        if (const std::shared_ptr<Link> old = StreamLink()) old->Stop();
        const std::optional<LinkTarget> target = MakeTarget(host, commandPort, dataPort, userName, password, camera);
        if (!target) {
            links_.Lock()->stream.reset();
            // Nothing that could log in: reported as a connection that failed at once.
            delivery_.Post(StatusReport{ClientStatus::Connecting});
            delivery_.Post(StatusReport{ClientStatus::CannotConnect});
            delivery_.Post(StopReport{});
            return kNoLink;
        }
        auto link = std::make_shared<Link>(wire::LinkType::Stream, kNoLink, *target, delivery_);
        links_.Lock()->stream = link;
        link->Start();
        return 0;
    } catch (...) {
        return kNoLink;
    }
}

int Client::OpenControlLink(const wchar_t* host, int commandPort, int dataPort, const wchar_t* userName,
                            const wchar_t* password, bool replacesControlLink) noexcept {
    try {
        const std::optional<LinkTarget> target = MakeTarget(host, commandPort, dataPort, userName, password, 0);
        if (!target) return kNoLink;
        std::shared_ptr<Link> link, replaced;
        {
            auto links = links_.Lock();
            if (links->closed) return kNoLink;
            // The control link of the connection: a new one takes the place of the last.
            if (replacesControlLink && links->controlIndex != kNoLink)
                replaced = std::move(links->control[static_cast<std::size_t>(links->controlIndex)]);
            const auto free = std::find(links->control.begin(), links->control.end(), nullptr);
            if (free == links->control.end()) return kNoLink;
            const int index = static_cast<int>(free - links->control.begin());
            link = std::make_shared<Link>(wire::LinkType::Control, index, *target, delivery_);
            *free = link;
            if (replacesControlLink) links->controlIndex = index;
        }
        if (replaced) replaced->Stop();
        link->Start();
        return link->Index();
    } catch (...) {
        return kNoLink;
    }
}

int Client::ConnectControl(const wchar_t* host, int commandPort, int dataPort, const wchar_t* userName,
                           const wchar_t* password, const LoginGuid*) noexcept {
    return OpenControlLink(host, commandPort, dataPort, userName, password, true);
}

int Client::IOConnect(const wchar_t* host, int commandPort, int dataPort, const wchar_t* userName,
                      const wchar_t* password) noexcept {
    return OpenControlLink(host, commandPort, dataPort, userName, password, false);
}

int Client::IODisconnect(int index) noexcept {
    std::shared_ptr<Link> link;
    if (index >= 0 && index < kMaxControlLinks) {
        auto links = links_.Lock();
        link = std::move(links->control[static_cast<std::size_t>(index)]);
        if (links->controlIndex == index) links->controlIndex = kNoLink;
    }
    if (link) link->Stop();
    return kNoLink;
}

std::uint8_t Client::IODisconnectAll() noexcept {
    std::array<std::shared_ptr<Link>, kMaxControlLinks> ended;
    {
        auto links = links_.Lock();
        ended = std::move(links->control);
        links->control = {};
        links->controlIndex = kNoLink;
    }
    for (const std::shared_ptr<Link>& link : ended)
        if (link) link->Stop();
    return 1;
}

bool Client::StreamRequest(wire::Op op, int camera, Args args, std::optional<ClientStatus> onOk,
                           std::optional<ClientStatus> onFailure, std::optional<ClientStatus> announce) noexcept {
    const std::shared_ptr<Link> link = StreamLink();
    if (!link) return false;
    try {
        wire::Request request;
        request.op = op;
        request.camera = camera;
        request.args = args;
        return link->Send(std::move(request), announce, onOk, onFailure);
    } catch (...) {
        return false;
    }
}

std::uint8_t Client::ByteRequest(int index, wire::Op op, int camera, Args args) noexcept {
    const std::shared_ptr<Link> link = CommandLink(index);
    if (!link) return 0;
    try {
        wire::Request request;
        request.op = op;
        request.camera = camera;
        request.args = args;
        const std::optional<wire::Reply> reply = link->Call(std::move(request), kReplyTimeoutMs);
        return reply && reply->status == wire::ReplyStatus::Ok ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

BOOL Client::Play() noexcept {
    return StreamRequest(wire::Op::Play, 0, {}, ClientStatus::Playing) ? TRUE : FALSE;
}

BOOL Client::Pause() noexcept {
    return StreamRequest(wire::Op::Pause, 0, {}) ? TRUE : FALSE;
}

BOOL Client::Resume() noexcept {
    return StreamRequest(wire::Op::Resume, 0, {}) ? TRUE : FALSE;
}

BOOL Client::RequestKeyFrame() noexcept {
    return StreamRequest(wire::Op::KeyFrame, 0, {}) ? TRUE : FALSE;
}

BOOL Client::ChangeCamera(int camera) noexcept {
    return StreamRequest(wire::Op::ChangeCamera, camera, {}, ClientStatus::CameraChanged,
                         ClientStatus::CameraChangeFailed, ClientStatus::CameraChanging)
               ? TRUE
               : FALSE;
}

BOOL Client::ChangeCamera2(int camera, int, int) noexcept {
    return StreamRequest(wire::Op::ChangeSubCamera, camera, {}, ClientStatus::CameraChanged,
                         ClientStatus::CameraChangeFailed, ClientStatus::CameraChanging)
               ? TRUE
               : FALSE;
}

BOOL Client::ChangeQuality(int, int camera, int quality, int, int, int) noexcept {
    return StreamRequest(wire::Op::ChangeQuality, camera, {quality}, ClientStatus::QualityChanged) ? TRUE : FALSE;
}

BOOL Client::ChangeResolution(int, int camera, int, int width, int height, int, int, int) noexcept {
    return StreamRequest(wire::Op::ChangeResolution, camera, {width, height}) ? TRUE : FALSE;
}

BOOL Client::ChangeCodec(int, int camera, int codec, int, int, int) noexcept {
    return StreamRequest(wire::Op::ChangeCodec, camera, {codec}) ? TRUE : FALSE;
}

BOOL Client::ChangeCodecResolution(int, int camera, int, int width, int height, int codec, int, int, int) noexcept {
    return StreamRequest(wire::Op::ChangeCodecResolution, camera, {codec, width, height}) ? TRUE : FALSE;
}

std::uint8_t Client::PTZ(int index, int camera, int command, int speed, int param, int, int) noexcept {
    return ByteRequest(index, wire::Op::PTZ, camera, {command, speed, param});
}

std::uint8_t Client::OutputControl(int index, int camera, int a, int b, int c, int d, int e, int) noexcept {
    return ByteRequest(index, wire::Op::Output, camera, {a, b, c, d, e});
}

std::uint8_t Client::SetMonitor(int index, int, std::uint32_t flags, BOOL on, int, int) noexcept {
    return ByteRequest(index, wire::Op::Monitor, 0, {static_cast<std::int32_t>(flags), on ? 1 : 0});
}

std::optional<wire::Bytes> Client::Serial(int index, int camera, std::int32_t port, const std::uint8_t* bytes,
                                          std::int32_t length, std::size_t replyRoom) noexcept {
    static_assert(kMaxRS485Bytes == wire::kMaxSerialBytes && kMaxRS485ReplyBytes == wire::kMaxSerialReplyBytes);
    if (length <= 0 || static_cast<std::size_t>(length) > kMaxRS485Bytes || !bytes) return std::nullopt;
    const std::shared_ptr<Link> link = CommandLink(index);
    if (!link) return std::nullopt;
    try {
        wire::Request request;
        request.op = wire::Op::Serial;
        request.camera = camera;
        request.args = {port, static_cast<std::int32_t>(replyRoom)};
        request.data.assign(bytes, bytes + length);
        std::optional<wire::Reply> reply = link->Call(std::move(request), kReplyTimeoutMs);
        if (!reply || reply->status != wire::ReplyStatus::Ok || reply->data.size() > replyRoom) return std::nullopt;
        return std::move(reply->data);
    } catch (...) {
        return std::nullopt;
    }
}

std::uint8_t Client::SendCommand(int index, int camera, int command, std::uint32_t param, void* data) noexcept {
    if (command == ToCommand(InfoCode::MicrophoneByteCount)) {  // answered here: no server knows it
        if (!data) return 0;
        const std::uint32_t sent = talkBytes_.exchange(0);
        std::memcpy(data, &sent, sizeof sent);
        return 1;
    }
    // The RS-485 records point at their bytes: they travel as the pass-through request.
    if (command == ToCommand(InfoCode::RS485Data)) {
        if (!data) return 0;
        const auto& block = *static_cast<const RS485DataBlock*>(data);
        if (block.length == 0) return 1;  // nothing to write
        return Serial(index, camera, 0, block.bytes, block.length, 0) ? 1 : 0;
    }
    if (command == ToCommand(InfoCode::RS485Transaction)) {
        if (!data) return 0;
        auto& request = *static_cast<RS485Request*>(data);
        const std::size_t room =
            request.commandType == 1
                ? std::min<std::size_t>(static_cast<std::size_t>(std::max(request.expectedReplyLength, 0)),
                                        kMaxRS485ReplyBytes)
                : 0;
        const std::optional<wire::Bytes> reply =
            Serial(index, camera, request.port, request.bytes, request.length, room);
        if (!reply) return 0;
        request.replyLength = static_cast<std::int32_t>(reply->size());
        std::memcpy(request.reply, reply->data(), reply->size());
        return 1;
    }
    if (command == ToCommand(InfoCode::FirmwareUpgradeStart))
        return StartFirmwareUpload(static_cast<const FirmwareUpgradeRequest*>(data)) ? 1 : 0;
    if (command == ToCommand(InfoCode::FirmwareUpgradeStop)) {
        StopFirmwareUpload();
        return 1;
    }
    if (command == ToCommand(InfoCode::SceneChangeData)) {
        if (!data) return 0;
        return SceneChangeData(index, camera, param, *static_cast<SceneChangeRequest*>(data)) ? 1 : 0;
    }
    // A record that is not the server's (one whose read failed, say) must not replace it: the
    // settings block and the mask record hold every camera's, the panel store block every region.
    if (command == ToCommand(InfoCode::SetPTZConfig) &&
        (!data || static_cast<const PTZSettingsBlock*>(data)->magic != kPTZSettingsMagic))
        return 0;
    if (command == ToCommand(InfoCode::SetMaskRegionRecord) &&
        (!data || static_cast<const MaskRegionRecord*>(data)->magic != kRecordMagic))
        return 0;
    if (command == ToCommand(InfoCode::SetPanelBlock) &&
        (!data || static_cast<const PanelStoreBlock*>(data)->magic != kRecordMagic))
        return 0;
    const wire::CommandBlock* block = wire::FindBlock(command);
    // A block whose size this library does not know cannot be carried: the call fails rather than
    // send the command without it and report success.
    if (!block && data) return 0;
    const std::shared_ptr<Link> link = CommandLink(index);
    if (!link) return 0;
    try {
        wire::Request request;
        request.op = wire::Op::Command;
        request.camera = camera;
        request.args = {command, static_cast<std::int32_t>(param)};
        if (block) {
            std::optional<wire::Bytes> bytes = wire::RequestBlock(*block, data);
            if (!bytes) return 0;
            request.data = std::move(*bytes);
        }
        const std::optional<wire::Reply> reply = link->Call(std::move(request), kReplyTimeoutMs);
        if (!reply || reply->status != wire::ReplyStatus::Ok) return 0;
        if (block && !wire::FitsReply(*block, reply->data.size())) return 0;
        if (block) {
            wire::WriteReply(*block, reply->data, data);
            CutToTable(command, data, reply->data.size());
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

bool Client::StartFirmwareUpload(const FirmwareUpgradeRequest* request) noexcept {
    if (!request) return false;
    std::lock_guard serial(firmwareMutex_);
    if (links_.Lock()->closed) return false;
    if (firmware_ && !firmware_->Done()) return false;  // one at a time: 65 ends it first
    firmware_.reset();
    try {
        std::uint32_t flags = 0;
        const Settings settings = *settings_.Lock();
        if (settings.bandwidth != Bandwidth::Lan) flags |= wire::hello_flag::kNarrowBandwidth;
        if (settings.verifiedLogin) flags |= wire::hello_flag::kVerifiedLogin;  // as the control's other links
        auto upload = std::make_unique<FirmwareUpload>(*request, flags);
        if (!upload->Start()) return false;
        firmware_ = std::move(upload);
        return true;
    } catch (...) {
        return false;
    }
}

void Client::StopFirmwareUpload() noexcept {
    std::unique_ptr<FirmwareUpload> ended;
    {
        std::lock_guard serial(firmwareMutex_);
        ended = std::move(firmware_);
    }
    ended.reset();  // stops it and waits for its thread
}

bool Client::SceneChangeData(int index, int camera, std::uint32_t param, SceneChangeRequest& request) noexcept {
    static_assert(kSceneRequestHeaderBytes == 88 && kMaxSceneChangeBytes == wire::kMaxSceneDataBytes);
    if (!request.header || (!request.buffer && request.capacity > 0)) return false;
    const std::shared_ptr<Link> link = CommandLink(index);
    if (!link) return false;
    try {
        wire::Request call;
        call.op = wire::Op::Command;
        call.camera = camera;
        call.args = {ToCommand(InfoCode::SceneChangeData), static_cast<std::int32_t>(param)};
        call.data.assign(request.header, request.header + kSceneRequestHeaderBytes);
        const std::optional<wire::Reply> reply = link->Call(std::move(call), kReplyTimeoutMs);
        if (!reply || reply->status != wire::ReplyStatus::Ok || reply->data.size() > wire::kMaxSceneDataBytes)
            return false;
        // What does not fit is told by its length: the caller asks again with room for it.
        std::memcpy(request.buffer, reply->data.data(), std::min<std::size_t>(reply->data.size(), request.capacity));
        request.returnedLength = static_cast<std::uint32_t>(reply->data.size());
        return true;
    } catch (...) {
        return false;
    }
}

BOOL Client::GetServerInfo(int, int, const ServerInfo** info, int, int) noexcept {
    if (!info) return FALSE;
    const std::shared_ptr<const ServerRecord> record = delivery_.CurrentRecord();
    *info = record ? record->Info() : nullptr;  // stays valid until StreamStopped has been reported
    return record ? TRUE : FALSE;
}

BOOL Client::GetLoginAccount(LoginAccount* account, int, int) noexcept {
    const std::shared_ptr<Link> link = StreamLink();
    if (!account || !link || !link->LoggedIn()) return FALSE;
    try {
        win::CopyAnsi(win::FromUtf8(link->Target().user), account->userName);
        win::CopyAnsi(win::FromUtf8(link->Target().password), account->password);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

BOOL Client::GetVideoFormat(BITMAPINFOHEADER* header) noexcept {
    return header && delivery_.VideoFormat(*header) ? TRUE : FALSE;
}

int Client::GetServerVersion() noexcept {
    const std::shared_ptr<Link> link = StreamLink();
    return link ? static_cast<int>(link->ServerVersion()) : 0;
}

int Client::GetUserCount() noexcept {
    const std::shared_ptr<Link> link = StreamLink();
    return link ? link->UserCount() : 0;
}

std::uint16_t Client::GetMaxUsers() noexcept {
    const std::shared_ptr<Link> link = StreamLink();
    return link ? link->MaxUsers() : 0;
}

int Client::IOGetServerVersion(int index) noexcept {
    const std::shared_ptr<Link> link = ControlLink(index);
    return link ? static_cast<int>(link->ServerVersion()) : 0;
}

void Client::RegisterCallBack(CClientCallBack* sink) noexcept {
    delivery_.SetSink(sink);
}

void Client::DisableDecoder(BOOL disable) noexcept {
    delivery_.SetDecoding(!disable);
}

void Client::SetLanMode(Bandwidth mode) noexcept {
    settings_.Lock()->bandwidth = mode == Bandwidth::Lan ? Bandwidth::Lan : Bandwidth::Other;
}

void Client::SetMagicText(const wchar_t* text) noexcept {
    // The control passes the installation's token after a login that went through word
    // verification, and another text otherwise.
    settings_.Lock()->verifiedLogin = text && !verifiedToken_.empty() && verifiedToken_ == text;
}

void Client::SkipVideoFrame(std::uint16_t frames) noexcept {
    delivery_.SetFrameSkip(frames);
}

void Client::CheckEmapClient(BOOL on) noexcept {
    settings_.Lock()->emapClient = on != FALSE;
}

void Client::SetUseKRIC(BOOL on, int) noexcept {
    settings_.Lock()->useKric = on != FALSE;
}

bool Client::StartAudioLink(wire::AudioDirection direction, std::int32_t camera, int port, std::size_t playBuffers,
                            std::unique_ptr<WaveRecorder> recorder) noexcept {
    const std::shared_ptr<Link> link = StreamLink();
    if (!link) return false;
    const std::optional<wire::Token> token = link->Token();
    const std::shared_ptr<const ServerRecord> record = link->Record();
    if (!token || !record) return false;
    // Only a camera that has the direction's device: the server would refuse anything else.
    const ServerInfo& info = *record->Info();
    if (camera < 0 || static_cast<std::uint32_t>(camera) >= info.cameraCount) return false;
    const CameraEntry& entry = info.cameras[camera];
    if (!entry.valid) return false;
    if (direction == wire::AudioDirection::Listen ? !entry.audioPresent : !entry.microphonePresent) return false;
    try {
        AudioTarget target;
        target.host = link->Target().host;
        target.port = static_cast<std::uint16_t>(port == 0 ? kDefaultAudioPort : port);
        target.token = *token;
        target.camera = camera;
        target.direction = direction;
        target.playBuffers = playBuffers;
        auto audio = std::make_unique<AudioLink>(std::move(target), delivery_, talkBytes_, std::move(recorder));
        if (!audio->Start()) return false;
        auto links = audio_.Lock();
        (direction == wire::AudioDirection::Listen ? links->listen : links->talk) = std::move(audio);
        return true;
    } catch (...) {
        return false;
    }
}

void Client::StopAudioLinks(bool quietly) noexcept {
    std::lock_guard serial(audioMutex_);
    AudioLinks ended;
    {
        auto links = audio_.Lock();
        ended = std::move(*links);
    }
    if (ended.listen) ended.listen->Stop(quietly);
    if (ended.talk) ended.talk->Stop(quietly);
}

BOOL Client::SetAudio(BOOL on, const AudioStartRequest* request) noexcept {
    std::lock_guard serial(audioMutex_);
    std::unique_ptr<AudioLink> old = std::move(audio_.Lock()->listen);
    if (old) old->Stop();
    if (!on) return TRUE;
    if (!request || request->audioPort < 0 || request->audioPort > 0xFFFF) return FALSE;
    // How many packets may wait on the wave device: the lag bought against an uneven network.
    std::size_t depth = 4;
    switch (static_cast<AudioMode>(request->audioMode)) {
        case AudioMode::Fast:
            depth = 2;
            break;
        case AudioMode::Normal:
            break;
        case AudioMode::Smooth:
            depth = 8;
            break;
    }
    return StartAudioLink(wire::AudioDirection::Listen, request->camera, request->audioPort, depth, nullptr) ? TRUE
                                                                                                             : FALSE;
}

BOOL Client::SetMicrophone(int, BOOL on, int audioPort, int, int, int) noexcept {
    std::lock_guard serial(audioMutex_);
    std::unique_ptr<AudioLink> old = std::move(audio_.Lock()->talk);
    if (old) old->Stop();
    if (!on) return TRUE;
    if (audioPort < 0 || audioPort > 0xFFFF) return FALSE;
    const std::shared_ptr<Link> link = StreamLink();
    if (!link) return FALSE;
    // Without an input device nothing is sent at all: no link, no packets, a byte count of 0.
    std::unique_ptr<WaveRecorder> recorder = WaveRecorder::Open();
    if (!recorder) return FALSE;
    return StartAudioLink(wire::AudioDirection::Talk, link->Camera(), audioPort, 0, std::move(recorder)) ? TRUE : FALSE;
}

// The I/O queries of a control or I/O link read the server description of its login.

std::shared_ptr<const ServerRecord> Client::LinkRecord(int index) noexcept {
    const std::shared_ptr<Link> link = ControlLink(index);
    return link && link->LoggedIn() ? link->Record() : nullptr;
}

namespace {

const CameraEntry* CameraOf(const ServerInfo& info, int camera) noexcept {
    if (camera < 0 || static_cast<std::uint32_t>(camera) >= info.cameraCount) return nullptr;
    return &info.cameras[camera];
}

const ServerIOModule* ModuleOf(const ServerInfo& info, int module) noexcept {
    if (!info.io || module < 0 || module >= info.io->moduleCount) return nullptr;
    return &info.io->modules[module];
}

// A record's text into the caller's buffer.
int CopyText(const char* name, std::size_t bytes, wchar_t* text, int capacity) noexcept {
    if (!text || capacity <= 0) return 0;
    try {
        const std::wstring wide = win::FromAnsi(std::span<const char>(name, bytes));
        const std::size_t length = std::min<std::size_t>(wide.size(), static_cast<std::size_t>(capacity) - 1);
        std::copy_n(wide.data(), length, text);
        text[length] = L'\0';
        return static_cast<int>(length);
    } catch (...) {
        return NoText(text, capacity);
    }
}

}  // namespace

BOOL Client::IOCamPTZ(int index, int camera) noexcept {
    const std::shared_ptr<const ServerRecord> record = LinkRecord(index);
    const CameraEntry* entry = record ? CameraOf(*record->Info(), camera) : nullptr;
    return entry && entry->valid && entry->ptzPresent ? TRUE : FALSE;
}

int Client::IOGetPTZPresetCount(int index, std::int16_t camera) noexcept {
    const std::shared_ptr<const ServerRecord> record = LinkRecord(index);
    const CameraEntry* entry = record ? CameraOf(*record->Info(), camera) : nullptr;
    return entry && entry->ptz ? static_cast<int>(entry->ptz->presets->count) : 0;
}

int Client::IOGetValidCam(int index) noexcept {
    const std::shared_ptr<const ServerRecord> record = LinkRecord(index);
    if (!record) return 0;
    const ServerInfo& info = *record->Info();
    int valid = 0;
    for (std::uint32_t c = 0; c < info.cameraCount; ++c)
        if (info.cameras[c].valid) ++valid;
    return valid;
}

int Client::IOGetModuleCount(int index) noexcept {
    const std::shared_ptr<const ServerRecord> record = LinkRecord(index);
    return record && record->Info()->io ? record->Info()->io->moduleCount : 0;
}

int Client::IOGetInPinCount(int index, int module) noexcept {
    const std::shared_ptr<const ServerRecord> record = LinkRecord(index);
    const ServerIOModule* entry = record ? ModuleOf(*record->Info(), module) : nullptr;
    return entry ? entry->inputCount : 0;
}

int Client::IOGetOutPinCount(int index, int module) noexcept {
    const std::shared_ptr<const ServerRecord> record = LinkRecord(index);
    const ServerIOModule* entry = record ? ModuleOf(*record->Info(), module) : nullptr;
    return entry ? entry->outputCount : 0;
}

int Client::IOGetCamName(int index, int camera, wchar_t* text, int capacity) noexcept {
    const std::shared_ptr<const ServerRecord> record = LinkRecord(index);
    const CameraEntry* entry = record ? CameraOf(*record->Info(), camera) : nullptr;
    return entry ? CopyText(entry->name, sizeof entry->name, text, capacity) : NoText(text, capacity);
}

int Client::IOGetPresetName(int index, int camera, int preset, wchar_t* text, int capacity) noexcept {
    const std::shared_ptr<const ServerRecord> record = LinkRecord(index);
    const CameraEntry* entry = record ? CameraOf(*record->Info(), camera) : nullptr;
    if (!entry || !entry->ptz || preset < 0 || static_cast<std::uint32_t>(preset) >= entry->ptz->presets->count)
        return NoText(text, capacity);
    return CopyText(entry->ptz->presets->names + static_cast<std::size_t>(preset) * kPresetNameBytes, kPresetNameBytes,
                    text, capacity);
}

int Client::IOGetInPinName(int index, int module, std::int16_t pin, wchar_t* text, int capacity) noexcept {
    const std::shared_ptr<const ServerRecord> record = LinkRecord(index);
    const ServerIOModule* entry = record ? ModuleOf(*record->Info(), module) : nullptr;
    if (!entry || pin < 0 || pin >= entry->inputCount) return NoText(text, capacity);
    return CopyText(entry->inputs[pin].name, kPinNameBytes, text, capacity);
}

int Client::IOGetOutPinName(int index, int module, int pin, wchar_t* text, int capacity) noexcept {
    const std::shared_ptr<const ServerRecord> record = LinkRecord(index);
    const ServerIOModule* entry = record ? ModuleOf(*record->Info(), module) : nullptr;
    if (!entry || pin < 0 || pin >= entry->outputCount) return NoText(text, capacity);
    return CopyText(entry->outputs[pin].name, kPinNameBytes, text, capacity);
}

int Client::IOSetOutPin(int index, int module, int pin) noexcept {
    // Only an output the server has: anything else is refused unsent.
    if (pin < 0 || pin >= IOGetOutPinCount(index, module)) return 0;
    OutputPinCommand command{module, pin, 1, 0};
    return SendCommand(index, 0, ToCommand(InfoCode::OutputDown), 0, &command);
}

BOOL Client::IOInputEnable(std::int16_t index) noexcept {
    const std::shared_ptr<const ServerRecord> record = LinkRecord(index);
    return record && record->Info()->inputDevice ? TRUE : FALSE;
}

BOOL Client::IOOutputEnable(std::int16_t index) noexcept {
    const std::shared_ptr<const ServerRecord> record = LinkRecord(index);
    return record && record->Info()->outputDevice ? TRUE : FALSE;
}

}  // namespace streamclient
