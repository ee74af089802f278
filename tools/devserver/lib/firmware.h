// The server's side of a firmware upload: the image arriving over one link, checked when it ends,
// and the image the server keeps. A link that ends before its image is whole and checked leaves the
// kept image as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "wire/bytes.h"
#include "wire/messages.h"
#include "wire/sha256.h"

namespace devserver {

// The image arriving over one link (FirmwareBegin, FirmwareChunk..., FirmwareEnd).
class FirmwareReceiver {
  public:
    // Failed for a size of 0 or beyond the limit, or a digest that is not one; a Begin under way is
    // dropped in any case.
    wire::ReplyStatus Begin(const wire::Request& request);
    // Failed for bytes that are not the next ones or run past the size; the upload is then void.
    wire::ReplyStatus Chunk(const wire::Request& request);
    // Ok, with the whole image, when it has all its bytes, its digest and a sound header.
    wire::ReplyStatus End(wire::Bytes& image);

    bool Active() const noexcept { return digest_.has_value(); }
    std::size_t Received() const noexcept { return image_.size(); }

  private:
    void Drop() noexcept;

    std::optional<wire::Sha256::Digest> digest_;
    std::size_t total_ = 0;
    wire::Bytes image_;
};

// The image the server keeps, and the incident that ends the next upload part-way.
class FirmwareStore {
  public:
    void Keep(wire::Bytes image);
    wire::Bytes Kept() const;

    // The next link whose upload has received at least `bytes` ends before its next request is answered.
    void ArmDrop(std::size_t bytes);
    // True, once, when the link receiving `receiver` is to end now.
    bool Drops(const FirmwareReceiver& receiver);

  private:
    mutable std::mutex mutex_;
    wire::Bytes kept_;
    std::optional<std::size_t> dropAt_;
};

}  // namespace devserver
