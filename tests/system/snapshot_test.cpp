// Pictures of the live video through the dispatch interface, against the development server: a
// file snapshot that another program decodes to the camera's colours the right way up, the snapshot
// dialog saving JPEG and BMP files, the pictures handed to the page, a page's paths refused, and a
// recording into the file chosen in its Save-As dialog; and in a viewer display mode the viewer's
// snapshot, the recordings it asks for and the quality it is told.
#include <windows.h>
#include <commdlg.h>
#include <objsafe.h>
#include <olectl.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "pictures.h"
#include "support/unix_program.h"

namespace systemtest {

namespace {

// Takes pictures and recordings from a control playing a test server's stream and checks the
// results by their content. The server draws known colours at known places, so every picture,
// whether read from a file by ReadBack or from a page's picture object by ReadPicture, becomes an
// Image whose ShowsCamera samples those places. Modal dialogs are worked by a Script that must
// exist before the call that opens them. Files go into a folder named after the process, which
// TearDown empties by name.
constexpr RECT kArea{10, 10, 370, 310};

// Ids of the snapshot dialog's controls.
constexpr int kPicture = 268, kSave = 277;

// A picture as another program decodes it, top-down RGB.
struct Image {
    int width = 0, height = 0;
    // Three bytes per pixel with no row padding, unlike a DIB; both readers must fill it this way
    // for Shows to index it.
    std::vector<std::uint8_t> rgb;
    bool Shows(double fx, double fy, devserver::Rgb expected) const {
        // The fractions must lie in 0 up to but not including 1, and the image must not be empty,
        // or the index leaves the buffer. In a 320x240 picture (0.05, 0.2) is pixel (16, 48), byte
        // (48 * 320 + 16) * 3 = 46128.
        const int x = static_cast<int>(fx * width), y = static_cast<int>(fy * height);
        const std::uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        // Lossy video and JPEG coding shift the colours, so each channel may be off by up to 39.
        return std::abs(p[0] - expected.r) < 40 && std::abs(p[1] - expected.g) < 40 && std::abs(p[2] - expected.b) < 40;
    }
    // The camera's colour over the upper left and the bars along the bottom, each where it belongs.
    bool ShowsCamera(int camera) const {
        // These points sit near the top, so an upside-down picture has its bottom rows here and
        // the bars are sought where they don't belong.
        for (double fx : {0.05, 0.3, 0.55})
            for (double fy : {0.06, 0.2})
                if (!Shows(fx, fy, devserver::CameraColour(camera))) return false;
        // Samples the middle of each bar, away from the blurred edges between neighbours. Checking
        // them in order from left to right also catches a mirrored picture.
        for (int bar = 0; bar < devserver::kBarCount; ++bar)
            if (!Shows((bar + 0.5) / devserver::kBarCount, 0.95, devserver::BarColour(bar))) return false;
        return true;
    }
};

// The bitmap of a picture object as a page reads it: through IPicture, its handle, and GDI.
std::optional<Image> ReadPicture(const VARIANT& v) {
    // Everything that keeps the page from getting a bitmap, such as a wrong type, a null object or
    // no IPicture, gives nullopt, and the test fails on that.
    if (V_VT(&v) != VT_DISPATCH || !V_DISPATCH(&v)) return std::nullopt;
    win::ComPtr<IPicture> picture;
    if (FAILED(V_DISPATCH(&v)->QueryInterface(IID_IPicture, picture.PutVoid()))) return std::nullopt;
    SHORT type = PICTYPE_UNINITIALIZED;
    OLE_HANDLE handle = 0;
    if (FAILED(picture->get_Type(&type)) || type != PICTYPE_BITMAP || FAILED(picture->get_Handle(&handle)))
        return std::nullopt;
    // OLE_HANDLE is a 32-bit integer, so it is widened to pointer size first. The bitmap still
    // belongs to the picture object: it is not deleted here, and it is used only while the picture
    // reference is held.
    const auto bitmap = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
    BITMAP described{};
    if (!::GetObjectW(bitmap, sizeof described, &described)) return std::nullopt;
    Image image;
    image.width = described.bmWidth;
    image.height = described.bmHeight;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // DIB rows are padded to a multiple of four bytes. A width of 320 needs none (960 bytes),
    // while 322 gives 966 bytes and a stride of 968.
    const int stride = (image.width * 3 + 3) & ~3;
    std::vector<std::uint8_t> bgr(static_cast<size_t>(stride) * image.height);
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bitmap, 0, image.height, bgr.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    // GetDIBits returns the number of rows it copied, so a partial copy counts as unreadable. The
    // check comes after the release so that the screen DC is given back either way.
    if (rows != image.height) return std::nullopt;
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    // Drops the row padding and turns GDI's blue, green, red order into RGB: for c = 0 the index
    // picks byte 2 of the pixel, its red.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c)
                image.rgb[(static_cast<size_t>(y) * image.width + x) * 3 + c] = bgr[y * stride + x * 3 + 2 - c];
    return image;
}

// The pictures handed to the page besides, the last one read as the page reads it.
struct PictureRecorder final : Recorder {
    int pictures = 0;
    std::wstring pictureTexts;
    std::optional<Image> last;
    void OnControlEvent(const host::EventCall& call) override {
        // The base class keeps the general record that Has and Count search; without this call
        // Play would never see OnPlay.
        Recorder::OnControlEvent(call);
        if (call.Name() == L"OnGetPicture") {
            ++pictures;
            pictureTexts = call.Text();
            // Read while the event's arguments are valid, into an Image with its own pixels. A
            // picture that can't be read replaces an earlier good one with nullopt, so the test
            // judges the latest.
            last = call.ArgCount() == 3 ? ReadPicture(call.Arg(0)) : std::nullopt;
        }
    }
};

std::string Contents(const std::wstring& path) {
    // A file that doesn't exist yet reads as empty, which lets tests poll on the size. Binary mode
    // keeps the bytes as they are for the signature checks.
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// djpeg for a JPEG, ImageMagick for a BMP.
std::optional<Image> ReadBack(const std::wstring& path, bool jpeg) {
    // The decoder writes a PPM beside the source file. It is read into memory and deleted before
    // any result is checked, so a failed decode leaves nothing that would keep TearDown from
    // removing the folder.
    const std::wstring ppm = path + L".ppm";
    const auto in = test::UnixPath(path), out = test::UnixPath(ppm);
    if (!in || !out) return std::nullopt;
    const auto said = jpeg ? test::RunUnixProgram("/usr/bin/djpeg", {"-pnm", "-outfile", *out, *in})
                           : test::RunUnixProgram("/usr/bin/convert", {"bmp:" + *in, "ppm:" + *out});
    std::istringstream data(Contents(ppm));
    ::DeleteFileW(ppm.c_str());
    if (!said || said->status != 0) return std::nullopt;
    std::string magic;
    int max = 0;
    Image image;
    // Only binary PPM with one byte per channel fits the Image layout; any other header is
    // refused.
    if (!(data >> magic >> image.width >> image.height >> max) || magic != "P6" || max != 255) return std::nullopt;
    // Exactly one whitespace byte separates the header from the pixels. Left in the stream it
    // would shift every channel by one, and skipping more could swallow pixel values.
    data.get();
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    // Fails when the file holds fewer bytes than its header promises, so a truncated picture is
    // never compared.
    if (!data.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size())))
        return std::nullopt;
    return image;
}

class SnapshotTest : public PageTest {
  protected:
    void SetUp() override {
        SystemTest::SetUp();
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        // GetTempPathW returns a path ending in a backslash. The process id keeps test processes
        // running at the same time out of each other's files.
        folder = std::wstring(temp) + L"ombrix-system-snapshots-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(folder.c_str(), nullptr);
    }
    void TearDown() override {
        // RemoveDirectoryW removes only an empty folder, so a test that leaves a file under a new
        // name must add it to this list.
        for (const wchar_t* name :
             {L"live.jpg", L"dialog.jpg", L"dialog.bmp", L"chosen.avi", L"viewer.jpg", L"viewer.avi", L"page.avi"})
            ::DeleteFileW((folder + L"\\" + name).c_str());
        ::RemoveDirectoryW(folder.c_str());
        SystemTest::TearDown();
    }

    // A control playing camera 1 of a development server.
    std::unique_ptr<host::ControlContainer> Play(Recorder& recorder) {
        // The fixture keeps the server so that it outlives the returned container, which each test
        // holds as a local and closes itself.
        server = StartServer();
        auto container = EmbedSignedIn(recorder, window.Hwnd(), kArea, *server);
        Call(*container, L"Connect");
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); }));
        return container;
    }

    static win::Variant Text(const std::wstring& text) {
        win::Variant v;
        V_VT(v.Get()) = VT_BSTR;
        V_BSTR(v.Get()) = ::SysAllocString(text.c_str());
        return v;
    }
    std::wstring Path(const wchar_t* name) const { return folder + L"\\" + name; }

    std::wstring folder;
    std::unique_ptr<devserver::DevServer> server;
    TestWindow window;
};

TEST_F(SnapshotTest, FileSnapshotOfTheLivePictureDecodesToTheCamerasColours) {
    if (!test::UnderWine() || !test::HasUnixProgram("/usr/bin/djpeg")) GTEST_SKIP() << "djpeg is a Unix program";
    Recorder recorder;
    auto container = Play(recorder);
    const std::wstring path = Path(L"live.jpg");
    ASSERT_EQ(Call(*container, L"SnapShotToFile", Text(path)), -1);
    // The size is polled because the call returns before the file is written.
    ASSERT_TRUE(Pump(10000, [&] { return Contents(path).size() > 100; })) << "no snapshot file";
    Pump(300);  // the writer moves the whole file into place at once; let it close
    const auto image = ReadBack(path, true);
    ASSERT_TRUE(image) << "djpeg could not read the snapshot";
    EXPECT_EQ(image->width, 320);
    EXPECT_TRUE(image->ShowsCamera(0)) << "not camera 1's picture, the right way up";

    // The extension decides: this method accepts a JPEG name only, and returns 0 for a .bmp, which
    // the dialog can save.
    EXPECT_EQ(Call(*container, L"SnapShotToFile", Text(Path(L"live.bmp"))), 0);
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(SnapshotTest, TheDialogSavesJpegForAnyCaseOfJpgAndBmpOtherwise) {
    if (!test::UnderWine() || !test::HasUnixProgram("/usr/bin/convert"))
        GTEST_SKIP() << "the readers are Unix programs";
    Recorder recorder;
    auto container = Play(recorder);
    ASSERT_TRUE(Pump(10000, [&] { return Call(*container, L"IsPlay") == -1; }));
    Pump(1500);  // a picture on the screen

    // Each save: Save, the file's name typed into the file dialog, OK; then the dialog is left.
    const std::vector<std::wstring> saves = {Path(L"dialog.jpg"), Path(L"dialog.bmp")};
    size_t next = 0;
    bool fileDialogOpen = false;
    bool sawPicture = false;
    // Works through the dialogs in small steps, returning false to be called again. The clicks are
    // posted, not sent: Save opens a nested modal dialog, and a sent message would hold the script
    // inside that click, unable to fill in the file name.
    Script script([&] {
        HWND snapshot = FindDialog([](HWND h) { return ::GetDlgItem(h, kPicture) && ::GetDlgItem(h, kSave); });
        if (!snapshot) return false;
        sawPicture = true;
        // The file dialog is recognised by its owner, the snapshot dialog, so no other open window
        // is taken for it.
        HWND file = FindDialog([&](HWND h) { return ::GetWindow(h, GW_OWNER) == snapshot; });
        if (file) {
            ::SendMessageW(file, CDM_SETCONTROLTEXT, 0x047C, reinterpret_cast<LPARAM>(saves[next].c_str()));
            ::SendMessageW(file, CDM_SETCONTROLTEXT, 0x0480, reinterpret_cast<LPARAM>(saves[next].c_str()));
            ::PostMessageW(file, WM_COMMAND, IDOK, 0);
            fileDialogOpen = true;
            return false;
        }
        // The file dialog has closed. The script moves to the next name only once the file exists,
        // so a second Save can't start before the first has produced its file.
        if (fileDialogOpen) {
            if (!Exists(saves[next])) return false;
            fileDialogOpen = false;
            ++next;
        }
        // With both files saved the snapshot dialog is cancelled, which lets the SnapShotX call
        // below return.
        if (next == saves.size()) {
            ::PostMessageW(snapshot, WM_COMMAND, IDCANCEL, 0);
            return true;
        }
        ::PostMessageW(snapshot, WM_COMMAND, MAKEWPARAM(kSave, BN_CLICKED), 0);
        return false;
    });
    EXPECT_EQ(Call(*container, L"SnapShotX"), -1);
    EXPECT_TRUE(sawPicture) << "no snapshot dialog";
    ASSERT_EQ(next, saves.size()) << "the dialog saved " << next << " files";

    // JPEG data starts with the bytes FF D8 and a BMP with "BM", so this proves the format written
    // and not just the name.
    EXPECT_EQ(Contents(saves[0]).substr(0, 2), "\xFF\xD8") << "a lower-case .jpg is a JPEG";
    EXPECT_EQ(Contents(saves[1]).substr(0, 2), "BM");
    for (bool jpeg : {true, false}) {
        const auto image = ReadBack(saves[jpeg ? 0 : 1], jpeg);
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->ShowsCamera(0)) << (jpeg ? "JPEG" : "BMP") << " is not camera 1's picture";
    }
    EXPECT_EQ(container->Close(), 0u);
}

// The main menu's Snapshot opens the same dialog as SnapShotX.
TEST_F(SnapshotTest, TheMainMenusSnapshotOpensTheDialog) {
    Recorder recorder;
    auto container = Play(recorder);
    ASSERT_TRUE(Pump(10000, [&] { return Call(*container, L"IsPlay") == -1; }));
    Pump(1500);  // a picture on the screen
    bool shown = false;
    {
        // The dialog is modal and the menu command is sent, so control comes back only after this
        // script has cancelled it. By then shown is final and needs no pumping.
        Script script([&] {
            HWND snapshot = FindDialog([](HWND h) { return ::GetDlgItem(h, kPicture) && ::GetDlgItem(h, kSave); });
            if (!snapshot) return false;
            shown = true;
            ::PostMessageW(snapshot, WM_COMMAND, IDCANCEL, 0);
            return true;
        });
        ::SendMessageW(container->ControlWindow(), WM_COMMAND, 3002, 0);
    }
    EXPECT_TRUE(shown) << "no snapshot dialog";
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(SnapshotTest, GrabbedFramesReachThePageAsPictures) {
    PictureRecorder recorder;
    auto container = Play(recorder);
    win::Variant on;
    V_VT(on.Get()) = VT_BOOL;
    // VARIANT_TRUE is -1 in a 16-bit field, the value automation expects for true.
    V_BOOL(on.Get()) = VARIANT_TRUE;
    EXPECT_EQ(Call(*container, L"StartGrapImage", on), -1);
    // Waiting for three shows that pictures keep coming after a single call.
    EXPECT_TRUE(Pump(10000, [&] { return recorder.pictures >= 3; })) << recorder.pictures << " pictures";
    EXPECT_NE(recorder.pictureTexts.find(L"/"), std::wstring::npos)
        << "no date: " << std::string(recorder.pictureTexts.begin(), recorder.pictureTexts.end());
    ASSERT_TRUE(recorder.last) << "the picture holds no bitmap a page can read";
    EXPECT_EQ(recorder.last->width, 320);
    EXPECT_EQ(recorder.last->height, 240);
    EXPECT_TRUE(recorder.last->ShowsCamera(0)) << "not camera 1's picture, the right way up";
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(SnapshotTest, APageNamesOnlyALocalJpegFile) {
    Recorder recorder;
    auto container = Play(recorder);
    {
        win::ComPtr<IObjectSafety> safety;
        ASSERT_EQ(container->Control()->QueryInterface(IID_IObjectSafety, safety.PutVoid()), S_OK);
        // Tells the control that its caller is untrusted, as a browser does for a page; the
        // refusals below are checked in this state.
        ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                    INTERFACESAFE_FOR_UNTRUSTED_CALLER),
                  S_OK);
    }
    // In turn: a network share, a device path, a name whose last extension isn't .jpg, an
    // alternate data stream of a .bmp, and a reserved device name, which stays reserved with an
    // extension.
    for (const std::wstring& refused :
         {std::wstring(L"\\\\127.0.0.1\\share\\a.jpg"), std::wstring(L"\\\\.\\pipe\\snap.jpg"), Path(L"x.jpg.bak"),
          Path(L"x.bmp:y.jpg"), Path(L"com1.jpg")})
        EXPECT_EQ(Call(*container, L"SnapShotToFile", Text(refused)), 0) << std::string(refused.begin(), refused.end());
    // Gives a write that was started in spite of the 0 result time to show up; without the pause
    // the check below could pass too early.
    Pump(1000);
    EXPECT_FALSE(Exists(Path(L"x.jpg.bak")));
    const std::wstring path = Path(L"live.jpg");
    // An ordinary local path still works in the same state, so the refusals come from the paths
    // and not from the safety option.
    EXPECT_EQ(Call(*container, L"SnapShotToFile", Text(path)), -1);
    EXPECT_TRUE(Pump(10000, [&] { return Contents(path).size() > 100; }));
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(SnapshotTest, SaveXRecordsIntoTheFileChosenInItsDialog) {
    Recorder recorder;
    auto container = Play(recorder);
    ASSERT_TRUE(Pump(10000, [&] { return Call(*container, L"IsPlay") == -1; }));
    const std::wstring path = Path(L"chosen.avi");
    bool asked = false;
    Script script([&] {
        HWND file = FindDialog([](HWND h) { return ::GetDlgItem(h, IDOK) != nullptr; });
        if (!file) return false;
        asked = true;
        ::SendMessageW(file, CDM_SETCONTROLTEXT, 0x047C, reinterpret_cast<LPARAM>(path.c_str()));
        ::SendMessageW(file, CDM_SETCONTROLTEXT, 0x0480, reinterpret_cast<LPARAM>(path.c_str()));
        ::PostMessageW(file, WM_COMMAND, IDOK, 0);
        // Finished after one dialog. Nothing would answer a second one, so the later SaveX must
        // return without asking.
        return true;
    });
    EXPECT_EQ(Call(*container, L"SaveX"), -1);
    EXPECT_TRUE(asked) << "no Save-As dialog";
    EXPECT_EQ(Call(*container, L"IsFileSave"), -1);
    EXPECT_EQ(Call(*container, L"SaveX"), -1) << "no second dialog while recording";
    // Records for two seconds, enough to exceed the size checked below.
    Pump(2000);
    EXPECT_EQ(Call(*container, L"StopFileSaveX"), -1);
    // Read without pumping, so StopFileSaveX must have written the file by the time it returns. An
    // AVI file is a RIFF container, hence the first four bytes.
    EXPECT_GT(Contents(path).size(), 4096u);
    EXPECT_EQ(Contents(path).substr(0, 4), "RIFF");
    ::DeleteFileW(path.c_str());
    EXPECT_EQ(container->Close(), 0u);
}

// The viewer display mode 1: the real viewer library takes the snapshots and asks for the
// recordings, and the control records what the viewer asks for.
class ViewerModeTest : public SnapshotTest {
  protected:
    std::unique_ptr<host::ControlContainer> PlayInViewer(Recorder& recorder) {
        auto container = Play(recorder);
        // The mode is switched while the stream already plays, so playing is awaited again before
        // a test relies on the viewer.
        EXPECT_EQ(Call(*container, L"SetGUIMode", {1, 0, 0}), -1) << "no viewer library beside the control";
        EXPECT_TRUE(Pump(10000, [&] { return Call(*container, L"IsPlay") == -1; }));
        Pump(1500);  // the viewer has pictures
        return container;
    }
    // Frames ffprobe decodes in the file, 0 when it can't.
    static int DecodedFrames(const std::wstring& path) {
        // ffprobe decodes the whole first video stream and prints just the frame count, which
        // proves more than a valid header. A path that can't be translated is passed as empty, so
        // ffprobe fails and the result is 0.
        const auto r = test::RunUnixProgram(
            "/usr/bin/ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                 "stream=nb_read_frames", "-of", "csv=p=0", test::UnixPath(path).value_or("")});
        return r && r->status == 0 ? std::atoi(r->output.c_str()) : 0;
    }
};

TEST_F(ViewerModeTest, AFileSnapshotIsTheViewersJpegOfTheLivePicture) {
    if (!test::UnderWine() || !test::HasUnixProgram("/usr/bin/djpeg")) GTEST_SKIP() << "djpeg is a Unix program";
    Recorder recorder;
    auto container = PlayInViewer(recorder);
    const std::wstring path = Path(L"viewer.jpg");
    ASSERT_EQ(Call(*container, L"SnapShotToFile", Text(path)), -1);
    ASSERT_TRUE(Pump(10000, [&] { return Contents(path).size() > 100; })) << "the viewer wrote no snapshot";
    Pump(300);
    const auto image = ReadBack(path, true);
    ASSERT_TRUE(image) << "djpeg could not read the viewer's snapshot";
    EXPECT_EQ(image->width, 320);
    EXPECT_TRUE(image->ShowsCamera(0)) << "not camera 1's picture, the right way up";
    EXPECT_EQ(Call(*container, L"SnapShotToFile", Text(Path(L"viewer.bmp"))), 0);
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(ViewerModeTest, ARecordingAskedOfTheViewerAndOneThePageNamesArePlayable) {
    if (!test::UnderWine() || !test::HasUnixProgram("/usr/bin/ffprobe")) GTEST_SKIP() << "ffprobe is a Unix program";
    Recorder recorder;
    auto container = PlayInViewer(recorder);
    // SaveX: the viewer asks for the file in its own Save-As dialog and answers with its request.
    const std::wstring chosen = Path(L"viewer.avi");
    bool asked = false;
    {
        // The script's scope includes the wait for IsFileSave, since the recording begins on the
        // viewer's request, which may come after SaveX has returned.
        Script script([&] {
            HWND file = FindDialog([](HWND h) { return ::GetDlgItem(h, IDOK) != nullptr; });
            if (!file) return false;
            asked = true;
            ::SendMessageW(file, CDM_SETCONTROLTEXT, 0x047C, reinterpret_cast<LPARAM>(chosen.c_str()));
            ::SendMessageW(file, CDM_SETCONTROLTEXT, 0x0480, reinterpret_cast<LPARAM>(chosen.c_str()));
            ::PostMessageW(file, WM_COMMAND, IDOK, 0);
            return true;
        });
        EXPECT_EQ(Call(*container, L"SaveX"), -1);
        ASSERT_TRUE(Pump(10000, [&] { return Call(*container, L"IsFileSave") == -1; })) << "asked: " << asked;
    }
    EXPECT_TRUE(asked) << "the viewer showed no Save-As dialog";
    Pump(2500);
    EXPECT_EQ(Call(*container, L"StopFileSaveX"), -1);
    // Over 2.5 seconds of live video more than five frames must decode; a file with only a header
    // gives 0.
    EXPECT_GT(DecodedFrames(chosen), 5) << "ffprobe decodes no recording of the viewer's file";

    // SaveFileX: the viewer is told, and the control records into the page's file.
    const std::wstring named = Path(L"page.avi");
    ASSERT_EQ(Call(*container, L"SaveFileX", Text(named)), -1);
    // Checked at once, without the polling SaveX needed: the page has already named the file, so
    // no dialog comes between.
    EXPECT_EQ(Call(*container, L"IsFileSave"), -1);
    Pump(2500);
    EXPECT_EQ(Call(*container, L"StopFileSaveX"), -1);
    EXPECT_GT(DecodedFrames(named), 5) << "ffprobe decodes no recording of the page's file";
    EXPECT_EQ(container->Close(), 0u);
}

BOOL CALLBACK MatchStatusLine(HWND h, LPARAM lp) {
    // TRUE continues the enumeration and FALSE ends it, so the first window whose text contains
    // "fps" is the one kept.
    if (TextOf(h).find(L"fps") == std::wstring::npos) return TRUE;
    *reinterpret_cast<HWND*>(lp) = h;
    return FALSE;
}

// The viewer's window among the descendants of `parent`: the one whose text is a status line.
HWND FindViewerWindow(HWND parent) {
    // Stays null when no descendant matches, which the test asserts on before using the handle.
    HWND found = nullptr;
    ::EnumChildWindows(parent, &MatchStatusLine, reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST_F(ViewerModeTest, AQualityChangeReachesTheViewer) {
    Recorder recorder;
    auto container = PlayInViewer(recorder);
    HWND viewer = FindViewerWindow(window.Hwnd());
    ASSERT_TRUE(viewer) << "no viewer window with a status line";
    // Each label must appear before the next code is sent, so a late update can't be credited to
    // the wrong change. Code 0 is the best quality and 2 the lowest of the three.
    for (const auto& [code, shown] : {std::pair{1, L"Good"}, std::pair{0, L"Best"}, std::pair{2, L"Low"}}) {
        EXPECT_EQ(Call(*container, L"ChangeQualityX", {code}), -1);
        EXPECT_TRUE(Pump(5000, [&] { return TextOf(viewer).find(shown) != std::wstring::npos; }))
            << code << ": " << std::string(TextOf(viewer).begin(), TextOf(viewer).end());
    }
    EXPECT_EQ(container->Close(), 0u);
}

}  // namespace

}  // namespace systemtest
