// What the client library's tests share: the library loaded as the control loads it, a sink that
// records what it is told and lets a test wait for it, and a development server of their own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/streamclient.h"
#include "server.h"
#include "win/library.h"

namespace harness {

using namespace std::chrono_literals;
using streamclient::ClientStatus;

// Generous: the waits end as soon as what they wait for has happened.
inline constexpr std::chrono::milliseconds kWait = 20s;

inline constexpr int Code(ClientStatus s) {
    return static_cast<int>(s);
}

struct Colour {
    int r = 0, g = 0, b = 0;
};

// Whether a decoded colour is the colour the server painted, allowing for the JPEG's loss.
inline bool Near(Colour c, devserver::Rgb expected) {
    return std::abs(c.r - expected.r) < 40 && std::abs(c.g - expected.g) < 40 && std::abs(c.b - expected.b) < 40;
}

class RecordingSink final : public streamclient::CClientCallBack {
  public:
    // Run inside the calls, on the library's thread, after the call is recorded.
    std::function<void(int code)> onStatus;
    std::function<void(int camera)> onFrame;
    // Makes every picture take this long, as a slow consumer would.
    std::chrono::milliseconds frameDelay{0};

    struct Frame {
        int camera = -1;
        int width = 0, height = 0;
        Colour topBand;                    // a pixel near the top left, where only the camera's colour is painted
        std::chrono::milliseconds age{0};  // from the server's time stamp to the call
    };

    // Waits until `code` has been reported (at least `count` times in all).
    bool WaitForStatus(ClientStatus code, int count = 1, std::chrono::milliseconds timeout = kWait);
    // Waits until `predicate` holds over what was recorded.
    bool WaitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = kWait);
    // Waits for `frames` more pictures of `camera`.
    bool WaitForFrames(int camera, int frames, std::chrono::milliseconds timeout = kWait);

    std::vector<int> Statuses();
    int StatusCount(ClientStatus code);
    Frame LastFrame();
    int Frames();
    int CompressedFrames();
    int Calls();
    std::vector<std::pair<int, int>> RemoteEvents();  // code and pin
    struct Remote {
        int code = 0, value = 0, module = 0, pin = 0;
    };
    std::vector<Remote> Remotes();
    std::vector<std::pair<int, int>> ExtendedEvents();  // code and p1

    void OnStatus(int code) noexcept override;
    void OnVideoFrame(int camera, const BITMAPINFOHEADER* header, const std::uint8_t* pixels, SYSTEMTIME time,
                      int extra) noexcept override;
    void OnRemoteEvent(int code, int value, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, int module,
                       int pin) noexcept override;
    void OnCompressedVideo(int channel, int length, BOOL keyFrame, const BITMAPINFO* format, const std::uint8_t* data,
                           SYSTEMTIME time) noexcept override;
    void OnServerData(int, streamclient::ServerDataKind, const void*, int) noexcept override { Count(); }
    void OnCompressedAudio(int channel, int, const streamclient::AudioPacket* packet, int) noexcept override;
    void OnExtendedEvent(int code, int p1, int p2, const void* data) noexcept override;
    void OnAudioData(int channel, int, const streamclient::AudioPacket* packet, int) noexcept override;
    void OnMicData(int, int, const streamclient::AudioPacket* packet, int) noexcept override;

    // What was heard and sent. Heard samples are kept in order (the newest second only).
    struct Audio {
        int compressedPackets = 0;
        int heardPackets = 0;
        int heardCamera = -1;  // of the last packet
        std::vector<std::int16_t> heard;
        std::int32_t heardLevel = 0;  // of the last packet
        int sentPackets = 0;
        std::uint64_t sentBytes = 0;
    };
    Audio Sound();
    // Makes every heard packet take this long, as a slow consumer would.
    std::chrono::milliseconds audioDelay{0};

  private:
    void Count();

    // Recursive: the predicates of WaitFor read through the accessors while the lock is held.
    std::recursive_mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<int> statuses_;
    std::vector<Frame> frames_;
    int compressed_ = 0;
    int calls_ = 0;
    std::vector<std::pair<int, int>> remote_, extended_;
    std::vector<Remote> remotes_;
    Audio audio_;
};

// The library as the control loads it: from the folder of the program that uses it.
class Library {
  public:
    struct Releaser {
        streamclient::ReleaseWebCamFn release;
        void operator()(streamclient::WebCamClient* client) const noexcept { release(client); }
    };
    using Client = std::unique_ptr<streamclient::WebCamClient, Releaser>;

    Library();
    explicit operator bool() const noexcept { return create_ && release_; }
    Client Create(const streamclient::ClientOpenRecord& record = streamclient::kControlOpenRecord) const;
    streamclient::CreateWebCamFn create() const noexcept { return create_; }
    streamclient::ReleaseWebCamFn release() const noexcept { return release_; }

  private:
    win::Library library_;
    streamclient::CreateWebCamFn create_ = nullptr;
    streamclient::ReleaseWebCamFn release_ = nullptr;
};

inline constexpr wchar_t kHost[] = L"127.0.0.1";
inline constexpr char kUser[] = "admin";
inline constexpr char kPassword[] = "s3cret";

// Options of a server on free ports with the test account.
devserver::Options TestOptions();

// A development server of the test's own, with the lines it prints kept.
class Server {
  public:
    explicit Server(devserver::Options options = TestOptions());
    devserver::DevServer& operator*() { return *server_; }
    devserver::DevServer* operator->() { return server_.get(); }
    int CommandPort() const { return server_->CommandPort(); }
    int DataPort() const { return server_->DataPort(); }
    std::vector<std::string> Lines();

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::unique_ptr<devserver::DevServer> server_;
};

}  // namespace harness
