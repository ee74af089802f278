#include "media/recorder.h"

#include <commdlg.h>

#include <array>
#include <cstdio>

#include "win/file_path.h"
#include "win/text.h"

namespace media {

namespace {

// Single fields: recorded at the height of the whole picture.
struct FieldSize {
    int width;
    int height;
};
constexpr FieldSize kFieldSizes[] = {{640, 240}, {720, 240}, {720, 288}};

// What listening delivers: 8 kHz 16-bit mono PCM.
constexpr WAVEFORMATEX kListenFormat = {WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};

// A path the writer can open: one that the ANSI code page holds unchanged.
std::optional<std::string> AnsiPath(const std::wstring& path) {
    std::string ansi = win::ToAnsi(path);
    if (ansi.empty() || win::FromAnsi(ansi) != path) return std::nullopt;
    return ansi;
}

// The path can be made as a new file: made, closed and removed again.
bool CanCreate(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    ::DeleteFileW(path.c_str());
    return true;
}

}  // namespace

AviLibrary::AviLibrary() : library_(win::Library::Load(avi::kLibraryFile)) {
    library_.Require(win::Entry{avi::kCreateName, &factory_.create}, win::Entry{avi::kReleaseName, &factory_.release});
}

FileFormat RecordedFormat(int width, int height, bool withAudio) noexcept {
    FileFormat format{width, height, avi::kFormatAlways};
    for (const FieldSize& field : kFieldSizes) {
        if (field.width == width && field.height == height) {
            format.height = height * 2;
            format.flags |= avi::kFormatFields;
        }
    }
    if (withAudio) format.flags |= avi::kFormatAudio;
    return format;
}

AviRecorder::AviRecorder(Parts parts) : p_(std::move(parts)) {
    if (!p_.ticks) p_.ticks = [] { return static_cast<uint32_t>(::GetTickCount()); };
}

AviRecorder::~AviRecorder() {
    Finish();
}

bool AviRecorder::SaveFileX(const std::wstring& path) {
    // A page we do not trust names only an ordinary local file of our own kind.
    if (p_.untrustedCaller && p_.untrustedCaller() && !win::IsPlainLocalFilePath(path, L".avi")) return false;
    std::optional<std::string> ansi = AnsiPath(path);
    if (!ansi || !CanCreate(path)) return false;
    if (!p_.hasRecordRight()) return false;
    if (p_.recording) return false;
    if (InViewerMode() && HandToViewer(*ansi)) return true;
    Start(std::move(*ansi));
    return true;
}

bool AviRecorder::HandToViewer(const std::string& ansiPath) {
    viewpane::RecordRequest request{};
    request.camera = viewer_.camera ? viewer_.camera() : 0;
    // The path fits: the writer and the viewer take no path of MAX_PATH characters or more.
    ansiPath.copy(request.path, sizeof request.path - 1);
    const bool byViewer = viewer_.applicationId && viewer_.applicationId() == kViewerRecordsItself;
    if (byViewer) request.recordId = recordId_;
    viewer_.viewer->Tell(viewpane::VI_RECORD, byViewer ? viewpane::kRecordByViewer : viewpane::kRecordByControl,
                         &request);
    return byViewer;
}

bool AviRecorder::SaveX() {
    if (!p_.loggedIn()) return false;
    if (!p_.hasRecordRight()) {
        if (p_.showNoRight) p_.showNoRight();
        return false;
    }
    if (InViewerMode()) {
        // The viewer asks the user for a file and answers with its record request.
        if (p_.saveBlocked()) return false;
        if (!p_.playing() || p_.recording) return false;
        return viewer_.viewer->Ask(viewpane::VI_RECORD, viewpane::kRecordAsk, nullptr) != FALSE;
    }
    return SaveAs() != 0;  // a recording that starts asks for a key frame
}

int AviRecorder::SaveAs() {
    if (p_.saveBlocked()) return 0;
    int result = 1;
    if (p_.playing() && !saveAsOpen_ && !p_.recording) {
        saveAsOpen_ = true;
        std::optional<std::wstring> chosen = p_.askPath ? p_.askPath() : std::nullopt;
        saveAsOpen_ = false;
        // The page may have started a recording while the dialog was open: it goes on where it
        // is, and the choice made in the dialog is dropped.
        if (p_.recording) return result;
        std::optional<std::string> ansi = chosen ? AnsiPath(*chosen) : std::nullopt;
        if (ansi)
            Start(std::move(*ansi));
        else
            result = 0;
    }
    return result;
}

void AviRecorder::Start(std::string path) {
    auto state = state_.Lock();
    state->path = std::move(path);
    p_.recording = true;
    if (p_.serverMode()) p_.requestKeyFrame();
}

bool AviRecorder::ViewerStart(std::string ansiPath) {
    // The viewer's own button records only for a user who may record, as the page's calls do.
    if (!p_.hasRecordRight() || ansiPath.empty()) return false;
    auto state = state_.Lock();
    state->path = std::move(ansiPath);
    CloseWriter(*state);
    p_.recording = true;
    if (p_.serverMode()) p_.requestKeyFrame();
    return true;
}

bool AviRecorder::Stop(RecordReport reason) {
    bool closed = false;
    {
        auto state = state_.Lock();
        p_.recording = false;
        closed = CloseWriter(*state);
        if (closed) p_.report(reason);
    }
    // The viewer's record button follows every stop, also of a recording that had no file yet.
    if (InViewerMode()) viewer_.viewer->Tell(viewpane::VI_RECORD, viewpane::kRecordStopped, nullptr);
    return closed;
}

void AviRecorder::Finish() noexcept {
    auto state = state_.Lock();
    p_.recording = false;
    CloseWriter(*state);
}

bool AviRecorder::CloseWriter(State& state) noexcept {
    state.keyStarted = false;
    if (!state.writer) return false;
    state.writer->Close();
    state.writer->Uninit();
    state.writer.reset();
    return true;
}

void AviRecorder::Fail(State& state) noexcept {
    p_.recording = false;
    CloseWriter(state);
    p_.report(RecordReport::Stopped);
}

bool AviRecorder::PrepareWriter(State& state, int width, int height, DWORD fourcc) {
    if (state.writer && (width != state.width || height != state.height || fourcc != state.fourcc))
        CloseWriter(state);  // the writer goes on in a new file of the same name
    state.width = width;
    state.height = height;
    state.fourcc = fourcc;
    if (state.writer) return true;

    state.keyStarted = false;
    if (!p_.writers) return false;
    Writer writer(p_.writers.create(), AviWriterReleaser{p_.writers.release});
    if (!writer) return false;
    writer->Init();
    if (!writer->Open(state.path.c_str(), 0)) {
        writer->Uninit();
        return false;  // the next frame tries again
    }
    const bool withAudio = p_.listening && p_.listening();
    const FileFormat file = RecordedFormat(width, height, withAudio);
    state.writer = std::move(writer);
    if (!state.writer->SetFormat(file.width, file.height, fourcc, avi::kControlRateScale, avi::kControlRate, file.flags,
                                 withAudio ? &kListenFormat : nullptr, 0, 0)) {
        Fail(state);
        return false;
    }
    startTick_ = p_.ticks();
    p_.report(RecordReport::FileOpened);
    return true;
}

void AviRecorder::RecordVideo(BOOL key, const BITMAPINFO* format, const void* data, int length,
                              SYSTEMTIME time) noexcept {
    if (!p_.recording || !format || !data || length <= 0) return;
    try {
        const BITMAPINFOHEADER& header = format->bmiHeader;
        const int width = RecordedWidth(header.biWidth);
        if (width <= 0 || header.biHeight <= 0) return;
        auto state = state_.Lock();
        // A stop may have come while the lock was waited for.
        if (!p_.recording || !PrepareWriter(*state, width, header.biHeight, header.biCompression)) return;
        if (key) state->keyStarted = true;
        if (state->keyStarted && !state->writer->WriteVideo(key, data, length, time)) Fail(*state);
    } catch (...) {
        // A frame lost to low memory is not recorded.
    }
}

void AviRecorder::RecordAudio(const streamclient::AudioPacket& packet) noexcept {
    if (!p_.recording || !packet.samples || packet.length == 0) return;
    auto state = state_.Lock();
    if (!state->writer) return;
    if (!state->writer->WriteAudio(packet.samples, static_cast<int>(packet.length))) Fail(*state);
}

std::optional<std::wstring> AskRecordingPath(HWND owner) {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    std::array<wchar_t, MAX_PATH> file{};
    std::swprintf(file.data(), file.size(), L"%04d%02d%02d%02d%02d%02d.avi", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    static constexpr wchar_t kFilter[] = L"Video Files(*.avi)\0*.avi\0\0";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kFilter;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = L"avi";
    dialog.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER;
    if (!::GetSaveFileNameW(&dialog)) return std::nullopt;
    return std::wstring(file.data());
}

}  // namespace media
