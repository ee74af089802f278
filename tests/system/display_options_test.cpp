// The display options against the development server: the stream option word that the server is
// sent after the login and after a camera switch, and the image-enhancement dialog that changes it
// with OK and leaves it with Cancel.
#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "page_fixture.h"

namespace systemtest {

namespace {

constexpr RECT kArea{10, 10, 370, 310};

// Ids of the enhancement dialog's boxes.
constexpr int kDirectDraw = 173, kDeInterlace = 351, kDeBlock = 352;

// The word's bits: de-interlace 1, de-block 2, the option that is always on 4, and 0x10000 while the
// stream-option flag is off (it is on from the start, and this server's type leaves it on).
constexpr int kAlwaysOn = 4;

class DisplayOptionsTest : public PageTest {
  protected:
    std::unique_ptr<host::ControlContainer> Play(Recorder& recorder, devserver::Options options = {}) {
        const bool probe = options.deviceMode;
        server = StartServer(options, [this](const std::string& line) {
            if (line.rfind("command 82 ", 0) != 0) return;
            std::lock_guard lock(mutex);
            sent.push_back(line);
        });
        auto container = EmbedSignedIn(recorder, window.Hwnd(), kArea, *server);
        if (probe) Put(*container, L"SvrType", int32_t{6000});  // the probe finds the device
        Call(*container, L"Connect");
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); }));
        return container;
    }
    std::vector<std::string> Sent() {
        std::lock_guard lock(mutex);
        return sent;
    }
    static std::string Line(int camera, int word) {
        return "command 82 camera " + std::to_string(camera) + " param " + std::to_string(word);
    }
    bool Arrives(const std::string& line) {
        return Pump(5000, [&] { return !Sent().empty() && Sent().back() == line; });
    }

    // Runs the dialog; `use` sees its window once, and its answer ends the dialog (IDOK or IDCANCEL).
    // False when no dialog came up.
    bool RunDialog(host::ControlContainer& container, const std::function<int(HWND)>& use) {
        bool seen = false;
        Script script([&] {
            HWND dialog = FindDialog([](HWND h) { return ::GetDlgItem(h, kDeBlock) && ::GetDlgItem(h, kDirectDraw); });
            if (!dialog) return false;
            seen = true;
            ::PostMessageW(dialog, WM_COMMAND, use(dialog), 0);
            return true;
        });
        EXPECT_EQ(Call(container, L"ShowImgEnhaceDlg"), 0);
        return seen;
    }
    static bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

    std::unique_ptr<devserver::DevServer> server;
    std::mutex mutex;
    std::vector<std::string> sent;
    TestWindow window;
};

TEST_F(DisplayOptionsTest, TheServerHearsTheWordAfterTheLoginAndEachChangeOfTheDialog) {
    Recorder recorder;
    auto container = Play(recorder);
    EXPECT_TRUE(Arrives(Line(0, kAlwaysOn | 1))) << "after the login: de-interlace on, de-block off";

    // OK: the boxes as the user left them.
    EXPECT_TRUE(RunDialog(*container, [](HWND dialog) {
        EXPECT_TRUE(Checked(dialog, kDirectDraw));
        EXPECT_TRUE(Checked(dialog, kDeInterlace));
        EXPECT_FALSE(Checked(dialog, kDeBlock));
        ::SendMessageW(::GetDlgItem(dialog, kDeInterlace), BM_CLICK, 0, 0);
        ::SendMessageW(::GetDlgItem(dialog, kDeBlock), BM_CLICK, 0, 0);
        ::SendMessageW(::GetDlgItem(dialog, kDirectDraw), BM_CLICK, 0, 0);
        return IDOK;
    }));
    EXPECT_TRUE(Arrives(Line(0, kAlwaysOn | 2))) << "de-interlace off, de-block on";

    // Cancel: nothing is sent, and the dialog shows the options of the last OK.
    const size_t before = Sent().size();
    EXPECT_TRUE(RunDialog(*container, [](HWND dialog) {
        ::SendMessageW(::GetDlgItem(dialog, kDeBlock), BM_CLICK, 0, 0);
        return IDCANCEL;
    }));
    Pump(1000);
    EXPECT_EQ(Sent().size(), before);
    EXPECT_TRUE(RunDialog(*container, [](HWND dialog) {
        EXPECT_FALSE(Checked(dialog, kDirectDraw));
        EXPECT_FALSE(Checked(dialog, kDeInterlace));
        EXPECT_TRUE(Checked(dialog, kDeBlock));
        return IDCANCEL;
    }));

    // SetInfo 90 sets both options; a camera switch sends the word for the new camera.
    win::Variant bits;
    V_VT(bits.Get()) = VT_I4;
    V_I4(bits.Get()) = 3;
    std::vector<VARIANT> args(5);
    V_VT(&args[0]) = V_VT(&args[1]) = V_VT(&args[2]) = VT_I4;
    V_I4(&args[0]) = 90;
    V_I4(&args[1]) = V_I4(&args[2]) = 0;
    V_VT(&args[3]) = VT_BSTR;
    V_BSTR(&args[3]) = nullptr;
    args[4] = *bits.Get();
    CallWith(*container, L"SetInfo", args);
    EXPECT_EQ(Call(*container, L"ChangeCamX", {2}), -1);
    EXPECT_TRUE(Arrives(Line(2, kAlwaysOn | 3))) << (Sent().empty() ? "nothing" : Sent().back());
    EXPECT_EQ(container->Close(), 0u);
}

// A device of type 62 takes its pictures without the stream-option flag: its login turns it off.
TEST_F(DisplayOptionsTest, ALoginToADeviceOfType62SendsTheWordWithTheFlagOff) {
    Recorder recorder;
    devserver::Options options;
    options.deviceMode = true;
    options.deviceId = 62;
    auto container = Play(recorder, options);
    EXPECT_TRUE(Arrives(Line(0, kAlwaysOn | 0x10000 | 1))) << (Sent().empty() ? "nothing" : Sent().back());
    EXPECT_EQ(container->Close(), 0u);
}

}  // namespace

}  // namespace systemtest
