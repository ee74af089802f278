// The writer object behind the library's table of operations, and the two exports.
#include <cstring>
#include <memory>
#include <new>

#include "platform/avi_writer.h"
#include "recorder.h"
#include "win/text.h"

namespace avi {

namespace {

// The longest path the system takes, in bytes.
constexpr std::size_t kLongestPath = 32767;

// Yields nothing for a date the system rejects, such as month 13. Otherwise it counts from the
// start of 1601, the origin of FILETIME: one second is 10,000,000 ticks, hence 1000.
std::optional<std::int64_t> Milliseconds(const SYSTEMTIME& time) noexcept {
    FILETIME file;
    if (!::SystemTimeToFileTime(&time, &file)) return std::nullopt;
    const std::uint64_t ticks = (static_cast<std::uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    return static_cast<std::int64_t>(ticks / 10000);  // 100 ns ticks
}

// Checks and converts the caller's plain arguments and hands the work to the Recorder. The methods
// are noexcept, so an exception that left one would end the process; the try blocks turn it into
// FALSE.
class Writer final : public CKorRunTimeMergeAVI2 {
  public:
    Writer() noexcept : recorder_(SystemStorage()) {}

    void Init() noexcept override {}

    void Uninit() noexcept override { recorder_.Close(); }

    BOOL Open(const char* path, int) noexcept override {
        if (!path) return FALSE;
        try {
            // The length is bounded, so a path without a terminator is read for at most
            // kLongestPath bytes.
            const std::wstring wide = win::FromAnsi({path, ::strnlen(path, kLongestPath)});
            return recorder_.Open(wide);
        } catch (...) {
            return FALSE;
        }
    }

    BOOL SetFormat(int width, int height, DWORD fourcc, int rateScale, int rate, DWORD flags, const WAVEFORMATEX* audio,
                   int, int) noexcept override {
        std::optional<AudioFormat> pcm;
        // Sound needs both the flag and a format; with just one of them the recording is set up
        // without audio. A format other than PCM refuses the whole call.
        if ((flags & kFormatAudio) && audio) {
            if (audio->wFormatTag != WAVE_FORMAT_PCM) return FALSE;
            pcm = AudioFormat{audio->nChannels, audio->nSamplesPerSec, audio->wBitsPerSample};
        }
        try {
            return recorder_.SetFormat(width, height, fourcc, rateScale > 0 ? rateScale : 0, rate > 0 ? rate : 0, pcm,
                                       (flags & kFormatFields) != 0);
        } catch (...) {
            return FALSE;
        }
    }

    BOOL WriteVideo(BOOL key, const void* data, int length, SYSTEMTIME time) noexcept override {
        // A negative length would become a huge std::size_t below.
        if (!data || length < 0) return FALSE;
        try {
            return recorder_.WriteVideo(key != FALSE, {static_cast<const std::uint8_t*>(data), std::size_t(length)},
                                        Milliseconds(time));
        } catch (...) {
            return FALSE;
        }
    }

    BOOL WriteAudio(const void* data, int length) noexcept override {
        if (!data || length < 0) return FALSE;
        try {
            return recorder_.WriteAudio({static_cast<const std::uint8_t*>(data), std::size_t(length)});
        } catch (...) {
            return FALSE;
        }
    }

    BOOL Close() noexcept override { return recorder_.Close(); }

  private:
    Recorder recorder_;
};

}  // namespace

extern "C" CKorRunTimeMergeAVI2* __cdecl KorRTM_Create() noexcept {
    // Gives null when memory runs out, so the caller has to test the result.
    return new (std::nothrow) Writer();  // owned by the caller until KorRTM_Release
}

extern "C" void __cdecl KorRTM_Release(CKorRunTimeMergeAVI2* writer) noexcept {
    // Takes only pointers from KorRTM_Create, since the cast is unchecked. Null does nothing.
    std::unique_ptr<Writer> owned(static_cast<Writer*>(writer));
}

}  // namespace avi
