/*
 * Runs the recorder against a fake AVI writer library and checks which writer calls it makes, in
 * what order, and what it reports. The fixture feeds in frames and audio; the recorder obtains
 * writers through CreateFake, which note their calls in the current journal, and gives them back
 * through ReleaseFake. Login, rights and other conditions reach the recorder through callbacks
 * that read fixture fields, so a test changes a field and the next call sees it. Starting a
 * recording only arms it, and the first frame opens the file. The last tests attach a viewer that
 * is told of recordings or makes them itself.
 */
#include "media/recorder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_viewer_link.h"
#include "win/text.h"

namespace {

using media::AviRecorder;
using media::RecordReport;

// What the writers made by the fake library were told, in order, with what they answer.
struct Journal {
    // Only the steps of a writer's life are listed here. Written frames and audio go to
    // videoLengths and audioBytes, so a test can compare this whole list however much was written.
    std::vector<std::string> calls;
    std::vector<std::string> opened;  // the paths of Open
    struct Format {
        int width, height;
        DWORD fourcc, flags;
        std::optional<WAVEFORMATEX> audio;
    };
    std::vector<Format> formats;
    std::vector<int> videoLengths;
    int audioBytes = 0;
    int live = 0;  // writers made and not yet released
    bool openFails = false;
    bool writeFails = false;
};
// The library's create and release functions are plain functions without a context argument, so
// the writers find their journal through this global. The fixture sets and clears it.
Journal* journal = nullptr;

class FakeWriter final : public avi::CKorRunTimeMergeAVI2 {
  public:
    void Init() noexcept override { journal->calls.push_back("Init"); }
    void Uninit() noexcept override { journal->calls.push_back("Uninit"); }
    BOOL Open(const char* path, int) noexcept override {
        journal->calls.push_back("Open");
        journal->opened.push_back(path);
        return !journal->openFails;
    }
    BOOL SetFormat(int width, int height, DWORD fourcc, int rateScale, int rate, DWORD flags, const WAVEFORMATEX* audio,
                   int, int) noexcept override {
        journal->calls.push_back("SetFormat");
        // Checked inside the fake so that it holds for each file that a test opens.
        EXPECT_EQ(rateScale, 1);
        EXPECT_EQ(rate, 30);
        // The wave format belongs to the caller and is copied to outlive the call. A null pointer,
        // a file without sound, becomes an empty optional.
        journal->formats.push_back({width, height, fourcc, flags, audio ? std::optional(*audio) : std::nullopt});
        return TRUE;
    }
    BOOL WriteVideo(BOOL, const void*, int length, SYSTEMTIME) noexcept override {
        journal->videoLengths.push_back(length);
        return !journal->writeFails;
    }
    BOOL WriteAudio(const void*, int length) noexcept override {
        journal->audioBytes += length;
        return !journal->writeFails;
    }
    BOOL Close() noexcept override {
        journal->calls.push_back("Close");
        return TRUE;
    }
    ~FakeWriter() = default;
};

avi::CKorRunTimeMergeAVI2* __cdecl CreateFake() noexcept {
    ++journal->live;
    return new FakeWriter;  // the fake library's own allocation, freed by ReleaseFake
}
void __cdecl ReleaseFake(avi::CKorRunTimeMergeAVI2* writer) noexcept {
    journal->calls.push_back("Release");
    --journal->live;
    // Deleting through a base pointer is defined only with a virtual destructor, so the pointer is
    // cast back to the type that CreateFake made.
    delete static_cast<FakeWriter*>(writer);
}

constexpr DWORD kH264 = mmioFOURCC('H', '2', '6', '4');

// The process id keeps test runs at the same time apart. Only the name is built; no file is
// created.
std::wstring TempPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"ombrix-rec-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + name;
}

class RecorderTest : public ::testing::Test {
  protected:
    RecorderTest() { journal = &log; }
    ~RecorderTest() override {
        // A test may leave a file open, and closing it writes to the journal, so this has to come
        // before the pointer is cleared.
        recorder.Finish();
        journal = nullptr;
    }

    // The callbacks capture the fixture and read its fields when called, not when this is built.
    // The atomic recording goes in by reference, since it cannot be copied.
    AviRecorder::Parts Parts() {
        return {.writers = {&CreateFake, &ReleaseFake},
                .recording = recording,
                .loggedIn = [this] { return loggedIn; },
                .hasRecordRight = [this] { return right; },
                .playing = [this] { return playing; },
                .saveBlocked = [this] { return blocked; },
                .serverMode = [] { return true; },
                .untrustedCaller = [this] { return untrusted; },
                .listening = [this] { return listening; },
                .requestKeyFrame = [this] { ++keyFrameRequests; },
                .report = [this](RecordReport report) { reports.push_back(static_cast<int>(report)); },
                .showNoRight = [this] { ++noRightMessages; },
                .askPath =
                    [this] {
                        // The hook runs before the path is returned, so whatever it starts is
                        // already under way when SaveX continues.
                        if (duringDialog) duringDialog();
                        return chosen;
                    },
                .ticks = [] { return 1000u; }};
    }

    void Frame(int width, int height, bool key, DWORD fourcc = kH264, int length = 100) {
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = width;
        format.bmiHeader.biHeight = height;
        format.bmiHeader.biCompression = fourcc;
        // The content is filler. The fake keeps only the length, so tests give frames different
        // lengths to tell which of them were written.
        std::vector<uint8_t> data(static_cast<size_t>(length), 0x55);
        recorder.RecordVideo(key, &format, data.data(), length, SYSTEMTIME{});
    }
    void Audio(uint32_t bytes) {
        std::vector<uint8_t> samples(bytes);
        streamclient::AudioPacket packet{};
        packet.samples = samples.data();
        packet.length = bytes;
        recorder.RecordAudio(packet);
    }

    Journal log;
    std::atomic<bool> recording{false};
    bool loggedIn = true, right = true, playing = true, blocked = false, untrusted = false, listening = false;
    int keyFrameRequests = 0, noRightMessages = 0;
    std::vector<int> reports;
    std::optional<std::wstring> chosen;
    std::function<void()> duringDialog;  // what the page does while the Save-As dialog is open
    // Declared after the fields that its callbacks read, so they are constructed before it and
    // destroyed after it.
    AviRecorder recorder{Parts()};
    const std::wstring path = TempPath(L"a.avi");
};

TEST_F(RecorderTest, OpensOnTheFirstFrameAndWritesVideoFromTheFirstKeyFrame) {
    ASSERT_TRUE(recorder.SaveFileX(path));
    EXPECT_TRUE(recorder.IsFileSave());
    EXPECT_EQ(keyFrameRequests, 1);
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "the trial file is removed";
    Audio(320);  // no file yet: dropped
    EXPECT_TRUE(log.calls.empty());

    // Any frame can open the file, since its header gives size and codec, but writing starts with
    // a key frame: the length 10 is missing from the list below. Of the two audio packets only the
    // one after this frame is counted.
    Frame(640, 480, false, kH264, 10);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Init", "Open", "SetFormat"}));
    // Report 3 comes when a file has been opened, and 4 when a stop has closed one.
    EXPECT_EQ(reports, std::vector<int>{3});
    EXPECT_EQ(recorder.StartTick(), 1000u);
    Audio(320);  // the open file takes audio before the first key frame
    Frame(640, 480, true, kH264, 20);
    Frame(640, 480, false, kH264, 30);
    EXPECT_EQ(log.videoLengths, (std::vector<int>{20, 30}));
    EXPECT_EQ(log.audioBytes, 320);

    log.calls.clear();
    EXPECT_TRUE(recorder.StopFileSaveX());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Close", "Uninit", "Release"}));
    EXPECT_EQ(reports, (std::vector<int>{3, 4}));
    EXPECT_FALSE(recorder.IsFileSave());
    EXPECT_EQ(log.live, 0);

    // Stopped without a file: nothing closed, nothing reported.
    EXPECT_FALSE(recorder.StopFileSaveX());
    ASSERT_TRUE(recorder.SaveFileX(path));
    EXPECT_FALSE(recorder.StopFileSaveX());
    EXPECT_FALSE(recorder.IsFileSave());
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(RecorderTest, FileFormats) {
    // In each row 0x10 is set. A field 240 or 288 lines high at width 640 or 720 is doubled and
    // adds 0x1, so 720 by 288 becomes 720 by 576. Listening adds 0x2 and an audio format. The row
    // of 352 by 240 keeps its height, and its width becomes 360.
    struct Case {
        int width, height;
        bool listening;
        int fileWidth, fileHeight;
        DWORD flags;
    } cases[] = {
        {640, 480, false, 640, 480, 0x10}, {720, 288, false, 720, 576, 0x11}, {720, 288, true, 720, 576, 0x13},
        {720, 240, false, 720, 480, 0x11}, {640, 240, true, 640, 480, 0x13},  {352, 240, false, 360, 240, 0x10},
    };
    for (const Case& c : cases) {
        log = {};
        listening = c.listening;
        ASSERT_TRUE(recorder.SaveFileX(path));
        Frame(c.width, c.height, true);
        ASSERT_EQ(log.formats.size(), 1u);
        const auto& f = log.formats[0];
        EXPECT_EQ(f.width, c.fileWidth) << c.width << "x" << c.height;
        EXPECT_EQ(f.height, c.fileHeight) << c.width << "x" << c.height;
        EXPECT_EQ(f.flags, c.flags) << c.width << "x" << c.height;
        EXPECT_EQ(f.fourcc, kH264);
        ASSERT_EQ(f.audio.has_value(), c.listening);
        if (c.listening) {
            // The figures depend on each other: one channel of 16 bits is a block of 2 bytes, and
            // 8,000 of those a second make 16,000 bytes.
            EXPECT_EQ(f.audio->wFormatTag, WAVE_FORMAT_PCM);
            EXPECT_EQ(f.audio->nChannels, 1);
            EXPECT_EQ(f.audio->nSamplesPerSec, 8000u);
            EXPECT_EQ(f.audio->nAvgBytesPerSec, 16000u);
            EXPECT_EQ(f.audio->nBlockAlign, 2);
            EXPECT_EQ(f.audio->wBitsPerSample, 16);
        }
        recorder.StopFileSaveX();
    }
}

TEST_F(RecorderTest, AFormatChangeReopensTheSamePathAndWaitsForAKeyFrame) {
    ASSERT_TRUE(recorder.SaveFileX(path));
    Frame(352, 240, true, kH264, 10);
    Frame(352, 240, false, kH264, 11);
    Frame(704, 480, false, kH264, 12);  // new file: waits for its key frame
    Frame(704, 480, true, kH264, 13);
    // The size is unchanged, but another codec needs a new file as well. This is a key frame, so
    // it is written at once, while the 12 bytes above were dropped.
    Frame(704, 480, true, mmioFOURCC('M', 'J', 'P', 'G'), 14);
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"Init", "Open", "SetFormat", "Close", "Uninit", "Release", "Init", "Open",
                                        "SetFormat", "Close", "Uninit", "Release", "Init", "Open", "SetFormat"}));
    ASSERT_EQ(log.opened.size(), 3u);
    EXPECT_EQ(log.opened[0], log.opened[1]);
    EXPECT_EQ(log.opened[1], log.opened[2]);
    EXPECT_EQ(log.videoLengths, (std::vector<int>{10, 11, 13, 14}));
    // Reopening reports 3 again but no 4 in between, since the recording itself was not stopped.
    EXPECT_EQ(reports, (std::vector<int>{3, 3, 3}));
    // The third writer is still open here and is closed by the fixture's destructor.
    EXPECT_EQ(log.live, 1);
}

TEST_F(RecorderTest, AFailedOpenDropsTheFrameAndTheNextTriesAgain) {
    ASSERT_TRUE(recorder.SaveFileX(path));
    log.openFails = true;
    Frame(640, 480, true);
    // A writer whose Open failed is not closed, only uninitialised and released.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Init", "Open", "Uninit", "Release"}));
    EXPECT_TRUE(reports.empty());
    // The recording stays armed after the failure, which is why the next frame tries the same path
    // again.
    EXPECT_TRUE(recorder.IsFileSave());
    log.openFails = false;
    Frame(640, 480, true);
    EXPECT_EQ(log.videoLengths.size(), 1u);
    EXPECT_EQ(reports, std::vector<int>{3});
}

TEST_F(RecorderTest, AFailedWriteStopsTheRecordingAsAStopDoes) {
    for (bool audioFails : {false, true}) {
        // A fresh journal also clears writeFails, which the first round left set. No writer is
        // alive at this point.
        log = {};
        reports.clear();
        ASSERT_TRUE(recorder.SaveFileX(path));
        Frame(640, 480, true);
        log.writeFails = true;
        if (audioFails)
            Audio(320);
        else
            Frame(640, 480, false);
        EXPECT_FALSE(recorder.IsFileSave());
        EXPECT_EQ(reports, (std::vector<int>{3, 4}));
        EXPECT_EQ(log.live, 0);
        // Counted after the automatic stop, so a later frame that opened a new file would raise
        // the number.
        const size_t calls = log.calls.size();
        Frame(640, 480, true);
        Audio(320);
        EXPECT_EQ(log.calls.size(), calls) << "nothing more is written";
        EXPECT_FALSE(recorder.StopFileSaveX());
    }
}

TEST_F(RecorderTest, FinishClosesAnOpenFileWithoutAReport) {
    ASSERT_TRUE(recorder.SaveFileX(path));
    Frame(640, 480, true);
    // Finish releases the writer as a stop does but leaves out report 4. The fixture's destructor
    // calls it a second time, so it must also work with nothing open.
    recorder.Finish();
    EXPECT_EQ(log.live, 0);
    EXPECT_FALSE(recorder.IsFileSave());
    EXPECT_EQ(reports, std::vector<int>{3});
}

TEST_F(RecorderTest, SaveFileXRefusals) {
    // An existing file is never the target.
    const std::wstring existing = TempPath(L"existing.avi");
    {
        HANDLE file = ::CreateFileW(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(file, "keep", 4, &written, nullptr);
        ::CloseHandle(file);
    }
    EXPECT_FALSE(recorder.SaveFileX(existing));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(::GetFileAttributesExW(existing.c_str(), GetFileExInfoStandard, &data));
    // Four bytes show that the trial for a new file neither emptied nor removed this one.
    EXPECT_EQ(data.nFileSizeLow, 4u) << "the existing file is untouched";
    ::DeleteFileW(existing.c_str());

    EXPECT_FALSE(recorder.SaveFileX(TempPath(L"missing-folder\\a.avi")));
    right = false;
    EXPECT_FALSE(recorder.SaveFileX(path));
    // SaveFileX refuses silently when the right is missing. Only SaveX shows the message.
    EXPECT_EQ(noRightMessages, 0);
    right = true;
    ASSERT_TRUE(recorder.SaveFileX(path));
    EXPECT_FALSE(recorder.SaveFileX(TempPath(L"b.avi"))) << "one recording at a time";
    EXPECT_TRUE(recorder.IsFileSave());
    recorder.StopFileSaveX();
    // Only the one accepted call asked for a key frame; the refused ones did not.
    EXPECT_EQ(keyFrameRequests, 1);
}

TEST_F(RecorderTest, AnUntrustedCallerNamesOnlyAPlainLocalAviFile) {
    untrusted = true;
    const std::wstring refused[] = {
        TempPath(L"a.avi.exe"),      TempPath(L"a.txt"), TempPath(L"a.avi:stream"),
        L"\\\\server\\share\\a.avi", L"\\\\.\\COM1",     L"\\\\?\\" + TempPath(L"a.avi"),
    };
    for (const std::wstring& p : refused) {
        EXPECT_FALSE(recorder.SaveFileX(p)) << win::ToAnsi(p);
        EXPECT_FALSE(recorder.IsFileSave());
    }
    // The extension is compared without regard to case.
    EXPECT_TRUE(recorder.SaveFileX(TempPath(L"upper.AVI")));
    recorder.StopFileSaveX();
    untrusted = false;
    EXPECT_TRUE(recorder.SaveFileX(TempPath(L"any.bin"))) << "the host itself names any new file";
}

TEST_F(RecorderTest, SaveX) {
    loggedIn = false;
    EXPECT_FALSE(recorder.SaveX());
    loggedIn = true;
    right = false;
    EXPECT_FALSE(recorder.SaveX());
    EXPECT_EQ(noRightMessages, 1);
    right = true;

    chosen.reset();  // cancelled
    EXPECT_FALSE(recorder.SaveX());
    EXPECT_FALSE(recorder.IsFileSave());

    blocked = true;  // video lost, camera off, server closed: no dialog
    // A path is ready here, so reaching the dialog would start a recording. That none runs shows
    // that the block came first.
    chosen = path;
    EXPECT_FALSE(recorder.SaveX());
    EXPECT_FALSE(recorder.IsFileSave());
    blocked = false;

    playing = false;  // nothing to record: no dialog, but not a refusal
    EXPECT_TRUE(recorder.SaveX());
    EXPECT_FALSE(recorder.IsFileSave());
    playing = true;

    EXPECT_TRUE(recorder.SaveX());
    EXPECT_TRUE(recorder.IsFileSave());
    // None of the refused or cancelled attempts above asked for a key frame.
    EXPECT_EQ(keyFrameRequests, 1);
    Frame(640, 480, true);
    ASSERT_EQ(log.opened.size(), 1u);
    EXPECT_EQ(log.opened[0], win::ToAnsi(path));
}

TEST_F(RecorderTest, ARecordingThePageStartsWhileTheDialogIsOpenKeepsItsPath) {
    const std::wstring pagePath = TempPath(L"page.avi");
    // This runs inside SaveX, between its checks and its use of the chosen path. SaveX then finds
    // a recording running, drops its own path and still answers true.
    duringDialog = [&] { ASSERT_TRUE(recorder.SaveFileX(pagePath)); };
    chosen = path;
    EXPECT_TRUE(recorder.SaveX());
    EXPECT_TRUE(recorder.IsFileSave());
    EXPECT_EQ(keyFrameRequests, 1) << "only the page's recording asked for a key frame";
    Frame(640, 480, true);
    ASSERT_EQ(log.opened.size(), 1u);
    EXPECT_EQ(log.opened[0], win::ToAnsi(pagePath));
}

}  // namespace

namespace {

// In a viewer display mode the viewer is told of each recording; with the application id 2 it
// records by itself.
class ViewerRecorderTest : public RecorderTest {
  protected:
    ViewerRecorderTest() {
        // The derived members exist by the time this body runs, so their addresses can be handed
        // over. applicationId is read through the callback, which lets a test change it between
        // two recordings.
        recorder.AttachViewer({.viewer = &viewer,
                               .applicationId = [this] { return applicationId; },
                               .camera = [] { return int32_t{3}; }});
    }
    std::vector<std::wstring> told;
    test::FakeViewerLink viewer{told};
    int32_t applicationId = 0;
};

TEST_F(ViewerRecorderTest, SaveFileXRecordsItselfOrLetsTheViewerRecord) {
    // With the application id 0 the control records by itself and only tells the viewer: 3 at the
    // start, with camera and path in the request, and 2 at the stop.
    ASSERT_TRUE(recorder.SaveFileX(path));
    EXPECT_EQ(told, (std::vector<std::wstring>{L"viewer 31 3"}));
    EXPECT_EQ(viewer.request.camera, 3);
    EXPECT_EQ(viewer.request.recordId, 0);
    EXPECT_EQ(std::string(viewer.request.path), win::ToAnsi(path));
    EXPECT_TRUE(recorder.IsFileSave());
    Frame(640, 480, true);
    EXPECT_TRUE(recorder.StopFileSaveX());
    EXPECT_EQ(told.back(), L"viewer 31 2 -");

    told.clear();
    // From here the viewer is told 1 and makes the recording with the path and record id it is
    // given. SaveFileX still answers true, and the one opened file counted below is that of the
    // first part.
    applicationId = 2;
    recorder.SetRecordId(9);
    ASSERT_TRUE(recorder.SaveFileX(path));
    EXPECT_EQ(told, (std::vector<std::wstring>{L"viewer 31 1"}));
    EXPECT_EQ(viewer.request.recordId, 9);
    EXPECT_FALSE(recorder.IsFileSave()) << "the control's own recorder stays idle";
    EXPECT_EQ(log.opened.size(), 1u);
}

// With a viewer attached, SaveX returns the viewer's answer and starts nothing. The recording
// begins when the viewer calls ViewerStart with a path.
TEST_F(ViewerRecorderTest, SaveXAsksTheViewerAndItsRequestRecordsWithTheRight) {
    viewer.answer = FALSE;
    EXPECT_FALSE(recorder.SaveX());
    viewer.answer = TRUE;
    EXPECT_TRUE(recorder.SaveX());
    EXPECT_EQ(told, (std::vector<std::wstring>{L"ask 31 0 -", L"ask 31 0 -"}));
    EXPECT_FALSE(recorder.IsFileSave()) << "the viewer answers with its own request";
    told.clear();
    blocked = true;
    EXPECT_FALSE(recorder.SaveX());
    blocked = false;
    // Without a viewer SaveX answers true when nothing is playing; here it refuses, and the viewer
    // is not asked.
    playing = false;
    EXPECT_FALSE(recorder.SaveX());
    EXPECT_TRUE(told.empty());
    playing = true;

    right = false;
    // The viewer's request is checked for the recording right as well, and no key frame is asked
    // for when it is refused.
    EXPECT_FALSE(recorder.ViewerStart(win::ToAnsi(path)));
    right = true;
    ASSERT_TRUE(recorder.ViewerStart(win::ToAnsi(path)));
    EXPECT_EQ(keyFrameRequests, 1);
    Frame(640, 480, true);
    // The answer is false although a file was open, and the end is reported as 5 instead of the 4
    // of StopFileSaveX.
    EXPECT_FALSE(recorder.ViewerStop());
    EXPECT_EQ(reports, (std::vector<int>{3, 5}));
}

}  // namespace
