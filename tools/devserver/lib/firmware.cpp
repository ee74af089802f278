/*
 * Assembles an uploaded image in memory and keeps the finished one. Begin notes size and digest,
 * Chunk appends, and End hands the image over only if everything matches. A set digest_ marks an
 * upload under way. FirmwareStore has its own mutex; the receiver has none.
 */
#include "firmware.h"

#include <algorithm>

#include "wire/firmware.h"

namespace devserver {

wire::ReplyStatus FirmwareReceiver::Begin(const wire::Request& request) {
    Drop();
    const std::int32_t total = request.args[0];
    if (total <= 0 || static_cast<std::size_t>(total) > wire::kMaxFirmwareBytes) return wire::ReplyStatus::Failed;
    wire::Sha256::Digest digest;
    if (request.data.size() != digest.size()) return wire::ReplyStatus::Failed;
    std::copy(request.data.begin(), request.data.end(), digest.begin());
    total_ = static_cast<std::size_t>(total);
    digest_ = digest;
    return wire::ReplyStatus::Ok;
}

wire::ReplyStatus FirmwareReceiver::Chunk(const wire::Request& request) {
    // The offset must equal the bytes received so far: with 60 of 100 in, only offset 60 and at
    // most 40 bytes fit. That limit also keeps the subtraction from wrapping.
    const bool fits = Active() && request.args[0] >= 0 && static_cast<std::size_t>(request.args[0]) == image_.size() &&
                      !request.data.empty() && request.data.size() <= wire::kMaxFirmwareChunkBytes &&
                      request.data.size() <= total_ - image_.size();
    if (!fits) {
        Drop();
        return wire::ReplyStatus::Failed;
    }
    image_.insert(image_.end(), request.data.begin(), request.data.end());
    return wire::ReplyStatus::Ok;
}

wire::ReplyStatus FirmwareReceiver::End(wire::Bytes& image) {
    // Active() comes first because digest_ is dereferenced after it.
    const bool whole = Active() && image_.size() == total_ && wire::Sha256::Of(image_) == *digest_ &&
                       wire::ReadFirmwareHeader(image_, image_.size());
    if (whole) image = std::move(image_);
    Drop();
    return whole ? wire::ReplyStatus::Ok : wire::ReplyStatus::Failed;
}

void FirmwareReceiver::Drop() noexcept {
    digest_.reset();
    total_ = 0;
    image_ = {};
}

void FirmwareStore::Keep(wire::Bytes image) {
    std::lock_guard lock(mutex_);
    kept_ = std::move(image);
}

wire::Bytes FirmwareStore::Kept() const {
    std::lock_guard lock(mutex_);
    return kept_;
}

void FirmwareStore::ArmDrop(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    dropAt_ = bytes;
}

bool FirmwareStore::Drops(const FirmwareReceiver& receiver) {
    std::lock_guard lock(mutex_);
    // An armed limit of 0 fires as soon as an upload is active.
    if (!dropAt_ || !receiver.Active() || receiver.Received() < *dropAt_) return false;
    dropAt_.reset();
    return true;
}

}  // namespace devserver
