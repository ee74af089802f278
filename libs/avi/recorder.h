// A recording: its files, its time line and its failures. The first file is the path given, or
// its first free numbered sibling; the recording goes on in the next free sibling before a file
// grows past the size limit. Nothing that exists is overwritten.
//
// The time line: video lies on a grid of slots a quarter of the nominal frame period long, and
// each frame takes the slot of its time stamp (or the next free one), the slots between staying
// empty; so a file plays as long as it was recorded whatever the frame rate. Audio is written as it
// comes, and a gap of more than a second against the frames' time line is filled with silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "avi_file.h"
#include "output.h"

namespace avi {

// A plain RIFF AVI is read by every player up to 2 GiB; 1 GiB leaves room for the last chunk and
// the index.
inline constexpr std::uint64_t kSafeFileBytes = 1ull << 30;
inline constexpr int kSlotsPerFrame = 4;

// `path` itself for number 1, else the path with "_N" before its extension.
std::wstring SiblingPath(const std::wstring& path, int number);

class Recorder {
  public:
    explicit Recorder(Storage& storage, std::uint64_t fileLimit = kSafeFileBytes) noexcept
        : storage_(storage), limit_(fileLimit) {}
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder() { Close(); }

    bool Open(const std::wstring& path);
    // `rateScale` seconds hold `rate` frames at the nominal rate. With `fields` the frames are single
    // fields of a picture `height` high, and are `height` / 2 high themselves.
    bool SetFormat(std::int32_t width, std::int32_t height, std::uint32_t fourcc, std::uint32_t rateScale,
                   std::uint32_t rate, const std::optional<AudioFormat>& audio, bool fields = false);
    // `timeMs`: the frame's time stamp in milliseconds on any fixed scale; none when it is unknown.
    bool WriteVideo(bool key, std::span<const std::uint8_t> frame, std::optional<std::int64_t> timeMs);
    bool WriteAudio(std::span<const std::uint8_t> samples);
    bool Close() noexcept;

    // Every file this recording made, in order.
    const std::vector<std::wstring>& Files() const noexcept { return files_; }

  private:
    // Ends the recording after a failed write. A file that could not even take its headers is removed.
    bool Fail(bool headed = true) noexcept;
    bool BeginFile();
    bool CreateNumbered(int firstNumber);
    bool NeedsNextFile(std::size_t chunks, std::size_t payload) const noexcept;
    bool NextFile();
    bool FinishFile() noexcept;
    std::int64_t AudioMs() const noexcept;
    std::uint32_t SlotAt(std::int64_t ms) const noexcept;

    Storage& storage_;
    const std::uint64_t limit_;
    std::wstring path_;
    int number_ = 0;                       // of the current file among the path's siblings
    std::unique_ptr<OutputFile> created_;  // a file opened and not yet given its format
    std::unique_ptr<AviFile> file_;
    VideoFormat video_;
    std::optional<AudioFormat> audio_;
    bool failed_ = false;
    bool needKey_ = true;
    // The time line, in milliseconds since the recording began; a file begins at originMs_.
    bool videoStarted_ = false;
    std::optional<std::int64_t> lastStampMs_;
    std::int64_t nowMs_ = 0;                     // the latest frame's place
    std::int64_t stepMs_ = 0;                    // from the frame before it
    std::optional<std::int64_t> lastWrittenMs_;  // the place of the last frame in the file
    std::int64_t originMs_ = 0;
    std::vector<std::uint8_t> carry_;  // audio bytes short of a whole sample
    std::vector<Chunk> chunks_;
    std::vector<std::wstring> files_;
};

}  // namespace avi
