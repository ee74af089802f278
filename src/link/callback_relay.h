// DataCallback and CompressDataCallback give the page addresses of buffers: a decoded frame, a
// compressed one, a record of server data. The library's buffers live only during its callback, and the callback thread
// must not fire events (the page may call back, release the control, or block the teardown that
// waits for that thread). So the callback copies what the event points at into a record of its
// own and posts; the user-interface thread fires the event with the addresses of the copies, which
// live until the page's handler returns. A page slower than the stream loses the oldest records:
// at most a few wait, and their total size is bounded.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/events.h"
#include "core/poster.h"
#include "platform/streamclient.h"
#include "win/guarded.h"

namespace link {

// The record whose address is CompressDataCallback's second argument; its pointers point into
// the same copy.
struct CompressDataRecord {
    int32_t channel;
    uint8_t keyFrame;
    uint8_t padding[3];
    const BITMAPINFO* format;
    int32_t length;
    const uint8_t* data;
    const SYSTEMTIME* time;
    int32_t reserved0;  // 0
    int32_t reserved1;  // 1
};
static_assert(sizeof(CompressDataRecord) == 32);
static_assert(offsetof(CompressDataRecord, keyFrame) == 4);
static_assert(offsetof(CompressDataRecord, format) == 8);
static_assert(offsetof(CompressDataRecord, length) == 12);
static_assert(offsetof(CompressDataRecord, data) == 16);
static_assert(offsetof(CompressDataRecord, time) == 20);
static_assert(offsetof(CompressDataRecord, reserved0) == 24);
static_assert(offsetof(CompressDataRecord, reserved1) == 28);

// DataCallback's first argument for a decoded frame, an I/O status record and a remote-configuration
// reply; CompressDataCallback's for a video frame.
inline constexpr int32_t kDataCallbackFrame = 0;
inline constexpr int32_t kDataCallbackIOStatus = 1;
inline constexpr int32_t kDataCallbackConfigReply = 2;
inline constexpr int32_t kCompressDataVideo = 1;

class CallbackRelay {
  public:
    static constexpr size_t kMaxPending = 4;
    static constexpr size_t kMaxPendingBytes = 64u << 20;

    explicit CallbackRelay(core::MessagePoster& poster) noexcept : poster_(poster) {}
    CallbackRelay(const CallbackRelay&) = delete;
    CallbackRelay& operator=(const CallbackRelay&) = delete;

    // On the library's thread. `pixels` holds `pixelBytes` bytes. False when the copy was not
    // made (no memory, or a buffer larger than the bound).
    bool QueueFrame(const BITMAPINFOHEADER& header, const uint8_t* pixels, size_t pixelBytes,
                    const SYSTEMTIME& time) noexcept;
    bool QueueCompressed(int32_t channel, bool keyFrame, const BITMAPINFO* format, const uint8_t* data, int32_t length,
                         const SYSTEMTIME& time) noexcept;
    // DataCallback (kDataCallbackIOStatus, source, the copy's address, 0); `record` holds `bytes`.
    bool QueueIOStatus(int32_t source, const void* record, size_t bytes) noexcept;
    // DataCallback (kDataCallbackConfigReply, source, the copy's address, 0). `payloadBytes` of the
    // reply's payload are copied with it, and the copy points at them; with none, at nothing.
    bool QueueConfigReply(int32_t source, const streamclient::RemoteConfigReply& reply, size_t payloadBytes) noexcept;

    // On the user-interface thread: fires the waiting records' events, oldest first, until none
    // waits or `closing` is set (a handler may close the control).
    void Drain(core::EventFirer& events, const std::atomic<bool>& closing);
    // Drops what waits.
    void Clear() noexcept;

    size_t PendingCount() { return pending_.Lock()->records.size(); }

  private:
    enum class Kind : uint8_t { Frame, Compressed, IOStatus, ConfigReply };
    struct Record {
        Kind kind = Kind::Frame;
        BITMAPINFO format{};  // the frame's header; for a compressed frame, its format's header
        SYSTEMTIME time{};
        CompressDataRecord compressRecord{};
        int32_t source = 0;  // the server data's
        streamclient::RemoteConfigReply configReply{};
        std::vector<uint8_t> bytes;  // pixels, compressed data, the I/O status record or the reply's payload
    };
    struct Pending {
        std::deque<std::unique_ptr<Record>> records;
        size_t bytes = 0;
    };
    bool Queue(std::unique_ptr<Record> record) noexcept;

    core::MessagePoster& poster_;
    win::Guarded<Pending> pending_;
};

}  // namespace link
