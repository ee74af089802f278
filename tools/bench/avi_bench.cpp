// ombrix-bench-avi: a recording's cost at 720 × 480. The same JPEG frames, with 8 kHz audio between
// them, go once through KorRunTimeMergeAVI.dll as the control records them and once to a plain file
// with one write a frame; rounds of the two alternate, and the ratio of their times is printed.
//
//   ombrix-bench-avi [--frames N] [--rounds N]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "pictures.h"
#include "platform/avi_writer.h"
#include "targets.h"
#include "win/handle.h"
#include "win/library.h"
#include "measure.h"

namespace {

using bench::Argument;
using bench::Now;

// Both go to TestPicture, EncodeJpeg and SetFormat, so the pictures and the recording's declared
// size stay in step.
constexpr int kWidth = 720, kHeight = 480;
constexpr int kDistinctFrames = 8;
// The rate in kPcm over 30 frames a second: 16000 / 30 is 533 in integer division.
constexpr int kAudioBytesPerFrame = 16000 / 30;
// The rates depend on each other: one channel of 16 bits makes a block of 2 bytes, and 8000 blocks
// a second make 16000 bytes. Change one and the others must follow, as must kAudioBytesPerFrame.
constexpr WAVEFORMATEX kPcm{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};

SYSTEMTIME FrameTime(int index) {
    FILETIME file{};
    ::GetSystemTimeAsFileTime(&file);
    // FILETIME is two 32-bit halves, so the sum is done in a 64-bit integer, where a carry reaches
    // the high half.
    ULARGE_INTEGER t{{file.dwLowDateTime, file.dwHighDateTime}};
    // FILETIME counts units of 100 ns: index 3 adds 999,999 of them, just under 100 ms.
    t.QuadPart += static_cast<ULONGLONG>(index) * 333333;  // 30 frames a second
    file = {t.LowPart, t.HighPart};
    SYSTEMTIME out;
    ::FileTimeToSystemTime(&file, &out);
    return out;
}

using Frames = std::vector<std::vector<std::uint8_t>>;

double Record(avi::CreateFn create, avi::ReleaseFn release, const std::string& path, const Frames& frames,
              const std::vector<std::uint8_t>& audio, int count) {
    // The clock covers creating, opening, closing and releasing the writer as well as the frames.
    const double start = Now();
    avi::CKorRunTimeMergeAVI2* writer = create();
    writer->Init();
    if (writer->Open(path.c_str(), 0) &&
        writer->SetFormat(kWidth, kHeight, 0x47504A4D /* MJPG */, avi::kControlRateScale, avi::kControlRate,
                          avi::kFormatAlways | avi::kFormatAudio, &kPcm, 0, 0)) {
        for (int i = 0; i < count; ++i) {
            // The frames repeat in a cycle: with eight of them, i = 8 takes frame 0 again. An
            // empty list would divide by zero.
            const auto& frame = frames[i % frames.size()];
            writer->WriteVideo(TRUE, frame.data(), static_cast<int>(frame.size()), FrameTime(i));
            writer->WriteAudio(audio.data(), static_cast<int>(audio.size()));
        }
        writer->Close();
    }
    writer->Uninit();
    // The object came from the DLL's own create function, so it goes back through the DLL's
    // release and not through delete.
    release(writer);
    return Now() - start;
}

double PlainWrites(const std::string& path, const Frames& frames, const std::vector<std::uint8_t>& audio, int count) {
    const double start = Now();
    win::UniqueFile file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    for (int i = 0; i < count; ++i) {
        const auto& frame = frames[i % frames.size()];
        ::WriteFile(file.Get(), frame.data(), static_cast<DWORD>(frame.size()), &written, nullptr);
        ::WriteFile(file.Get(), audio.data(), static_cast<DWORD>(audio.size()), &written, nullptr);
    }
    // Closed before the clock is read, so that closing counts here as it does in Record.
    file.Reset();
    return Now() - start;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int count = Argument(argc, argv, L"--frames", 600);
    const int rounds = Argument(argc, argv, L"--rounds", 5);

    const std::wstring self = win::ModulePath(nullptr);
    // The install folder sits beside the program's own: for C:\x\bin\bench.exe it is C:\x\install.
    // The library object must outlive both function pointers, which point into the DLL.
    win::Library library =
        win::Library::LoadFrom(std::wstring(win::FolderOf(win::FolderOf(self))) + L"\\install", avi::kLibraryFile);
    avi::CreateFn create = nullptr;
    avi::ReleaseFn release = nullptr;
    if (!library.Require(win::Entry{avi::kCreateName, &create}, win::Entry{avi::kReleaseName, &release})) {
        std::printf("KorRunTimeMergeAVI.dll is not in the install folder\n");
        return 1;
    }

    Frames frames;
    // Pictures are drawn and compressed before any timing, so neither side pays for the encoding
    // and both write identical bytes.
    for (int f = 0; f < kDistinctFrames; ++f) {
        const std::vector<std::uint8_t> rgb = devserver::TestPicture(0, f, kWidth, kHeight);
        frames.push_back(devserver::EncodeJpeg(rgb.data(), kWidth, kHeight, 75));
    }
    const std::vector<std::uint8_t> audio(kAudioBytesPerFrame, 0x10);

    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    // GetTempPathA's result ends in a backslash, so the names are appended directly.
    const std::string recording = std::string(temp) + "ombrix-bench.avi",
                      plain = std::string(temp) + "ombrix-bench.raw";
    std::printf("recording %d frames of %zu bytes at 720 x 480 with audio, %d rounds\n", count, frames[0].size(),
                rounds);
    double recorded = 0, written = 0;
    for (int r = 0; r < rounds; ++r) {
        ::DeleteFileA(recording.c_str());
        // Both kinds run within each round, so a slow spell of the machine tends to fall on both.
        const double a = Record(create, release, recording, frames, audio, count);
        const double b = PlainWrites(plain, frames, audio, count);
        std::printf("round %d: recorder %.1f ms, plain writes %.1f ms\n", r + 1, a * 1000, b * 1000);
        recorded += a;
        written += b;
    }
    ::DeleteFileA(recording.c_str());
    ::DeleteFileA(plain.c_str());
    // A ratio of total times, not a mean of the rounds' ratios: 30 against 10 ms, then 30 against
    // 30 ms, gives 60 / 40 = 1.5, where the mean would be 2.
    std::printf("recording costs %.2f times plain writes of the same bytes\n", recorded / written);
    bench::PrintRatio("recording against plain writes of the same bytes, time", recorded / written, 1.5, "at most 1.5");
    return 0;
}
