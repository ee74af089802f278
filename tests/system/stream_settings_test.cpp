// The stream-settings window through the dispatch interface, against the development server: its
// tabs and controls in server and device mode, a codec and size chosen in it that the server
// streams, and the smoothness slider that thins the frames out.
#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "page_fixture.h"

namespace systemtest {

namespace {

constexpr RECT kArea{10, 10, 370, 310};

// Ids of the window's controls.
constexpr int kTab = 332, kVideoCodec = 485, kResolution = 487, kSmoothness = 493, kQuality = 498;
constexpr int kAudioMode = 501, kSpeakerVolume = 481, kSpeakerEnable = 351;

HWND SettingsWindow() {
    return FindDialog([](HWND h) { return ::GetDlgItem(h, kTab) != nullptr; });
}

// The page of the window's tab control that holds the control `id`.
HWND PageWith(HWND settings, int id) {
    HWND tab = ::GetDlgItem(settings, kTab);
    for (HWND page = ::FindWindowExW(tab, nullptr, L"#32770", nullptr); page;
         page = ::FindWindowExW(tab, page, L"#32770", nullptr))
        if (::GetDlgItem(page, id)) return page;
    return nullptr;
}

bool Shown(HWND window) {
    return window && (::GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

// The combo's item whose data is `data` chosen, as the user's choice tells the page.
bool Choose(HWND page, int id, LPARAM data) {
    HWND combo = ::GetDlgItem(page, id);
    const auto count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) != data) continue;
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        return true;
    }
    return false;
}

LRESULT SelectedData(HWND page, int id) {
    HWND combo = ::GetDlgItem(page, id);
    return ::SendMessageW(combo, CB_GETITEMDATA, ::SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
}

// The slider's thumb dragged to its left end with the mouse.
void DragToLeftEnd(HWND slider) {
    RECT thumb{};
    ::SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int y = (thumb.top + thumb.bottom) / 2;
    ::SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((thumb.left + thumb.right) / 2, y));
    ::SendMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(0, y));
    ::SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(0, y));
}

class StreamSettingsTest : public PageTest {
  protected:
    std::unique_ptr<host::ControlContainer> Play(Recorder& recorder, bool device) {
        devserver::Options options;
        options.deviceMode = device;
        options.deviceId = 4001;
        server = StartServer(options);
        auto container = EmbedSignedIn(recorder, window.Hwnd(), kArea, *server);
        if (device) Put(*container, L"SvrType", int32_t{6000});
        Call(*container, L"Connect");
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); }));
        return container;
    }
    int Pictures(const Recorder& recorder) const { return recorder.Count(L"OnGetPicture"); }

    std::unique_ptr<devserver::DevServer> server;
    TestWindow window;
};

}  // namespace

TEST_F(StreamSettingsTest, ServerModeHasTheVideoAndAudioTabsAndTheAudioMode) {
    Recorder recorder;
    auto container = Play(recorder, false);
    EXPECT_EQ(Call(*container, L"ShowAVConfgDlg"), 0);
    HWND settings = nullptr;
    ASSERT_TRUE(Pump(3000, [&] { return (settings = SettingsWindow()) != nullptr; }));
    EXPECT_EQ(TextOf(settings), L"Video and Audio Settings");
    EXPECT_EQ(::SendMessageW(::GetDlgItem(settings, kTab), TCM_GETITEMCOUNT, 0, 0), 2);
    HWND video = PageWith(settings, kVideoCodec), audio = PageWith(settings, kAudioMode);
    ASSERT_TRUE(video && audio);
    EXPECT_TRUE(Shown(video));
    EXPECT_FALSE(Shown(audio));
    EXPECT_TRUE(Shown(::GetDlgItem(audio, kAudioMode)));
    EXPECT_FALSE(Shown(::GetDlgItem(audio, kSpeakerVolume)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(video, kQuality)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(video, kSmoothness)));

    // Hidden with the popups' message, and shown on the audio tab by the popup's ">>".
    EXPECT_EQ(Call(*container, L"AudioControlX"), -1);
    EXPECT_TRUE(Pump(2000, [&] { return !::IsWindowVisible(settings); }));
    HWND popup = FindDialog([](HWND h) { return ::GetDlgItem(h, 300) && ::GetDlgItem(h, kSpeakerEnable); });
    ASSERT_TRUE(popup);
    Press(popup, 300);
    EXPECT_TRUE(Pump(2000, [&] { return ::IsWindowVisible(settings) && Shown(audio) && !Shown(video); }));
    EXPECT_FALSE(::IsWindowVisible(popup));
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(StreamSettingsTest, DeviceModeHasTheAudioTabAloneWithTheVolumes) {
    Recorder recorder;
    auto container = Play(recorder, true);
    EXPECT_EQ(Call(*container, L"ShowAVConfgDlg"), 0);
    HWND settings = nullptr;
    ASSERT_TRUE(Pump(3000, [&] { return (settings = SettingsWindow()) != nullptr; }));
    EXPECT_EQ(::SendMessageW(::GetDlgItem(settings, kTab), TCM_GETITEMCOUNT, 0, 0), 1);
    HWND audio = PageWith(settings, kAudioMode), video = PageWith(settings, kVideoCodec);
    ASSERT_TRUE(audio);
    EXPECT_TRUE(Shown(audio));
    EXPECT_FALSE(Shown(video));
    EXPECT_FALSE(Shown(::GetDlgItem(audio, kAudioMode)));
    EXPECT_TRUE(Shown(::GetDlgItem(audio, kSpeakerVolume)));
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(StreamSettingsTest, ACodecAndSizeChosenAreStreamedAndTheSliderThinsTheFramesOut) {
    Recorder recorder;
    auto container = Play(recorder, false);
    EXPECT_EQ(Call(*container, L"ShowAVConfgDlg"), 0);
    HWND settings = nullptr;
    ASSERT_TRUE(Pump(3000, [&] { return (settings = SettingsWindow()) != nullptr; }));
    HWND video = PageWith(settings, kVideoCodec);
    ASSERT_TRUE(video);

    // The second codec, then its 720 x 480: the server streams it, and the window follows.
    ASSERT_TRUE(Choose(video, kVideoCodec, devserver::kJpegCodec));
    ASSERT_TRUE(Choose(video, kResolution, (720 << 16) | 480));
    EXPECT_TRUE(Pump(8000, [&] {
        return Call(*container, L"GetCurrentImageWidth") == 720 && Call(*container, L"GetCurrentImageHeight") == 480;
    }));
    // The server's notices reach the window after the picture.
    EXPECT_TRUE(Pump(2000,
                     [&] {
                         return SelectedData(video, kVideoCodec) == devserver::kJpegCodec &&
                                SelectedData(video, kResolution) == ((720 << 16) | 480);
                     }))
        << SelectedData(video, kVideoCodec) << " " << std::hex << SelectedData(video, kResolution);

    // Every frame, then one in 30 once the slider is at its left end.
    win::Variant on;
    V_VT(on.Get()) = VT_BOOL;
    V_BOOL(on.Get()) = VARIANT_TRUE;
    EXPECT_EQ(Call(*container, L"StartGrapImage", on), -1);
    int before = Pictures(recorder);
    Pump(2000);
    const int every = Pictures(recorder) - before;
    EXPECT_GE(every, 8) << "pictures in 2 s";
    DragToLeftEnd(::GetDlgItem(video, kSmoothness));
    EXPECT_EQ(::SendMessageW(::GetDlgItem(video, kSmoothness), TBM_GETPOS, 0, 0), 0);
    Pump(500);
    before = Pictures(recorder);
    Pump(2000);
    EXPECT_LE(Pictures(recorder) - before, 2) << "pictures in 2 s, against " << every << " before";
    EXPECT_EQ(container->Close(), 0u);
}

}  // namespace systemtest
