#include "link/probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "link/address.h"
#include "win/socket.h"

namespace {

using link::ProbeKind;
using link::ProbeResult;

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return out;
}

TEST(Probe, ReadsTheGreetingAndItsWords) {
    struct Case {
        std::vector<uint32_t> words;
        ProbeResult result;
    };
    const Case cases[] = {
        {{link::kGreetingKSvR, 7, 8, 9}, {ProbeKind::KSvR, 9, 8}},
        {{link::kGreetingKoRb, 1, 4001, 8300}, {ProbeKind::KoRb, 8300, 4001}},
        {{8300}, {ProbeKind::Other, 8300, 0}},  // a recorder greets with its version
        {{}, {}},                               // closed without a word
        {{link::kGreetingKSvR, 7}, {}},         // closed after one more word
    };
    for (const Case& c : cases) {
        size_t next = 0;
        ProbeResult r = link::ReadProbe([&](uint32_t& w) {
            if (next == c.words.size()) return false;
            w = c.words[next++];
            return true;
        });
        EXPECT_EQ(r, c.result);
    }
}

// A server on a loopback port that sends `bytes` in pieces of `piece` bytes, then holds the
// connection open for `hold` or closes it.
class ScriptedServer {
  public:
    ScriptedServer(std::vector<uint8_t> bytes, size_t piece, std::chrono::milliseconds hold) {
        EXPECT_EQ(win::Listener::Open(L"127.0.0.1", 0, listener_), 0);
        thread_ = std::thread([this, bytes = std::move(bytes), piece, hold] {
            if (::WaitForSingleObject(listener_.AcceptEvent(), 5000) != WAIT_OBJECT_0) return;
            win::Connection peer = listener_.Accept();
            for (size_t at = 0; at < bytes.size(); at += piece) {
                size_t n = std::min(piece, bytes.size() - at);
                peer.Send(std::span(bytes).subspan(at, n), 1000, nullptr);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            std::this_thread::sleep_for(hold);
        });
    }
    ~ScriptedServer() { thread_.join(); }
    uint16_t Port() const { return listener_.Port(); }

  private:
    win::Listener listener_;
    std::thread thread_;
};

class ProbeNetTest : public testing::Test {
  protected:
    win::Winsock winsock;
};

TEST_F(ProbeNetTest, WordsSplitByTheNetworkAreReadWhole) {
    ScriptedServer server(Words({link::kGreetingKSvR, 7, 8, 9}), 3, std::chrono::milliseconds(0));
    EXPECT_EQ(link::ProbeServerType(L"127.0.0.1", server.Port()), (ProbeResult{ProbeKind::KSvR, 9, 8}));
}

TEST_F(ProbeNetTest, AServerThatClosesEarlyFails) {
    ScriptedServer server(Words({link::kGreetingKoRb}), 4, std::chrono::milliseconds(0));
    EXPECT_EQ(link::ProbeServerType(L"127.0.0.1", server.Port()).kind, ProbeKind::Failed);
}

TEST_F(ProbeNetTest, ASilentServerFailsWithinTheTimeOut) {
    ScriptedServer server({}, 4, std::chrono::milliseconds(900));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link::ProbeServerType(L"127.0.0.1", server.Port(), 300).kind, ProbeKind::Failed);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(800));
}

TEST_F(ProbeNetTest, TheStopEventEndsAProbeAtOnce) {
    ScriptedServer server({}, 4, std::chrono::milliseconds(900));
    win::UniqueHandle stop = win::MakeEvent();
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::SetEvent(stop.Get());
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link::ProbeServerType(L"127.0.0.1", server.Port(), 10000, stop.Get()).kind, ProbeKind::Failed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
    setter.join();
}

TEST_F(ProbeNetTest, AClosedPortFails) {
    uint16_t port;
    {
        win::Listener listener;
        ASSERT_EQ(win::Listener::Open(L"127.0.0.1", 0, listener), 0);
        port = listener.Port();
    }
    EXPECT_EQ(link::ProbeServerType(L"127.0.0.1", port).kind, ProbeKind::Failed);
}

TEST_F(ProbeNetTest, ResolveHostReducesTheAddressAndLooksOnlyNamesUp) {
    struct Case {
        const wchar_t* address;
        const wchar_t* host;
    };
    const Case cases[] = {
        {L"127.0.0.1", L"127.0.0.1"},
        {L"http://10.1.2.3:8080/live", L"10.1.2.3"},
        {L"file:///C:/video", L"127.0.0.1"},
        {L"localhost", L"127.0.0.1"},
        {L"no-such-host.invalid", L"no-such-host.invalid"},  // given back as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(link::ResolveHost(c.address), c.host) << c.address;

    // A lookup that is stopped gives the name back.
    win::UniqueHandle stop = win::MakeEvent();
    ::SetEvent(stop.Get());
    EXPECT_EQ(link::ResolveHost(L"localhost", INFINITE, stop.Get()), L"localhost");
}

}  // namespace
