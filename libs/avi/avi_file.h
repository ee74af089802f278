// One RIFF AVI file: a video stream of compressed frames on a fixed grid of time slots, an
// optional PCM audio stream, the chunks in the order they arrive and an idx1 index. The headers are
// written first, with the file's sizes left open, rewritten with the sizes so far after every MiB of
// chunks, and with the final ones when the file is finished: a file cut short by a crash still plays
// up to its last MiB in strict readers, and to its last whole chunk in those that read on, as ffmpeg
// does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "output.h"

namespace avi {

constexpr std::uint32_t FourCC(char a, char b, char c, char d) noexcept {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24;
}

struct VideoFormat {
    std::int32_t width = 0;
    std::int32_t height = 0;  // of the frames
    // Of the picture shown, when the frames are single fields shown at twice their height; 0 otherwise.
    std::int32_t shownHeight = 0;
    std::uint32_t fourcc = 0;
    // One slot of the video stream lasts `scale` / `rate` seconds; a slot holds a frame or is empty.
    std::uint32_t scale = 1;
    std::uint32_t rate = 30;
};

// Integer PCM.
struct AudioFormat {
    std::uint16_t channels = 1;
    std::uint32_t samplesPerSecond = 8000;
    std::uint16_t bitsPerSample = 16;

    std::uint32_t BlockAlign() const noexcept { return channels * ((bitsPerSample + 7u) / 8u); }
    std::uint32_t BytesPerSecond() const noexcept { return samplesPerSecond * BlockAlign(); }
};

enum class Stream { Video, Audio };

struct Chunk {
    Stream stream;
    bool key;
    const void* data;  // null for an empty chunk (a video slot without a frame) or silence
    std::size_t length;
    bool silence = false;  // `length` bytes of zero samples
};

class AviFile {
  public:
    AviFile(std::unique_ptr<OutputFile> file, const VideoFormat& video, const std::optional<AudioFormat>& audio);

    // The headers and the start of the chunk list.
    bool Begin() noexcept;
    // Appends the chunks in one write. On failure the file is cut back to before them.
    bool Append(std::span<const Chunk> chunks) noexcept;
    // The file's size once finished, with `chunks` more chunks holding `payload` bytes in all.
    std::uint64_t FinishedSize(std::size_t chunks, std::size_t payload) const noexcept;
    // Writes the index and the final headers. When the index can't be written (a full disk) the file
    // is finished without one, which players read by scanning the chunks. False when anything failed.
    bool Finish() noexcept;

    std::uint32_t VideoSlots() const noexcept { return videoSlots_; }
    std::uint64_t AudioBytes() const noexcept { return audioBytes_; }

  private:
    struct IndexEntry {
        std::uint32_t id;
        std::uint32_t flags;
        std::uint32_t offset;  // of the chunk's header, from the chunk list's "movi"
        std::uint32_t size;
    };
    static_assert(sizeof(IndexEntry) == 16);

    // What the headers say of the file's end.
    enum class Sizes {
        Unknown,  // 0 for the RIFF and the chunk list: readers take the file's end, as after a crash
        Written,  // the chunks so far, without an index
        Indexed,  // the chunks and the index after them
    };
    std::vector<std::uint8_t> Headers(Sizes sizes) const;

    std::unique_ptr<OutputFile> file_;
    VideoFormat video_;
    std::optional<AudioFormat> audio_;
    std::uint64_t end_ = 0;        // bytes written and kept
    std::uint64_t moviStart_ = 0;  // offset of the chunk list's "LIST"
    std::uint64_t headedEnd_ = 0;  // end_ when the headers were last written
    std::uint32_t videoSlots_ = 0;
    std::uint32_t videoFrames_ = 0;
    std::uint64_t videoBytes_ = 0;
    std::uint64_t audioBytes_ = 0;
    std::uint32_t largestVideo_ = 0;
    std::uint32_t largestAudio_ = 0;
    std::vector<IndexEntry> index_;
    std::vector<std::uint8_t> staging_;  // the bytes of one Append, reused
};

}  // namespace avi
