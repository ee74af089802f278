#include "link/callback_relay.h"

#include <cstring>
#include <new>
#include <utility>

namespace link {

namespace {

int32_t Address(const void* p) noexcept {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(p));
}

}  // namespace

bool CallbackRelay::QueueFrame(const BITMAPINFOHEADER& header, const uint8_t* pixels, size_t pixelBytes,
                               const SYSTEMTIME& time) noexcept {
    if (!pixels || pixelBytes > kMaxPendingBytes) return false;
    try {
        auto record = std::make_unique<Record>();
        record->format.bmiHeader = header;
        record->format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        record->time = time;
        record->bytes.assign(pixels, pixels + pixelBytes);
        return Queue(std::move(record));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CallbackRelay::QueueCompressed(int32_t channel, bool keyFrame, const BITMAPINFO* format, const uint8_t* data,
                                    int32_t length, const SYSTEMTIME& time) noexcept {
    if (!data || length < 0 || static_cast<size_t>(length) > kMaxPendingBytes) return false;
    try {
        auto record = std::make_unique<Record>();
        record->kind = Kind::Compressed;
        // Only the header is copied: the formats of compressed frames carry no colour table.
        if (format) record->format.bmiHeader = format->bmiHeader;
        record->format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        record->time = time;
        record->bytes.assign(data, data + length);
        CompressDataRecord& r = record->compressRecord;
        r.channel = channel;
        r.keyFrame = keyFrame ? 1 : 0;
        r.length = length;
        r.reserved0 = 0;
        r.reserved1 = 1;
        return Queue(std::move(record));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CallbackRelay::QueueIOStatus(int32_t source, const void* data, size_t bytes) noexcept {
    if (!data) return false;
    try {
        auto record = std::make_unique<Record>();
        record->kind = Kind::IOStatus;
        record->source = source;
        const auto* first = static_cast<const uint8_t*>(data);
        record->bytes.assign(first, first + bytes);
        return Queue(std::move(record));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CallbackRelay::QueueConfigReply(int32_t source, const streamclient::RemoteConfigReply& reply,
                                     size_t payloadBytes) noexcept {
    try {
        auto record = std::make_unique<Record>();
        record->kind = Kind::ConfigReply;
        record->source = source;
        record->configReply = reply;
        record->configReply.payload = nullptr;
        if (const auto* first = static_cast<const uint8_t*>(reply.payload))
            record->bytes.assign(first, first + payloadBytes);
        return Queue(std::move(record));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CallbackRelay::Queue(std::unique_ptr<Record> record) noexcept {
    {
        auto pending = pending_.Lock();
        pending->bytes += record->bytes.size();
        pending->records.push_back(std::move(record));
        while (pending->records.size() > kMaxPending ||
               (pending->bytes > kMaxPendingBytes && pending->records.size() > 1)) {
            pending->bytes -= pending->records.front()->bytes.size();
            pending->records.pop_front();
        }
    }
    return poster_.Post(ombrix::WM_OCX_RELAYED_DATA);
}

void CallbackRelay::Drain(core::EventFirer& events, const std::atomic<bool>& closing) {
    while (!closing) {
        std::unique_ptr<Record> record;
        {
            auto pending = pending_.Lock();
            if (pending->records.empty()) return;
            record = std::move(pending->records.front());
            pending->records.pop_front();
            pending->bytes -= record->bytes.size();
        }
        // The addresses point into `record`, which lives until the handler has returned.
        switch (record->kind) {
            case Kind::Frame:
                events.Fire(core::EventId::DataCallback, kDataCallbackFrame, Address(&record->format.bmiHeader),
                            Address(record->bytes.data()), Address(&record->time));
                break;
            case Kind::Compressed: {
                CompressDataRecord& r = record->compressRecord;
                r.format = &record->format;
                r.data = record->bytes.data();
                r.time = &record->time;
                events.Fire(core::EventId::CompressDataCallback, kCompressDataVideo, Address(&r), int32_t{0});
                break;
            }
            case Kind::IOStatus:
                events.Fire(core::EventId::DataCallback, kDataCallbackIOStatus, record->source,
                            Address(record->bytes.data()), int32_t{0});
                break;
            case Kind::ConfigReply:
                record->configReply.payload = record->bytes.empty() ? nullptr : record->bytes.data();
                events.Fire(core::EventId::DataCallback, kDataCallbackConfigReply, record->source,
                            Address(&record->configReply), int32_t{0});
                break;
        }
    }
}

void CallbackRelay::Clear() noexcept {
    auto pending = pending_.Lock();
    pending->records.clear();
    pending->bytes = 0;
}

}  // namespace link
