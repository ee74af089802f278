/*
 * Exercises media::Snapshots: requests to save the next frame to a file, grabbed frames delivered
 * as picture events, alarm snapshots in dated folders, and the handover to an attached viewer; it
 * also checks the printout. A file request only notes the path and signals an event, and the file
 * appears when SaveRequestedFile is later called with a frame. Grabbed frames follow another path:
 * QueueFrame stores them and DeliverPictures fires them as events. The fixture supplies fakes and
 * shared state that the tests change between calls, such as whether the page is untrusted.
 */
#include "media/snapshots.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <olectl.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fake_site.h"
#include "fake_viewer_link.h"
#include "media/snapshot_dialog.h"
#include "win/com.h"
#include "win/text.h"

namespace {

using namespace std::chrono_literals;

// The path Windows returns ends in a backslash, so callers append a file name directly.
std::wstring TempFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, path);
    return path;
}

std::string Contents(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    // A missing file gives an empty string, on which substr(0, 2) is still valid, so the signature
    // checks fail cleanly instead of throwing.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A frame of one colour, in the decoder's rows of exactly width × 3 bytes.
std::vector<std::uint8_t> Solid(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = b;
        pixels[i + 1] = g;
        pixels[i + 2] = r;
    }
    return pixels;
}

BITMAPINFOHEADER Header(int width, int height) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    // A positive height means rows stored bottom-up. The zeroed fields stand for uncompressed
    // pixels, for which biSizeImage may be 0.
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    return h;
}

struct FiredPicture {
    win::ComPtr<IDispatch> picture;
    std::wstring time, date;
};

class PictureEvents final : public core::EventFirer {
  public:
    std::vector<FiredPicture> fired;

  protected:
    // Automation passes arguments in reverse, so the first one, the picture, is at index 2, the
    // time at 1 and the date at 0.
    void FireArgs(DISPID id, std::span<VARIANT> args) override {
        EXPECT_EQ(id, static_cast<DISPID>(core::EventId::OnGetPicture));
        ASSERT_EQ(args.size(), 3u);
        // The strings are copied into the record before the loop clears the variants, because
        // VariantClear frees the BSTRs they came from.
        fired.push_back({win::ComPtr<IDispatch>(V_DISPATCH(&args[2])), V_BSTR(&args[1]), V_BSTR(&args[0])});
        for (VARIANT& v : args)
            ::VariantClear(&v);
    }
};

// The members are built in declaration order, and snapshots comes last because its constructor
// takes the others. The lambda reads untrusted at each call, so a test can switch it without
// making a new object.
class SnapshotsTest : public ::testing::Test {
  protected:
    test::FakeSite site;
    media::CBufferControl frames;
    win::UniqueHandle statusEvent;
    core::ConnectionStatus status{statusEvent};
    std::atomic<bool> videoShown{true};
    // The event is auto-reset and starts unsignalled: a successful wait clears it again.
    win::UniqueHandle event{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    bool untrusted = false;
    media::Snapshots snapshots{{site, frames, status, videoShown, event, [this] { return untrusted; }, {}}};

    // Takes the request, as the frame callback does.
    bool Pending() { return ::WaitForSingleObject(event.Get(), 0) == WAIT_OBJECT_0; }
};

TEST_F(SnapshotsTest, FileSnapshotPathRules) {
    const std::wstring temp = TempFolder();
    struct Case {
        bool untrusted;
        std::wstring path;
        bool accepted;
    };
    // The same name can pass for the host and fail for a page: x.jpg.bak contains .jpg but ends in
    // .bak. The last page cases end in .jpg yet name no ordinary local file: a network share, a
    // pipe, an alternate data stream and a reserved device.
    for (const Case& c : {
             // The host's own code: a ".jpg" anywhere, in any case.
             Case{false, L"c:\\pics\\a.jpg", true},
             Case{false, L"c:\\pics\\a.JPG", true},
             Case{false, L"c:\\x.jpg.bak", true},
             Case{false, L"c:\\pics\\a.bmp", false},
             // A page: a local file whose last extension is ".jpg".
             Case{true, temp + L"a.Jpg", true},
             Case{true, temp + L"x.jpg.bak", false},
             Case{true, temp + L"a.bmp", false},
             Case{true, L"\\\\server\\share\\a.jpg", false},
             Case{true, L"\\\\.\\pipe\\a.jpg", false},
             Case{true, temp + L"a.bmp:b.jpg", false},
             Case{true, temp + L"lpt1.jpg", false},
         }) {
        untrusted = c.untrusted;
        EXPECT_EQ(snapshots.SnapShotToFile(c.path), c.accepted) << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(Pending(), c.accepted) << "the request is passed on only when accepted";
    }
}

TEST_F(SnapshotsTest, ThePendingFileIsWrittenByTheNextFrameOnce) {
    const std::wstring path = TempFolder() + L"ombrix_snapshots_test.jpg";
    ::DeleteFileW(path.c_str());
    const auto pixels = Solid(64, 48, 0, 0, 255);
    const media::FramePixels frame{pixels, 64, 48, 64 * 3};

    snapshots.SaveRequestedFile(frame);  // nothing asked for: nothing written
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);

    // Accepted although the folder doesn't exist, since the path is opened only when a frame
    // arrives. Were this path still pending, the save below would not produce the expected file.
    ASSERT_TRUE(snapshots.SnapShotToFile(L"c:\\not here\\first.jpg"));
    ASSERT_TRUE(snapshots.SnapShotToFile(path));  // a second call only replaces the path
    snapshots.SaveRequestedFile(frame);
    const std::string jpeg = Contents(path);
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");

    ::DeleteFileW(path.c_str());
    // The file was deleted just before, so a request that was still pending would create it again.
    snapshots.SaveRequestedFile(frame);  // the request was consumed
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SnapshotsTest, GrabbedFramesArriveAsBitmapPicturesWithTheirTime) {
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The third field is the day of the week and the fourth the day of the month, so the hour is
    // 8, the minute 9 and the second 10.
    const SYSTEMTIME time{2010, 2, 5, 5, 8, 9, 10, 0};
    // A row takes 90 bytes, while a DIB row takes 92. Reading the frame with DIB rows would start
    // the second row at byte 92, the red byte of a pixel, and turn it blue.
    const auto red = Solid(30, 20, 0, 0, 255);  // a width whose rows are not whole words
    ASSERT_TRUE(snapshots.QueueFrame(0, Header(30, 20), red.data(), time));
    ASSERT_TRUE(snapshots.QueueFrame(0, Header(30, 20), red.data(), time));

    PictureEvents events;
    std::atomic<bool> closing{false};
    snapshots.DeliverPictures(events, window, closing);
    ASSERT_EQ(events.fired.size(), 2u);
    EXPECT_EQ(events.fired[0].time, L"08:09:10");
    EXPECT_EQ(events.fired[0].date, L"2010/02/05");

    win::ComPtr<IPicture> picture;
    ASSERT_EQ(events.fired[0].picture->QueryInterface(IID_IPicture, picture.PutVoid()), S_OK);
    SHORT type = 0;
    picture->get_Type(&type);
    EXPECT_EQ(type, PICTYPE_BITMAP);
    OLE_HANDLE handle = 0;
    picture->get_Handle(&handle);
    // OLE_HANDLE has 32 bits, so it is widened through uintptr_t before it becomes a pointer-sized
    // handle.
    const auto bitmap = reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(handle));
    BITMAP info{};
    ASSERT_TRUE(::GetObjectW(bitmap, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 30);
    EXPECT_EQ(info.bmHeight, 20);
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The previous bitmap is kept and selected back before the DC is deleted; the picture still
    // owns this one.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    for (POINT p : {POINT{0, 0}, POINT{29, 19}, POINT{15, 10}})
        EXPECT_EQ(::GetPixel(dc, p.x, p.y), RGB(255, 0, 0)) << p.x << "," << p.y;
    ::SelectObject(dc, old);
    ::DeleteDC(dc);

    // A page slower than the stream finds only the newest few.
    for (int i = 0; i < 10; ++i)
        snapshots.QueueFrame(0, Header(30, 20), red.data(), time);
    // Drops the first two events, so the count below covers the second delivery alone. Ten frames
    // were queued, more than are expected to come out.
    events.fired.clear();
    snapshots.DeliverPictures(events, window, closing);
    EXPECT_EQ(events.fired.size(), media::SnapshotFrames::kMaxRecords);
    ::DestroyWindow(window);
}

TEST(AlarmSnapshotPath, DatedFoldersUnderTheSnapshotFolderOnly) {
    const SYSTEMTIME time{2010, 2, 5, 5, 8, 9, 10, 0};
    // The camera number counts from zero and its folder from one, in two digits: camera 0 is
    // Cam01. The day folder holds month and day, and the file name the full date and time, so hour
    // 8 becomes 08.
    const auto path = media::AlarmSnapshotPathFor(L"C:\\shots", L"10.0.0.5", 0, time);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->hostFolder, L"C:\\shots\\10.0.0.5");
    EXPECT_EQ(path->cameraFolder, L"C:\\shots\\10.0.0.5\\Cam01");
    EXPECT_EQ(path->dayFolder, L"C:\\shots\\10.0.0.5\\Cam01\\0205");
    EXPECT_EQ(path->file, L"C:\\shots\\10.0.0.5\\Cam01\\0205\\20100205080910.jpg");

    // The host becomes one folder name, so anything that could lead out of the snapshot folder or
    // isn't a plain name is refused: parent steps, drive and share paths, a device name, a slash
    // and an empty string.
    for (const wchar_t* host : {L"..", L"..\\..\\Windows", L"C:\\Windows", L"\\\\server\\share", L"nul", L"a/b", L""})
        EXPECT_FALSE(media::AlarmSnapshotPathFor(L"C:\\shots", host, 0, time)) << std::wstring_view(host).size();
}

TEST_F(SnapshotsTest, AlarmSnapshotMakesItsFoldersAndAsksForTheFile) {
    const std::wstring folder = TempFolder() + L"ombrix_alarm_shots";
    ASSERT_TRUE(snapshots.SetSnapShotFolder(folder));
    const SYSTEMTIME time{2010, 2, 5, 5, 8, 9, 10, 0};
    // A snapshot folder that is not there: nothing made, nothing asked for.
    ::RemoveDirectoryW(folder.c_str());
    EXPECT_FALSE(snapshots.AlarmSnapshot(L"10.0.0.5", 0, time));
    EXPECT_FALSE(Pending());
    EXPECT_EQ(::GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);

    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    // The folder exists now and the caller is still trusted, so the host name is the one reason
    // left for refusing.
    EXPECT_FALSE(snapshots.AlarmSnapshot(L"..", 0, time));
    EXPECT_FALSE(Pending());
    // A page's share: nothing reached for an untrusted page.
    untrusted = true;
    // Setting a share succeeds even for an untrusted page; the refusal comes when the alarm
    // snapshot is requested.
    ASSERT_TRUE(snapshots.SetSnapShotFolder(L"\\\\127.0.0.1\\share"));
    EXPECT_FALSE(snapshots.AlarmSnapshot(L"10.0.0.5", 0, time));
    EXPECT_FALSE(Pending());
    ASSERT_TRUE(snapshots.SetSnapShotFolder(folder));
    // Passes while untrusted is still true, which shows that the share caused the refusal above.
    // The one call makes the host, camera and day folders.
    EXPECT_TRUE(snapshots.AlarmSnapshot(L"10.0.0.5", 0, time));
    const std::wstring day = folder + L"\\10.0.0.5\\Cam01\\0205";
    EXPECT_NE(::GetFileAttributesW(day.c_str()), INVALID_FILE_ATTRIBUTES);
    const auto pixels = Solid(16, 16, 0, 255, 0);
    // The stride is 16 * 3 = 48. AlarmSnapshot itself wrote no picture, so the file exists only
    // after this call.
    snapshots.SaveRequestedFile({pixels, 16, 16, 48});
    const std::wstring file = day + L"\\20100205080910.jpg";
    EXPECT_EQ(Contents(file).substr(0, 2), "\xFF\xD8");

    ::DeleteFileW(file.c_str());
    ::RemoveDirectoryW(day.c_str());
    ::RemoveDirectoryW((folder + L"\\10.0.0.5\\Cam01").c_str());
    ::RemoveDirectoryW((folder + L"\\10.0.0.5").c_str());
    ::RemoveDirectoryW(folder.c_str());
}

// The printout drawn into a metafile: the picture at its corner 7 times as wide and 7 times as
// high, or 14 times for a field, and then the one line of text in its box over it.
struct PrintedRecords {
    std::wstring text;
    std::vector<EMRSTRETCHDIBITS> pictures;
    bool textAfterPicture = false;
};

// Called for each metafile record in the order of drawing; returning 0 would end the enumeration
// before the remaining records.
int CALLBACK CollectRecord(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM lp) {
    auto& out = *reinterpret_cast<PrintedRecords*>(lp);
    if (record->iType == EMR_EXTTEXTOUTW) {
        const auto* text = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
        // The text offset counts bytes from the start of the record, hence the step through a BYTE
        // pointer. The length comes from nChars and not from a terminator.
        const auto* chars =
            reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) + text->emrtext.offString);
        out.text.assign(chars, text->emrtext.nChars);
        out.textAfterPicture = !out.pictures.empty();
        EXPECT_GE(text->emrtext.ptlReference.x, 800);
        EXPECT_GE(text->emrtext.ptlReference.y, 660);
    } else if (record->iType == EMR_STRETCHDIBITS) {
        // Copies only the fixed part of the record with its positions and sizes; the pixel data
        // that follows it stays in the metafile.
        out.pictures.push_back(*reinterpret_cast<const EMRSTRETCHDIBITS*>(record));
    }
    return 1;
}

TEST(SnapshotPrintout, TheLineAndThePictureStretchedSevenTimesFourteenForAField) {
    // 720 × 288 is a field: 720 * 7 = 5040 wide and 288 * 14 = 4032 high. 320 × 240 uses 7 both
    // ways, giving 2240 × 1680.
    struct Case {
        int width, height;
        LONG printedWidth, printedHeight;
    } cases[] = {{720, 288, 5040, 4032}, {320, 240, 2240, 1680}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        std::vector<std::uint8_t> bytes(static_cast<size_t>(media::DibStride(c.width)) * c.height, 0x80);
        const media::FramePixels picture{bytes, c.width, c.height, media::DibStride(c.width)};
        HDC dc = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(dc);
        EXPECT_TRUE(media::PrintSnapshot(dc, picture, L"2010/02/05  08:09:10"));
        // Closing the DC ends the recording and yields the metafile, which can only then be
        // enumerated.
        HENHMETAFILE metafile = ::CloseEnhMetaFile(dc);
        ASSERT_TRUE(metafile);
        PrintedRecords printed;
        ::EnumEnhMetaFile(nullptr, metafile, &CollectRecord, &printed, nullptr);
        ::DeleteEnhMetaFile(metafile);
        EXPECT_EQ(printed.text, L"2010/02/05  08:09:10");
        EXPECT_TRUE(printed.textAfterPicture) << "the picture would hide the line";
        ASSERT_EQ(printed.pictures.size(), 1u);
        const EMRSTRETCHDIBITS& p = printed.pictures[0];
        EXPECT_EQ(p.xDest, 40);
        EXPECT_EQ(p.yDest, 60);
        EXPECT_EQ(p.cxDest, c.printedWidth);
        EXPECT_EQ(p.cyDest, c.printedHeight);
        EXPECT_EQ(p.cxSrc, c.width);
        EXPECT_EQ(p.cySrc, c.height);
    }

    // Rows that are not DIB rows are not printed.
    std::vector<std::uint8_t> packed(static_cast<size_t>(322) * 3 * 2);
    HDC dc = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(media::PrintSnapshot(dc, {packed, 322, 2, 322 * 3}, L"x"));
    ::DeleteEnhMetaFile(::CloseEnhMetaFile(dc));
}

}  // namespace

namespace {

// In a viewer display mode the viewer takes both kinds of snapshot.
class ViewerSnapshotsTest : public SnapshotsTest {
  protected:
    // The constructor body runs after told and viewer have been built, so the attached pointer
    // refers to a finished object. told is declared first because viewer is constructed from it.
    ViewerSnapshotsTest() { snapshots.AttachViewer(&viewer); }
    std::vector<std::wstring> told;
    test::FakeViewerLink viewer{told};
};

TEST_F(ViewerSnapshotsTest, TheDialogSnapshotIsTheViewersAndTheMultiViewerIsToldFirst) {
    viewer.multiViewer = true;
    EXPECT_TRUE(snapshots.SnapShotX());
    EXPECT_EQ(told, (std::vector<std::wstring>{L"multi 7 0 0", L"viewer 7 0 0"}));
    told.clear();
    // Without a login the viewer is not asked and the call fails, but the multi-viewer message has
    // already gone out, which fixes the order of the two steps.
    site.loggedIn = false;
    EXPECT_FALSE(snapshots.SnapShotX());
    EXPECT_EQ(told, (std::vector<std::wstring>{L"multi 7 0 0"}));
}

TEST_F(ViewerSnapshotsTest, AFileSnapshotHandsTheViewerTheJpegPath) {
    const std::wstring path = TempFolder() + L"v.jpg";
    EXPECT_TRUE(snapshots.SnapShotToFile(path));
    EXPECT_EQ(told, (std::vector<std::wstring>{L"viewer 7 1"}));
    EXPECT_EQ(viewer.snapshotPath, win::ToAnsi(path));
    EXPECT_FALSE(Pending()) << "the control's own frame callback writes nothing";

    told.clear();
    EXPECT_FALSE(snapshots.SnapShotToFile(TempFolder() + L"v.bmp"));
    // The path has 307 characters, more than MAX_PATH. Shortening it would name a different file,
    // so it is refused as a whole.
    EXPECT_FALSE(snapshots.SnapShotToFile(L"c:\\" + std::wstring(300, L'a') + L".jpg")) << "not cut to another file";
    // The same path was accepted above, so the camera's status alone causes this refusal. The
    // empty list below shows that none of the three refused calls reached the viewer.
    status.Store(core::StatusCode::CameraOff);
    EXPECT_FALSE(snapshots.SnapShotToFile(path));
    EXPECT_TRUE(told.empty());
}

}  // namespace
