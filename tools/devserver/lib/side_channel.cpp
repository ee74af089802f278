#include "side_channel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "login/check_byte.h"
#include "server.h"
#include "server_key.h"
#include "win/random.h"
#include "win/text.h"

namespace devserver {

namespace side {

bool Knows(std::uint32_t version, std::uint8_t code) noexcept {
    switch (code) {
        case kLogout:
        case kLogin:
        case kQueryVerification:
            return true;
        case kPublicKey:
        case kLoginEncrypted:
        case kEncryptMode:
            return version >= kEncryptionVersion;
        case kLoginEx:
        case kPasswordHint:
            return version >= kExtendedVersion;
        default:
            return false;
    }
}

namespace {

// The texts of a payload, each up to its zero byte; what follows them is left in `rest`.
bool Texts(wire::ByteView payload, std::initializer_list<std::string*> texts, wire::ByteView& rest) {
    for (std::string* text : texts) {
        const auto zero = std::find(payload.begin(), payload.end(), 0);
        if (zero == payload.end()) return false;
        text->assign(payload.begin(), zero);
        payload = payload.subspan(static_cast<std::size_t>(zero - payload.begin()) + 1);
    }
    rest = payload;
    return true;
}

}  // namespace

std::optional<LoginFields> ParseLogin(wire::ByteView payload, std::size_t zeros) {
    LoginFields f;
    wire::ByteView rest;
    if (!Texts(payload, {&f.text1, &f.text2}, rest)) return std::nullopt;
    if (rest.size() < zeros || std::any_of(rest.begin(), rest.begin() + zeros, [](std::uint8_t b) { return b; }))
        return std::nullopt;
    rest = rest.subspan(zeros);
    if (rest.size() == 2 && rest[0] == 0) {
        f.check = rest[1];
        return f;
    }
    if (!rest.empty()) return std::nullopt;
    return f;
}

std::optional<ChangeFields> ParseChange(wire::ByteView payload) {
    ChangeFields f;
    wire::ByteView rest;
    if (!Texts(payload, {&f.text1, &f.text2, &f.text3, &f.text4}, rest)) return std::nullopt;
    if (rest.size() != 2 || rest[0] != 0) return std::nullopt;
    f.check = rest[1];
    return f;
}

std::string Scramble(std::string_view bytes) {
    std::string out;
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%x", (static_cast<unsigned char>(bytes[i]) + n - i) & 0xFF);
        out += digits;
    }
    return out;
}

}  // namespace side

namespace {

using win::Io;

// A side channel that sends nothing for this long is dropped; the client waits for its replies
// without a limit, but the server need not wait for its requests for good.
constexpr DWORD kIdleMs = 60000;
constexpr DWORD kStepMs = 10000;
constexpr DWORD kSendMs = 5000;
// What a closing server waits for the client to close after a refusal, so the refusal arrives.
constexpr DWORD kLingerMs = 1000;
// The longest 0x44 payload taken: an encrypted one is as long as the key's modulus.
constexpr std::uint32_t kMaxExtendedBytes = 4096;
constexpr std::size_t kMaxPasswordBytes = 63;
constexpr std::size_t kMaxHintBytes = 64;

constexpr std::uint8_t kFlagEncrypted = 0x01;
constexpr std::uint8_t kFlagNewPassword = 0x02;
constexpr std::uint8_t kFlagNewHint = 0x04;

void PutU16(wire::Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(wire::Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t ReadU32(const std::uint8_t* b) noexcept {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// The ANSI bytes of a UTF-8 text (what the control sends), and back.
std::string Ansi(std::string_view utf8) {
    return win::ToAnsi(win::FromUtf8(utf8));
}
std::string Utf8(std::string_view ansi) {
    return win::ToUtf8(win::FromAnsi(std::span<const char>(ansi.data(), ansi.size())));
}

struct Ended {};  // the connection failed, closed or went silent

}  // namespace

// One side channel, from the session id to its end.
class DevServer::SideSession {
  public:
    SideSession(DevServer& server, win::Connection& command, HANDLE stop)
        : server_(server), o_(server.options_), command_(command), stop_(stop) {}

    void Serve() {
        try {
            if (!Handshake()) return;
            for (;;) {
                const std::uint8_t code = Get(1, kIdleMs)[0];
                if (!side::Knows(o_.version, code)) {
                    Refuse(code);
                    return;
                }
                if (code == side::kLogout) {
                    Get(1);
                    return;
                }
                Put(Handle(code));
            }
        } catch (const Ended&) {
        }
    }

  private:
    bool Handshake() {
        std::int32_t id = 0;
        {
            auto state = server_.state_.Lock();
            if (state->users >= o_.maxUsers) {
                // The magnitude's low 16 bits are the limit; a limit of 0 is sent as -65536.
                id = o_.maxUsers > 0 ? -o_.maxUsers : -65536;
            }
        }
        if (id < 0) {
            Put(Word(static_cast<std::uint32_t>(id)));
            server_.Print("side channel refused: too many users");
            return false;
        }
        std::array<std::uint8_t, 4> random{};
        win::RandomBytes(random);
        const std::uint32_t span = 0x7FFFFFFFu - side::kFirstSessionId;
        const std::uint32_t session = side::kFirstSessionId + ReadU32(random.data()) % span;

        const auto slot = std::make_shared<DataSlot>();
        slot->arrived = win::MakeEvent();
        if (!slot->arrived) return false;
        {
            std::lock_guard lock(server_.slotsMutex_);
            server_.slots_[session] = slot;
        }
        bool arrived = false;
        try {
            Put(Word(session));
            const HANDLE waits[2] = {stop_, slot->arrived.Get()};
            arrived = ::WaitForMultipleObjects(2, waits, FALSE, kStepMs) == WAIT_OBJECT_0 + 1;
        } catch (const Ended&) {
        }
        {
            std::lock_guard lock(server_.slotsMutex_);
            server_.slots_.erase(session);
            data_ = std::move(slot->connection);
        }
        if (!arrived || !data_) return false;

        if (o_.version >= side::kExtendedVersion) {
            Put(Text("FAQ"));
            std::array<std::uint8_t, 4> version{};
            if (data_.ReceiveAll(version, kStepMs, stop_) != Io::Done) return false;  // the client's version
        }
        Put(Text("RDY"));
        return true;
    }

    // An old server reads the two bytes every request starts with, answers that it failed and
    // closes, for it cannot know how long the rest is.
    void Refuse(std::uint8_t code) {
        std::uint8_t second = 0;
        command_.ReceiveAll(std::span(&second, 1), kStepMs, stop_);
        Put({0});
        server_.Print("side channel: request " + std::to_string(code) + " unknown to this version");
        std::uint8_t rest[256];
        std::size_t n = 0;
        while (command_.Receive(rest, n, kLingerMs, stop_) == Io::Done) {
        }
    }

    wire::Bytes Handle(std::uint8_t code) {
        switch (code) {
            case side::kQueryVerification:
                Get(1);
                return {static_cast<std::uint8_t>(o_.verify ? 1 : 0)};
            case side::kPublicKey: {
                Get(1);
                const ServerKey* key = ServerKey::Shared();
                if (!key) return {0};
                wire::Bytes reply{1};
                PutU32(reply, static_cast<std::uint32_t>(key->PublicBlob().size()));
                reply.insert(reply.end(), key->PublicBlob().begin(), key->PublicBlob().end());
                return reply;
            }
            case side::kEncryptMode: {
                Get(1);
                wire::Bytes reply{1};
                PutU32(reply, EncryptionRequired() ? 1 : 0);
                return reply;
            }
            case side::kLogin: {
                const wire::Bytes p = Get(Get(1)[0]);
                return ShortLoginReply(CheckLogin(side::ParseLogin(p, 0), false, false));
            }
            case side::kLoginEncrypted: {
                // Only the low 8 bits of the length come: the rest is the key's modulus.
                const std::uint8_t low = Get(1)[0];
                const ServerKey* key = ServerKey::Shared();
                if (!key || low != (key->ModulusBytes() & 0xFF)) throw Ended{};
                const std::optional<wire::Bytes> p = key->Decrypt(Get(key->ModulusBytes()));
                if (!p) return {0};
                return ShortLoginReply(CheckLogin(side::ParseLogin(*p, 0), true, false));
            }
            case side::kLoginEx:
                return Extended();
            case side::kPasswordHint:
                return Hint();
        }
        return {0};
    }

    wire::Bytes Extended() {
        const std::uint8_t flags = Get(1)[0];
        const wire::Bytes header = Get(4);
        const std::uint32_t length = ReadU32(header.data());
        if (length == 0 || length > kMaxExtendedBytes) throw Ended{};  // nonsense: nothing is allocated for it
        wire::Bytes p = Get(length);
        const bool encrypted = (flags & kFlagEncrypted) != 0;
        if (encrypted) {
            const ServerKey* key = ServerKey::Shared();
            std::optional<wire::Bytes> plain = key ? key->Decrypt(p) : std::nullopt;
            if (!plain) return {0};
            p = std::move(*plain);
        }
        std::uint16_t result = side::kRefused;
        if (flags & (kFlagNewPassword | kFlagNewHint))
            result = Change(side::ParseChange(p), flags, encrypted);
        else
            result = CheckLogin(side::ParseLogin(p, 2), encrypted, true);
        wire::Bytes reply{1};
        PutU16(reply, 0);
        PutU16(reply, result);
        return reply;
    }

    wire::Bytes Hint() {
        const wire::Bytes text = Get(Get(1)[0]);
        const std::string asked(text.begin(), std::find(text.begin(), text.end(), 0));
        std::string hint;
        {
            auto state = server_.state_.Lock();
            const Account& a = state->account;
            if (a.user && side::Scramble(Ansi(*a.user)) == asked) hint = Ansi(a.hint).substr(0, kMaxHintBytes);
        }
        // A client fails on a hint of no bytes: an unknown user and an empty hint get "no".
        if (hint.empty()) return {0};
        wire::Bytes reply{1, static_cast<std::uint8_t>(hint.size())};
        reply.insert(reply.end(), hint.begin(), hint.end());
        return reply;
    }

    bool EncryptionRequired() const noexcept { return o_.encrypt && o_.version >= side::kEncryptionVersion; }

    // The check byte is wanted after word verification, and must be right whenever it is there.
    static bool CheckByteOk(const std::string& text1, std::optional<std::uint8_t> check, bool required) {
        if (!check) return !required;
        return *check == login::CheckByte(text1);
    }

    std::uint16_t CheckLogin(const std::optional<side::LoginFields>& f, bool encrypted, bool extended) {
        std::uint16_t result = side::kRefused;
        if (f && (encrypted || !EncryptionRequired()) && CheckByteOk(f->text1, f->check, o_.verify)) {
            auto state = server_.state_.Lock();
            const Account& a = state->account;
            if (a.user && a.password && f->text2 == Ansi(*a.user) && f->text1 == side::Scramble(Ansi(*a.password)))
                result = extended && a.mustChange ? side::kMustChange : side::kAccepted;
        }
        server_.Print(std::string("side channel login ") + (result == side::kAccepted     ? "accepted"
                                                            : result == side::kMustChange ? "needs a new password"
                                                                                          : "refused"));
        return result;
    }

    wire::Bytes ShortLoginReply(std::uint16_t result) {
        if (result != side::kAccepted) return {0};
        wire::Bytes reply{1};
        PutU16(reply, 0);
        return reply;
    }

    std::uint16_t Change(const std::optional<side::ChangeFields>& f, std::uint8_t flags, bool encrypted) {
        std::uint16_t result = side::kRefused;
        if (f && encrypted && CheckByteOk(f->text1, f->check, true)) {
            const bool newPassword = flags & kFlagNewPassword, newHint = flags & kFlagNewHint;
            auto state = server_.state_.Lock();
            Account& a = state->account;
            if (a.user && a.password && f->text2 == Ansi(*a.user) && f->text1 == side::Scramble(Ansi(*a.password))) {
                if ((newPassword && (f->text3.empty() || f->text3.size() > kMaxPasswordBytes)) ||
                    (newHint && f->text4.size() > kMaxHintBytes)) {
                    result = side::kBadNewAccount;
                } else {
                    if (newPassword) {
                        a.password = Utf8(f->text3);
                        a.mustChange = false;
                    }
                    if (newHint) a.hint = Utf8(f->text4);
                    result = side::kAccepted;
                }
            }
        }
        server_.Print(std::string("side channel account change ") + (result == side::kAccepted  ? "done"
                                                                     : result == side::kRefused ? "refused"
                                                                                                : "not taken"));
        return result;
    }

    static wire::Bytes Word(std::uint32_t v) {
        wire::Bytes b;
        PutU32(b, v);
        return b;
    }
    static wire::Bytes Text(const char (&three)[4]) { return wire::Bytes(three, three + 4); }

    wire::Bytes Get(std::size_t n, DWORD timeoutMs = kStepMs) {
        wire::Bytes bytes(n);
        if (n > 0 && command_.ReceiveAll(bytes, timeoutMs, stop_) != Io::Done) throw Ended{};
        return bytes;
    }
    void Put(const wire::Bytes& bytes) {
        if (!server_.WaitRunning(stop_)) throw Ended{};  // a stalled server says nothing
        if (command_.Send(bytes, kSendMs, stop_) != Io::Done) throw Ended{};
    }

    DevServer& server_;
    const Options& o_;
    win::Connection& command_;
    HANDLE stop_;
    win::Connection data_;
};

void DevServer::ServeSide(win::Connection& command, HANDLE stop) {
    SideSession(*this, command, stop).Serve();
}

bool DevServer::TakeSideData(std::uint32_t session, win::Connection& connection) {
    std::lock_guard lock(slotsMutex_);
    const auto slot = slots_.find(session);
    if (slot == slots_.end() || slot->second->connection) return false;
    slot->second->connection = std::move(connection);
    ::SetEvent(slot->second->arrived.Get());
    return true;
}

}  // namespace devserver
