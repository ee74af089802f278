// ViewAlter.dll driven as the control drives it: loaded by name, given a callback object that
// keeps what it is asked to upload, fed synthetic frames, and its area editor clicked.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/viewalter.h"
#include "viewalter/comparer.h"
#include "viewalter/editor.h"
#include "win/handle.h"
#include "support/pump.h"

using namespace viewalter;

namespace {

// The members are initialised in the order they are declared, so the module must stay first: both
// lookups use its handle. decltype takes the signatures from the header without linking to the
// functions, and a name that is not found leaves a null pointer, which SetUp checks.
struct Library {
    win::UniqueModule module{::LoadLibraryW(kLibraryFile)};
    decltype(&CreateSceneChange) create =
        reinterpret_cast<decltype(&CreateSceneChange)>(::GetProcAddress(module.Get(), "CreateSceneChange"));
    decltype(&DestroySceneChange) destroy =
        reinterpret_cast<decltype(&DestroySceneChange)>(::GetProcAddress(module.Get(), "DestroySceneChange"));
};

const Library& Lib() {
    // Loaded at the first call and then shared by all the tests of the program.
    static const Library library;
    return library;
}

void Pump(int milliseconds = 40) {
    test::PumpFor(milliseconds);
}

class Uploads final : public SceneChangeCallback {
  public:
    std::vector<std::vector<std::uint8_t>> records;
    int OnDetectData(int, int length, const void* data) noexcept override {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // Copies the bytes, so a record can be read after the detector's buffer is gone.
        records.emplace_back(bytes, bytes + length);
        return 1;
    }
    // Copies a record out instead of casting the byte pointer, so alignment does not matter. A
    // record shorter than T leaves the rest of T zero, and a longer one is cut; the tests
    // therefore check the size separately. An index without a record throws from at().
    template <typename T>
    T As(std::size_t i) const {
        T record{};
        std::memcpy(&record, records.at(i).data(), std::min(sizeof(T), records.at(i).size()));
        return record;
    }
};

constexpr int kWidth = 320, kHeight = 240;

// A frame with a diagonal gradient, so that every block has its own grey.
struct Picture {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(RowBytes(kWidth) * kHeight);
    Picture() {
        // The grey runs from 0 at the top left to 558 * 255 / 560 = 254 at the bottom right, so no
        // pixel is already the white that Block paints.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                Set(x, y, static_cast<std::uint8_t>((x + y) * 255 / (kWidth + kHeight)));
    }
    // (x, y) from the top, as the picture is seen; the rows are bottom-up.
    void Set(int x, int y, std::uint8_t grey) {
        // Row 0 as seen is the last row in memory: with a height of 240, y = 0 lands in row 239.
        std::uint8_t* p = bytes.data() + RowBytes(kWidth) * (kHeight - 1 - y) + x * 3;
        p[0] = p[1] = p[2] = grey;
    }
    // Fills a grid block with white.
    Picture& Block(int column, int row) {
        // Blocks are 320 / 16 = 20 wide and 240 / 12 = 20 high. Block (3, 3) covers 60 to 79 both
        // ways, where the gradient lies between 54 and 71, so white stands far above it.
        const int w = kWidth / kGridColumns, h = kHeight / kGridRows;
        for (int y = row * h; y < (row + 1) * h; ++y)
            for (int x = column * w; x < (column + 1) * w; ++x)
                Set(x, y, 255);
        return *this;
    }
};

// A settings record for camera 0 with the given blocks marked as areas. The tests that pass a
// settle time of 0 want a change reported without a wait.
SceneChangeSettings Settings(std::initializer_list<std::pair<int, int>> blocks, int settleMs = 100) {
    SceneChangeSettings s = DefaultSettings(0);
    for (auto [column, row] : blocks)
        Mark(s.areas, column, row, true);
    s.settleMs = settleMs;
    return s;
}

class Detector : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Lib().module);
        ASSERT_TRUE(Lib().create && Lib().destroy);
        // The detector reports into `uploads`, which must live until TearDown has destroyed the
        // detector; as a member of the fixture it does.
        detector = Lib().create(&uploads);
        ASSERT_TRUE(detector);
    }
    void TearDown() override { Lib().destroy(detector); }

    void Give(const SceneChangeSettings& settings) { ASSERT_TRUE(detector->SetData(0, sizeof(settings), &settings)); }
    // Feeds a frame for about `milliseconds`, a frame every 10 ms.
    void Feed(const Picture& picture, int milliseconds) {
        // The loop ends on the signed difference, not on a comparison of the two tick counts, so
        // it still ends correctly when GetTickCount wraps to 0 during a feed. The do-while gives
        // at least one frame, even for 0 ms.
        const DWORD end = ::GetTickCount() + milliseconds;
        do {
            ASSERT_TRUE(detector->OnFrame(0, picture.bytes.data(), kWidth, kHeight, kFormatBgr24));
            ::Sleep(10);
        } while (static_cast<int>(end - ::GetTickCount()) > 0);
    }

    Uploads uploads;
    SceneChangeDetector* detector = nullptr;
};

TEST_F(Detector, ReportsOnceAChangeInsideAnAreaHasSettled) {
    Give(Settings({{3, 3}, {4, 3}}));
    // The first frame becomes the reference that later frames are compared with.
    Feed(Picture(), 50);
    Picture changed;
    changed.Block(3, 3);
    // 60 ms is below the settle time of 100 ms; the 200 ms that follow carry the same change past
    // it.
    Feed(changed, 60);  // not settled yet
    EXPECT_TRUE(uploads.records.empty());
    Feed(changed, 200);
    ASSERT_EQ(uploads.records.size(), 1u);  // the changed scene is then the reference
    const auto report = uploads.As<SceneChangeReport>(0);
    EXPECT_EQ(report.header.magic, kRecordMagic);
    EXPECT_EQ(report.header.kind, kKindReport);
    EXPECT_EQ(report.header.length, sizeof(SceneChangeReport));
    EXPECT_EQ(uploads.records[0].size(), sizeof(SceneChangeReport));
    EXPECT_EQ(report.changedCount, 1);
    EXPECT_TRUE(IsMarked(report.changed, 3, 3));
    // Block (4, 3) is an area too, but its pixels did not change, so it must not be reported along
    // with its neighbour.
    EXPECT_FALSE(IsMarked(report.changed, 4, 3));
    EXPECT_GT(report.peakDifference, kDefaultThreshold);
    EXPECT_EQ(report.width, kWidth);
    EXPECT_EQ(report.height, kHeight);
}

// The server keeps one upload per camera: a report must give the areas back at the next login.
TEST_F(Detector, AReportCarriesTheSavedSettingsAndGivesThemBack) {
    SceneChangeSettings settings = Settings({{3, 3}}, 0);
    settings.threshold = 40;
    settings.minBlocks = 1;
    Give(settings);
    Feed(Picture(), 30);
    Picture changed;
    changed.Block(3, 3);
    Feed(changed, 30);
    ASSERT_EQ(uploads.records.size(), 1u);
    const auto report = uploads.As<SceneChangeReport>(0);
    EXPECT_EQ(0, std::memcmp(&report.settings, &settings, sizeof settings));

    // A second detector with its own upload list stands for the next login: it knows nothing but
    // the report it is given.
    Uploads others;
    SceneChangeDetector* next = Lib().create(&others);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->SetData(0, sizeof report, &report));
    const Picture plain;
    // The first frame is the reference and the second differs from it. With the saved settle time
    // of 0, this second frame must already cause the upload.
    next->OnFrame(0, plain.bytes.data(), kWidth, kHeight, kFormatBgr24);
    next->OnFrame(0, changed.bytes.data(), kWidth, kHeight, kFormatBgr24);
    EXPECT_EQ(others.records.size(), 1u) << "the areas did not come back from the report";
    // A report whose settings are not a record of the camera gives nothing.
    SceneChangeReport bad = report;
    // The outer record is still for camera 0, but the settings inside now name camera 1, so they
    // must not be taken for camera 0.
    bad.settings.header.camera = 1;
    EXPECT_FALSE(next->SetData(0, sizeof bad, &bad));
    EXPECT_FALSE(next->SetData(0, sizeof report - 1, &report));
    Lib().destroy(next);
}

TEST_F(Detector, StaysQuietWithoutAChangeInsideTheAreas) {
    Give(Settings({{3, 3}}, 0));
    struct Case {
        const char* what;
        Picture picture;
    };
    Picture outside;
    // One block far from the area and one directly below it: (3, 4) touches (3, 3) without
    // belonging to it.
    outside.Block(10, 8).Block(3, 4);
    Picture noisy;
    // A fixed seed makes the same noise in each run. random() % 33 - 16 gives -16 to 16, and the
    // clamp keeps the sum inside a byte instead of wrapping from dark to white.
    std::mt19937 random(7);
    for (std::uint8_t& b : noisy.bytes)
        b = static_cast<std::uint8_t>(std::clamp(int{b} + static_cast<int>(random() % 33) - 16, 0, 255));
    const Case cases[] = {{"the same picture", Picture()},
                          {"a change outside every area", outside},
                          {"noise below the threshold", noisy}};
    Feed(Picture(), 30);
    for (const Case& c : cases) {
        Feed(c.picture, 80);
        EXPECT_TRUE(uploads.records.empty()) << c.what;
    }
}

TEST_F(Detector, AChangeGoneBeforeTheSettleTimeIsNotReported) {
    Give(Settings({{3, 3}}, 300));
    Feed(Picture(), 30);
    Picture changed;
    changed.Block(3, 3);
    // The change is seen for about 100 ms of the 300 it needs, then the reference picture returns;
    // the time already counted must not lead to a report.
    Feed(changed, 100);
    Feed(Picture(), 300);
    EXPECT_TRUE(uploads.records.empty());
}

TEST_F(Detector, NothingIsComparedWhileTheVideoIsLostAndTheReferenceIsTakenAgain) {
    Give(Settings({{3, 3}}, 0));
    Feed(Picture(), 30);
    detector->SetState(0, kStateVideoLost);
    Picture changed;
    changed.Block(3, 3);
    Feed(changed, 50);
    detector->SetState(0, kStateRunning);
    // The changed picture is the reference from here, so it is quiet, and the plain picture fed
    // next is what counts as the change.
    Feed(changed, 50);  // its first frame is the new reference
    EXPECT_TRUE(uploads.records.empty());
    Feed(Picture(), 50);
    EXPECT_EQ(uploads.records.size(), 1u);
}

TEST_F(Detector, RefusesWhatIsNotItsOwn) {
    SceneChangeSettings settings = Settings({{1, 1}});
    EXPECT_FALSE(detector->SetData(0, sizeof(settings) - 1, &settings));
    // The settings carry camera 0 in their header, so the camera passed to the call does not
    // match.
    EXPECT_FALSE(detector->SetData(1, sizeof(settings), &settings));  // another camera's
    EXPECT_FALSE(detector->SetData(kMaxCameras, sizeof(settings), &settings));
    EXPECT_FALSE(detector->SetData(0, sizeof(settings), nullptr));
    settings.header.kind = kKindReport;
    EXPECT_FALSE(detector->SetData(0, sizeof(settings), &settings));
    settings = Settings({{1, 1}});
    settings.header.length = sizeof(settings) + 1;  // longer than what came
    EXPECT_FALSE(detector->SetData(0, sizeof(settings), &settings));
    SceneChangeReport report{};
    report.header = {kRecordMagic, kKindReport, kRecordVersion, 0, sizeof(report)};
    EXPECT_TRUE(detector->OnReport(0, sizeof(report), &report));
    EXPECT_FALSE(detector->OnReport(0, sizeof(report) - 4, &report));
    // The same record passes OnReport, but its settings part is all zero and has no valid header
    // to restore from.
    EXPECT_FALSE(detector->SetData(0, sizeof(report), &report));  // it carries no settings

    const Picture picture;
    EXPECT_FALSE(detector->OnFrame(0, picture.bytes.data(), kWidth, kHeight, 2));
    // 8 pixels cannot be shared among 16 columns and 12 rows: a block would be 0 pixels wide.
    EXPECT_FALSE(detector->OnFrame(0, picture.bytes.data(), 8, 8, kFormatBgr24));
    EXPECT_FALSE(detector->OnFrame(0, picture.bytes.data(), 5000, 10, kFormatBgr24));
    EXPECT_FALSE(detector->OnFrame(-1, picture.bytes.data(), kWidth, kHeight, kFormatBgr24));
    EXPECT_FALSE(detector->OnFrame(0, nullptr, kWidth, kHeight, kFormatBgr24));
    EXPECT_EQ(Lib().create(nullptr), nullptr);
}

TEST_F(Detector, SettingsAreCutToTheirRanges) {
    SceneChangeSettings s = Settings({{0, 0}});
    s.threshold = 9999;
    s.settleMs = -5;
    s.minBlocks = 0;
    // Called directly, without the library. It returns a cut copy: 9999 becomes the maximum, -5
    // becomes 0, and a minimum of 0 blocks becomes 1.
    const SceneChangeSettings b = Bounded(s);
    EXPECT_EQ(b.threshold, kMaxThreshold);
    EXPECT_EQ(b.settleMs, 0);
    EXPECT_EQ(b.minBlocks, 1);
}

// The editor: a drag marks the blocks it passes, Save uploads the camera's settings, and reports
// carry what was saved, not what is being edited.
TEST_F(Detector, TheAreaEditorMarksBlocksAndSavesThem) {
    Give(Settings({}, 0));
    // The height of 268 is the 240 of the picture plus 28 for the strip below it, so window and
    // picture coordinates agree one to one.
    HWND parent = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 320, 268, nullptr, nullptr,
                                    nullptr, nullptr);
    ASSERT_TRUE(parent);
    HWND editor = detector->ShowAreaEditor(0, parent);
    ASSERT_TRUE(editor);
    // Showing the editor again for the same camera and parent returns the window that is already
    // there.
    EXPECT_EQ(detector->ShowAreaEditor(0, parent), editor);
    EXPECT_EQ(detector->ShowAreaEditor(kMaxCameras, parent), nullptr);
    ::ShowWindow(editor, SW_SHOW);
    Feed(Picture(), 20);
    Pump();
    // The picture is 320 x 240 over the strip: a block is 20 x 20.
    ::PostMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));  // block (1, 1)
    ::PostMessageW(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(70, 30));    // to (3, 1)
    ::PostMessageW(editor, WM_LBUTTONUP, 0, MAKELPARAM(70, 30));
    // The mouse messages were posted, so they wait in the queue until this pump. The commands
    // below are sent and act at once; without the pump, Save would come before the drag.
    Pump();
    ::SendMessageW(editor, WM_COMMAND, MAKEWPARAM(kItemThresholdUp, BN_CLICKED), 0);
    ::SendMessageW(editor, WM_COMMAND, MAKEWPARAM(kItemSave, BN_CLICKED), 0);
    // The frames so far caused no upload, as no area was marked, so the first record is the one
    // from Save.
    ASSERT_EQ(uploads.records.size(), 1u);
    const auto saved = uploads.As<SceneChangeSettings>(0);
    EXPECT_EQ(saved.header.kind, kKindSettings);
    EXPECT_EQ(saved.header.camera, 0);
    EXPECT_EQ(saved.threshold, kDefaultThreshold + kThresholdStep);
    // The drag went from x 30 (30 / 20 = block 1) straight to x 70 (block 3). Block 2 got no
    // message of its own and must be marked all the same.
    EXPECT_EQ(CountMarked(saved.areas), 3);
    for (int column : {1, 2, 3})
        EXPECT_TRUE(IsMarked(saved.areas, column, 1)) << column;
    // What was saved comes back as the server keeps it, and a drag from a marked block clears.
    ::PostMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 30));
    ::PostMessageW(editor, WM_LBUTTONUP, 0, MAKELPARAM(50, 30));
    // The press at x 50 falls in block 2, which was marked, so the drag clears it in the editor.
    // Nothing is saved yet.
    Pump();
    Feed(Picture(), 30);
    Feed(Picture().Block(1, 1), 30);
    ASSERT_EQ(uploads.records.size(), 2u);
    // Still the 3 saved areas, not the 2 in the editor. Block (1, 1) is marked in both, so the
    // report comes either way.
    EXPECT_EQ(CountMarked(uploads.As<SceneChangeReport>(1).settings.areas), 3);
    ::SendMessageW(editor, WM_COMMAND, MAKEWPARAM(kItemSave, BN_CLICKED), 0);
    ASSERT_EQ(uploads.records.size(), 3u);
    EXPECT_EQ(CountMarked(uploads.As<SceneChangeSettings>(2).areas), 2);
    EXPECT_TRUE(detector->SetData(0, sizeof(saved), &saved));
    Lib().destroy(detector);  // destroys the editor with it
    // TearDown destroys whatever `detector` points to, so it needs a live one again.
    detector = Lib().create(&uploads);
    EXPECT_FALSE(::IsWindow(editor));
    ::DestroyWindow(parent);
}

TEST_F(Detector, AnEditorGoneWithItsParentIsMadeAgain) {
    HWND parent =
        ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 320, 268, nullptr, nullptr, nullptr, nullptr);
    HWND first = detector->ShowAreaEditor(0, parent);
    ASSERT_TRUE(first);
    ::DestroyWindow(parent);
    // Windows destroys a child window with its parent, behind the detector's back, so the detector
    // must not go on using the old handle when frames arrive or the editor is shown again.
    EXPECT_FALSE(::IsWindow(first));
    Feed(Picture(), 30);  // frames invalidate no window that is gone
    parent = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 320, 268, nullptr, nullptr, nullptr, nullptr);
    HWND second = detector->ShowAreaEditor(0, parent);
    EXPECT_TRUE(::IsWindow(second));
    EXPECT_EQ(::GetParent(second), parent);
    ::DestroyWindow(parent);
}

}  // namespace
