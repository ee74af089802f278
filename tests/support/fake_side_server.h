// A scriptable login side-channel server on loopback, for tests of the side-channel client and of
// what drives it. It plays a greeting, a session id, the ready words and a canned reply for each
// request code; it records every byte it receives on the command connection and on the data
// connection; it can stall or close after any byte it sends. Connections are served one after
// the other, each with the script as it stands when the connection is accepted.
//
//   support::SideScript script;
//   script.replies[0x13] = {1};                    // the server wants word verification
//   support::FakeSideServer server(script);
//   login::CClientActv client(server.Address(), server.CommandPort(), server.DataPort());
//   ...
//   EXPECT_EQ(server.Sessions().at(0).command, (support::Bytes{1, 0, 0, 0, 0x13, 0}));
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "win/socket.h"  // before win/handle.h, which includes windows.h
#include "win/handle.h"

namespace support {

using Bytes = std::vector<uint8_t>;

inline Bytes U32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
inline Bytes U16(uint16_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}
// The bytes of a text, without a zero byte.
inline Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}
// A word of three letters and its zero byte: Word("RDY").
inline Bytes Word(std::string_view three) {
    Bytes b = Text(three.substr(0, 3));
    b.resize(4, 0);
    return b;
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct SideScript {
    // Sent as given: a version, or "KoRb" and three words.
    Bytes greeting = U32(8300);
    // After the connection type; nothing is sent when empty.
    std::optional<int32_t> sessionId = 0x10001;
    // Sent once the data connection has named its session (or after the session id when no data
    // connection comes within a few seconds). After a word "FAQ" the server reads the 4 bytes that
    // follow on the data connection before it sends the next word.
    std::vector<Bytes> ready = {Word("RDY")};
    // What follows each request, by request code; the request is read whole first (its length is
    // known from its header). A code without a reply (other than 0x03, which has none) is read and
    // the connection closed.
    std::map<uint8_t, Bytes> replies;

    // After `cutAfter` bytes sent on the command connection the server stalls (sends nothing more
    // but reads on until the client closes) or closes both connections.
    enum class Cut { None, Stall, Close };
    Cut cut = Cut::None;
    size_t cutAfter = 0;
    // Each byte sent by itself, `byteGapMs` apart, so the client sees every split.
    bool byteByByte = false;
    DWORD byteGapMs = 5;
};

// What the server received on one command connection and on its data connection.
struct SideSession {
    Bytes command;
    Bytes data;
};

class FakeSideServer {
  public:
    explicit FakeSideServer(SideScript script = {}) : script_(std::move(script)) {
        stop_ = win::MakeEvent();
        idle_ = win::MakeEvent();
        ::SetEvent(idle_.Get());
        win::Listener::Open(L"127.0.0.1", 0, command_);
        win::Listener::Open(L"127.0.0.1", 0, data_);
        thread_ = std::thread([this] { Run(); });
    }
    ~FakeSideServer() {
        ::SetEvent(stop_.Get());
        thread_.join();
    }
    FakeSideServer(const FakeSideServer&) = delete;
    FakeSideServer& operator=(const FakeSideServer&) = delete;

    std::wstring Address() const { return L"127.0.0.1"; }
    uint16_t CommandPort() const noexcept { return command_.Port(); }
    uint16_t DataPort() const noexcept { return data_.Port(); }

    // For the connections accepted from now on.
    void SetScript(SideScript script) {
        std::lock_guard lock(mutex_);
        script_ = std::move(script);
    }
    // The connections served so far, the last one included once it has ended (waits up to
    // `waitMs` for that: the client closes, or the server's own limits end it).
    std::vector<SideSession> Sessions(DWORD waitMs = 10000) {
        ::WaitForSingleObject(idle_.Get(), waitMs);
        std::lock_guard lock(mutex_);
        return sessions_;
    }

  private:
    // No exchange of a test takes longer; the server gives up then, so a test never hangs.
    static constexpr DWORD kLimitMs = 15000;

    struct Ended {};  // the connection is cut or gone: stop serving it

    void Run() {
        const HANDLE waits[2] = {stop_.Get(), command_.AcceptEvent()};
        for (;;) {
            // The accept notice may go missing under load: the port is also tried now and then.
            const DWORD which = ::WaitForMultipleObjects(2, waits, FALSE, 100);
            if (which == WAIT_OBJECT_0 || which == WAIT_FAILED) return;
            win::Connection connection = command_.Accept();
            if (!connection) continue;
            ::ResetEvent(idle_.Get());
            SideScript script;
            size_t index = 0;
            {
                std::lock_guard lock(mutex_);
                script = script_;
                index = sessions_.size();
                sessions_.emplace_back();
            }
            Serve(script, index, connection);
            ::SetEvent(idle_.Get());
        }
    }

    void Serve(const SideScript& script, size_t index, win::Connection& command) {
        win::Connection data;
        Exchange x{*this, script, index, command, data};
        try {
            x.Put(script.greeting);
            x.Get(4);  // the connection type
            if (script.sessionId) {
                x.Put(U32(static_cast<uint32_t>(*script.sessionId)));
                if (*script.sessionId >= 0) x.AcceptData(data_);
            }
            for (const Bytes& word : script.ready) {
                x.Put(word);
                if (word == Word("FAQ")) x.GetData(4);
            }
            for (;;)
                x.Request();
        } catch (const Ended&) {
        }
        if (x.closing) return;
        x.Drain();
    }

    // One connection's exchange.
    struct Exchange {
        FakeSideServer& server;
        const SideScript& script;
        size_t index;
        win::Connection& command;
        win::Connection& data;
        size_t sent = 0;
        bool closing = false;

        void Record(bool onData, const uint8_t* bytes, size_t n) {
            std::lock_guard lock(server.mutex_);
            Bytes& to = onData ? server.sessions_[index].data : server.sessions_[index].command;
            to.insert(to.end(), bytes, bytes + n);
        }

        void Put(const Bytes& bytes) {
            for (size_t at = 0; at < bytes.size();) {
                if (script.cut != SideScript::Cut::None && sent >= script.cutAfter) {
                    closing = script.cut == SideScript::Cut::Close;
                    throw Ended{};
                }
                size_t n = bytes.size() - at;
                if (script.cut != SideScript::Cut::None) n = std::min(n, script.cutAfter - sent);
                if (script.byteByByte) {
                    n = 1;
                    ::Sleep(script.byteGapMs);
                }
                const std::span<const uint8_t> part(bytes.data() + at, n);
                if (command.Send(part, kLimitMs, server.stop_.Get()) != win::Io::Done) throw Ended{};
                at += n;
                sent += n;
            }
            if (script.cut != SideScript::Cut::None && sent >= script.cutAfter) {
                closing = script.cut == SideScript::Cut::Close;
                throw Ended{};
            }
        }

        Bytes Receive(win::Connection& from, bool onData, size_t n) {
            Bytes bytes(n);
            size_t got = 0;
            while (got < n) {
                size_t part = 0;
                const win::Io io = from.Receive(std::span(bytes).subspan(got), part, kLimitMs, server.stop_.Get());
                if (io != win::Io::Done) throw Ended{};
                Record(onData, bytes.data() + got, part);
                got += part;
            }
            return bytes;
        }
        Bytes Get(size_t n) { return Receive(command, false, n); }
        Bytes GetData(size_t n) { return Receive(data, true, n); }

        void AcceptData(win::Listener& listener) {
            const HANDLE waits[2] = {server.stop_.Get(), listener.AcceptEvent()};
            for (int tries = 0; tries < 30 && !data; ++tries) {
                if (::WaitForMultipleObjects(2, waits, FALSE, 100) == WAIT_OBJECT_0) throw Ended{};
                data = listener.Accept();
            }
            if (data) GetData(4);  // the session id
        }

        // One request read whole, then its reply.
        void Request() {
            const uint8_t code = Get(1)[0];
            size_t rest = 0;
            switch (code) {
                case 0x07:
                case 0x42:
                case 0x45:
                    rest = Get(1)[0];
                    break;
                case 0x44: {
                    Get(1);  // the flags
                    const Bytes n = Get(4);
                    rest = std::min<size_t>(n[0] | n[1] << 8 | n[2] << 16 | static_cast<size_t>(n[3]) << 24, 65536);
                    break;
                }
                default:
                    rest = 1;
            }
            // 0x42 gives only the low 8 bits of its length: the rest is taken as it comes.
            if (code == 0x42) rest = ExpectedEncrypted(rest);
            Get(rest);
            if (code == 0x03) return;
            const auto reply = script.replies.find(code);
            if (reply == script.replies.end()) {
                closing = true;
                throw Ended{};
            }
            Put(reply->second);
        }

        // An encrypted payload is as long as the key's modulus: 256 bytes for the keys of the
        // tests, whose low 8 bits are 0.
        static size_t ExpectedEncrypted(size_t low8) { return low8 == 0 ? 256 : low8; }

        // What else comes, until the client closes or the server's limit passes.
        void Drain() {
            uint8_t buffer[256];
            for (win::Connection* c : {&command, &data}) {
                if (!*c) continue;
                for (;;) {
                    size_t n = 0;
                    if (c->Receive(buffer, n, kLimitMs, server.stop_.Get()) != win::Io::Done) break;
                    Record(c == &data, buffer, n);
                }
            }
        }
    };

    win::Winsock winsock_;
    std::mutex mutex_;
    SideScript script_;
    std::vector<SideSession> sessions_;
    win::UniqueHandle stop_;
    win::UniqueHandle idle_;
    win::Listener command_;
    win::Listener data_;
    std::thread thread_;
};

}  // namespace support
