// KorRunTimeMergeAVI.dll through its exports, and its recorder on a disk that fills up. Every
// recording made here is also listed, with what it must play as, for the players' check that runs
// after this program (players.sh: ffprobe and ffmpeg read each file).
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "avi/recorder.h"
#include "avi_file_reader.h"
#include "pictures.h"
#include "platform/avi_writer.h"
#include "win/library.h"
#include "win/text.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr DWORD kMjpg = avi::FourCC('M', 'J', 'P', 'G');
constexpr int kWidth = 320, kHeight = 240;
constexpr WAVEFORMATEX kPcm{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};

std::wstring OutputFolder() {
    return std::wstring(win::FolderOf(win::ModulePath(nullptr))) + L"\\avi-out";
}

// The folder starts empty for each run of the program; the list of expectations with it.
class Folder : public ::testing::Environment {
  public:
    void SetUp() override {
        const std::wstring folder = OutputFolder();
        ::CreateDirectoryW(folder.c_str(), nullptr);
        WIN32_FIND_DATAW found;
        HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    ::DeleteFileW((folder + L"\\" + found.cFileName).c_str());
            } while (::FindNextFileW(search, &found));
            ::FindClose(search);
        }
    }
};
const auto* const kFolder = ::testing::AddGlobalTestEnvironment(new Folder);

std::wstring PathOf(const std::wstring& name) {
    return OutputFolder() + L"\\" + name;
}

// A line for players.sh: the file, its decodable frames, its duration (0: any) and whether it has audio.
void ExpectPlayable(const std::wstring& path, std::uint32_t frames, double seconds, bool audio) {
    std::ofstream list(std::filesystem::path(OutputFolder() + L"\\expected.txt"), std::ios::app | std::ios::binary);
    const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
    list << win::ToUtf8(name) << ' ' << frames << ' ' << seconds << ' ' << (audio ? 1 : 0) << '\n';
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Bytes Frame(int index, int width = kWidth, int height = kHeight) {
    const std::vector<std::uint8_t> rgb = devserver::TestPicture(index % 4, index, width, height);
    return devserver::EncodeJpeg(rgb.data(), width, height, 75);
}

// A 440 Hz tone at 8 kHz, `ms` long, from sample `first` on.
Bytes Tone(int ms, int first) {
    Bytes bytes;
    for (int i = 0; i < ms * 8; ++i) {
        const auto s = static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * (first + i) / 8000.0));
        bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return bytes;
}

SYSTEMTIME At(std::int64_t ms) {
    SYSTEMTIME base{2026, 3, 0, 14, 9, 59, 58, 0};  // across a minute and an hour
    FILETIME file;
    ::SystemTimeToFileTime(&base, &file);
    ULARGE_INTEGER t{{file.dwLowDateTime, file.dwHighDateTime}};
    t.QuadPart += static_cast<ULONGLONG>(ms) * 10000;
    file = {t.LowPart, t.HighPart};
    SYSTEMTIME out;
    ::FileTimeToSystemTime(&file, &out);
    return out;
}

class AviLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(library_.Require(win::Entry{avi::kCreateName, &create_}, win::Entry{avi::kReleaseName, &release_}));
    }

    // As the control opens a writer; null when Open fails, the writer then released.
    avi::CKorRunTimeMergeAVI2* Open(const std::wstring& path) {
        avi::CKorRunTimeMergeAVI2* writer = create_();
        if (!writer) return nullptr;
        writer->Init();
        std::string ansi(path.size() * 2 + 1, '\0');
        win::CopyAnsi(path, ansi);
        if (!writer->Open(ansi.c_str(), 0)) {
            writer->Uninit();
            release_(writer);
            return nullptr;
        }
        return writer;
    }
    void Close(avi::CKorRunTimeMergeAVI2* writer, bool expected = true) {
        EXPECT_EQ(writer->Close(), expected ? TRUE : FALSE);
        writer->Uninit();
        release_(writer);
    }

    win::Library library_ = win::Library::Load(avi::kLibraryFile);
    avi::CreateFn create_ = nullptr;
    avi::ReleaseFn release_ = nullptr;
};

struct Pace {
    const char* name;
    std::vector<int> steps;  // milliseconds between frames, repeated
    int frames;
    bool audio;
    bool fields = false;  // frames of one field each, the file's height doubled
};

// Frames at 30, 5 and an uneven rate, with and without sound: each plays as long as it was recorded,
// every frame decodes, and the index names every chunk.
TEST_F(AviLibrary, RecordingPlaysAsLongAsItWasRecorded) {
    const Pace paces[] = {
        {"steady30", {33, 33, 34}, 45, true},
        {"slow5", {200}, 12, true},
        {"uneven", {20, 150, 40, 400, 10, 90}, 24, false},
        {"fields", {40}, 10, true, true},
    };
    for (const Pace& pace : paces) {
        SCOPED_TRACE(pace.name);
        const std::wstring path = PathOf(win::FromUtf8(pace.name) + L".avi");
        avi::CKorRunTimeMergeAVI2* writer = Open(path);
        ASSERT_NE(writer, nullptr);
        const DWORD flags =
            avi::kFormatAlways | (pace.audio ? avi::kFormatAudio : 0) | (pace.fields ? avi::kFormatFields : 0);
        ASSERT_TRUE(writer->SetFormat(kWidth, pace.fields ? 2 * kHeight : kHeight, kMjpg, avi::kControlRateScale,
                                      avi::kControlRate, flags, pace.audio ? &kPcm : nullptr, 0, 0));

        // The stream is joined between key frames: a frame before the first key frame is dropped,
        // and audio arrives meanwhile.
        const Bytes first = Frame(0);
        EXPECT_TRUE(writer->WriteVideo(FALSE, first.data(), int(first.size()), At(-100)));
        int sample = 0;
        if (pace.audio) {
            const Bytes lead = Tone(100, sample);
            sample += 800;
            EXPECT_TRUE(writer->WriteAudio(lead.data(), int(lead.size())));
        }
        std::int64_t t = 0;
        std::vector<double> times;  // of each frame in the file, which begins with the dropped one
        for (int i = 0; i < pace.frames; ++i) {
            times.push_back(0.1 + t / 1000.0);
            const Bytes frame = Frame(i);
            EXPECT_TRUE(writer->WriteVideo(TRUE, frame.data(), int(frame.size()), At(t)));
            const int step = pace.steps[i % pace.steps.size()];
            t += step;
            if (pace.audio) {  // the audio of the time until the next frame, in odd-sized packets
                const Bytes tone = Tone(step, sample);
                sample += step * 8;
                const int half = int(tone.size() / 2) | 1;
                EXPECT_TRUE(writer->WriteAudio(tone.data(), half));
                EXPECT_TRUE(writer->WriteAudio(tone.data() + half, int(tone.size()) - half));
            }
        }
        Close(writer);

        const double seconds = 0.1 + t / 1000.0;  // from the frame that opened the file
        const auto read = avitest::ReadAvi(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->riffSize + 8, read->fileSize);
        EXPECT_TRUE(read->indexed);
        EXPECT_TRUE(read->indexMatches);
        EXPECT_EQ(read->indexEntries, read->videoChunks + read->audioChunks);
        EXPECT_EQ(read->videoFrames, std::uint32_t(pace.frames));
        EXPECT_EQ(read->videoLength, read->videoChunks);
        EXPECT_EQ(read->streams, pace.audio ? 2u : 1u);
        EXPECT_EQ(read->height, std::uint32_t(kHeight));  // fields at their own height
        EXPECT_NEAR(read->VideoSeconds(), seconds, seconds * 0.05);
        ASSERT_EQ(read->frameSlots.size(), times.size());
        const double slot = double(read->videoScale) / read->videoRate;
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(read->frameSlots[i] * slot, times[i], slot) << "frame " << i;
        if (pace.audio) {
            EXPECT_EQ(read->audioBytes, std::uint64_t(sample) * 2);
            EXPECT_EQ(read->audioLength, std::uint32_t(sample));
        }
        ExpectPlayable(path, std::uint32_t(pace.frames), seconds, pace.audio);
    }
}

// A camera clock set back an hour, and then three hours ahead: every frame is kept in order, and the
// jump ahead counts a minute at most rather than filling the file with hours of empty slots.
TEST_F(AviLibrary, ClockJumpsKeepFramesInOrder) {
    const std::wstring path = PathOf(L"clock.avi");
    avi::CKorRunTimeMergeAVI2* writer = Open(path);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->SetFormat(kWidth, kHeight, kMjpg, 1, 30, avi::kFormatAlways, nullptr, 0, 0));
    constexpr std::int64_t kHour = 3600000;
    const std::int64_t times[] = {0, 40, 80, 80 - kHour, 120 - kHour, 120 + 2 * kHour, 160 + 2 * kHour};
    for (std::size_t i = 0; i < std::size(times); ++i) {
        const Bytes frame = Frame(int(i));
        EXPECT_TRUE(writer->WriteVideo(TRUE, frame.data(), int(frame.size()), At(times[i])));
    }
    Close(writer);
    const auto read = avitest::ReadAvi(path);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->frameSlots.size(), std::size(times));
    for (std::size_t i = 1; i < read->frameSlots.size(); ++i)
        EXPECT_GT(read->frameSlots[i], read->frameSlots[i - 1]);
    EXPECT_LT(read->VideoSeconds(), 61.0);
    ExpectPlayable(path, std::uint32_t(std::size(times)), read->VideoSeconds(), false);
}

// A gap in the sound is filled with silence, so that what follows is heard with its picture.
TEST_F(AviLibrary, AudioGapIsFilledWithSilence) {
    const std::wstring path = PathOf(L"gap.avi");
    avi::CKorRunTimeMergeAVI2* writer = Open(path);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->SetFormat(kWidth, kHeight, kMjpg, 1, 30, avi::kFormatAlways | avi::kFormatAudio, &kPcm, 0, 0));
    std::int64_t t = 0;
    for (int i = 0; i < 40; ++i, t += 100) {
        const Bytes frame = Frame(i);
        EXPECT_TRUE(writer->WriteVideo(TRUE, frame.data(), int(frame.size()), At(t)));
        if (i < 10 || i >= 30) {  // two seconds without sound in the middle
            const Bytes tone = Tone(100, i * 800);
            EXPECT_TRUE(writer->WriteAudio(tone.data(), int(tone.size())));
        }
    }
    Close(writer);
    const auto read = avitest::ReadAvi(path);
    ASSERT_TRUE(read);
    EXPECT_NEAR(read->audioLength / 8000.0, 4.0, 0.15);
    EXPECT_NEAR(read->VideoSeconds(), 4.0, 0.1);
    ExpectPlayable(path, 40, 4.0, true);
}

// An existing file is never overwritten: a second recording on the same path (as after a change of
// the stream's format) goes into the next free numbered sibling.
TEST_F(AviLibrary, ExistingFileIsKept) {
    const std::wstring path = PathOf(L"kept.avi");
    {
        std::ofstream earlier(std::filesystem::path(path), std::ios::binary);
        earlier << "recorded earlier";
    }
    for (const wchar_t* expected : {L"kept_2.avi", L"kept_3.avi"}) {
        avi::CKorRunTimeMergeAVI2* writer = Open(path);
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(writer->SetFormat(704, 480, kMjpg, 1, 30, avi::kFormatAlways, nullptr, 0, 0));
        const Bytes frame = Frame(1, 704, 480);
        EXPECT_TRUE(writer->WriteVideo(TRUE, frame.data(), int(frame.size()), At(0)));
        Close(writer);
        EXPECT_TRUE(avitest::ReadAvi(PathOf(expected)));
        ExpectPlayable(PathOf(expected), 1, 1 / 120.0, false);
    }
    std::ifstream earlier(std::filesystem::path(path), std::ios::binary);
    std::string text;
    std::getline(earlier, text);
    EXPECT_EQ(text, "recorded earlier");
}

// A recording cut short (a crash of the host) plays up to its last whole MiB for a strict reader, and
// to its end for ffmpeg: here, copies of a file while it is written.
TEST_F(AviLibrary, UnfinishedRecordingPlays) {
    std::vector<Bytes> frames;
    for (int i = 0; i < 8; ++i)
        frames.push_back(Frame(i, 720, 480));
    const std::wstring path = PathOf(L"growing.avi");
    avi::CKorRunTimeMergeAVI2* writer = Open(path);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->SetFormat(720, 480, kMjpg, 1, 30, avi::kFormatAlways, nullptr, 0, 0));
    for (int i = 0; i < 200; ++i) {
        const Bytes& frame = frames[i % frames.size()];
        ASSERT_TRUE(writer->WriteVideo(TRUE, frame.data(), int(frame.size()), At(i * 40)));
        if (i == 9) {  // before the sizes were first written: every frame so far, for ffmpeg
            ASSERT_TRUE(::CopyFileW(path.c_str(), PathOf(L"cut_early.avi").c_str(), TRUE));
            ExpectPlayable(PathOf(L"cut_early.avi"), 10, 0, false);
        }
    }
    ASSERT_TRUE(::CopyFileW(path.c_str(), PathOf(L"cut_late.avi").c_str(), TRUE));
    Close(writer);
    const auto read = avitest::ReadAvi(PathOf(L"cut_late.avi"));
    ASSERT_TRUE(read);
    EXPECT_GE(read->videoFrames, 200u - (1u << 20) / frames[0].size() - 1);
    EXPECT_EQ(read->videoLength, read->videoChunks);
    ExpectPlayable(PathOf(L"cut_late.avi"), 200, 0, false);
}

// A folder that is not there: Open fails and nothing is made. A file opened and closed before any
// format is not kept.
TEST_F(AviLibrary, OpenFailsOrLeavesNothing) {
    EXPECT_EQ(Open(PathOf(L"missing\\x.avi")), nullptr);
    EXPECT_FALSE(Exists(PathOf(L"missing")));

    const std::wstring path = PathOf(L"unused.avi");
    avi::CKorRunTimeMergeAVI2* writer = Open(path);
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(Exists(path));
    const Bytes frame = Frame(0);
    EXPECT_FALSE(writer->WriteVideo(TRUE, frame.data(), int(frame.size()), At(0)));  // no format yet
    Close(writer);
    EXPECT_FALSE(Exists(path));
}

// The system's files, with a disk of `capacity` bytes: a write beyond it puts what fits and fails,
// as a full disk does.
class SmallDisk final : public avi::Storage {
  public:
    explicit SmallDisk(std::uint64_t capacity) : capacity_(capacity) {}

    avi::CreateResult Create(const std::wstring& path, std::unique_ptr<avi::OutputFile>& file) override {
        std::unique_ptr<avi::OutputFile> real;
        const avi::CreateResult result = avi::SystemStorage().Create(path, real);
        if (result == avi::CreateResult::Created) file = std::make_unique<File>(std::move(real), *this);
        return result;
    }
    void Remove(const std::wstring& path) noexcept override { avi::SystemStorage().Remove(path); }

  private:
    class File final : public avi::OutputFile {
      public:
        File(std::unique_ptr<avi::OutputFile> real, SmallDisk& disk) : real_(std::move(real)), disk_(disk) {}
        bool Append(const void* data, std::size_t length) noexcept override {
            const std::uint64_t room = disk_.capacity_ - disk_.used_;
            const std::size_t put = std::size_t(std::min<std::uint64_t>(room, length));
            if (put > 0 && !real_->Append(data, put)) return false;
            disk_.used_ += put;
            size_ += put;
            return put == length;
        }
        bool Overwrite(std::uint64_t offset, const void* data, std::size_t length) noexcept override {
            return offset + length <= size_ && real_->Overwrite(offset, data, length);
        }
        bool Truncate(std::uint64_t size) noexcept override {
            if (size > size_ || !real_->Truncate(size)) return false;
            disk_.used_ -= size_ - size;
            size_ = size;
            return true;
        }

      private:
        std::unique_ptr<avi::OutputFile> real_;
        SmallDisk& disk_;
        std::uint64_t size_ = 0;
    };

    std::uint64_t capacity_;
    std::uint64_t used_ = 0;
};

// Before a file grows past its limit the recording goes on in the next sibling; both files play,
// the second from a key frame, each as long as its part of the recording.
TEST(AviRecorder, GoesOnInNumberedSiblingBeforeTheLimit) {
    const std::wstring path = PathOf(L"split.avi");
    constexpr int kFrames = 20;
    std::uint64_t total = 0;
    for (int i = 0; i < kFrames; ++i)
        total += Frame(i).size() + 640;
    const std::uint64_t limit = total * 6 / 10;  // room for a little more than half
    avi::Recorder recorder(avi::SystemStorage(), limit);
    ASSERT_TRUE(recorder.Open(path));
    ASSERT_TRUE(recorder.SetFormat(kWidth, kHeight, kMjpg, 1, 25, avi::AudioFormat{}));
    for (int i = 0; i < kFrames; ++i) {
        const Bytes frame = Frame(i);
        EXPECT_TRUE(recorder.WriteVideo(true, frame, i * 40));
        const Bytes tone = Tone(40, i * 320);
        EXPECT_TRUE(recorder.WriteAudio(tone));
    }
    EXPECT_TRUE(recorder.Close());

    ASSERT_EQ(recorder.Files().size(), 2u);
    EXPECT_EQ(recorder.Files()[1], PathOf(L"split_2.avi"));
    std::uint32_t frames = 0;
    for (const std::wstring& file : recorder.Files()) {
        const auto read = avitest::ReadAvi(file);
        ASSERT_TRUE(read);
        EXPECT_LE(read->fileSize, limit);
        EXPECT_TRUE(read->indexMatches);
        EXPECT_GT(read->videoFrames, 0u);
        frames += read->videoFrames;
        ExpectPlayable(file, read->videoFrames, read->videoFrames * 0.04, true);
    }
    EXPECT_EQ(frames, std::uint32_t(kFrames));
}

// A full disk: the write that fails is reported, the file is finished as well as it can be and
// plays every frame written before, with or without room left for its index.
TEST(AviRecorder, FullDiskLeavesReadableFile) {
    const Bytes frame = Frame(0);
    const std::uint64_t chunk = 8 + frame.size() + frame.size() % 2;
    struct Case {
        const wchar_t* name;
        std::uint64_t room;  // after six frames
        bool indexed;
    } cases[] = {
        {L"full.avi", 40, false},
        {L"nearly.avi", 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win::ToUtf8(c.name));
        const std::wstring path = PathOf(c.name);
        std::uint64_t headers = 0;
        {  // the size of the headers, from a file that has only them
            avi::Recorder probe(avi::SystemStorage());
            ASSERT_TRUE(probe.Open(path));
            ASSERT_TRUE(probe.SetFormat(kWidth, kHeight, kMjpg, 1, 30, std::nullopt));
            WIN32_FILE_ATTRIBUTE_DATA data;
            ASSERT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
            headers = data.nFileSizeLow;
            probe.Close();
            ::DeleteFileW(path.c_str());
        }
        SmallDisk disk(headers + 6 * chunk + c.room);
        avi::Recorder recorder(disk);
        ASSERT_TRUE(recorder.Open(path));
        ASSERT_TRUE(recorder.SetFormat(kWidth, kHeight, kMjpg, 1, 30, std::nullopt));
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(recorder.WriteVideo(true, frame, i * 8));  // a slot each, none empty
        EXPECT_FALSE(recorder.WriteVideo(true, frame, 48));
        EXPECT_FALSE(recorder.WriteVideo(true, frame, 56));  // the recording has ended
        EXPECT_FALSE(recorder.Close());

        const auto read = avitest::ReadAvi(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->riffSize + 8, read->fileSize);
        EXPECT_EQ(read->videoFrames, 6u);
        EXPECT_EQ(read->indexed, c.indexed);
        if (c.indexed) {
            EXPECT_TRUE(read->indexMatches);
        }
        ExpectPlayable(path, 6, 6 / 120.0, false);
    }

    // No room for the headers: no file.
    SmallDisk disk(100);
    avi::Recorder recorder(disk);
    ASSERT_TRUE(recorder.Open(PathOf(L"none.avi")));
    EXPECT_FALSE(recorder.SetFormat(kWidth, kHeight, kMjpg, 1, 30, std::nullopt));
    EXPECT_FALSE(Exists(PathOf(L"none.avi")));
}

TEST(AviRecorder, SiblingNames) {
    EXPECT_EQ(avi::SiblingPath(L"C:\\rec\\a.avi", 1), L"C:\\rec\\a.avi");
    EXPECT_EQ(avi::SiblingPath(L"C:\\rec\\a.avi", 2), L"C:\\rec\\a_2.avi");
    EXPECT_EQ(avi::SiblingPath(L"C:\\rec.d\\a", 3), L"C:\\rec.d\\a_3");
    EXPECT_EQ(avi::SiblingPath(L"C:\\rec\\.avi", 2), L"C:\\rec\\.avi_2");
}

}  // namespace
