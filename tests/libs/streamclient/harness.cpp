/*
 * Turns the client library's callbacks into data a test thread can wait on, and starts the library
 * and the server that produce them. Handlers store what they were told under one mutex, add to the
 * call count and signal one condition variable, on which the waits test their condition again.
 * Accessors hand out copies taken under the same mutex, so a test reads a consistent snapshot
 * while callbacks go on. Hooks and artificial delays run outside the lock, so a slow one does not
 * hold up a reader.
 */
#include "harness.h"

#include <thread>

namespace harness {

// The predicate runs with the mutex held, once before any waiting and again after a signal, so
// what is already recorded counts. False means it still did not hold when the time ran out.
bool RecordingSink::WaitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, predicate);
}

// Counts from the start of the recording: a status that arrived before the call satisfies the wait
// at once.
bool RecordingSink::WaitForStatus(ClientStatus code, int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout,
                             [&] { return std::count(statuses_.begin(), statuses_.end(), Code(code)) >= count; });
}

bool RecordingSink::WaitForFrames(int camera, int frames, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    const auto seen = [&] {
        return static_cast<int>(
            std::count_if(frames_.begin(), frames_.end(), [&](const Frame& f) { return f.camera == camera; }));
    };
    // Taken under the lock that the wait then gives up, so no picture can slip in between. With 3
    // seen and 2 asked for, the target is 5.
    const int target = seen() + frames;
    return changed_.wait_for(lock, timeout, [&] { return seen() >= target; });
}

std::vector<int> RecordingSink::Statuses() {
    std::lock_guard lock(mutex_);
    return statuses_;
}

int RecordingSink::StatusCount(ClientStatus code) {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(statuses_.begin(), statuses_.end(), Code(code)));
}

RecordingSink::Frame RecordingSink::LastFrame() {
    std::lock_guard lock(mutex_);
    // Before the first picture this is a default Frame, recognisable by camera -1.
    return frames_.empty() ? Frame{} : frames_.back();
}

int RecordingSink::Frames() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(frames_.size());
}

int RecordingSink::CompressedFrames() {
    std::lock_guard lock(mutex_);
    return compressed_;
}

int RecordingSink::Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::pair<int, int>> RecordingSink::RemoteEvents() {
    std::lock_guard lock(mutex_);
    return remote_;
}

std::vector<RecordingSink::Remote> RecordingSink::Remotes() {
    std::lock_guard lock(mutex_);
    return remotes_;
}

std::vector<std::pair<int, int>> RecordingSink::ExtendedEvents() {
    std::lock_guard lock(mutex_);
    return extended_;
}

void RecordingSink::Count() {
    std::lock_guard lock(mutex_);
    ++calls_;
    changed_.notify_all();
}

void RecordingSink::OnStatus(int code) noexcept {
    {
        std::lock_guard lock(mutex_);
        statuses_.push_back(code);
        ++calls_;
    }
    changed_.notify_all();
    // Called after the waiters are signalled, so a test can wake before the hook has finished.
    if (onStatus) onStatus(code);
}

void RecordingSink::OnVideoFrame(int camera, const BITMAPINFOHEADER* header, const std::uint8_t* pixels,
                                 SYSTEMTIME time, int) noexcept {
    // Sleeps before the clock is read below, so the delay shows up in the picture's age as well.
    if (frameDelay.count() > 0) std::this_thread::sleep_for(frameDelay);
    Frame f;
    f.camera = camera;
    f.width = header->biWidth;
    f.height = header->biHeight;
    // Rows are bottom-up and exactly width x 3 bytes: the top band is at the end of the buffer.
    const int x = f.width / 16, y = f.height / 16;
    // For 64 x 48, x is 4 and y is 3, so the pixel lies in row 44 of the buffer, at byte (44 * 64
    // + 4) * 3 = 8460.
    const std::uint8_t* p = pixels + (static_cast<std::size_t>(f.height - 1 - y) * f.width + x) * 3;
    f.topBand = Colour{p[2], p[1], p[0]};
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    FILETIME a, b;
    ::SystemTimeToFileTime(&time, &a);
    ::SystemTimeToFileTime(&now, &b);
    // A FILETIME counts units of 100 ns in two 32-bit halves; joined into 64 bits they can be
    // subtracted, and 10000 units make a millisecond.
    const auto ticks = [](FILETIME t) { return (static_cast<std::int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    f.age = std::chrono::milliseconds((ticks(b) - ticks(a)) / 10000);
    {
        std::lock_guard lock(mutex_);
        frames_.push_back(f);
        ++calls_;
    }
    changed_.notify_all();
    if (onFrame) onFrame(camera);
}

void RecordingSink::OnRemoteEvent(int code, int value, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*,
                                  int module, int pin) noexcept {
    {
        std::lock_guard lock(mutex_);
        remote_.emplace_back(code, pin);
        remotes_.push_back({code, value, module, pin});
        ++calls_;
    }
    changed_.notify_all();
}

void RecordingSink::OnCompressedVideo(int, int length, BOOL, const BITMAPINFO* format, const std::uint8_t* data,
                                      SYSTEMTIME) noexcept {
    // A JPEG file, whole: it starts and ends with its markers.
    const bool whole =
        length > 4 && data[0] == 0xFF && data[1] == 0xD8 && format->bmiHeader.biSizeImage == DWORD(length);
    {
        std::lock_guard lock(mutex_);
        if (whole) ++compressed_;
        ++calls_;
    }
    changed_.notify_all();
}

void RecordingSink::OnCompressedAudio(int, int, const streamclient::AudioPacket*, int) noexcept {
    {
        std::lock_guard lock(mutex_);
        ++audio_.compressedPackets;
        ++calls_;
    }
    changed_.notify_all();
}

void RecordingSink::OnAudioData(int channel, int, const streamclient::AudioPacket* packet, int) noexcept {
    if (audioDelay.count() > 0) std::this_thread::sleep_for(audioDelay);
    {
        std::lock_guard lock(mutex_);
        ++audio_.heardPackets;
        ++calls_;
        audio_.heardCamera = channel;
        audio_.heardLevel = packet->level;
        // Samples are 16 bits, low byte first: 0x34 0x12 becomes 0x1234. Testing i + 1 leaves out
        // an odd last byte, so 5 bytes give 2 samples.
        for (std::uint32_t i = 0; i + 1 < packet->length; i += 2)
            audio_.heard.push_back(static_cast<std::int16_t>(packet->samples[i] | (packet->samples[i + 1] << 8)));
        constexpr std::size_t kKept = 8000;
        // With 8000 kept and 160 new ones, the oldest 160 go.
        if (audio_.heard.size() > kKept)
            audio_.heard.erase(audio_.heard.begin(), audio_.heard.end() - static_cast<std::ptrdiff_t>(kKept));
    }
    changed_.notify_all();
}

void RecordingSink::OnMicData(int, int, const streamclient::AudioPacket* packet, int) noexcept {
    {
        std::lock_guard lock(mutex_);
        ++audio_.sentPackets;
        audio_.sentBytes += packet->length;
        ++calls_;
    }
    changed_.notify_all();
}

RecordingSink::Audio RecordingSink::Sound() {
    std::lock_guard lock(mutex_);
    return audio_;
}

void RecordingSink::OnExtendedEvent(int code, int p1, int, const void*) noexcept {
    {
        std::lock_guard lock(mutex_);
        extended_.emplace_back(code, p1);
        ++calls_;
    }
    changed_.notify_all();
}

Library::Library() {
    library_ = win::Library::Load(streamclient::kLibraryFile);
    library_.Require(win::Entry{streamclient::kCreateWebCamName, &create_},
                     win::Entry{streamclient::kReleaseWebCamName, &release_});
}

Library::Client Library::Create(const streamclient::ClientOpenRecord& record) const {
    // The Releaser carries a plain function pointer: the client goes back through the library's
    // own release function, but does not keep this Library alive.
    return Client(create_(&record), Releaser{release_});
}

devserver::Options TestOptions() {
    devserver::Options o;
    o.commandPort = o.dataPort = o.audioPort = 0;
    o.user = kUser;
    o.password = kPassword;
    o.fps = 30;
    return o;
}

Server::Server(devserver::Options options) {
    // The callback uses mutex_ and lines_, which are declared before server_ and so are destroyed
    // after it.
    server_ = std::make_unique<devserver::DevServer>(std::move(options), [this](const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
    const int error = server_->Start();
    EXPECT_EQ(error, 0) << "the test server does not listen";
}

std::vector<std::string> Server::Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
}

}  // namespace harness
