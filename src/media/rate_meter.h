// The two meters behind GetDataRate and GetFrameRate: bytes and frames per second of the received
// compressed video, averaged since the meter was last reset. The compressed-video callback adds to
// them; the page reads them on the user-interface thread, which never waits for the callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "win/guarded.h"

namespace media {

class CCalculateRate {
  public:
    // Milliseconds that may wrap, as GetTickCount gives them; tests pass their own clock.
    using TickSource = std::function<std::uint32_t()>;

    CCalculateRate();
    explicit CCalculateRate(TickSource ticks);
    virtual ~CCalculateRate() = default;
    CCalculateRate(const CCalculateRate&) = delete;
    CCalculateRate& operator=(const CCalculateRate&) = delete;

    // Count one compressed frame's bytes (a negative count adds nothing) and one frame; each returns
    // the meter's average, or 0 during the first three seconds after a reset.
    float AddBytes(int bytes);
    float AddFrames(int frames);

    // The last average; never waits: a busy meter gives the previous reading.
    float GetDataRate();
    float GetFrameRate();

    // Start a meter over, showing `value` until its next average. Dropped when the meter stays busy
    // for 100 ms.
    void ResetDataRate(float value);
    void ResetFrameRate(float value);
    bool ClearDataRate();
    bool ClearFrameRate();

    // Start a meter's clock now, keeping its total (just before a connection is made).
    void StartBytes();
    void StartFrames();

  private:
    struct Window {
        bool started = false;
        std::uint32_t startTick = 0;
        std::uint64_t total = 0;  // 64 bits: no window and no rate can wrap it
        float rate = 0.0f;
    };
    struct Meter {
        win::Guarded<Window> window;
        std::atomic<float> lastRead{0.0f};  // what a reader that finds the meter busy gets
    };

    float Add(Meter& meter, std::int64_t count);
    static float Read(Meter& meter);
    static void Reset(Meter& meter, float value);
    void Start(Meter& meter);

    TickSource ticks_;
    Meter bytes_;
    Meter frames_;
};

}  // namespace media
