/*
 * Writes an AVI file as headers, a growing list of chunks and an index at the end. Begin puts down
 * the headers and sets the offsets that later calls count from, Append adds chunks and notes them
 * in index_ and the stream counters, and Finish writes the index and closes the file. Headers
 * rebuilds the whole header block from those counters. The block's length depends only on the two
 * formats, so a newer copy can replace the first one in place.
 */
#include "avi_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace avi {

namespace {

constexpr std::uint32_t kRiff = FourCC('R', 'I', 'F', 'F');
constexpr std::uint32_t kList = FourCC('L', 'I', 'S', 'T');
constexpr std::uint32_t kVideoChunk = FourCC('0', '0', 'd', 'c');
constexpr std::uint32_t kAudioChunk = FourCC('0', '1', 'w', 'b');

// Flags of the main header and of index entries.
constexpr std::uint32_t kHasIndex = 0x10;
constexpr std::uint32_t kInterleaved = 0x100;
constexpr std::uint32_t kTrustChunkType = 0x800;  // the index's key flags are right
constexpr std::uint32_t kKeyFrame = 0x10;
constexpr std::uint16_t kWavePcm = 1;
constexpr std::uint64_t kHeaderRefreshBytes = 1u << 20;

// These structs are copied into the file byte for byte, so the order and width of their fields are
// the file format itself. The size assertions stop the build when a change adds padding or moves
// the end.
struct MainHeader {  // "avih"
    std::uint32_t microSecondsPerFrame;
    std::uint32_t maxBytesPerSecond;
    std::uint32_t paddingGranularity;
    std::uint32_t flags;
    std::uint32_t totalFrames;
    std::uint32_t initialFrames;
    std::uint32_t streams;
    std::uint32_t suggestedBufferSize;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t reserved[4];
};
static_assert(sizeof(MainHeader) == 56);

struct StreamHeader {  // "strh"
    std::uint32_t type;
    std::uint32_t handler;
    std::uint32_t flags;
    std::uint16_t priority;
    std::uint16_t language;
    std::uint32_t initialFrames;
    std::uint32_t scale;
    std::uint32_t rate;  // rate / scale: units per second
    std::uint32_t start;
    std::uint32_t length;  // in units
    std::uint32_t suggestedBufferSize;
    std::uint32_t quality;
    std::uint32_t sampleSize;  // 0: one chunk is one unit
    std::int16_t frame[4];
};
static_assert(sizeof(StreamHeader) == 56);
static_assert(offsetof(StreamHeader, scale) == 20);
static_assert(offsetof(StreamHeader, length) == 32);

struct BitmapHeader {  // "strf" of the video stream
    std::uint32_t size;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::uint32_t sizeImage;
    std::int32_t xPelsPerMeter;
    std::int32_t yPelsPerMeter;
    std::uint32_t colorsUsed;
    std::uint32_t colorsImportant;
};
static_assert(sizeof(BitmapHeader) == 40);

// "vprp": how the frames are shown. Written for single fields only, whose pixels are shown twice as
// tall as they are wide.
struct VideoProperties {
    std::uint32_t formatToken;  // 0: unknown
    std::uint32_t standard;     // 0: unknown
    std::uint32_t verticalRefreshRate;
    std::uint32_t horizontalTotal;
    std::uint32_t verticalTotal;
    std::uint32_t aspectRatio;  // the shown picture's width in the high word, its height in the low word
    std::uint32_t frameWidth;
    std::uint32_t frameHeight;
    std::uint32_t fieldsPerFrame;
    struct {
        std::uint32_t compressedHeight, compressedWidth, validHeight, validWidth, validX, validY, videoX, videoY;
    } field;
};
static_assert(sizeof(VideoProperties) == 68);

struct WaveHeader {  // "strf" of the audio stream, 18 bytes in the file
    std::uint16_t formatTag;
    std::uint16_t channels;
    std::uint32_t samplesPerSecond;
    std::uint32_t bytesPerSecond;
    std::uint16_t blockAlign;
    std::uint16_t bitsPerSample;
    std::uint16_t extraSize;
};
// sizeof(WaveHeader) would be 20, because the 32-bit fields make the compiler round the struct up
// to a multiple of four. Only the first 18 bytes belong in the file.
constexpr std::size_t kWaveHeaderBytes = 18;

// Builds RIFF structures into a byte array; lists are closed with their sizes.
class RiffBuilder {
  public:
    void Word(std::uint32_t value) { Bytes(&value, sizeof value); }
    void Bytes(const void* data, std::size_t length) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + length);
    }
    // Writes a zero where the size goes and returns that field's offset, which CloseList needs. It
    // is an offset and not a pointer because the array may move as it grows.
    std::size_t OpenList(std::uint32_t kind, std::uint32_t name) {
        Word(kind);
        const std::size_t at = bytes_.size();
        Word(0);
        Word(name);
        return at;
    }
    // The size counts everything after the size field, the list's name included: a list without
    // content, opened at offset 0, has its size at 4, ends at 12 and gets 12 - 4 - 4 = 4. Close a
    // list before adding anything that follows it.
    void CloseList(std::size_t at) {
        const auto size = static_cast<std::uint32_t>(bytes_.size() - at - 4);
        std::memcpy(&bytes_[at], &size, sizeof size);
    }
    // The stored length leaves out the padding byte that keeps the next chunk on an even offset.
    void Chunk(std::uint32_t id, const void* data, std::size_t length) {
        Word(id);
        Word(static_cast<std::uint32_t>(length));
        Bytes(data, length);
        if (length % 2) bytes_.push_back(0);
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
};

// Sizes in the headers have 32 bits; a larger value is held at the maximum instead of wrapping to
// a small one.
std::uint32_t Clamp32(std::uint64_t value) noexcept {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFu));
}

}  // namespace

// Nothing is written here. Begin has to succeed before the first Append, since it sets end_ and
// moviStart_.
AviFile::AviFile(std::unique_ptr<OutputFile> file, const VideoFormat& video, const std::optional<AudioFormat>& audio)
    : file_(std::move(file)), video_(video), audio_(audio) {}

// Changes no member, so it can run at any point between chunks. Whatever is added here must have
// the same length for every value of `sizes`, or a rewrite would run into the first chunk or leave
// old bytes before it.
std::vector<std::uint8_t> AviFile::Headers(Sizes sizes) const {
    const bool indexed = sizes == Sizes::Indexed;
    const double seconds = static_cast<double>(videoSlots_) * video_.scale / video_.rate;
    const std::uint64_t payload = videoBytes_ + audioBytes_;

    RiffBuilder b;
    const std::size_t riff = b.OpenList(kRiff, FourCC('A', 'V', 'I', ' '));
    const std::size_t hdrl = b.OpenList(kList, FourCC('h', 'd', 'r', 'l'));

    MainHeader main{};
    main.microSecondsPerFrame = static_cast<std::uint32_t>(std::lround(1000000.0 * video_.scale / video_.rate));
    // Before the first slot the duration is 0, and the test avoids dividing by it.
    main.maxBytesPerSecond = seconds > 0 ? Clamp32(static_cast<std::uint64_t>(payload / seconds)) : 0;
    // The index flag is set only once the index is in the file, so readers aren't sent to look for
    // one that isn't there.
    main.flags = indexed ? kHasIndex | kInterleaved | kTrustChunkType : kInterleaved;
    main.totalFrames = videoSlots_;
    main.streams = audio_ ? 2 : 1;
    // The 8 bytes are the chunk's own header, its id and length.
    main.suggestedBufferSize = std::max(largestVideo_, largestAudio_) + 8;
    main.width = static_cast<std::uint32_t>(video_.width);
    main.height = static_cast<std::uint32_t>(video_.height);
    b.Chunk(FourCC('a', 'v', 'i', 'h'), &main, sizeof main);

    const std::size_t videoList = b.OpenList(kList, FourCC('s', 't', 'r', 'l'));
    StreamHeader vh{};
    vh.type = FourCC('v', 'i', 'd', 's');
    vh.handler = video_.fourcc;
    vh.scale = video_.scale;
    vh.rate = video_.rate;
    vh.length = videoSlots_;
    vh.suggestedBufferSize = largestVideo_ + 8;
    vh.quality = 0xFFFFFFFF;  // the default
    vh.frame[2] = static_cast<std::int16_t>(std::min(video_.width, 0x7FFF));
    vh.frame[3] = static_cast<std::int16_t>(std::min(video_.height, 0x7FFF));
    b.Chunk(FourCC('s', 't', 'r', 'h'), &vh, sizeof vh);
    BitmapHeader bitmap{};
    bitmap.size = sizeof bitmap;
    bitmap.width = video_.width;
    bitmap.height = video_.height;
    bitmap.planes = 1;
    bitmap.bitCount = 24;
    bitmap.compression = video_.fourcc;
    bitmap.sizeImage = Clamp32(static_cast<std::uint64_t>(video_.width) * video_.height * 3);
    b.Chunk(FourCC('s', 't', 'r', 'f'), &bitmap, sizeof bitmap);
    if (video_.shownHeight > 0) {
        // Euclid's algorithm: for 704 x 576 the pair goes (704, 576), (576, 128), (128, 64), (64,
        // 0), so both are divided by 64 and the ratio is stored as 11:9. `a` can't be 0 at the
        // division, as it takes the last divisor that wasn't 0.
        std::uint32_t across = static_cast<std::uint32_t>(video_.width);
        std::uint32_t down = static_cast<std::uint32_t>(video_.shownHeight);
        for (std::uint32_t a = across, d = down; d != 0;) {  // reduced by their greatest common divisor
            const std::uint32_t r = a % d;
            a = d;
            d = r;
            if (d == 0) across /= a, down /= a;
        }
        const auto w = static_cast<std::uint32_t>(video_.width), h = static_cast<std::uint32_t>(video_.height);
        VideoProperties properties{0, 0, 0, w, h, across << 16 | down, w, h, 1, {h, w, h, w, 0, 0, 0, 0}};
        b.Chunk(FourCC('v', 'p', 'r', 'p'), &properties, sizeof properties);
    }
    b.CloseList(videoList);

    if (audio_) {
        const std::size_t audioList = b.OpenList(kList, FourCC('s', 't', 'r', 'l'));
        StreamHeader ah{};
        ah.type = FourCC('a', 'u', 'd', 's');
        // One unit is one sample of all channels. Mono at 8000 Hz and 16 bits gives 16000 / 2 =
        // 8000 units a second, and 16000 bytes of sound have a length of 8000.
        ah.scale = audio_->BlockAlign();
        ah.rate = audio_->BytesPerSecond();
        ah.length = Clamp32(audioBytes_ / audio_->BlockAlign());
        ah.suggestedBufferSize = largestAudio_;
        ah.quality = 0xFFFFFFFF;
        ah.sampleSize = audio_->BlockAlign();
        b.Chunk(FourCC('s', 't', 'r', 'h'), &ah, sizeof ah);
        const WaveHeader wave{kWavePcm,
                              audio_->channels,
                              audio_->samplesPerSecond,
                              audio_->BytesPerSecond(),
                              static_cast<std::uint16_t>(audio_->BlockAlign()),
                              audio_->bitsPerSample,
                              0};
        b.Chunk(FourCC('s', 't', 'r', 'f'), &wave, kWaveHeaderBytes);
        b.CloseList(audioList);
    }
    b.CloseList(hdrl);

    // The chunk list's header; the RIFF size covers everything written.
    std::vector<std::uint8_t> bytes = b.Take();
    // The RIFF list is still open here: its size also covers chunks that are not in this array, so
    // it is patched below instead of by CloseList.
    const std::size_t headerBytes = bytes.size();
    // In Begin end_ is still 0; the lower bound keeps the subtraction below from wrapping.
    const std::uint64_t moviEnd = std::max<std::uint64_t>(end_, headerBytes + 12);
    // Counts "movi" and the chunks. With 212 bytes before the list and one chunk of 100 bytes,
    // end_ is 224 + 108 = 332 and the size is 332 - 212 - 8 = 112.
    const std::uint32_t moviSize = sizes == Sizes::Unknown ? 0 : Clamp32(moviEnd - headerBytes - 8);
    const std::uint32_t movi[3] = {kList, moviSize, FourCC('m', 'o', 'v', 'i')};
    bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(movi),
                 reinterpret_cast<const std::uint8_t*>(movi) + sizeof movi);
    const std::uint64_t fileSize = end_ + (indexed ? 8 + index_.size() * sizeof(IndexEntry) : 0);
    const std::uint32_t riffSize =
        sizes == Sizes::Unknown ? 0 : Clamp32(std::max<std::uint64_t>(fileSize, bytes.size()) - 8);
    std::memcpy(&bytes[riff], &riffSize, sizeof riffSize);
    return bytes;
}

bool AviFile::Begin() noexcept {
    try {
        const std::vector<std::uint8_t> headers = Headers(Sizes::Unknown);
        if (!file_->Append(headers.data(), headers.size())) return false;
        // The block ends with the chunk list's 12-byte header. For video alone, without "vprp", it
        // is 224 bytes long, so the list starts at 212 and the first chunk at 224.
        moviStart_ = headers.size() - 12;
        end_ = headers.size();
        return true;
    } catch (...) {
        return false;
    }
}

// An upper bound: each new chunk counts 8 bytes of header, one of padding whether needed or not,
// and an index entry of 16. With end_ at 1000, an empty index and 2 chunks of 301 bytes in all, it
// gives 1000 + 16 + 301 + 2 + 8 + 32 = 1359.
std::uint64_t AviFile::FinishedSize(std::size_t chunks, std::size_t payload) const noexcept {
    return end_ + std::uint64_t{8} * chunks + payload + chunks + 8 +
           std::uint64_t{index_.size() + chunks} * sizeof(IndexEntry);
}

bool AviFile::Append(std::span<const Chunk> chunks) noexcept {
    const std::size_t firstEntry = index_.size();
    try {
        staging_.clear();
        // Runs ahead of end_, which must stay at the last good byte until the write has succeeded.
        std::uint64_t at = end_;
        for (const Chunk& c : chunks) {
            const bool video = c.stream == Stream::Video;
            const std::uint32_t header[2] = {video ? kVideoChunk : kAudioChunk, static_cast<std::uint32_t>(c.length)};
            staging_.insert(staging_.end(), reinterpret_cast<const std::uint8_t*>(header),
                            reinterpret_cast<const std::uint8_t*>(header) + sizeof header);
            // An empty video slot comes through here with length 0 and leaves just its 8-byte
            // header, which still takes up one slot of time.
            if (c.silence || !c.data)
                staging_.resize(staging_.size() + c.length, 0);
            else
                staging_.insert(staging_.end(), static_cast<const std::uint8_t*>(c.data),
                                static_cast<const std::uint8_t*>(c.data) + c.length);
            if (c.length % 2) staging_.push_back(0);
            // Audio chunks all count as key; an empty video slot never does, whatever the caller
            // says, as there is no picture to start from.
            const bool key = !video || (c.key && c.length > 0);
            // Offsets count from the word "movi", 8 bytes into the list, so the first chunk of the
            // file gets 4.
            index_.push_back({header[0], key ? kKeyFrame : 0, static_cast<std::uint32_t>(at - moviStart_ - 8),
                              static_cast<std::uint32_t>(c.length)});
            at += 8 + c.length + c.length % 2;
        }
        if (!file_->Append(staging_.data(), staging_.size())) {
            // The new entries go too, or the index would name chunks that the file no longer has.
            // The counters below have not been touched yet.
            index_.resize(firstEntry);
            file_->Truncate(end_);  // a part of the chunks may have reached the disk
            return false;
        }
        end_ = at;
        for (const Chunk& c : chunks) {
            const auto length = static_cast<std::uint32_t>(c.length);
            if (c.stream == Stream::Video) {
                ++videoSlots_;
                if (length > 0) ++videoFrames_;
                videoBytes_ += length;
                largestVideo_ = std::max(largestVideo_, length);
            } else {
                audioBytes_ += length;
                largestAudio_ = std::max(largestAudio_, length);
            }
        }
        // Headers that match the chunks so far, now and then.
        if (end_ - headedEnd_ >= kHeaderRefreshBytes) {
            const std::vector<std::uint8_t> headers = Headers(Sizes::Written);
            // A failed rewrite does not fail the Append, whose chunks are already in the file.
            // headedEnd_ then stays behind, so the next Append tries again.
            if (file_->Overwrite(0, headers.data(), headers.size())) headedEnd_ = end_;
        }
        return true;
    } catch (...) {
        index_.resize(firstEntry);
        return false;
    }
}

// Has to be the last writing call: it gives up file_ on every path, and Append and Begin use file_
// without a test.
bool AviFile::Finish() noexcept {
    try {
        bool indexed = false;
        {
            std::vector<std::uint8_t> idx1(8 + index_.size() * sizeof(IndexEntry));
            const std::uint32_t header[2] = {FourCC('i', 'd', 'x', '1'),
                                             static_cast<std::uint32_t>(index_.size() * sizeof(IndexEntry))};
            std::memcpy(idx1.data(), header, sizeof header);
            // An empty vector may have a null data pointer, which memcpy must not be given even
            // for 0 bytes.
            if (!index_.empty()) std::memcpy(idx1.data() + 8, index_.data(), index_.size() * sizeof(IndexEntry));
            indexed = file_->Append(idx1.data(), idx1.size());
            // Removes a partly written index, so that the file ends where the sizes in the headers
            // below say.
            if (!indexed) file_->Truncate(end_);
        }
        const std::vector<std::uint8_t> headers = Headers(indexed ? Sizes::Indexed : Sizes::Written);
        const bool headed = file_->Overwrite(0, headers.data(), headers.size());
        file_.reset();
        return indexed && headed;
    } catch (...) {
        file_.reset();
        return false;
    }
}

}  // namespace avi
