#include "login/side_channel.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "login/encryption.h"

namespace login {

namespace {

using win::Io;
using Bytes = std::vector<uint8_t>;

// The first word of a single video server, which does not speak this protocol.
constexpr uint8_t kStreamHubMagic[4] = {'K', 'o', 'R', 'b'};
constexpr uint8_t kReady[4] = {'R', 'D', 'Y', 0};
constexpr uint8_t kAsk[4] = {'F', 'A', 'Q', 0};
// What the client answers "FAQ" with on the data connection: its own version.
constexpr uint32_t kClientVersion = 8300;
// The words a single video server sends after its magic are read this long, then dropped.
constexpr DWORD kStreamHubTailMs = 1000;

// Request codes.
enum Code : uint8_t {
    kLogout = 0x03,
    kLogin = 0x07,
    kQueryVerification = 0x13,
    kPublicKey = 0x41,
    kLoginEncrypted = 0x42,
    kEncryptMode = 0x43,
    kLoginEx = 0x44,
    kPasswordHint = 0x45,
};

// The longest payloads the server takes.
constexpr size_t kMaxLoginPayload = 70;
constexpr size_t kMaxEncryptedLoginPayload = 100;
constexpr size_t kMaxExtendedPayload = 200;

constexpr uint8_t kFlagEncrypted = 0x01;

[[noreturn]] void Throw(int32_t code, int16_t value = 0) {
    throw CClientException{code, value};
}

uint32_t ReadU32(const uint8_t* b) noexcept {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

void PutU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutText(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// The texts, each with its zero byte, then `zeros` zero bytes, then the check-byte pair when
// asked for.
Bytes Payload(std::initializer_list<std::string_view> texts, size_t zeros, bool checkByte) {
    Bytes p;
    for (std::string_view t : texts)
        PutText(p, t);
    p.insert(p.end(), zeros, 0);
    if (checkByte) {
        p.push_back(0);
        p.push_back(CheckByte(*texts.begin()));
    }
    return p;
}

// `code`, the flags byte, the u32 length and the payload.
Bytes ExtendedMessage(uint8_t flags, std::span<const uint8_t> payload) {
    Bytes m{kLoginEx, flags};
    PutU32(m, static_cast<uint32_t>(payload.size()));
    m.insert(m.end(), payload.begin(), payload.end());
    return m;
}

}  // namespace

CClientBase::CClientBase(std::wstring_view dottedAddress, uint16_t commandPort, uint16_t dataPort)
    : commandPort_(commandPort), dataPort_(dataPort), stop_(win::MakeEvent()) {
    CClientBase::SetAddress(dottedAddress, commandPort, dataPort);
}

CClientBase::~CClientBase() {
    Close();
}

void CClientBase::SetAddress(std::wstring_view dottedAddress, uint16_t commandPort, uint16_t dataPort) {
    address_.assign(dottedAddress);
    IN_ADDR parsed{};
    addressValid_ = ::InetPtonW(AF_INET, address_.c_str(), &parsed) == 1 && parsed.s_addr != 0;
    commandPort_ = commandPort;
    dataPort_ = dataPort;
}

void CClientBase::SetTimeLimit(DWORD milliseconds) noexcept {
    deadline_ = milliseconds == win::kNoTimeout ? kNoDeadline : ::GetTickCount64() + milliseconds;
}

DWORD CClientBase::Remaining() const noexcept {
    if (deadline_ == kNoDeadline) return win::kNoTimeout;
    const ULONGLONG now = ::GetTickCount64();
    // Never kNoTimeout itself: a limit is a limit, however long.
    return now >= deadline_ ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline_ - now, win::kNoTimeout - 1));
}

bool CClientBase::Stopped() const noexcept {
    return !stop_ || ::WaitForSingleObject(stop_.Get(), 0) == WAIT_OBJECT_0;
}

void CClientBase::Close() noexcept {
    if (stop_) ::SetEvent(stop_.Get());
    // A transfer under way ends as soon as it sees the event and lets go of the lock.
    auto connections = connections_.Lock();
    connections->command.Close();
    connections->data.Close();
}

// A closed object's sockets are gone: that is a stop, not a failed transfer.
Io CClientBase::SendOn(win::Connection Connections::*which, std::span<const uint8_t> bytes) {
    auto connections = connections_.Lock();
    if (Stopped()) return Io::Stopped;
    return ((*connections).*which).Send(bytes, Remaining(), stop_.Get());
}

Io CClientBase::ReceiveOn(win::Connection Connections::*which, std::span<uint8_t> bytes, DWORD timeoutMs) {
    auto connections = connections_.Lock();
    if (Stopped()) return Io::Stopped;
    return ((*connections).*which).ReceiveAll(bytes, timeoutMs, stop_.Get());
}

int CClientBase::Connect(uint32_t type) {
    if (!addressValid_ || !winsock_ || Stopped()) return -1;
    {
        win::Connection command;
        const Io io = win::Connection::Open(address_, commandPort_, Remaining(), stop_.Get(), command);
        if (io == Io::Stopped) return -1;
        if (io != Io::Done) Throw(client_error::kCannotConnect);
        auto connections = connections_.Lock();
        if (Stopped()) return -1;  // Close came while the connection was being made
        connections->command = std::move(command);
    }

    // Every word is read whole, however the network splits it.
    uint8_t word[4];
    Io io = ReceiveOn(&Connections::command, word, Remaining());
    if (io == Io::Stopped) return -1;
    if (io != Io::Done) Throw(client_error::kCannotConnect);
    greeting_ = ReadU32(word);
    if (std::memcmp(word, kStreamHubMagic, 4) == 0) {
        uint8_t tail[12];  // reserved, device id, version: read so the close is orderly, then dropped
        ReceiveOn(&Connections::command, tail, std::min(Remaining(), kStreamHubTailMs));
        Throw(client_error::kCannotConnect, client_error::kStreamHub);
    }

    Bytes typeWord;
    PutU32(typeWord, type);
    if (SendOn(&Connections::command, typeWord) != Io::Done) return -1;

    io = ReceiveOn(&Connections::command, word, Remaining());
    if (io == Io::Stopped) return -1;
    if (io != Io::Done) Throw(client_error::kTransfer);
    sessionId_ = static_cast<int32_t>(ReadU32(word));
    if (sessionId_ < 0) {
        // The magnitude's low 16 bits are the limit (computed unsigned: -INT32_MIN overflows).
        const uint32_t magnitude = 0u - static_cast<uint32_t>(sessionId_);
        Throw(client_error::kTooManyUsers, static_cast<int16_t>(magnitude & 0xFFFF));
    }

    if (!ConnectData()) return -1;

    if (ReceiveOn(&Connections::command, word, Remaining()) != Io::Done) return -1;
    if (std::memcmp(word, kAsk, 4) == 0) {
        Bytes version;
        PutU32(version, kClientVersion);
        if (SendOn(&Connections::data, version) != Io::Done) return -1;
        if (ReceiveOn(&Connections::command, word, Remaining()) != Io::Done) return -1;
    }
    return std::memcmp(word, kReady, 4) == 0 ? 1 : -1;
}

bool CClientBase::ConnectData() {
    dataConnected_ = false;
    {
        auto connections = connections_.Lock();
        connections->data.Close();
    }
    win::Connection data;
    if (win::Connection::Open(address_, dataPort_, Remaining(), stop_.Get(), data) != Io::Done) return false;
    {
        auto connections = connections_.Lock();
        if (Stopped()) return false;
        connections->data = std::move(data);
    }
    Bytes id;
    PutU32(id, static_cast<uint32_t>(sessionId_));
    if (SendOn(&Connections::data, id) != Io::Done) return false;
    dataConnected_ = true;
    return true;
}

void CClientBase::Send(std::span<const uint8_t> bytes) {
    if (Stopped()) Throw(client_error::kStopped);
    if (bytes.empty()) Throw(client_error::kTransfer);
    const Io io = SendOn(&Connections::command, bytes);
    if (io == Io::Stopped) Throw(client_error::kStopped);
    if (io != Io::Done) Throw(client_error::kTransfer);
}

void CClientBase::Recv(std::span<uint8_t> bytes) {
    if (Stopped()) Throw(client_error::kStopped);
    if (bytes.empty()) Throw(client_error::kTransfer);
    const Io io = ReceiveOn(&Connections::command, bytes, Remaining());
    if (io == Io::Stopped) Throw(client_error::kStopped);
    if (io != Io::Done) Throw(client_error::kTransfer);
}

namespace {

// Sends a two-byte request and reads its status byte: true when it is 1.
bool Ask(CClientBase& client, uint8_t code) {
    const uint8_t request[2] = {code, 0};
    client.Send(request);
    uint8_t status = 0;
    client.Recv(std::span(&status, 1));
    return status == 1;
}

uint32_t RecvU32(CClientBase& client) {
    uint8_t b[4];
    client.Recv(b);
    return ReadU32(b);
}

uint16_t RecvU16(CClientBase& client) {
    uint8_t b[2];
    client.Recv(b);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

// Reads the status byte of a login reply; with status 1, the u16 that follows.
bool LoginReply(CClientBase& client, uint16_t& reply) {
    uint8_t status = 0;
    client.Recv(std::span(&status, 1));
    if (status != 1) return false;
    reply = RecvU16(client);
    return true;
}

// The reply of a 0x44 request: status, a u16 that is not used, the result code.
bool ExtendedReply(CClientBase& client, uint16_t& reply, int32_t& flags) {
    if (!LoginReply(client, reply)) return false;
    flags = RecvU16(client);
    return true;
}

}  // namespace

bool CClientActv::Logout() {
    const uint8_t request[2] = {kLogout, 0};
    try {
        Send(request);
    } catch (...) {
        Close();
        throw;
    }
    Close();
    return true;
}

bool CClientActv::QueryVerification() {
    return Ask(*this, kQueryVerification);
}

bool CClientActv::GetPublicKey(std::vector<uint8_t>& key) {
    key.clear();
    if (!Ask(*this, kPublicKey)) return false;
    const uint32_t n = RecvU32(*this);
    // Bounded before anything is allocated; 0 fails the transfer as an empty receive does.
    if (n == 0 || n > kMaxKeyBytes) Throw(client_error::kTransfer);
    Bytes bytes(n);
    Recv(bytes);
    key = std::move(bytes);
    return true;
}

bool CClientActv::GetEncryptMode(int32_t& mode) {
    if (!Ask(*this, kEncryptMode)) return false;
    mode = static_cast<int32_t>(RecvU32(*this));
    return true;
}

bool CClientActv::Login(std::string_view text1, std::string_view text2, uint16_t& reply, bool checkByte) {
    const Bytes p = Payload({text1, text2}, 0, checkByte);
    if (p.size() > kMaxLoginPayload) return false;
    Bytes m{kLogin, static_cast<uint8_t>(p.size())};
    m.insert(m.end(), p.begin(), p.end());
    Send(m);
    return LoginReply(*this, reply);
}

bool CClientActv::LoginEncrypted(std::string_view text1, std::string_view text2, uint16_t& reply, bool checkByte) {
    Bytes key;
    if (!GetPublicKey(key)) return false;
    const Bytes p = Payload({text1, text2}, 0, checkByte);
    if (p.size() > kMaxEncryptedLoginPayload) return false;
    const std::optional<Bytes> e = Encrypt(key, p);
    if (!e || e->empty()) return false;
    // Only the low 8 bits of the length travel: the server knows it from its key.
    Bytes m{kLoginEncrypted, static_cast<uint8_t>(e->size())};
    m.insert(m.end(), e->begin(), e->end());
    Send(m);
    return LoginReply(*this, reply);
}

bool CClientActv::LoginEx(std::string_view text1, std::string_view text2, uint16_t& reply, int32_t& flags,
                          bool encrypted, bool checkByte) {
    Bytes key;
    if (encrypted && !GetPublicKey(key)) return false;
    const Bytes p = Payload({text1, text2}, 2, checkByte);
    if (p.size() > kMaxExtendedPayload) return false;
    const uint8_t flagsByte = static_cast<uint8_t>(flags) | (encrypted ? kFlagEncrypted : 0);
    Bytes m;
    if (encrypted) {
        const std::optional<Bytes> e = Encrypt(key, p);
        if (!e || e->empty()) return false;
        m = ExtendedMessage(flagsByte, *e);
    } else {
        m = ExtendedMessage(flagsByte, p);
    }
    Send(m);
    return ExtendedReply(*this, reply, flags);
}

bool CClientActv::ChangeAccount(std::string_view text1, std::string_view text2, std::string_view text3,
                                std::string_view text4, int32_t& flags) {
    Bytes key;
    if (!GetPublicKey(key)) return false;
    const Bytes p = Payload({text1, text2, text3, text4}, 0, true);
    if (p.size() > kMaxExtendedPayload) return false;
    const std::optional<Bytes> e = Encrypt(key, p);
    if (!e || e->empty()) return false;
    Send(ExtendedMessage(static_cast<uint8_t>(flags) | kFlagEncrypted, *e));
    uint16_t unused = 0;
    return ExtendedReply(*this, unused, flags);
}

bool CClientActv::QueryPasswordHint(std::string_view text, HintText& hint) {
    if (text.size() + 1 > 0xFF) return false;  // the length travels in one byte
    Bytes m{kPasswordHint, static_cast<uint8_t>(text.size() + 1)};
    PutText(m, text);
    Send(m);
    uint8_t status = 0;
    Recv(std::span(&status, 1));
    if (status != 1) return false;
    uint8_t count = 0;
    Recv(std::span(&count, 1));
    Bytes received(count);
    Recv(received);  // a count of 0 fails as an empty receive does
    const size_t kept = std::min<size_t>(count, kHintBufferSize - 1);
    std::copy_n(received.begin(), kept, hint.begin());
    hint[kept] = 0;
    return true;
}

}  // namespace login
