// Motion blocks end to end: the detection-editing dialog in place of the video, blocks drawn on its
// picture with the mouse and saved to the development server, which keeps them per camera, and
// shown again after a new login.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "page_fixture.h"

namespace systemtest {
namespace {

constexpr RECT kArea{10, 10, 600, 320};
// The dialog's controls and the chooser's Add button (their templates' ids).
constexpr int kSaveButton = 1018, kRemoveAllButton = 1017, kEnableBox = 352, kChooserAdd = 300;

// A pause for screenshots, when asked for.
void PauseForScreenshot() {
    if (const char* pause = std::getenv("OMBRIX_SCREENSHOT_PAUSE")) Pump(static_cast<DWORD>(std::atoi(pause)));
}

struct PictureSearch {
    HWND found = nullptr;
};
BOOL CALLBACK MatchPicture(HWND hwnd, LPARAM lp) {
    wchar_t name[32] = {};
    ::GetClassNameW(hwnd, name, 32);
    if (std::wstring_view(name) != L"OmbrixMotionPicture") return TRUE;
    reinterpret_cast<PictureSearch*>(lp)->found = hwnd;
    return FALSE;
}

class MotionTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        server = StartServer({}, [this](const std::string& line) {
            if (line.rfind("saved motion-regions", 0) != 0) return;
            std::lock_guard lock(linesLock);
            saved.push_back(line);
        });
        window.emplace();
    }

    size_t SavedCount() {
        std::lock_guard lock(linesLock);
        return saved.size();
    }
    std::string LastSaved() {
        std::lock_guard lock(linesLock);
        return saved.empty() ? std::string() : saved.back();
    }

    // A control in the detection-editing `mode` on `camera`, playing, with its dialog's controls
    // enabled (in the block mode Save too, once the camera's blocks are read).
    std::unique_ptr<host::ControlContainer> Open(Recorder& recorder, int camera, int mode = 0) {
        auto c = EmbedSignedIn(recorder, window->Hwnd(), kArea, *server);
        Put(*c, L"DefaultCam", int32_t{camera + 1});
        EXPECT_EQ(Call(*c, L"SetVSMotionMode", {1, mode}), -1);
        EXPECT_EQ(Call(*c, L"Connect"), -1);
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
        PictureSearch search;
        EXPECT_TRUE(Pump(5000, [&] {
            ::EnumChildWindows(window->Hwnd(), &MatchPicture, reinterpret_cast<LPARAM>(&search));
            return search.found && ::IsWindowEnabled(search.found);
        })) << "the picture was never enabled";
        picture = search.found;
        dialog = picture ? ::GetParent(picture) : nullptr;
        if (mode == 0) {
            EXPECT_TRUE(Pump(5000, [&] { return SaveEnabled(); })) << "Save was never enabled";
        }
        return c;
    }

    bool SaveEnabled() { return dialog && ::IsWindowEnabled(::GetDlgItem(dialog, kSaveButton)); }

    // The drag's mouse messages, sent: a chooser or notice that opens at the release runs its loop
    // within the last of them.
    void Drag(int x0, int y0, int x1, int y1) {
        ::SendMessageW(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
        ::SendMessageW(picture, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((x0 + x1) / 2, (y0 + y1) / 2));
        ::SendMessageW(picture, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x1, y1));
        ::SendMessageW(picture, WM_LBUTTONUP, 0, MAKELPARAM(x1, y1));
    }

    // A drag on the picture from (x0, y0) to (x1, y1), as the mouse gives it; the chooser that opens
    // at the release is answered with Add.
    void Draw(int x0, int y0, int x1, int y1) {
        bool chose = false;
        Script add([&] {
            HWND chooser = FindDialog([](HWND h) { return ::GetDlgItem(h, kChooserAdd) != nullptr; });
            if (!chooser) return false;
            chose = ::IsWindowEnabled(::GetDlgItem(chooser, kChooserAdd)) != FALSE;
            Press(chooser, kChooserAdd);
            return true;
        });
        Drag(x0, y0, x1, y1);
        EXPECT_TRUE(chose) << "no chooser with Add offered";
    }

    // Save pressed; the server's line once it kept the blocks.
    std::string Save() {
        const size_t before = SavedCount();
        ::SendMessageW(::GetDlgItem(dialog, kSaveButton), BM_CLICK, 0, 0);
        EXPECT_TRUE(Pump(5000, [&] { return SavedCount() > before; })) << "the server kept nothing";
        return LastSaved();
    }

    // Whether the picture shows a block's red border at (x, y).
    bool RedAt(int x, int y) {
        HDC dc = ::GetDC(picture);
        const COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(picture, dc);
        return c == RGB(0xFF, 0, 0);
    }

    static std::vector<uint8_t> Bytes(const streamclient::MotionRegionPacket& packet) {
        std::vector<uint8_t> bytes(sizeof packet);
        std::memcpy(bytes.data(), &packet, sizeof packet);
        return bytes;
    }

    std::unique_ptr<devserver::DevServer> server;
    std::optional<TestWindow> window;
    HWND picture = nullptr, dialog = nullptr;
    std::mutex linesLock;
    std::vector<std::string> saved;
};

TEST_F(MotionTest, BlocksDrawnWithTheMouseAreSavedForTheirCameraAndComeBackAfterANewLogin) {
    // Camera 1 first gets a block of its own.
    {
        Recorder recorder;
        auto c = Open(recorder, 1);
        Draw(200, 120, 300, 200);
        EXPECT_EQ(Save(), "saved motion-regions camera 1 blocks 1");
        EXPECT_EQ(c->Close(), 0u);
    }
    const auto camera1 = Bytes(server->MotionRegions(1));
    ASSERT_EQ(server->MotionRegions(1).blockBits, 0x8001u);

    // Two blocks on camera 0. The video is 320 × 240: 0.89 video pixels a window pixel across.
    {
        Recorder recorder;
        auto c = Open(recorder, 0);
        Draw(36, 32, 108, 96);     // drawn from the top left
        Draw(306, 208, 180, 128);  // and from the bottom right
        PauseForScreenshot();
        EXPECT_EQ(Save(), "saved motion-regions camera 0 blocks 2");
        EXPECT_EQ(c->Close(), 0u);
    }
    const streamclient::MotionRegionPacket kept = server->MotionRegions(0);
    EXPECT_EQ(kept.blockBits, 0x8003u);
    const streamclient::MotionBlock& a = kept.blocks[0];
    const streamclient::MotionBlock& b = kept.blocks[1];
    EXPECT_EQ((std::vector<int>{a.left, a.right, a.top, a.bottom, a.sensitivity}), (std::vector<int>{2, 6, 2, 6, 2}));
    EXPECT_EQ((std::vector<int>{b.left, b.right, b.top, b.bottom, b.sensitivity}),
              (std::vector<int>{10, 17, 8, 13, 2}));
    // The other cameras' blocks are as they were.
    EXPECT_EQ(Bytes(server->MotionRegions(1)), camera1);
    EXPECT_EQ(server->MotionRegions(2).blockBits, 0u);
    EXPECT_EQ(server->MotionRegions(3).blockBits, 0u);

    // A new login shows camera 0's blocks where they were drawn, to the cell, and saving them
    // unchanged gives the same bytes.
    {
        Recorder recorder;
        auto c = Open(recorder, 0);
        // Across, cell 2 of the video is window pixel 36 and cell 6 is 108 (in single precision, as
        // the server converts); down, a cell is 16 pixels. The borders are two pixels wide, inside
        // the block.
        EXPECT_TRUE(Pump(3000, [&] { return RedAt(36, 60) && RedAt(37, 60) && RedAt(106, 60) && RedAt(70, 33); }))
            << "the first block is not shown at its cells";
        EXPECT_TRUE(RedAt(180, 160) && RedAt(250, 128) && RedAt(250, 207))
            << "the second block is not shown at its cells";
        EXPECT_FALSE(RedAt(35, 60));
        EXPECT_FALSE(RedAt(150, 60));
        const auto before = Bytes(kept);
        EXPECT_EQ(Save(), "saved motion-regions camera 0 blocks 2");
        EXPECT_EQ(Bytes(server->MotionRegions(0)), before);

        // Remove All and Save leave the camera without blocks, and the others as they were.
        ::SendMessageW(::GetDlgItem(dialog, kRemoveAllButton), BM_CLICK, 0, 0);
        EXPECT_EQ(Save(), "saved motion-regions camera 0 blocks 0");
        EXPECT_EQ(server->MotionRegions(0).blockBits, 0u);
        EXPECT_EQ(Bytes(server->MotionRegions(1)), camera1);
        EXPECT_EQ(c->Close(), 0u);
    }
}

// Blocks drawn for one camera are never saved over another's: after a camera change the dialog
// shows and saves the new camera's.
TEST_F(MotionTest, ACameraChangeLoadsTheNewCamerasBlocksBeforeAnythingIsSaved) {
    {
        Recorder recorder;
        auto c = Open(recorder, 1);
        Draw(200, 120, 300, 200);
        EXPECT_EQ(Save(), "saved motion-regions camera 1 blocks 1");
        EXPECT_EQ(c->Close(), 0u);
    }
    const auto camera1 = Bytes(server->MotionRegions(1));

    Recorder recorder;
    auto c = Open(recorder, 0);
    Draw(36, 32, 108, 96);  // not saved
    EXPECT_EQ(Call(*c, L"ChangeCamX", {1}), -1);
    // Camera 1's block is shown (its left edge, cell 11, at pixel 198), and camera 0's drawn one is
    // gone.
    EXPECT_TRUE(Pump(5000, [&] {
        return ::IsWindowEnabled(::GetDlgItem(dialog, kSaveButton)) && RedAt(198, 160) && !RedAt(36, 60);
    })) << "camera 1's block was not loaded";
    EXPECT_EQ(Save(), "saved motion-regions camera 1 blocks 1");
    EXPECT_EQ(Bytes(server->MotionRegions(1)), camera1);
    EXPECT_EQ(server->MotionRegions(0).blockBits, 0u);
    EXPECT_EQ(c->Close(), 0u);
}

// Turned off, the mode reads nothing: a camera change then takes the old camera's blocks away, and
// turning the mode on again shows the new camera's, ready to be saved.
TEST_F(MotionTest, TurningTheModeBackOnShowsTheCurrentCamerasBlocks) {
    {
        Recorder recorder;
        auto c = Open(recorder, 1);
        Draw(200, 120, 300, 200);
        EXPECT_EQ(Save(), "saved motion-regions camera 1 blocks 1");
        EXPECT_EQ(c->Close(), 0u);
    }
    Recorder recorder;
    auto c = Open(recorder, 0);
    Draw(36, 32, 108, 96);
    ASSERT_TRUE(RedAt(36, 60));
    EXPECT_EQ(Call(*c, L"SetVSMotionMode", {0, 0}), -1);
    EXPECT_EQ(Call(*c, L"ChangeCamX", {1}), -1);
    EXPECT_TRUE(Pump(3000, [&] { return !RedAt(36, 60) && !SaveEnabled(); }))
        << "camera 0's block stayed drawn, or could be saved, after the change";
    EXPECT_EQ(Call(*c, L"SetVSMotionMode", {1, 0}), -1);
    EXPECT_TRUE(Pump(5000, [&] { return SaveEnabled() && RedAt(198, 160); })) << "camera 1's block was not read";
    EXPECT_EQ(Save(), "saved motion-regions camera 1 blocks 1");
    EXPECT_EQ(c->Close(), 0u);
}

// The camera changes while the chooser is open: what the user chooses was offered for the old
// camera's blocks and is not applied to the new camera's.
TEST_F(MotionTest, AChoiceOfferedBeforeTheBlocksWereReadAgainIsDropped) {
    {
        Recorder recorder;
        auto c = Open(recorder, 1);
        Draw(200, 120, 300, 200);
        EXPECT_EQ(Save(), "saved motion-regions camera 1 blocks 1");
        EXPECT_EQ(c->Close(), 0u);
    }
    Recorder recorder;
    auto c = Open(recorder, 0);
    bool changed = false, chose = false;
    Script script([&] {
        HWND chooser = FindDialog([](HWND h) { return ::GetDlgItem(h, kChooserAdd) != nullptr; });
        if (!chooser) return false;
        if (!changed) {
            EXPECT_EQ(Call(*c, L"ChangeCamX", {1}), -1);
            changed = true;
            return false;
        }
        // Add, once camera 1's block is shown.
        if (!SaveEnabled()) return false;
        chose = true;
        Press(chooser, kChooserAdd);
        return true;
    });
    Drag(20, 20, 100, 100);
    ASSERT_TRUE(chose);
    EXPECT_EQ(Save(), "saved motion-regions camera 1 blocks 1");
    EXPECT_EQ(c->Close(), 0u);
}

// The page closes the control while the chooser (or the notice of a full table) is open: it ends
// with the control, the dialog is gone, and the control goes once the loop has returned into it.
TEST_F(MotionTest, ClosingTheControlEndsAChoiceStillOpen) {
    enum class Choice { Chooser, FullTableNotice, MaskChooser };
    for (Choice open : {Choice::Chooser, Choice::FullTableNotice, Choice::MaskChooser}) {
        SCOPED_TRACE(testing::Message() << "case " << static_cast<int>(open));
        Recorder recorder;
        auto c = Open(recorder, 0, open == Choice::MaskChooser ? 1 : 0);
        if (open == Choice::FullTableNotice)
            for (int k = 0; k < 8; ++k)
                Draw(k * 44 + 2, 10, k * 44 + 40, 40);
        if (open == Choice::MaskChooser) ::SendMessageW(::GetDlgItem(dialog, kEnableBox), BM_CLICK, 0, 0);

        ULONG kept = 0;
        bool closed = false, stayed = false;
        Script script([&] {
            // The chooser and the notice are this thread's only top-level dialog boxes.
            HWND shown = FindDialog([](HWND) { return true; });
            if (!closed) {
                if (!shown) return false;
                kept = c->Close();
                closed = true;
                return false;
            }
            // Whatever stayed is answered, so that the loop ends either way.
            if (shown) {
                stayed = true;
                ::SendMessageW(shown, WM_COMMAND, IDCANCEL, 0);
            }
            return true;
        });
        Drag(200, 100, 300, 200);
        EXPECT_TRUE(Pump(3000, [&] { return !Script::step; }));
        EXPECT_TRUE(closed);
        EXPECT_FALSE(stayed) << "the choice stayed open after the control closed";
        EXPECT_GT(kept, 0u) << "the control was not held while the choice was open";
        EXPECT_FALSE(::IsWindow(picture));
        EXPECT_TRUE(Pump(3000, [&] { return Module().CanUnloadNow() == S_OK; })) << "the control was not released";
    }
}

TEST_F(MotionTest, TheControlTakesTheDialogsSizeAndAnUnknownModeIsRefused) {
    Recorder recorder;
    auto c = EmbedSignedIn(recorder, window->Hwnd(), kArea, *server);
    EXPECT_EQ(Call(*c, L"SetVSMotionMode", {1, 2}), -1);  // the analytics panel's editor
    EXPECT_EQ(Call(*c, L"SetVSMotionMode", {1, 7}), 0);
    EXPECT_EQ(Call(*c, L"SetMotionRect", {1, 2, 3, 4}), -1);
    EXPECT_EQ(Call(*c, L"SetVSMotionMode", {1, 0}), -1);
    PictureSearch search;
    ::EnumChildWindows(window->Hwnd(), &MatchPicture, reinterpret_cast<LPARAM>(&search));
    ASSERT_TRUE(search.found);
    RECT dialogRect{}, pictureRect{};
    ::GetClientRect(::GetParent(search.found), &dialogRect);
    ::GetClientRect(search.found, &pictureRect);
    EXPECT_EQ(dialogRect.right, 550);
    EXPECT_EQ(dialogRect.bottom, 270);
    EXPECT_EQ(pictureRect.right, 360);
    EXPECT_EQ(pictureRect.bottom, 240);
    // Before any video there is nothing to convert by: Save stays disabled.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(::GetParent(search.found), kSaveButton)));
    EXPECT_TRUE(Pump(3000, [&] {
        RECT control{};
        ::GetWindowRect(::GetParent(::GetParent(search.found)), &control);
        return control.right - control.left == 550 && control.bottom - control.top == 270;
    })) << "the control kept its size";
    EXPECT_EQ(c->Close(), 0u);
}

}  // namespace
}  // namespace systemtest
