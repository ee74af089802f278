#include "media/snapshots.h"

#include <olectl.h>

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>
#include <utility>

#include "media/snapshot_file.h"
#include "win/com.h"
#include "win/file_path.h"
#include "win/gdi.h"
#include "win/text.h"

namespace media {

namespace {

using namespace std::chrono_literals;

// The producers wait this long for the queue, the consumer this long for each record.
constexpr auto kPushTimeout = 50ms;
constexpr auto kPopTimeout = 30ms;

std::wstring Format(const wchar_t* format, auto... values) {
    wchar_t text[64];
    const int n = std::swprintf(text, std::size(text), format, values...);
    return n > 0 ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
}

// The library marks frames that carry no picture by their year.
bool IsPictureTime(const SYSTEMTIME& time) noexcept {
    return time.wYear != 0 && time.wYear != 0xFFFF;
}

bool MentionsJpeg(std::wstring_view path) {
    std::wstring upper(path);
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(c));
    return upper.find(L".JPG") != std::wstring::npos;
}

// A folder that may exist already.
bool MakeFolder(const std::wstring& folder) {
    return ::CreateDirectoryW(folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

// A bitmap of the control's screen format holding the record's pixels one to one.
win::UniqueBitmap DrawBitmap(HWND control, const SnapshotFrameRecord& record) {
    const int width = record.header.biWidth, height = record.header.biHeight;
    win::ClientDc screen(control);
    if (!screen) return {};
    win::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.Get(), width, height));
    win::UniqueDc memory(::CreateCompatibleDC(screen.Get()));
    if (!bitmap || !memory) return {};
    win::SelectedObject selected(memory.Get(), bitmap.Get());
    BITMAPINFO info{};
    info.bmiHeader = record.header;
    if (::StretchDIBits(memory.Get(), 0, 0, width, height, 0, 0, width, height, record.pixels.data(), &info,
                        DIB_RGB_COLORS, SRCCOPY) == 0)
        return {};
    return bitmap;
}

}  // namespace

bool SnapshotFrames::Push(std::unique_ptr<SnapshotFrameRecord> record, std::chrono::milliseconds timeout) noexcept {
    std::unique_ptr<SnapshotFrameRecord> dropped;  // freed outside the lock
    auto records = records_.TryLock(timeout);
    if (!records) return false;
    try {
        if ((*records)->size() >= kMaxRecords) {
            dropped = std::move((*records)->front());
            (*records)->pop_front();
        }
        (*records)->push_back(std::move(record));
    } catch (...) {
        return false;
    }
    return true;
}

std::unique_ptr<SnapshotFrameRecord> SnapshotFrames::Pop(std::chrono::milliseconds timeout) noexcept {
    auto records = records_.TryLock(timeout);
    if (!records || (*records)->empty()) return nullptr;
    auto record = std::move((*records)->front());
    (*records)->pop_front();
    return record;
}

void SnapshotFrames::Clear() noexcept {
    std::deque<std::unique_ptr<SnapshotFrameRecord>> dropped;
    std::swap(dropped, *records_.Lock());
}

std::wstring DateText(const SYSTEMTIME& t) {
    return Format(L"%04d/%02d/%02d", t.wYear, t.wMonth, t.wDay);
}

std::wstring TimeText(const SYSTEMTIME& t) {
    return Format(L"%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
}

std::wstring FileNameText(const SYSTEMTIME& t) {
    return Format(L"%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

std::optional<AlarmSnapshotPath> AlarmSnapshotPathFor(std::wstring_view folder, std::wstring_view host, int camera,
                                                      const SYSTEMTIME& time) {
    // The host comes from the page: it names one folder under the snapshot folder, never a way out.
    if (!win::IsPlainName(host) || camera < 0 || camera >= 99) return std::nullopt;
    AlarmSnapshotPath path;
    path.hostFolder = std::wstring(folder) + L"\\" + std::wstring(host);
    path.cameraFolder = path.hostFolder + Format(L"\\Cam%02d", camera + 1);
    path.dayFolder = path.cameraFolder + Format(L"\\%02d%02d", time.wMonth, time.wDay);
    path.file = path.dayFolder + L"\\" + FileNameText(time) + L".jpg";
    return path;
}

Snapshots::Snapshots(Parts parts) : p_(std::move(parts)) {
    dialog_.SetLook(p_.look);
}

void Snapshots::CreateDefaultFolder() {
    wchar_t windows[MAX_PATH] = {};
    const UINT n = ::GetWindowsDirectoryW(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    std::wstring folder = std::wstring(windows) + L"\\AVIFiles";
    MakeFolder(folder);
    *folder_.Lock() = std::move(folder);
}

bool Snapshots::SnapShotX() {
    const int32_t none = 0;
    const bool viewerMode = InViewerMode();
    if (viewerMode) viewer_->TellMultiViewer(viewpane::MV_SNAPSHOT, 0, &none);
    if (!p_.site.IsLoggedIn()) return false;
    if (viewerMode) {
        // The viewer asks the user for a file and writes its own picture.
        viewer_->Tell(viewpane::VI_SNAPSHOT, 0, &none);
        return true;
    }
    // Nothing to show yet: the page is told it worked, as before a picture ever came.
    if (!p_.site.IsPlaying() || !p_.videoShown) return true;
    if (!p_.status.IsSessionUsable()) return false;
    if (dialog_.IsWindow()) return true;  // already open: a page's call from inside its modal loop
    {
        auto frames = p_.frames.Lock();
        const CVideoBuffer* frame = frames.GetAt(0);
        if (!frame || !frame->GetData()) return false;
        dialog_.Take(*frame);
    }
    dialog_.DoModal(p_.site.ControlWindow());
    return true;
}

bool Snapshots::SnapShotToFile(const std::wstring& path) {
    // A page we do not trust names only a file on a local disk whose own extension is ".jpg"; a
    // host's code has always been free to name a ".jpg" anywhere in its path.
    if (p_.untrustedCaller() ? !win::IsPlainLocalFilePath(path, kFileExtension) : !MentionsJpeg(path)) return false;
    *path_.Lock() = path;
    if (InViewerMode()) {
        // The viewer writes the file from its next picture; it reads an ANSI path of at most
        // 259 characters. A path it would not read unchanged is refused rather than cut, since a
        // cut path names another file.
        char buffer[viewpane::kPathBytes]{};
        const std::string ansi = win::ToAnsi(path);
        if (ansi.empty() || ansi.size() >= sizeof buffer || win::FromAnsi(ansi) != path) return false;
        if (!p_.status.IsSessionUsable()) return false;
        std::memcpy(buffer, ansi.c_str(), ansi.size() + 1);
        viewer_->Tell(viewpane::VI_SNAPSHOT, 1, buffer);
        return true;
    }
    if (p_.event) ::SetEvent(p_.event.Get());
    return true;
}

bool Snapshots::SetSnapShotFolder(const std::wstring& folder) {
    *folder_.Lock() = folder;
    return true;
}

bool Snapshots::QueueFrame(int32_t camera, const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
                           const SYSTEMTIME& time) noexcept {
    const int width = header.biWidth, height = header.biHeight;
    if (!pixels || width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) return false;
    std::unique_ptr<SnapshotFrameRecord> record(new (std::nothrow) SnapshotFrameRecord);
    if (!record) return false;
    const size_t row = static_cast<size_t>(width) * 3, stride = static_cast<size_t>(DibStride(width));
    try {
        record->pixels.resize(stride * static_cast<size_t>(height));
    } catch (...) {
        return false;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(record->pixels.data() + stride * y, pixels + row * y, row);
    record->camera = camera;
    record->header = header;
    record->header.biSize = sizeof(BITMAPINFOHEADER);
    record->header.biPlanes = 1;
    record->header.biBitCount = 24;
    record->header.biCompression = BI_RGB;
    record->header.biSizeImage = static_cast<DWORD>(record->pixels.size());
    record->time = time;
    return grabbed_.Push(std::move(record), kPushTimeout);
}

void Snapshots::SaveRequestedFile(const FramePixels& frame) noexcept {
    if (!p_.event || ::WaitForSingleObject(p_.event.Get(), 0) != WAIT_OBJECT_0) return;
    try {
        const std::wstring path = *path_.Lock();
        // Not reported: the page learns of the file by finding it.
        SaveSnapshotFile(path, SnapshotFormat::Jpeg, frame);
    } catch (...) {
        // A snapshot lost to low memory is not taken.
    }
}

void Snapshots::DeliverPictures(core::EventFirer& events, HWND control, const std::atomic<bool>& closing) {
    while (!closing) {
        std::unique_ptr<SnapshotFrameRecord> record = grabbed_.Pop(kPopTimeout);
        if (!record) return;
        win::UniqueBitmap bitmap = DrawBitmap(control, *record);
        if (!bitmap) continue;
        PICTDESC desc{};
        desc.cbSizeofstruct = sizeof desc;
        desc.picType = PICTYPE_BITMAP;
        desc.bmp.hbitmap = bitmap.Get();
        win::ComPtr<IDispatch> picture;
        // The picture owns the bitmap once it is made.
        if (FAILED(::OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, picture.PutVoid()))) continue;
        bitmap.Release();
        const std::wstring time = TimeText(record->time), date = DateText(record->time);
        record.reset();
        events.Fire(core::EventId::OnGetPicture, std::move(picture), time, date);
    }
}

bool Snapshots::AlarmSnapshot(std::wstring_view host, int camera, SYSTEMTIME frameTime) {
    if (!IsPictureTime(frameTime)) ::GetLocalTime(&frameTime);
    const auto path = AlarmSnapshotPathFor(Folder(), host, camera, frameTime);
    if (!path) return false;
    // The folders are made before the file is asked for: for an untrusted page the file's rule
    // holds for them too, so that no share or device is reached.
    if (p_.untrustedCaller() && !win::IsPlainLocalFilePath(path->file, kFileExtension)) return false;
    if (!MakeFolder(path->hostFolder) || !MakeFolder(path->cameraFolder) || !MakeFolder(path->dayFolder)) return false;
    return SnapShotToFile(path->file);
}

}  // namespace media
