// Privacy masks end to end: the detection editor in mask mode against the development server, a
// mask drawn with the mouse and saved for one camera and then another, the first camera's bytes
// left as they were, the mask shown again after a new login, and none of it sent to another server.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "platform/io_records.h"

namespace systemtest {
namespace {

constexpr RECT kArea{10, 10, 560, 280};
// The editor's video child, its Enable box and Save, and the chooser's Add.
constexpr int kVideo = 1234, kEnable = 352, kSave = 1018, kChooserAdd = 300, kChooserDelete = 448;

bool Checked(HWND dialog) {
    return ::SendDlgItemMessageW(dialog, kEnable, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

class MaskTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        devserver::Options options;
        options.deviceMode = true;
        options.size = {720, 480};
        server = StartServer(options, [this](const std::string& line) {
            if (line.rfind("saved mask-record", 0) != 0) return;
            std::lock_guard lock(linesLock);
            saves.push_back(line);
        });
    }

    size_t Saves() {
        std::lock_guard lock(linesLock);
        return saves.size();
    }

    // A control in mask mode before its login, logged in, with its editor enabled by the first
    // pictures.
    std::unique_ptr<host::ControlContainer> Open(Recorder& recorder, HWND& dialog) {
        auto container = EmbedSignedIn(recorder, window.Hwnd(), kArea, *server);
        Put(*container, L"SvrType", int32_t{6000});
        win::Variant on, mode;
        V_VT(on.Get()) = VT_BOOL;
        V_BOOL(on.Get()) = VARIANT_TRUE;
        V_VT(mode.Get()) = VT_I4;
        V_I4(mode.Get()) = 1;
        EXPECT_EQ(CallWith(*container, L"SetVSMotionMode", {*on.Get(), *mode.Get()}), -1);
        dialog = ChildDialogWith(window.Hwnd(), kVideo);
        EXPECT_TRUE(dialog) << "no editor";
        EXPECT_EQ(Call(*container, L"Connect"), -1);
        EXPECT_TRUE(Pump(10000, [&] { return dialog && ::IsWindowEnabled(::GetDlgItem(dialog, kSave)); }))
            << "the editor was not enabled";
        return container;
    }

    // A drag over the video child from `from` to `to`, and Add in the chooser it opens.
    void DrawAndAdd(HWND dialog, POINT from, POINT to) {
        HWND video = ::GetDlgItem(dialog, kVideo);
        bool added = false;
        Script script([&] {
            HWND chooser = FindDialog([](HWND h) {
                return ::GetDlgItem(h, kChooserAdd) && ::GetDlgItem(h, kChooserDelete) && ::GetDlgItem(h, IDCANCEL);
            });
            if (!chooser) return false;
            Press(chooser, kChooserAdd);
            added = true;
            return true;
        });
        ::PostMessageW(video, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        ::PostMessageW(video, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
        ::PostMessageW(video, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        ::PostMessageW(video, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
        EXPECT_TRUE(Pump(5000, [&] { return added; })) << "no chooser";
        Pump(300);
    }

    // Save, and the record the server then keeps.
    streamclient::MaskRegionRecord Save(HWND dialog) {
        const size_t before = Saves();
        Press(dialog, kSave);
        EXPECT_TRUE(Pump(5000, [&] { return Saves() > before; })) << "nothing was saved";
        return server->MaskRecord();
    }

    std::unique_ptr<devserver::DevServer> server;
    TestWindow window;
    std::mutex linesLock;
    std::vector<std::string> saves;
};

// Camera n's rectangles as the record holds them.
std::vector<RECT> Rects(const streamclient::MaskRegionRecord& r, int camera) {
    std::vector<RECT> rects;
    if (!streamclient::RegionDataFits(r, camera) || r.regionBytes[camera] == 0) return rects;
    rects.resize((r.regionBytes[camera] - 32) / 16);
    std::memcpy(rects.data(), r.slots[camera] + 32, rects.size() * sizeof(RECT));
    return rects;
}

TEST_F(MaskTest, AMaskDrawnWithTheMouseIsSavedAndComesBackAfterANewLogin) {
    streamclient::MaskRegionRecord second{};
    {
        Recorder recorder;
        HWND dialog = nullptr;
        auto c = Open(recorder, dialog);
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(Checked(dialog));  // the device has no mask yet

        // Camera 0: Enable, a rectangle, Save.
        Press(dialog, kEnable);
        ASSERT_TRUE(Pump(2000, [&] { return Checked(dialog); }));
        DrawAndAdd(dialog, {40, 30}, {120, 100});
        const streamclient::MaskRegionRecord first = Save(dialog);
        EXPECT_EQ(first.magic, streamclient::kRecordMagic);
        EXPECT_EQ(first.cameraMask, 1u);
        ASSERT_EQ(Rects(first, 0).size(), 1u);
        const RECT stored = Rects(first, 0)[0];
        EXPECT_TRUE(stored.left == 40 && stored.top == 30 && stored.right == 120 && stored.bottom == 100)
            << stored.left << "," << stored.top << "," << stored.right << "," << stored.bottom;
        EXPECT_EQ(first.videoSize[0].width, 720);

        // Camera 1 shows its own mask (none), and saving it leaves camera 0's bytes.
        EXPECT_EQ(Call(*c, L"ChangeCamX", {1}), -1);
        ASSERT_TRUE(Pump(10000, [&] { return !Checked(dialog) && ::IsWindowEnabled(::GetDlgItem(dialog, kSave)); }))
            << "camera 1's mask was not loaded";
        Press(dialog, kEnable);
        ASSERT_TRUE(Pump(2000, [&] { return Checked(dialog); }));
        DrawAndAdd(dialog, {200, 120}, {300, 200});
        second = Save(dialog);
        EXPECT_EQ(second.cameraMask, 3u);
        EXPECT_EQ(Rects(second, 1).size(), 1u);
        EXPECT_EQ(second.regionBytes[0], first.regionBytes[0]);
        EXPECT_EQ(0, std::memcmp(second.slots[0], first.slots[0], sizeof first.slots[0]));
        EXPECT_EQ(0, std::memcmp(&second.videoSize[0], &first.videoSize[0], sizeof first.videoSize[0]));
        EXPECT_EQ(c->Close(), 0u);
    }
    {
        // A new login shows camera 0's mask again; saved unchanged, the record stays byte for byte.
        Recorder recorder;
        HWND dialog = nullptr;
        auto c = Open(recorder, dialog);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(Pump(3000, [&] { return Checked(dialog); })) << "the mask did not come back";
        const streamclient::MaskRegionRecord again = Save(dialog);
        EXPECT_EQ(0, std::memcmp(&again, &second, sizeof again));
        EXPECT_EQ(c->Close(), 0u);
    }
}

TEST_F(MaskTest, TheRecordOfOneServerIsNeverSavedToTheNext) {
    Recorder recorder;
    HWND dialog = nullptr;
    auto c = Open(recorder, dialog);
    ASSERT_TRUE(dialog);
    Press(dialog, kEnable);
    ASSERT_TRUE(Pump(2000, [&] { return Checked(dialog); }));
    DrawAndAdd(dialog, {40, 30}, {120, 100});
    ASSERT_EQ(Save(dialog).cameraMask, 1u);

    // The next server is logged in to with the mask mode off, which is chosen again after the
    // login: nothing was read from it, and what was read from the first is gone.
    devserver::Options options;
    options.deviceMode = true;
    options.size = {720, 480};
    auto next = StartServer(options);
    win::Variant on, blocks, mask;
    V_VT(on.Get()) = VT_BOOL;
    V_BOOL(on.Get()) = VARIANT_TRUE;
    V_VT(blocks.Get()) = VT_I4;
    V_I4(blocks.Get()) = 0;
    V_VT(mask.Get()) = VT_I4;
    V_I4(mask.Get()) = 1;
    EXPECT_EQ(CallWith(*c, L"SetVSMotionMode", {*on.Get(), *blocks.Get()}), -1);
    EXPECT_EQ(Call(*c, L"Disconnect"), -1);
    Put(*c, L"CommandPort", int32_t{next->CommandPort()});
    Put(*c, L"DataPort", int32_t{next->DataPort()});
    EXPECT_EQ(Call(*c, L"Connect"), -1);
    ASSERT_TRUE(Pump(10000, [&] { return recorder.Count(L"OnPlay") >= 2; })) << "no login to the next server";
    EXPECT_EQ(CallWith(*c, L"SetVSMotionMode", {*on.Get(), *mask.Get()}), -1);
    ASSERT_TRUE(Pump(5000, [&] { return !Checked(dialog); })) << "the first server's mask is still shown";
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, kSave))) << "the first server's record is offered for saving";

    EXPECT_EQ(c->Close(), 0u);
}

}  // namespace
}  // namespace systemtest
