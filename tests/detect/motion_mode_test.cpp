// The detection-editing mode against a server of fakes: what a refresh reads into the dialog, what
// it forgets, and what a save may send.
#include "detect/motion_mode.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/io_records.h"

namespace detect {
namespace {

using streamclient::InfoCode;

struct Posts final : core::MessagePoster {
    std::vector<ombrix::PrivateMessage> posted;
    bool Post(ombrix::PrivateMessage message, WPARAM, LPARAM) noexcept override {
        posted.push_back(message);
        return true;
    }
    void Repaint() noexcept override {}
    int Refreshes() const {
        int n = 0;
        for (ombrix::PrivateMessage m : posted)
            n += m == ombrix::WM_OCX_REFRESH_MOTION_DLG;
        return n;
    }
};

// A control's window, the server's answers for its camera, and the mode on it with a 320 × 240
// video.
class MotionModeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        control = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 600, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(control);
        mode.emplace(MotionDetection::Setup{
            .poster = posts,
            .window = [this] { return control; },
            .currentCamera = [this] { return camera; },
            .read = [this](InfoCode code, int32_t, void* reply) { return Read(code, reply); },
            .sendBlock =
                [this](InfoCode code, int32_t, void*) {
                    sent += code == InfoCode::SetMotionRegions;
                    return true;
                },
        });
        ASSERT_TRUE(mode->SetVSMotionMode(true, 0));
        ASSERT_TRUE(mode->Dialog());
        BITMAPINFOHEADER format{.biSize = sizeof(BITMAPINFOHEADER), .biWidth = 320, .biHeight = 240};
        mode->OnVideoFormat(format);
        mode->OnRefreshMotionDlg(0, 0);
    }
    void TearDown() override {
        mode.reset();
        if (control) ::DestroyWindow(control);
    }

    bool Read(InfoCode code, void* reply) {
        if (code == InfoCode::MotionRegions) {
            if (!readsBlocks) return false;
            auto& packet = *static_cast<streamclient::MotionRegionPacket*>(reply);
            packet.blockBits = 0x8001;
            packet.blocks[0] = {2, 6, 2, 6, 2, 0};
            return true;
        }
        if (code == InfoCode::MotionStatus) {
            static_cast<streamclient::MotionStatusBlock*>(reply)->editable = editable;
            return true;
        }
        return false;
    }

    bool BlockShown() { return mode->Dialog()->Picture().Blocks()[0].used; }

    HWND control = nullptr;
    Posts posts;
    int32_t camera = 0;
    bool readsBlocks = true;
    uint32_t editable = 1;  // camera 0's blocks may be saved
    int sent = 0;
    std::optional<MotionDetection> mode;
};

TEST_F(MotionModeTest, BlocksThatCouldNotBeReadAreNeitherShownNorSaved) {
    ASSERT_TRUE(BlockShown());
    readsBlocks = false;
    mode->OnRefreshMotionDlg(0, 0);
    EXPECT_FALSE(BlockShown());
    mode->OnSendMotionRegions(1, 0);
    EXPECT_EQ(sent, 0);

    // Read again, then another camera: the first camera's block goes at once.
    readsBlocks = true;
    mode->OnRefreshMotionDlg(0, 0);
    ASSERT_TRUE(BlockShown());
    camera = 1;
    mode->OnCameraChanged();
    EXPECT_FALSE(BlockShown());
    mode->OnSendMotionRegions(1, 0);
    EXPECT_EQ(sent, 0);
}

TEST_F(MotionModeTest, TheSaveMessageSendsOnlyWhatTheServerLetsBeSaved) {
    mode->OnSendMotionRegions(1, 0);
    EXPECT_EQ(sent, 1);
    // The server no longer lets camera 0's blocks be saved: the message alone sends nothing.
    editable = 1u << 1;
    mode->OnRefreshMotionDlg(0, 0);
    mode->OnSendMotionRegions(1, 0);
    EXPECT_EQ(sent, 1);
}

TEST_F(MotionModeTest, TurningTheModeOnAgainReadsTheCameraAgain) {
    const int before = posts.Refreshes();
    EXPECT_TRUE(mode->SetVSMotionMode(false, 0));
    camera = 1;
    mode->OnCameraChanged();  // while off: nothing is read
    EXPECT_EQ(posts.Refreshes(), before);
    EXPECT_TRUE(mode->SetVSMotionMode(true, 0));
    EXPECT_EQ(posts.Refreshes(), before + 1);
    EXPECT_TRUE(mode->SetVSMotionMode(true, 0));  // already on: nothing new to read
    EXPECT_EQ(posts.Refreshes(), before + 1);
}

TEST_F(MotionModeTest, ThePanelEditorGetsTheFramesAndIsOpenedAgainWhenItWentOrTheCameraChanged) {
    bool open = false;
    int opens = 0, openedFor = -1;
    std::vector<LONG> frames;
    mode.reset();
    mode.emplace(MotionDetection::Setup{
        .poster = posts,
        .window = [this] { return control; },
        .currentCamera = [this] { return camera; },
        .read = [this](InfoCode code, int32_t, void* reply) { return Read(code, reply); },
        .openPanelEditor =
            [&](HWND, int forCamera) {
                open = true;
                ++opens;
                openedFor = forCamera;
                return true;
            },
        .closePanelEditor = [&] { open = false; },
        .panelEditorOpen = [&] { return open; },
        .panelFrame = [&](const BITMAPINFOHEADER& header, const void*) { frames.push_back(header.biWidth); },
    });
    ASSERT_TRUE(mode->SetVSMotionMode(true, static_cast<int32_t>(EditMode::Panel)));
    BITMAPINFOHEADER format{.biSize = sizeof(BITMAPINFOHEADER), .biWidth = 320, .biHeight = 240, .biBitCount = 24};
    mode->OnVideoFormat(format);
    mode->OnRefreshMotionDlg(0, 0);
    ASSERT_EQ(opens, 1);
    mode->OnRefreshMotionDlg(0, 0);  // still open: left as it is
    EXPECT_EQ(opens, 1);

    const std::vector<uint8_t> pixels(320 * 3 * 240);
    mode->OnVideoFrame(pixels.data(), 320, 240, pixels.size());
    EXPECT_EQ(frames, std::vector<LONG>{320});

    // Closed by a disconnect: the refresh after the next login opens it again.
    open = false;
    mode->OnRefreshMotionDlg(0, 0);
    EXPECT_EQ(opens, 2);

    // Another camera: the editor is opened for it.
    camera = 1;
    mode->OnCameraChanged();
    EXPECT_FALSE(open);
    mode->OnRefreshMotionDlg(0, 0);
    EXPECT_EQ(opens, 3);
    EXPECT_EQ(openedFor, 1);
    mode.reset();
}

}  // namespace
}  // namespace detect
