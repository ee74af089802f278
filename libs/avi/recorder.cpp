/*
 * Turns time-stamped frames and loose audio bytes into one or more AVI files. Open creates the
 * first file and SetFormat starts it; each write then finds its place on the time line, moves on
 * to a new file if its data would pass the limit, and appends. Places are counted over the whole
 * recording, slots and audio bytes within the current file, and originMs_ links the two. A failed
 * write drops file_, so the writes after it return false and Close reports the failure.
 */
#include "recorder.h"

#include <algorithm>

namespace avi {

namespace {

constexpr int kMaxSiblings = 9999;
// A step between two frames' time stamps counts at most this much: a clock set back or far ahead
// must not fill a file with empty slots.
constexpr std::int64_t kLongestStepMs = 60000;
// Audio that comes later than this against the frames' time line has had a gap.
constexpr std::int64_t kAudioSlackMs = 1000;
// WriteAudio counts silent chunks by whole seconds when it asks for room, so that count must
// change together with this value.
constexpr std::size_t kSilenceChunkSeconds = 1;

}  // namespace

std::wstring SiblingPath(const std::wstring& path, int number) {
    if (number <= 1) return path;
    const std::size_t name = path.find_last_of(L"\\/:");
    const std::size_t dot = path.find_last_of(L'.');
    // The dot counts only if it lies in the name and is not its first character. Number 2 makes
    // clip_2.avi of clip.avi, a.b\clip_2 of a.b\clip and dir\.clip_2 of dir\.clip.
    const std::size_t at =
        dot != std::wstring::npos && (name == std::wstring::npos || dot > name + 1) ? dot : path.size();
    return path.substr(0, at) + L"_" + std::to_wstring(number) + path.substr(at);
}

bool Recorder::Fail(bool headed) noexcept {
    failed_ = true;
    if (file_) file_->Finish();
    // The file is let go before Remove is asked to delete it.
    file_.reset();
    lastWrittenMs_.reset();
    if (!headed && !files_.empty()) {
        storage_.Remove(files_.back());
        files_.pop_back();
    }
    return false;
}

bool Recorder::BeginFile() {
    file_ = std::make_unique<AviFile>(std::move(created_), video_, audio_);
    // Each file must start with a key frame, even where the recording goes on in the middle of a
    // sequence.
    needKey_ = true;
    return file_->Begin() || Fail(false);
}

// Tries the numbers in turn: with clip.avi and clip_2.avi there, a call from 1 makes clip_3.avi.
// Only an existing file leads on to the next number; a failure ends the search.
bool Recorder::CreateNumbered(int firstNumber) {
    for (int n = firstNumber; n <= kMaxSiblings; ++n) {
        std::wstring path = SiblingPath(path_, n);
        switch (storage_.Create(path, created_)) {
            case CreateResult::Created:
                number_ = n;
                files_.push_back(std::move(path));
                return true;
            case CreateResult::Exists:
                continue;
            case CreateResult::Failed:
                return false;
        }
    }
    return false;
}

bool Recorder::Open(const std::wstring& path) {
    if (path.empty() || created_ || file_) return false;
    path_ = path;
    failed_ = false;
    return CreateNumbered(1);
}

bool Recorder::SetFormat(std::int32_t width, std::int32_t height, std::uint32_t fourcc, std::uint32_t rateScale,
                         std::uint32_t rate, const std::optional<AudioFormat>& audio, bool fields) {
    // Fields need a height of at least 2, since half of 1 is no row at all. A refused format
    // leaves created_ in place, so another may be tried.
    if (!created_ || width <= 0 || height <= (fields ? 1 : 0) || width > 0x7FFF || height > 0x7FFF) return false;
    if (audio && (audio->channels == 0 || audio->samplesPerSecond == 0 || audio->bitsPerSample == 0)) return false;
    // A nominal rate outside 1 to 120 frames a second is taken for 30.
    if (rateScale == 0 || rate == 0 || rate / rateScale > 120 || rate < rateScale) rateScale = 1, rate = 30;
    // From here on video_.rate counts slots, not frames: 30 frames a second become 120.
    video_ = {width, fields ? height / 2 : height, fields ? height : 0, fourcc, rateScale, rate * kSlotsPerFrame};
    audio_ = audio;
    return BeginFile();
}

std::int64_t Recorder::AudioMs() const noexcept {
    return file_ && audio_ ? static_cast<std::int64_t>(file_->AudioBytes() * 1000 / audio_->BytesPerSecond()) : 0;
}

std::uint32_t Recorder::SlotAt(std::int64_t ms) const noexcept {
    // A frame lies before its file's origin when audio running ahead of it opened the file.
    if (ms <= 0) return 0;
    const std::int64_t perSecond = video_.rate, scale = video_.scale;
    // Rounds to the nearest slot: at 120 slots a second, 33 ms give (3960 + 500) / 1000 = slot 4.
    return static_cast<std::uint32_t>((ms * perSecond + scale * 500) / (scale * 1000));
}

bool Recorder::NeedsNextFile(std::size_t chunks, std::size_t payload) const noexcept {
    // A file takes at least one chunk, however large.
    const bool empty = file_->VideoSlots() == 0 && file_->AudioBytes() == 0;
    return !empty && file_->FinishedSize(chunks, payload) > limit_;
}

// The last frame is shown as long as the step before it, or until the sound ends.
bool Recorder::FinishFile() noexcept {
    bool ok = true;
    if (lastWrittenMs_) {
        // At 120 slots a second, a last frame at 1000 ms and a step of 33 ms end at 1033 ms, which
        // is 124 slots; with 121 there, 3 empty ones are added. When WriteVideo changes files,
        // stepMs_ already leads to the new frame, so the old file lasts until the new one begins.
        const std::int64_t end = std::max(*lastWrittenMs_ + stepMs_, originMs_ + AudioMs());
        const std::uint32_t slots = SlotAt(end - originMs_);
        if (slots > file_->VideoSlots()) {
            try {
                chunks_.assign(slots - file_->VideoSlots(), Chunk{Stream::Video, false, nullptr, 0});
                ok = file_->Append(chunks_);
            } catch (...) {
                ok = false;
            }
        }
    }
    lastWrittenMs_.reset();
    // Finish stands first so that it runs even after the padding failed.
    ok = file_->Finish() && ok;
    file_.reset();
    return ok;
}

bool Recorder::NextFile() {
    const bool finished = FinishFile();
    // The earlier file is complete and stays, so Fail must not remove the last entry of files_
    // here.
    if (!finished || !CreateNumbered(number_ + 1)) return Fail();
    return BeginFile();
}

bool Recorder::WriteVideo(bool key, std::span<const std::uint8_t> frame, std::optional<std::int64_t> timeMs) {
    if (!file_) return false;
    if (frame.empty()) return true;

    // Where the frame lies: the first one where the audio has got to; each later one a step on.
    if (!videoStarted_) {
        videoStarted_ = true;
        nowMs_ = originMs_ + AudioMs();
    } else {
        const std::int64_t period = 1000 * static_cast<std::int64_t>(video_.scale) * kSlotsPerFrame / video_.rate;
        // Only differences of stamps count. One that goes back gives a step of 0, and the frame
        // takes the next free slot; a leap of an hour counts as 60 seconds.
        const std::int64_t step =
            timeMs && lastStampMs_ ? std::clamp(*timeMs - *lastStampMs_, std::int64_t{0}, kLongestStepMs) : period;
        nowMs_ += step;
        stepMs_ = step;
    }
    if (timeMs) lastStampMs_ = timeMs;

    std::uint32_t slot = std::max(file_->VideoSlots(), SlotAt(nowMs_ - originMs_));
    if (NeedsNextFile(slot - file_->VideoSlots() + 1, frame.size())) {
        if (!NextFile()) return false;
        originMs_ = nowMs_;
        slot = 0;
    }
    // Comes after the change of files, which sets needKey_ again. A dropped frame has still moved
    // the time line on.
    if (needKey_ && !key) return true;  // undecodable without the key frame before it
    needKey_ = false;

    chunks_.assign(slot - file_->VideoSlots(), Chunk{Stream::Video, false, nullptr, 0});
    chunks_.push_back({Stream::Video, key, frame.data(), frame.size()});
    if (!file_->Append(chunks_)) return Fail();
    lastWrittenMs_ = nowMs_;
    return true;
}

bool Recorder::WriteAudio(std::span<const std::uint8_t> samples) {
    if (!file_) return false;
    if (!audio_ || samples.empty()) return true;

    // Whole samples only; a part is kept for the next call.
    const std::size_t block = audio_->BlockAlign();
    carry_.insert(carry_.end(), samples.begin(), samples.end());
    // With blocks of 4 bytes, 10 bytes give 8 to write and 2 to keep.
    const std::size_t whole = carry_.size() / block * block;
    if (whole == 0) return true;
    const std::int64_t bytesPerSecond = audio_->BytesPerSecond();
    const std::int64_t packetMs = static_cast<std::int64_t>(whole) * 1000 / bytesPerSecond;

    auto silenceBytes = [&] {
        if (!videoStarted_) return std::size_t{0};
        // The packet is taken to end at the latest frame. With that frame at 5000 ms, audio up to
        // 2000 ms and a packet of 100 ms, 2900 ms of silence go before it.
        const std::int64_t gap = (nowMs_ - originMs_) - (AudioMs() + packetMs);
        return gap > kAudioSlackMs ? static_cast<std::size_t>(gap * bytesPerSecond / 1000) / block * block
                                   : std::size_t{0};
    };
    std::size_t silence = silenceBytes();
    const std::size_t silenceChunks = (silence + bytesPerSecond - 1) / bytesPerSecond;
    if (NeedsNextFile(silenceChunks + 1, silence + whole)) {
        // Read before NextFile replaces the file whose bytes AudioMs counts; the silence is then
        // worked out again from the new origin.
        const std::int64_t audioEnd = originMs_ + AudioMs();
        if (!NextFile()) return false;
        originMs_ = audioEnd;
        silence = silenceBytes();
    }

    chunks_.clear();
    const std::size_t piece = static_cast<std::size_t>(bytesPerSecond) * kSilenceChunkSeconds / block * block;
    for (std::size_t left = silence; left > 0;) {
        const std::size_t n = std::min(left, piece);
        chunks_.push_back({Stream::Audio, true, nullptr, n, true});
        left -= n;
    }
    chunks_.push_back({Stream::Audio, true, carry_.data(), whole});
    const bool written = file_->Append(chunks_);
    // chunks_ points into carry_, so the bytes can go only after Append.
    carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(whole));
    if (!written) return Fail();
    return true;
}

bool Recorder::Close() noexcept {
    bool ok = !failed_;
    if (created_) {  // opened and never given a format: nothing to keep
        created_.reset();
        if (!files_.empty()) {
            storage_.Remove(files_.back());
            files_.pop_back();
        }
    }
    if (file_) ok = FinishFile() && ok;
    failed_ = false;
    videoStarted_ = false;
    lastStampMs_.reset();
    nowMs_ = originMs_ = stepMs_ = 0;
    carry_.clear();
    return ok;
}

}  // namespace avi
