/*
 * Plays and records PCM through the Windows wave functions, using a fixed ring of buffers in each
 * direction. Open acquires the device and the destructor gives it back. `next_` names the oldest
 * buffer of the ring, and the driver's WHDR_DONE flag tells whether that one is free to reuse or
 * filled. Nothing here locks, so calls on one object must not overlap.
 */
#include "wave.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "wire/messages.h"

namespace streamclient {

WAVEFORMATEX PcmFormat() noexcept {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = wire::kAudioSampleRate;
    f.wBitsPerSample = 16;
    // One channel of 16 bits makes 2 bytes per sample frame; PCM requires this to agree with the
    // channel and bit counts.
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = wire::kAudioBytesPerSecond;
    return f;
}

struct WavePlayer::Buffer {
    WAVEHDR header{};
    std::vector<std::uint8_t> data;
    bool prepared = false;
};

std::unique_ptr<WavePlayer> WavePlayer::Open(std::size_t buffers) noexcept {
    WAVEFORMATEX format = PcmFormat();
    HWAVEOUT device = nullptr;
    if (::waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return nullptr;
    try {
        // If construction throws, the destructor doesn't run, so the handler has to close the
        // device itself.
        return std::make_unique<WavePlayer>(Key{}, device, std::max<std::size_t>(buffers, 1));
    } catch (...) {
        ::waveOutClose(device);
        return nullptr;
    }
}

WavePlayer::WavePlayer(Key, HWAVEOUT device, std::size_t buffers)
    : device_(device), buffers_(std::make_unique<Buffer[]>(buffers)), count_(buffers) {
    // Sized once and never resized, so the address the driver holds stays good and Play needs no
    // allocation.
    for (std::size_t i = 0; i < count_; ++i)
        buffers_[i].data.resize(wire::kMaxAudioSampleBytes);
}

// The order matters: a header can't be unprepared while it is queued, and the device won't close
// while buffers are pending.
WavePlayer::~WavePlayer() {
    ::waveOutReset(device_);  // every queued buffer comes back done
    for (std::size_t i = 0; i < count_; ++i)
        if (buffers_[i].prepared) ::waveOutUnprepareHeader(device_, &buffers_[i].header, sizeof(WAVEHDR));
    ::waveOutClose(device_);
}

bool WavePlayer::Play(std::span<const std::uint8_t> samples) noexcept {
    Buffer& b = buffers_[next_];
    if (b.prepared) {
        if (!(b.header.dwFlags & WHDR_DONE)) return false;  // the device is behind: this packet is lost
        ::waveOutUnprepareHeader(device_, &b.header, sizeof(WAVEHDR));
        b.prepared = false;
    }
    // Cut to the buffer and to whole 16-bit samples: 801 bytes become 800, a single byte becomes
    // none.
    const std::size_t n = std::min(samples.size(), b.data.size()) & ~std::size_t{1};
    if (n == 0) return false;
    std::memcpy(b.data.data(), samples.data(), n);
    b.header = WAVEHDR{};
    b.header.lpData = reinterpret_cast<LPSTR>(b.data.data());
    b.header.dwBufferLength = static_cast<DWORD>(n);
    if (::waveOutPrepareHeader(device_, &b.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return false;
    b.prepared = true;
    if (::waveOutWrite(device_, &b.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        ::waveOutUnprepareHeader(device_, &b.header, sizeof(WAVEHDR));
        b.prepared = false;
        return false;
    }
    // Reached only once the packet is queued; after a failure the next call tries the same buffer
    // again, which keeps the ring in playing order.
    next_ = (next_ + 1) % count_;
    return true;
}

struct WaveRecorder::Buffer {
    WAVEHDR header{};
    std::uint8_t data[kPacketBytes] = {};
    bool prepared = false;
};

std::unique_ptr<WaveRecorder> WaveRecorder::Open() noexcept {
    win::UniqueHandle ready(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!ready) return nullptr;
    WAVEFORMATEX format = PcmFormat();
    HWAVEIN device = nullptr;
    if (::waveInOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(ready.Get()), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR)
        return nullptr;
    std::unique_ptr<WaveRecorder> recorder;
    try {
        recorder = std::make_unique<WaveRecorder>(Key{}, device, std::move(ready));
    } catch (...) {
        ::waveInClose(device);
        return nullptr;
    }
    // The buffers are queued before recording starts, so Start has somewhere to record to. On a
    // failure here the recorder's destructor resets the device, unprepares the headers marked so
    // far and closes it.
    for (std::size_t i = 0; i < kBuffers; ++i) {
        Buffer& b = recorder->buffers_[i];
        b.header.lpData = reinterpret_cast<LPSTR>(b.data);
        b.header.dwBufferLength = kPacketBytes;
        if (::waveInPrepareHeader(device, &b.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return nullptr;
        b.prepared = true;
        if (::waveInAddBuffer(device, &b.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return nullptr;
    }
    return recorder;
}

WaveRecorder::WaveRecorder(Key, HWAVEIN device, win::UniqueHandle ready)
    : device_(device), ready_(std::move(ready)), buffers_(std::make_unique<Buffer[]>(kBuffers)) {}

WaveRecorder::~WaveRecorder() {
    ::waveInReset(device_);  // stops, and hands every buffer back
    for (std::size_t i = 0; i < kBuffers; ++i)
        if (buffers_[i].prepared) ::waveInUnprepareHeader(device_, &buffers_[i].header, sizeof(WAVEHDR));
    ::waveInClose(device_);
}

bool WaveRecorder::Start() noexcept {
    return ::waveInStart(device_) == MMSYSERR_NOERROR;
}

bool WaveRecorder::Drain(const std::function<bool(std::span<const std::uint8_t>)>& take) noexcept {
    // One signal may stand for several packets, so this goes on until a buffer isn't done, but for
    // one round at most, so a fast device can't hold the caller.
    for (std::size_t done = 0; done < kBuffers; ++done) {
        Buffer& b = buffers_[next_];
        if (!(b.header.dwFlags & WHDR_DONE)) return true;
        const std::size_t n = std::min<std::size_t>(b.header.dwBytesRecorded, kPacketBytes) & ~std::size_t{1};
        bool kept = true;
        try {
            if (n > 0) kept = take(std::span<const std::uint8_t>(b.data, n));
        } catch (...) {
            kept = false;
        }
        // The buffer goes back to the device even when `take` refused or threw, so the ring stays
        // complete; only then does the refusal end the call with false.
        b.header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
        b.header.dwBytesRecorded = 0;
        if (::waveInAddBuffer(device_, &b.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return false;
        next_ = (next_ + 1) % kBuffers;
        if (!kept) return false;
    }
    return true;
}

}  // namespace streamclient
