#include "media/rate_meter.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace media {

namespace {

// No average is given before a meter has run this long: a few frames say nothing of a rate.
constexpr float kWarmUpSeconds = 3.0f;
constexpr auto kResetWait = std::chrono::milliseconds(100);

}  // namespace

CCalculateRate::CCalculateRate() : CCalculateRate([] { return static_cast<std::uint32_t>(::GetTickCount()); }) {}

CCalculateRate::CCalculateRate(TickSource ticks) : ticks_(std::move(ticks)) {}

float CCalculateRate::AddBytes(int bytes) {
    return Add(bytes_, std::max(bytes, 0));
}

float CCalculateRate::AddFrames(int frames) {
    return Add(frames_, frames);
}

float CCalculateRate::GetDataRate() {
    return Read(bytes_);
}

float CCalculateRate::GetFrameRate() {
    return Read(frames_);
}

void CCalculateRate::ResetDataRate(float value) {
    Reset(bytes_, value);
}

void CCalculateRate::ResetFrameRate(float value) {
    Reset(frames_, value);
}

bool CCalculateRate::ClearDataRate() {
    Reset(bytes_, 0.0f);
    return true;
}

bool CCalculateRate::ClearFrameRate() {
    Reset(frames_, 0.0f);
    return true;
}

void CCalculateRate::StartBytes() {
    Start(bytes_);
}

void CCalculateRate::StartFrames() {
    Start(frames_);
}

float CCalculateRate::Add(Meter& meter, std::int64_t count) {
    auto window = meter.window.Lock();
    const std::uint32_t now = ticks_();
    if (!window->started) {
        window->started = true;
        window->startTick = now;
    }
    // Counts below nothing take away, but never past an empty total.
    if (count < 0)
        window->total -= std::min(window->total, static_cast<std::uint64_t>(-count));
    else
        window->total += static_cast<std::uint64_t>(count);
    // The unsigned difference absorbs one wrap of the tick counter.
    const float elapsed = static_cast<float>(now - window->startTick) / 1000.0f;
    if (elapsed <= kWarmUpSeconds) return 0.0f;
    window->rate = static_cast<float>(static_cast<double>(window->total) / elapsed);
    return window->rate;
}

float CCalculateRate::Read(Meter& meter) {
    if (auto window = meter.window.TryLock()) meter.lastRead = (*window)->rate;
    return meter.lastRead;
}

void CCalculateRate::Reset(Meter& meter, float value) {
    auto window = meter.window.TryLock(kResetWait);
    if (!window) return;
    **window = Window{.rate = value};
    meter.lastRead = value;
}

void CCalculateRate::Start(Meter& meter) {
    auto window = meter.window.Lock();
    window->started = true;
    window->startTick = ticks_();
}

}  // namespace media
