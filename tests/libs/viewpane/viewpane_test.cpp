// ViewPane.dll driven as the control drives it: loaded by name, its objects shown in a parent
// window, frames sent from two threads, what it draws read back from the screen, its callbacks
// heard.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "platform/castrelay.h"
#include "platform/server_info.h"
#include "platform/updater.h"
#include "platform/viewpane.h"
#include "viewpane/multicast_window.h"
#include "viewpane/pane.h"
#include "viewpane/resource_ids.h"
#include "win/handle.h"
#include "win/window.h"
#include "support/exports.h"
#include "support/pump.h"

using namespace viewpane;

namespace {

// Every export, found by name.
struct Library : test::Exports {
    // The base class loads the library; the members below are then looked up in it, since a base
    // is constructed before the members of the derived class.
    Library() : Exports(kLibraryFile) {}
// Each entry becomes a member with the name and type of its declaration in the header, and its
// export is looked up by the same name as text. A new export needs one more line here.
#define VP_ENTRY(name) decltype(&::viewpane::name) name = Get(&::viewpane::name, #name)
    VP_ENTRY(CViewPaneViewer_Create);
    VP_ENTRY(CViewPaneViewer_Init);
    VP_ENTRY(CViewPaneViewer_RegCallBack);
    VP_ENTRY(CViewPaneViewer_SetInfo);
    VP_ENTRY(CViewPaneViewer_ShowDlg);
    VP_ENTRY(CViewPaneViewer_SendVideoData);
    VP_ENTRY(CViewPaneViewer_SendCompressVideoData);
    VP_ENTRY(CViewPaneViewer_Close);
    VP_ENTRY(CViewPaneViewer_Destroy);
    VP_ENTRY(CMultiViewer_Create);
    VP_ENTRY(CMultiViewer_Init);
    VP_ENTRY(CMultiViewer_SetInfo);
    VP_ENTRY(CMultiViewer_ShowDlg);
    VP_ENTRY(CMultiViewer_SendVideoData);
    VP_ENTRY(CMultiViewer_Close);
    VP_ENTRY(CMultiViewer_Destroy);
    VP_ENTRY(CKrOSDConfig_Create);
    VP_ENTRY(CKrOSDConfig_ShowDlg);
    VP_ENTRY(CKrOSDConfig_SendVideoData);
    VP_ENTRY(CKrOSDConfig_ShowOSDDlg);
    VP_ENTRY(CKrOSDConfig_Destroy);
    VP_ENTRY(CKrTextOverlay_Create);
    VP_ENTRY(CKrTextOverlay_ShowDlg);
    VP_ENTRY(CKrTextOverlay_Destroy);
    VP_ENTRY(CPaintDetect_Create);
    VP_ENTRY(CPaintDetect_ShowDlg);
    VP_ENTRY(CPaintDetect_Show_PDetectDlg);
    VP_ENTRY(CPaintDetect_Destroy);
#undef VP_ENTRY
};

const Library& Lib() {
    // One load for the whole program, made by the first call.
    static const Library library;
    return library;
}

// One callback as it arrived. `slot` tells the method: 2 OnNotify, 3 OnPtzButton, 4
// OnMulticastRequest, 5 OnKeyAction, 6 OnSizeNotify. The other records stay zero unless the code
// of the call says that its data is of that type.
struct Call {
    int slot, code, value;
    MousePoint point{};
    RecordRequest record{};
    RECT rect{};
    // The multicast descriptor handed over, and its first channel entry.
    bool hasDescriptor = false;
    castrelay::MulticastDescriptor descriptor{};
    castrelay::MulticastChannelEntry entry{};
    // What the update window handed over: the server for a check, the report for a start.
    updater::UpdateServerDescriptor server{};
    updater::UpdateReport report{};
    // Copies the descriptor and its first channel entry while the callback runs, because the
    // pointers are the caller's and may not outlive the call. `channels` is then cleared, so that
    // a test cannot follow it later; `entry` holds what it pointed at.
    void Take(const void* data) {
        if (!data) return;
        hasDescriptor = true;
        descriptor = *static_cast<const castrelay::MulticastDescriptor*>(data);
        if (descriptor.channels && descriptor.channelCount > 0) entry = descriptor.channels[0];
        descriptor.channels = nullptr;
    }
};

// Writes down the callbacks in the order they come. OnQuery is answered without being recorded, so
// the counts the tests check do not include it.
class Recorder final : public CViewPaneCallBack {
  public:
    std::vector<Call> calls;
    BOOL answer = TRUE;  // what OnNotify answers
    BOOL OnQuery(int) noexcept override { return TRUE; }
    // The same `data` pointer means a different record for each code, so it is cast only after the
    // code has been compared. A code that is not listed is still recorded, with its data left out.
    BOOL OnNotify(int code, int value, void* data) noexcept override {
        Call c{2, code, value};
        if (code == kNotifyMouse && data) c.point = *static_cast<MousePoint*>(data);
        if (code == kNotifyRecord && data) c.record = *static_cast<RecordRequest*>(data);
        if (code == kNotifyMulticastRelay) c.Take(data);
        if (code == kNotifyUpdateCheck && data) c.server = *static_cast<updater::UpdateServerDescriptor*>(data);
        if (code == kNotifyUpdateStart && data) c.report = *static_cast<updater::UpdateReport*>(data);
        calls.push_back(c);
        return answer;
    }
    // The comma makes the recording and the answer one expression: push_back runs first, and TRUE
    // is the value returned.
    BOOL OnPtzButton(int code, int value, void*) noexcept override { return calls.push_back({3, code, value}), TRUE; }
    BOOL OnMulticastRequest(int code, int value, int, void* data, int, int, int) noexcept override {
        Call c{4, code, value};
        // For kMulticastReceive the data is not read as a descriptor; null makes Take leave
        // hasDescriptor false.
        c.Take(code == kMulticastReceive ? nullptr : data);
        calls.push_back(c);
        return TRUE;
    }
    BOOL OnKeyAction(int key, int value, void*) noexcept override { return calls.push_back({5, key, value}), FALSE; }
    BOOL OnSizeNotify(int code, int, void* data) noexcept override {
        Call c{6, code, 0};
        if (data) c.rect = *static_cast<RECT*>(data);
        calls.push_back(c);
        return TRUE;
    }
};

void Pump(int milliseconds = 150) {
    test::PumpFor(milliseconds, 5);
}

// A frame of two halves, top and bottom, bottom-up rows of width × 3 bytes as the decoder makes.
struct Frame {
    // Holds the header and pixels that the send functions take. Rows have no padding, which fits
    // the DWORD alignment of bitmap rows because the widths used here are multiples of 4: 40
    // pixels make 120 bytes.
    BITMAPINFOHEADER header{};
    std::vector<std::uint8_t> pixels;
    Frame(int w, int h, COLORREF top, COLORREF bottom) : pixels(static_cast<std::size_t>(w) * h * 3) {
        // A positive height marks a bottom-up bitmap, which matches the way the rows are filled
        // below.
        header = {sizeof(header), w, h, 1, 24, BI_RGB, static_cast<DWORD>(pixels.size())};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF c = y < h / 2 ? bottom : top;  // the first rows in memory are the bottom
                std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 3];
                // 24-bit bitmaps store blue, green, red, while a COLORREF is built the other way
                // round.
                p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
            }
    }
};

class Parent final : public win::Window {
  public:
    Parent() {
        ::SetCursorPos(1270, 1010);  // away from the window: only the mouse messages of a test reach it
        // WS_EX_TOPMOST keeps other windows from covering the parent, which matters because the
        // tests read pixels back. WS_CLIPCHILDREN keeps the black background from being painted
        // over the viewer inside it.
        Create(L"ViewPaneTestParent", WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, L"", 0, 0, 480, 400,
               nullptr, nullptr, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        ::SetForegroundWindow(Hwnd());
    }
};

// What the window shows, read from its own drawing once every paint it has pending is done: the
// screen itself is copied from it later, when the display server gets to it.
COLORREF ScreenPixel(HWND window, int x, int y) {
    ::UpdateWindow(window);
    HDC dc = ::GetDC(window);
    // Coordinates are the window's client coordinates. A point outside the drawable area gives
    // CLR_INVALID, which equals none of the colours the tests look for.
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(window, dc);
    return c;
}

// Counts exact matches, with the right and bottom edges of the area left out. Smoothed edges of
// letters have mixed colours and do not count, so the tests ask for "more than 10" when text is
// expected and for 0 when it must be gone.
int CountColour(HWND window, RECT area, COLORREF colour) {
    ::UpdateWindow(window);
    HDC dc = ::GetDC(window);
    int n = 0;
    for (int y = area.top; y < area.bottom; y += 1)
        for (int x = area.left; x < area.right; x += 1)
            if (::GetPixel(dc, x, y) == colour) ++n;
    ::ReleaseDC(window, dc);
    return n;
}

// A toolbar button's centre: buttons 26 wide, 4 apart, from x 4, in a bar 30 high.
LPARAM Button(int index) {
    // Index 0 gives x 17 and index 1 gives x 47; 30 is the width of 26 plus the gap of 4. The
    // index counts the buttons shown, not the items in the list.
    return MAKELPARAM(4 + 13 + index * 30, 15);
}

// Sent, not posted: both messages have been handled when Click returns, so the callbacks they
// cause are already in the list.
void Click(HWND window, LPARAM at) {
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(window, WM_LBUTTONUP, 0, at);
}

// A viewer shown in a parent window with a recorder attached. The tests drive it through the
// exported functions and window messages, and read back pixels, window text and recorded
// callbacks.
class ViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Lib().module) << "ViewPane.dll beside the tests";
        viewer_ = Lib().CViewPaneViewer_Create();
        ASSERT_TRUE(viewer_);
        Lib().CViewPaneViewer_Init(viewer_, 2);
        // Registered before the window is shown, so that no early event is missed. The tests clear
        // the list right before the step they measure.
        Lib().CViewPaneViewer_RegCallBack(viewer_, &callback_);
        window_ = Lib().CViewPaneViewer_ShowDlg(viewer_, parent_.Hwnd(), TRUE);
        ASSERT_TRUE(window_);
        Pump();
    }
    // Tests that destroy the viewer themselves set viewer_ to null first. Tests that only close it
    // leave it set, so Close must bear being called a second time.
    void TearDown() override {
        if (viewer_) {
            Lib().CViewPaneViewer_Close(viewer_);
            Lib().CViewPaneViewer_Destroy(viewer_);
        }
    }
    BOOL Info(int id, int value, const void* data) { return Lib().CViewPaneViewer_SetInfo(viewer_, id, value, data); }
    std::wstring WindowText() const {
        wchar_t text[256] = {};
        ::GetWindowTextW(window_, text, 256);
        return text;
    }

    // parent_ and callback_ are declared first and destroyed last, and TearDown runs before either
    // goes, so the viewer does not outlive the window it sits in or the object it calls.
    Parent parent_;
    Recorder callback_;
    ViewerObject* viewer_ = nullptr;
    HWND window_ = nullptr;
};

TEST(ViewPaneLibrary, EveryOperationIsFoundByName) {
    const Library& l = Lib();
    ASSERT_TRUE(l.module);
    // One or two entries from each of the five groups of exports stand for the rest.
    for (const void* entry :
         {(const void*)l.CViewPaneViewer_Create, (const void*)l.CViewPaneViewer_SendCompressVideoData,
          (const void*)l.CMultiViewer_SendVideoData, (const void*)l.CKrOSDConfig_ShowOSDDlg,
          (const void*)l.CKrTextOverlay_ShowDlg, (const void*)l.CPaintDetect_Show_PDetectDlg})
        EXPECT_TRUE(entry);
    // A null object is refused by every operation.
    EXPECT_FALSE(l.CViewPaneViewer_SetInfo(nullptr, VI_NOTICE, 0, nullptr));
    EXPECT_FALSE(l.CViewPaneViewer_ShowDlg(nullptr, nullptr, TRUE));
    EXPECT_FALSE(l.CMultiViewer_SendVideoData(nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, 0));
    // These return nothing to compare; the check is that a null object does not bring the program
    // down.
    l.CViewPaneViewer_Close(nullptr);
    l.CViewPaneViewer_Destroy(nullptr);
}

// Frames from two threads at once; what shows is a frame, the right way up.
TEST_F(ViewerTest, DrawsFramesFromTwoThreadsTheRightWayUp) {
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    Frame frame(160, 120, red, blue);
    // Both threads read `stop` and count in `refused`, so both must be atomic. The lambda takes
    // these and the frame by reference, which holds because the threads are joined before the test
    // returns.
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    auto send = [&] {
        while (!stop) {
            if (!Lib().CViewPaneViewer_SendVideoData(viewer_, 0, &frame.header, frame.pixels.data(), nullptr, 0))
                ++refused;
            ::Sleep(3);
        }
    };
    std::thread a(send), b(send);
    // The window belongs to this thread, so its paints run only while messages are pumped here, at
    // the same time as the two senders.
    Pump(600);
    stop = true;
    a.join();
    b.join();
    // After the senders have ended, one more pump lets the last frame be drawn before the pixels
    // are read.
    Pump(200);
    EXPECT_EQ(refused, 0);
    RECT client;
    ::GetClientRect(window_, &client);
    // The picture lies between the toolbar (30) and the status line (22).
    const int top = 30, bottom = client.bottom - 22, mid = client.right / 2;
    // One quarter of the way down lies in the upper half, which was given as red; three quarters
    // lies in the lower one. An upside-down drawing would swap the two.
    EXPECT_EQ(ScreenPixel(window_, mid, top + (bottom - top) / 4), red);
    EXPECT_EQ(ScreenPixel(window_, mid, top + (bottom - top) * 3 / 4), blue);
}

TEST_F(ViewerTest, RefusesFramesThatAreNotWhatTheyClaim) {
    Frame frame(16, 16, 0, 0);
    BITMAPINFOHEADER h = frame.header;
    // Takes `h` by reference, so each change to the header below applies to the next send. `h` is
    // restored from the frame in between, so that each refusal has a single cause.
    const auto send = [&] {
        return Lib().CViewPaneViewer_SendVideoData(viewer_, 0, &h, frame.pixels.data(), nullptr, 0);
    };
    // The unchanged header is accepted, which shows that the refusals after it come from the
    // altered field.
    EXPECT_TRUE(send());
    h.biBitCount = 32;
    EXPECT_FALSE(send());
    h = frame.header;
    h.biWidth = 100000;
    EXPECT_FALSE(send());
    h = frame.header;
    h.biWidth = 0;
    EXPECT_FALSE(send());
    EXPECT_FALSE(Lib().CViewPaneViewer_SendVideoData(viewer_, 0, nullptr, frame.pixels.data(), nullptr, 0));
    EXPECT_FALSE(Lib().CViewPaneViewer_SendVideoData(viewer_, 0, &frame.header, nullptr, nullptr, 0));
    // A toolbar list longer than the viewer keeps is read no further than its bound.
    int ids[kMaxToolbarItems] = {};
    // The count says 100000 while the array holds kMaxToolbarItems. The viewer must stop at its
    // own limit or it would read past the end of the array.
    EXPECT_TRUE(Info(VI_TOOLBAR, 100000, ids));
    EXPECT_TRUE(Info(VI_SPEAKER_LEVEL, 100000, nullptr));
}

// The camera name and a notice appear over the picture; a new frame ends the notice.
TEST_F(ViewerTest, ShowsTheCameraNameAndNotices) {
    // A plain background in a colour that neither the text nor the notice uses, so the pixels
    // counted later can only belong to the writing.
    const COLORREF green = RGB(0, 128, 0);
    Frame frame(64, 48, green, green);
    Lib().CViewPaneViewer_SendVideoData(viewer_, 0, &frame.header, frame.pixels.data(), nullptr, 0);
    streamclient::CameraEntry cameras[2]{};
    std::strcpy(cameras[0].name, "Gate");
    std::strcpy(cameras[1].name, "Lobby camera");
    streamclient::ServerInfo info{};
    info.cameraCount = 2;
    info.cameras = cameras;
    Info(VI_SERVER_INFO, 0, &info);
    Info(VI_CAMERA_NAME_TIP, 1, nullptr);
    const int camera = 0;
    Info(VI_CAMERA, 1, &camera);
    Pump();
    // The strip right below the toolbar, which takes the first 30 lines.
    const RECT nameArea{0, 30, 120, 50};
    const COLORREF nameColour = RGB(225, 228, 232);
    EXPECT_GT(CountColour(window_, nameArea, nameColour), 10);
    Info(VI_CAMERA_NAME_TIP, 0, nullptr);
    Pump();
    EXPECT_EQ(CountColour(window_, nameArea, nameColour), 0);

    RECT client;
    ::GetClientRect(window_, &client);
    // A band of 24 lines around the middle, where the notice is written.
    const RECT middle{0, client.bottom / 2 - 12, client.right, client.bottom / 2 + 12};
    const COLORREF noticeColour = RGB(255, 220, 90);
    const int value = 0;
    Info(VI_NOTICE, kNoticeServerClosed, &value);
    Pump();
    EXPECT_GT(CountColour(window_, middle, noticeColour), 20);
    // The same frame again is enough: what ends the notice is that a frame arrives, not that the
    // picture changes.
    Lib().CViewPaneViewer_SendVideoData(viewer_, 0, &frame.header, frame.pixels.data(), nullptr, 0);
    Pump();
    EXPECT_EQ(CountColour(window_, middle, noticeColour), 0);
}

TEST_F(ViewerTest, TheStatusLineIsAlsoTheWindowsTextWithTheQualityAndTheRecording) {
    Info(VI_QUALITY, 1, nullptr);
    Pump();
    // Quality 1 shows as "Good" and 2 as "Best". The text is taken from the window itself, so it
    // also checks that the status line and the window text agree.
    EXPECT_NE(WindowText().find(L"Good"), std::wstring::npos) << std::string(WindowText().begin(), WindowText().end());
    RecordRequest request{};
    Info(VI_RECORD, kRecordByControl, &request);
    Info(VI_QUALITY, 2, nullptr);
    Pump();
    // The recording mark stands before the quality, and a later change of quality leaves it in
    // place.
    EXPECT_NE(WindowText().find(L"REC  Best"), std::wstring::npos);
}

// One row of the toolbar test: the items to show, a state to set before the click, the button to
// click and the notice expected from it.
struct ButtonCase {
    const char* name;
    std::vector<int> items;
    int setupId, setupValue;  // a SetInfo before the click, or -1
    int index;                // the button clicked
    int code, value;          // the OnNotify expected
};

TEST_F(ViewerTest, ToolbarButtonsReportTheirCodes) {
    // A switch reports the state it asks for, not the one it is in: 1 when it was off, 0 when it
    // was on. In "hidden items" the listen item is fourth in the list but is clicked at index 0,
    // because the three before it take no place.
    const ButtonCase cases[] = {
        {"listen on", {kItemListen}, -1, 0, 0, kNotifyListen, 1},
        {"listen off", {kItemListen}, VI_LISTEN_RATE, 1, 0, kNotifyListen, 0},
        {"talk on", {kItemSnapshot, kItemTalk}, -1, 0, 1, kNotifyTalk, 1},
        {"talk off", {kItemTalk}, VI_TALK_RATE, 1, 0, kNotifyTalk, 0},
        {"stop recording", {kItemRecord}, VI_RECORD, kRecordByControl, 0, kNotifyRecord, kRecordStopped},
        // Outputs, the people count and GPS take no place in the bar yet.
        {"hidden items", {kItemOutputs, kItemCounter, kItemGps, kItemListen}, -1, 0, 0, kNotifyListen, 1},
    };
    const float zero = 0;
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use the same viewer, so the states an earlier case may have switched on are
        // reset before each one.
        Info(VI_LISTEN_RATE, 0, &zero);
        Info(VI_TALK_RATE, 0, &zero);
        Info(VI_GPS_STATE, 0, nullptr);
        Info(VI_RECORD, kRecordStopped, nullptr);
        Info(VI_TOOLBAR, static_cast<int>(c.items.size()), c.items.data());
        // Runs after the reset above, or its state would be lost again. -1 means that the case
        // starts from the reset state.
        if (c.setupId >= 0) Info(c.setupId, c.setupValue, &zero);
        Pump(60);
        // Cleared after the pump, so the exact count below covers the click alone. It also shows
        // that a click on the toolbar sends no mouse notice for the picture.
        callback_.calls.clear();
        Click(window_, Button(c.index));
        ASSERT_EQ(callback_.calls.size(), 1u);
        EXPECT_EQ(callback_.calls[0].slot, 2);
        EXPECT_EQ(callback_.calls[0].code, c.code);
        EXPECT_EQ(callback_.calls[0].value, c.value);
    }
}

// The PTZ item holds the control while it is on and shows the buttons over the picture; a move
// runs from its press to its release, and whatever takes the mouse away ends it too.
TEST_F(ViewerTest, ThePTZButtonsReportAMoveAtThePressAndItsStopAtTheRelease) {
    const int items[] = {kItemPtz};
    Info(VI_TOOLBAR, 1, items);
    Pump(60);
    callback_.calls.clear();
    // The first click turns the item on, which takes the hold (kPtzHoldOn) and shows the buttons
    // over the picture.
    Click(window_, Button(0));
    RECT client;
    ::GetClientRect(window_, &client);
    // The area between the toolbar (30) and the status line (22). PtzPad must get the same
    // rectangle the viewer uses, or the centres worked out from it would miss the buttons.
    const RECT picture{client.left, client.top + 30, client.right, client.bottom - 22};
    const auto pad = PtzPad(picture);
    // The centre of the button with this code, as message coordinates. A code that is not on the
    // pad gives 0, the top left corner of the window.
    auto at = [&](int code) {
        for (const PtzPadButton& b : pad)
            if (b.code == code) return MAKELPARAM((b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2);
        return LPARAM{0};
    };
    Click(window_, at(kPtzLeft));
    Click(window_, at(kPtzHome));
    ::SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, at(kPtzZoomIn));
    ::SendMessageW(window_, WM_CANCELMODE, 0, 0);
    ::SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, at(kPtzRightDown));
    ::SendMessageW(window_, WM_MOUSEMOVE, MK_LBUTTON, at(kPtzHome));  // off the button held
    ::SendMessageW(window_, WM_LBUTTONUP, 0, at(kPtzHome));
    Click(window_, Button(0));
    // Keeps the PTZ calls only: the same clicks may also send mouse notices, which are no concern
    // of this list.
    std::vector<std::pair<int, int>> ptz;
    for (const Call& c : callback_.calls)
        if (c.slot == 3) ptz.push_back({c.code, c.value});
    // A stop's code lies as far from kPtzStopPanTiltFirst as its move's code from kPtzLeft: left
    // itself gives + 0, right-down + 7. Home has no stop, as it is a single command. Zoom in is
    // ended by WM_CANCELMODE, and right-down by a release over another button, not by moving off.
    EXPECT_EQ(ptz, (std::vector<std::pair<int, int>>{{kPtzHoldOn, 0},
                                                     {kPtzLeft, 3},
                                                     {kPtzStopPanTiltFirst, 3},
                                                     {kPtzHome, 3},
                                                     {kPtzZoomIn, 3},
                                                     {kPtzStopZoomIn, 3},
                                                     {kPtzRightDown, 3},
                                                     {kPtzStopPanTiltFirst + 7, 3},
                                                     {kPtzHoldOff, 0}}));

    // Off, the buttons are gone: a click there is the picture's. Visual PTZ shows them again, and
    // a move held when the viewer closes gets its stop first.
    callback_.calls.clear();
    // The same spot as before, now without a button under it.
    Click(window_, at(kPtzLeft));
    for (const Call& c : callback_.calls)
        EXPECT_NE(c.slot, 3);
    Info(VI_VISUAL_PTZ, 1, nullptr);
    // Cleared after Visual PTZ is switched on, so the list starts with the press.
    callback_.calls.clear();
    ::SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, at(kPtzUp));
    Lib().CViewPaneViewer_Close(viewer_);
    Lib().CViewPaneViewer_Destroy(viewer_);
    // Already destroyed; null keeps TearDown from closing and destroying it again.
    viewer_ = nullptr;
    std::vector<int> codes;
    for (const Call& c : callback_.calls)
        if (c.slot == 3) codes.push_back(c.code);
    // Close sends the stop that belongs to the move held, before the callback falls silent;
    // without it the camera would keep moving with nobody left to stop it.
    EXPECT_EQ(codes, (std::vector<int>{kPtzUp, kPtzStopPanTiltFirst + (kPtzUp - kPtzLeft)}));
}

// The PTZ item's hold of the control goes with the pane that shows it, hidden or closed: a move
// held gets its stop first, and the hold ends once.
TEST_F(ViewerTest, ThePTZItemsHoldEndsWhenThePaneIsHiddenOrClosed) {
    const int items[] = {kItemPtz};
    Info(VI_TOOLBAR, 1, items);
    Pump(60);
    RECT client;
    ::GetClientRect(window_, &client);
    const RECT picture{client.left, client.top + 30, client.right, client.bottom - 22};
    // Takes the button by its place on the pad; the assertion that follows makes sure that place 3
    // is still "left" if the layout changes.
    const RECT left = PtzPad(picture)[3].rect;
    ASSERT_EQ(PtzPad(picture)[3].code, kPtzLeft);
    // Returns the PTZ codes so far and empties the list, so each step is checked on its own.
    auto ptzCalls = [&] {
        std::vector<int> codes;
        for (const Call& c : callback_.calls)
            if (c.slot == 3) codes.push_back(c.code);
        callback_.calls.clear();
        return codes;
    };

    callback_.calls.clear();
    Click(window_, Button(0));
    ::SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON,
                   MAKELPARAM((left.left + left.right) / 2, (left.top + left.bottom) / 2));
    Lib().CViewPaneViewer_ShowDlg(viewer_, parent_.Hwnd(), FALSE);
    // Hiding what is already hidden must not report the stop or the end of the hold a second time.
    Lib().CViewPaneViewer_ShowDlg(viewer_, parent_.Hwnd(), FALSE);
    // The order matters: the move's stop goes out while the hold still stands, and the hold is
    // given up last.
    EXPECT_EQ(ptzCalls(), (std::vector<int>{kPtzHoldOn, kPtzLeft, kPtzStopPanTiltFirst, kPtzHoldOff}));

    // Shown again, the item is off: its click holds the control anew, and the close lets go.
    Lib().CViewPaneViewer_ShowDlg(viewer_, parent_.Hwnd(), TRUE);
    Pump(60);
    Click(window_, Button(0));
    Lib().CViewPaneViewer_Close(viewer_);
    // No button was held this time, so the close sends the end of the hold without a stop before
    // it. TearDown closes once more and then destroys.
    EXPECT_EQ(ptzCalls(), (std::vector<int>{kPtzHoldOn, kPtzHoldOff}));
}

// Toolbar items are edited one by one as the control configures them for a server.
TEST_F(ViewerTest, ToolbarItemsAreAddedAndRemoved) {
    Info(VI_TOOLBAR_ITEM, kToolbarClear, nullptr);
    // Listen is given twice. After one removal the first button must be talk, so no second listen
    // button may be left in front of it or take its place.
    for (int item : {kItemListen, kItemTalk, kItemListen})
        Info(VI_TOOLBAR_ITEM, kToolbarAdd, &item);
    const int listen = kItemListen;
    Info(VI_TOOLBAR_ITEM, kToolbarRemove, &listen);
    Pump(60);
    callback_.calls.clear();
    Click(window_, Button(0));
    ASSERT_EQ(callback_.calls.size(), 1u);
    EXPECT_EQ(callback_.calls[0].code, kNotifyTalk);
}

TEST_F(ViewerTest, ReportsTheMouseInPictureCoordinates) {
    callback_.calls.clear();
    ::SendMessageW(window_, WM_MOUSEMOVE, 0, MAKELPARAM(50, 70));
    ::SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 70));
    ::SendMessageW(window_, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(51, 71));
    ::SendMessageW(window_, WM_MOUSELEAVE, 0, 0);
    // Four messages make five notices, because the first move is reported as an enter and then as
    // a move.
    ASSERT_EQ(callback_.calls.size(), 5u);
    const int expected[] = {kMouseEnter, kMouseMove, kMouseLeftDown, kMouseRightDouble, kMouseLeave};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(callback_.calls[i].code, kNotifyMouse);
        EXPECT_EQ(callback_.calls[i].value, expected[i]);
    }
    EXPECT_EQ(callback_.calls[2].point.x, 50);
    // The picture begins below the toolbar, so 70 in the window is 40 in the picture; x is not
    // shifted.
    EXPECT_EQ(callback_.calls[2].point.y, 70 - 30);  // below the toolbar
    EXPECT_EQ(callback_.calls[2].point.flags, MK_LBUTTON);
}

// The picture's size from the control becomes the viewer's size with its bars, asked for once.
TEST_F(ViewerTest, AsksForItsWholeSize) {
    const RECT picture{0, 0, 320, 240};
    callback_.calls.clear();
    // The second call repeats the same rectangle and must not ask the page again, or the two could
    // keep answering each other.
    Info(VI_WINDOW_RECT, 0, &picture);
    Info(VI_WINDOW_RECT, 0, &picture);
    Pump();
    ASSERT_EQ(callback_.calls.size(), 1u);
    EXPECT_EQ(callback_.calls[0].slot, 6);
    EXPECT_EQ(callback_.calls[0].code, kSizeWindow);
    EXPECT_EQ(callback_.calls[0].rect.right, 320);
    // 240 for the picture, 30 for the toolbar and 22 for the status line make 292. The viewer asks
    // the page for this size and also takes it itself, as the client rectangle below shows.
    EXPECT_EQ(callback_.calls[0].rect.bottom, 240 + 30 + 22);
    RECT client;
    ::GetClientRect(window_, &client);
    EXPECT_EQ(client.bottom, 240 + 30 + 22);
}

TEST_F(ViewerTest, NoCallbackAfterClose) {
    Lib().CViewPaneViewer_Close(viewer_);
    callback_.calls.clear();
    // The handle is no longer valid, so SendMessageW fails without reaching any window procedure.
    Click(window_, Button(3));  // the window is gone; nothing answers
    EXPECT_FALSE(::IsWindow(window_));
    Frame frame(16, 16, 0, 0);
    // The object still exists after Close and can be called, but it refuses frames and settings
    // until it is destroyed in TearDown.
    EXPECT_FALSE(Lib().CViewPaneViewer_SendVideoData(viewer_, 0, &frame.header, frame.pixels.data(), nullptr, 0));
    EXPECT_FALSE(Info(VI_NOTICE, 0, nullptr));
    Pump();
    EXPECT_TRUE(callback_.calls.empty());
}

// A page may close and destroy the viewer from inside one of its events: the viewer goes once the
// event has returned, and nothing of it runs after.
class Destroyer final : public CViewPaneCallBack {
  public:
    ViewerObject* viewer = nullptr;
    int code = 0, value = 0;  // the event that destroys
    int after = 0;            // events heard after it
    BOOL OnQuery(int) noexcept override { return TRUE; }
    BOOL OnNotify(int c, int v, void*) noexcept override {
        // Counts what is heard once the viewer has been given up; the test expects 0.
        if (!viewer) return ++after, TRUE;
        if (c == code && v == value) {
            // The pointer is cleared before Close and Destroy run, so a notice sent from inside
            // them would be counted in `after` and not start a second destruction.
            ViewerObject* gone = std::exchange(viewer, nullptr);
            Lib().CViewPaneViewer_Close(gone);
            Lib().CViewPaneViewer_Destroy(gone);
        }
        return TRUE;
    }
    BOOL OnPtzButton(int, int, void*) noexcept override { return TRUE; }
    BOOL OnMulticastRequest(int, int, int, void*, int, int, int) noexcept override { return TRUE; }
    BOOL OnKeyAction(int, int, void*) noexcept override { return FALSE; }
    BOOL OnSizeNotify(int, int, void*) noexcept override { return TRUE; }
};

// Each case destroys a viewer from a different point in its message handling: at the enter, at a
// press in the picture, and at a toolbar button. Code that touched the viewer after such a
// callback returned would be using freed memory.
TEST_F(ViewerTest, ACallbackMayDestroyTheViewerThatCallsIt) {
    struct Case {
        const char* name;
        int code, value;
        UINT message;
        LPARAM at;
    };
    // A message of 0 marks the case that needs a whole click, press and release, instead of a
    // single message.
    const Case cases[] = {
        {"mouse enter", kNotifyMouse, kMouseEnter, WM_MOUSEMOVE, MAKELPARAM(50, 70)},
        {"mouse down", kNotifyMouse, kMouseLeftDown, WM_LBUTTONDOWN, MAKELPARAM(50, 70)},
        {"toolbar click", kNotifyListen, 1, 0, Button(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Destroyer destroyer;
        // A viewer of its own in the same parent; the fixture's viewer stays alive and is cleaned
        // up as usual.
        destroyer.viewer = Lib().CViewPaneViewer_Create();
        destroyer.code = c.code;
        destroyer.value = c.value;
        Lib().CViewPaneViewer_RegCallBack(destroyer.viewer, &destroyer);
        const int items[] = {kItemListen};
        Lib().CViewPaneViewer_SetInfo(destroyer.viewer, VI_TOOLBAR, 1, items);
        HWND window = Lib().CViewPaneViewer_ShowDlg(destroyer.viewer, parent_.Hwnd(), TRUE);
        ASSERT_TRUE(window);
        Pump(60);
        // The first mouse message also brings the enter notice. Sending a move first gets that out
        // of the way, so the press is tested by itself.
        if (c.message == WM_LBUTTONDOWN) ::SendMessageW(window, WM_MOUSEMOVE, 0, c.at);
        if (c.message) {
            ::SendMessageW(window, c.message, MK_LBUTTON, c.at);
        } else {
            Click(window, c.at);
        }
        EXPECT_FALSE(destroyer.viewer);
        // The window is gone as soon as the message has returned, without any pumping in between.
        EXPECT_FALSE(::IsWindow(window));
        ::SendMessageW(window, WM_MOUSEMOVE, 0, c.at);
        Pump(60);
        EXPECT_EQ(destroyer.after, 0);
    }
}

// A close from another thread ends the callbacks at once; the window follows on its own thread.
TEST_F(ViewerTest, CloseFromAnotherThread) {
    // join() waits until Close has returned on the other thread, so what follows comes strictly
    // after it.
    std::thread([&] { Lib().CViewPaneViewer_Close(viewer_); }).join();
    callback_.calls.clear();
    ::SendMessageW(window_, WM_MOUSEMOVE, 0, MAKELPARAM(50, 70));
    // The window may still exist here and still get the mouse message, but the callback must
    // already be cut off.
    EXPECT_TRUE(callback_.calls.empty());
    Pump();
    // A window can be destroyed only by the thread that created it, so it goes when this thread
    // pumps its messages.
    EXPECT_FALSE(::IsWindow(window_));
}

TEST_F(ViewerTest, SnapshotToAPathTheControlNames) {
    const COLORREF top = RGB(250, 10, 10), bottom = RGB(10, 10, 250);
    Frame frame(40, 30, top, bottom);
    Lib().CViewPaneViewer_SendVideoData(viewer_, 0, &frame.header, frame.pixels.data(), nullptr, 0);
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    for (const char* name : {"viewpane_snapshot.bmp", "viewpane_snapshot.jpg"}) {
        // Sized kPathBytes and filled with zeros, because the path is handed over as a bare
        // pointer without a length.
        char path[kPathBytes] = {};
        std::snprintf(path, sizeof(path), "%s%s", folder, name);
        // Removes what an earlier run may have left, so that the file found below was surely
        // written by this one.
        std::filesystem::remove(path);
        Info(VI_SNAPSHOT, 1, path);
        Pump();
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_GT(std::filesystem::file_size(path), 100u);
        if (std::strstr(name, ".bmp")) {
            // Read back: the BMP's first row in the file is the picture's bottom.
            FILE* f = std::fopen(path, "rb");
            ASSERT_TRUE(f);
            std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
            ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
            std::fclose(f);
            // The pixels start after the 14 bytes of the file header and the 40 of the info
            // header, 54 in all.
            const std::uint8_t* firstRow = bytes.data() + 54;
            EXPECT_EQ(RGB(firstRow[2], firstRow[1], firstRow[0]), bottom);
            // Row 29 is the last of 30. A row is 40 * 3 = 120 bytes, already a multiple of 4, so
            // there is no padding to skip.
            const std::uint8_t* lastRow = bytes.data() + 54 + 29 * 120;
            EXPECT_EQ(RGB(lastRow[2], lastRow[1], lastRow[0]), top);
        }
        std::filesystem::remove(path);
    }
}

TEST(MultiViewerTest, ShowsFourChannelsInAGrid) {
    Parent parent;
    MultiViewerObject* viewer = Lib().CMultiViewer_Create();
    ASSERT_TRUE(viewer);
    Lib().CMultiViewer_Init(viewer);
    HWND window = Lib().CMultiViewer_ShowDlg(viewer, parent.Hwnd(), TRUE);
    ASSERT_TRUE(window);
    const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    for (int channel = 0; channel < 4; ++channel) {
        Frame frame(32, 24, colours[channel], colours[channel]);
        // The frame is destroyed at the end of each pass, while the pixels are checked only after
        // the loop, so the viewer cannot rely on the caller's memory once the call has returned.
        EXPECT_TRUE(Lib().CMultiViewer_SendVideoData(viewer, channel, &frame.header, frame.pixels.data(), nullptr, 0,
                                                     "cam", 3, 0));
    }
    Frame frame(32, 24, 0, 0);
    // Channels run from 0 to kMaxChannels - 1, so this is the first number past the end; -1 below
    // is the one before the start.
    EXPECT_FALSE(Lib().CMultiViewer_SendVideoData(viewer, kMaxChannels, &frame.header, frame.pixels.data(), nullptr, 0,
                                                  0, 0, 0));
    EXPECT_FALSE(Lib().CMultiViewer_SendVideoData(viewer, -1, &frame.header, frame.pixels.data(), nullptr, 0, 0, 0, 0));
    Pump();
    RECT client;
    ::GetClientRect(window, &client);
    const int w = client.right, h = client.bottom;
    // The cells meet at half the width and half the height. 3/8 and 7/8 of the height lie in the
    // upper and lower row; channels fill the grid from left to right, then down.
    EXPECT_EQ(ScreenPixel(window, w / 4, h * 3 / 8), colours[0]);
    EXPECT_EQ(ScreenPixel(window, w * 3 / 4, h * 3 / 8), colours[1]);
    EXPECT_EQ(ScreenPixel(window, w / 4, h * 7 / 8), colours[2]);
    EXPECT_EQ(ScreenPixel(window, w * 3 / 4, h * 7 / 8), colours[3]);
    // One channel alone, then the grid again.
    Lib().CMultiViewer_SetInfo(viewer, MV_SINGLE, 3, 0, nullptr, nullptr);
    Pump();
    // The middle of the left edge is where channels 0 and 2 meet in the grid. Showing the colour
    // of channel 3 there proves that its picture now fills the whole area.
    EXPECT_EQ(ScreenPixel(window, w / 4, h / 2), colours[3]);
    Lib().CMultiViewer_Close(viewer);
    Lib().CMultiViewer_Destroy(viewer);
}

// The OSD editor and the area editor show the picture and take in the window they are handed.
TEST(HostingPaneTest, HostsTheWindowItIsHanded) {
    Parent parent;
    OsdConfigObject* osd = Lib().CKrOSDConfig_Create();
    HWND window = Lib().CKrOSDConfig_ShowDlg(osd, parent.Hwnd());
    ASSERT_TRUE(window);
    // Created as a hidden top-level window with a caption. The host must make it a child and show
    // it, as the two checks after the call confirm.
    HWND dialog = ::CreateWindowExW(0, L"STATIC", L"dome OSD", WS_POPUP | WS_CAPTION, 0, 0, 100, 100, nullptr, nullptr,
                                    nullptr, nullptr);
    EXPECT_TRUE(Lib().CKrOSDConfig_ShowOSDDlg(osd, dialog));
    EXPECT_EQ(::GetParent(dialog), window);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_FALSE(Lib().CKrOSDConfig_ShowOSDDlg(osd, nullptr));
    // The pane's own window is refused, since a window cannot be its own parent.
    EXPECT_FALSE(Lib().CKrOSDConfig_ShowOSDDlg(osd, window));
    const COLORREF green = RGB(0, 255, 0);
    Frame frame(32, 24, green, green);
    EXPECT_TRUE(Lib().CKrOSDConfig_SendVideoData(osd, 0, &frame.header, frame.pixels.data(), nullptr, 0));
    Pump();
    // The picture keeps its shape in the middle of the area beside the host's (the left three fifths).
    RECT client{};
    ::GetClientRect(window, &client);
    // The middle of the left three fifths lies at three tenths of the width.
    EXPECT_EQ(ScreenPixel(window, client.right * 3 / 10, client.bottom / 2), green);
    // Called without a Close before it, unlike the viewer tests, so Destroy has to take the window
    // down itself.
    Lib().CKrOSDConfig_Destroy(osd);  // closes as well
    EXPECT_FALSE(::IsWindow(window));

    PaintDetectObject* detect = Lib().CPaintDetect_Create();
    HWND pane = Lib().CPaintDetect_ShowDlg(detect, parent.Hwnd());
    HWND editor = ::CreateWindowExW(0, L"STATIC", L"areas", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The area editor's pane hosts windows in the same way, through an export of its own.
    EXPECT_TRUE(Lib().CPaintDetect_Show_PDetectDlg(detect, editor));
    EXPECT_EQ(::GetParent(editor), pane);
    Lib().CPaintDetect_Destroy(detect);

    TextOverlayObject* overlay = Lib().CKrTextOverlay_Create();
    EXPECT_TRUE(Lib().CKrTextOverlay_ShowDlg(overlay, parent.Hwnd()));
    Lib().CKrTextOverlay_Destroy(overlay);
}

// A hosted window wider than the host area's two fifths keeps its own width, so that its
// controls are not cut.
TEST(HostingPaneTest, AWideHostedWindowKeepsItsWidth) {
    Parent parent;
    OsdConfigObject* osd = Lib().CKrOSDConfig_Create();
    HWND window = Lib().CKrOSDConfig_ShowDlg(osd, parent.Hwnd());
    ASSERT_TRUE(window);
    RECT client{};
    ::GetClientRect(window, &client);
    // Three fifths is more than the two fifths the host area normally gets: of a client width of
    // 500, that is 300 against 200.
    const int wanted = client.right * 3 / 5;
    ASSERT_GT(wanted, 0);
    HWND dialog =
        ::CreateWindowExW(0, L"STATIC", L"dome OSD", WS_POPUP, 0, 0, wanted, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(Lib().CKrOSDConfig_ShowOSDDlg(osd, dialog));
    RECT hosted{};
    ::GetClientRect(dialog, &hosted);
    // The popup has no border, so its client width equals the width it was created with, and any
    // narrowing by the host would show here.
    EXPECT_EQ(hosted.right, wanted);
    Lib().CKrOSDConfig_Destroy(osd);
}

// ---------------------------------------------------------------------------------------------
// Multicast

struct FieldCase {
    // `wrongField` is the control id that ReadFields must name, so that the window can point to
    // the field; 0 means that the fields were accepted.
    const char* name;
    bool relay;
    MulticastFields fields;
    int wrongField;  // 0: read
};

TEST(MulticastFieldsTest, WhatIsTypedIsCheckedBeforeAnythingIsAsked) {
    // Starts each case from fresh default fields with a valid name and applies one change, so a
    // refusal can be traced to that change.
    const auto with = [](auto change) {
        MulticastFields f;
        f.name = L"lobby";
        change(f);
        return f;
    };
    // The announcements go to the port after the media's, so 65534 is the highest port that works
    // (65534 + 1 = 65535) and 65535 is refused. Spaces around a group are ignored, but a relay's
    // name made of spaces counts as empty. TTL and name are required for a relay and not for a
    // reception.
    const FieldCase cases[] = {
        {"a relay", true, with([](auto&) {}), 0},
        {"the highest group and port", true, with([](auto& f) { f.group = L" 239.255.255.255 ", f.port = L"65534"; }),
         0},
        {"a unicast group", true, with([](auto& f) { f.group = L"10.0.0.1"; }), IDC_MC_GROUP},
        {"three numbers", true, with([](auto& f) { f.group = L"239.1.1"; }), IDC_MC_GROUP},
        {"five numbers", true, with([](auto& f) { f.group = L"239.1.1.1.1"; }), IDC_MC_GROUP},
        {"a number above 255", true, with([](auto& f) { f.group = L"239.1.256.1"; }), IDC_MC_GROUP},
        {"an empty number", true, with([](auto& f) { f.group = L"239..1.1"; }), IDC_MC_GROUP},
        {"port 0", true, with([](auto& f) { f.port = L"0"; }), IDC_MC_PORT},
        {"no next port for the announcements", true, with([](auto& f) { f.port = L"65535"; }), IDC_MC_PORT},
        {"a TTL above 255", true, with([](auto& f) { f.ttl = L"256"; }), IDC_MC_TTL},
        {"no TTL", true, with([](auto& f) { f.ttl = L""; }), IDC_MC_TTL},
        {"a reception reads no TTL", false, with([](auto& f) { f.ttl = L""; }), 0},
        {"an interface that is no address", true, with([](auto& f) { f.interfaceAddress = L"lo"; }), IDC_MC_INTERFACE},
        {"a relay without a name", true, with([](auto& f) { f.name = L"  "; }), IDC_MC_NAME},
        {"a reception of every stream", false, with([](auto& f) { f.name = L""; }), 0},
        {"a name longer than an announcement carries", true, with([](auto& f) { f.name = std::wstring(40, L'n'); }),
         IDC_MC_NAME},
        {"channel 0", false, with([](auto& f) { f.channel = L"0"; }), IDC_MC_CHANNEL},
        {"channel 17", false, with([](auto& f) { f.channel = L"17"; }), IDC_MC_CHANNEL},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        MulticastTarget target;
        EXPECT_EQ(ReadFields(c.fields, c.relay, target).id, c.wrongField);
    }

    // What a relay's fields make: the media on the port, the announcements on the next one.
    MulticastFields f = with(
        [](auto& f) { f.group = L"239.1.2.3", f.port = L"5000", f.ttl = L"0", f.interfaceAddress = L"127.0.0.1"; });
    MulticastTarget relay;
    // The result converts to true when a field is wrong, so false here means that the fields were
    // read.
    ASSERT_FALSE(ReadFields(f, true, relay));
    const castrelay::MulticastDescriptor& d = relay.descriptor;
    EXPECT_EQ(d.version, castrelay::kRecordVersion);
    EXPECT_STREQ(d.text, "lobby");
    // Both endpoints share the group, TTL, loop and interface; their ports are what differs. A TTL
    // of 0 is kept as typed and not replaced by a default.
    for (const castrelay::MulticastEndpoint* e : {&d.media, &d.announce}) {
        EXPECT_STREQ(e->group, "239.1.2.3");
        EXPECT_EQ(e->ttl, 0);
        EXPECT_EQ(e->loop, 1);
        EXPECT_STREQ(e->interfaceAddress, "127.0.0.1");
    }
    EXPECT_EQ(d.media.port, 5000);
    EXPECT_EQ(d.announce.port, 5001);
    EXPECT_EQ(d.channelCount, 1);
    EXPECT_EQ(d.channels, nullptr);  // the pane points it at the entry it names
    f.channel = L"3";
    MulticastTarget reception;
    ASSERT_FALSE(ReadFields(f, false, reception));
    // Channels are typed from 1 and kept from 0, so "3" becomes 2. A reception describes no
    // channels of its own, hence the count of 0, where the relay has 1.
    EXPECT_EQ(reception.channel, 2);
    EXPECT_EQ(reception.descriptor.channelCount, 0);
}

// This thread's visible dialog box titled `caption`.
struct BoxSearch {
    const wchar_t* caption;
    HWND found = nullptr;
};

BOOL CALLBACK MatchBox(HWND h, LPARAM lp) {
    auto& s = *reinterpret_cast<BoxSearch*>(lp);
    wchar_t text[64] = {}, name[16] = {};
    ::GetWindowTextW(h, text, 64);
    ::GetClassNameW(h, name, 16);
    // "#32770" is the class name Windows gives to dialog boxes. Checking the class as well as the
    // title keeps an ordinary window with the same text from matching.
    if (::IsWindowVisible(h) && std::wstring(name) == L"#32770" && std::wstring(text) == s.caption) {
        s.found = h;
        // FALSE ends the enumeration at the first match; TRUE goes on to the next window.
        return FALSE;
    }
    return TRUE;
}

// Looks at the windows of the calling thread alone, so it finds the boxes that the panes open
// here. Null when no visible box has this title.
HWND FindBox(const wchar_t* caption) {
    BoxSearch search{caption};
    ::EnumThreadWindows(::GetCurrentThreadId(), &MatchBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring ItemText(HWND box, int id) {
    wchar_t text[256] = {};
    ::GetDlgItemTextW(box, id, text, 256);
    return text;
}

// Sends the notice a button would send when clicked. This reaches the dialog even if the button is
// disabled, so whether a button can be used is checked separately with IsWindowEnabled.
void Press(HWND box, int id) {
    ::SendMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(box, id)));
    Pump(60);
}

// The relay's button stands at the right end of the toolbar whatever the control's list; its
// window checks the fields, and Start and Stop reach the control as notice 74.
TEST_F(ViewerTest, TheRelaysButtonOpensItsWindowWhoseStartAndStopReachTheControl) {
    streamclient::CameraEntry cameras[1]{};
    std::strcpy(cameras[0].name, "Gate");
    streamclient::ServerInfo info{};
    info.cameraCount = 1;
    info.cameras = cameras;
    Info(VI_SERVER_INFO, 0, &info);
    const int items[] = {kItemSnapshot, kItemListen};
    Info(VI_TOOLBAR, 2, items);
    Pump(60);
    RECT client;
    ::GetClientRect(window_, &client);
    // The centre of the last button: the gap of 4 and half the width of 26 in from the right edge.
    const LPARAM button = MAKELPARAM(client.right - 4 - 13, 15);
    callback_.calls.clear();
    Click(window_, button);
    Pump(60);
    HWND box = FindBox(L"Multicast relay");
    ASSERT_TRUE(box);
    // Opening the window asks the control for nothing; the first notice comes with Start.
    EXPECT_TRUE(callback_.calls.empty());
    EXPECT_EQ(ItemText(box, IDC_MC_NAME), L"Gate");  // the camera's name until one is typed
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(box, IDC_MC_STOP)));

    ::SetDlgItemTextW(box, IDC_MC_GROUP, L"10.1.2.3");
    Press(box, IDC_MC_START);
    EXPECT_TRUE(callback_.calls.empty()) << "a wrong field asks nothing";
    EXPECT_NE(ItemText(box, IDC_MC_STATUS).find(L"multicast address"), std::wstring::npos);

    ::SetDlgItemTextW(box, IDC_MC_GROUP, L"239.7.7.7");
    ::SetDlgItemTextW(box, IDC_MC_PORT, L"6000");
    ::SetDlgItemTextW(box, IDC_MC_TTL, L"0");
    ::SetDlgItemTextW(box, IDC_MC_INTERFACE, L"127.0.0.1");
    ::SetDlgItemTextW(box, IDC_MC_NAME, L"front door");
    Press(box, IDC_MC_START);
    ASSERT_EQ(callback_.calls.size(), 1u);
    // Refers into the recorded list, so it may be used only until the list is cleared for the next
    // step.
    const Call& on = callback_.calls[0];
    EXPECT_EQ(on.code, kNotifyMulticastRelay);
    EXPECT_EQ(on.value, 1);
    ASSERT_TRUE(on.hasDescriptor);
    EXPECT_STREQ(on.descriptor.text, "front door");
    EXPECT_EQ(on.descriptor.media.port, 6000);
    EXPECT_EQ(on.descriptor.announce.port, 6001);
    EXPECT_STREQ(on.descriptor.media.group, "239.7.7.7");
    EXPECT_EQ(on.descriptor.channelCount, 1);
    // The typed name goes out as the stream's text, while the channel entry keeps the name of the
    // camera.
    EXPECT_STREQ(on.entry.name, "Gate");
    EXPECT_NE(ItemText(box, IDC_MC_STATUS).find(L"Relaying \"front door\" to 239.7.7.7:6000"), std::wstring::npos);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(box, IDC_MC_STOP)));
    // Two pixels inside the button's left edge, which is 30 in from the right of the window: there
    // the background shows and not the icon.
    EXPECT_EQ(ScreenPixel(window_, client.right - 4 - 24, 4), RGB(70, 110, 170)) << "the button shows the relay on";

    // Starting again with other fields closes the channels first: the control opens only closed ones.
    ::SetDlgItemTextW(box, IDC_MC_PORT, L"6100");
    callback_.calls.clear();
    Press(box, IDC_MC_START);
    // The first notice has value 0 and closes the running relay; the second has value 1 and
    // carries the new port.
    ASSERT_EQ(callback_.calls.size(), 2u);
    EXPECT_EQ(callback_.calls[0].value, 0);
    EXPECT_EQ(callback_.calls[1].value, 1);
    EXPECT_EQ(callback_.calls[1].descriptor.media.port, 6100);

    // Stop works whatever the fields hold.
    ::SetDlgItemTextW(box, IDC_MC_GROUP, L"");
    callback_.calls.clear();
    // The group is empty here, which Start would refuse. Stop must not depend on the fields, or a
    // relay could not be ended after a bad edit.
    Press(box, IDC_MC_STOP);
    ASSERT_EQ(callback_.calls.size(), 1u);
    EXPECT_EQ(callback_.calls[0].code, kNotifyMulticastRelay);
    EXPECT_EQ(callback_.calls[0].value, 0);

    // The window closes with the viewer, and nothing follows.
    Lib().CViewPaneViewer_Close(viewer_);
    EXPECT_FALSE(::IsWindow(box));
}

// The multi-viewer's context menu opens the reception's window; Join switches the reception on
// and joins the kinds ticked for the channel; the first announcement names the channel.
TEST(MultiViewerTest, ItsContextMenuJoinsAGroupForAChannelWhichTheAnnouncementNames) {
    Parent parent;
    Recorder callback;
    MultiViewerObject* viewer = Lib().CMultiViewer_Create();
    ASSERT_TRUE(viewer);
    Lib().CMultiViewer_Init(viewer);
    Lib().CMultiViewer_SetInfo(viewer, MV_NAME_TIP, 1, 0, nullptr, nullptr);
    using RegFn = BOOL(__cdecl*)(MultiViewerObject*, CViewPaneCallBack*);
    // This export is not among the members of Library, so it is looked up here by hand.
    const auto reg = reinterpret_cast<RegFn>(
        reinterpret_cast<void*>(::GetProcAddress(Lib().module.Get(), "CMultiViewer_RegCallBack")));
    ASSERT_TRUE(reg);
    reg(viewer, &callback);
    HWND window = Lib().CMultiViewer_ShowDlg(viewer, parent.Hwnd(), TRUE);
    ASSERT_TRUE(window);
    Pump();
    // As the user does it: a right click, then the menu's first item by the keyboard.
    ::PostMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 40));
    ::PostMessageW(window, WM_RBUTTONUP, 0, MAKELPARAM(40, 40));
    ::PostMessageW(window, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
    // An open menu runs its own message loop and reads the posted keys from this thread's queue.
    // Had the right click been sent instead, the call would have waited for the menu to close,
    // with no key there to close it.
    Pump(300);
    HWND box = FindBox(L"Multicast reception");
    ASSERT_TRUE(box);
    EXPECT_TRUE(callback.calls.empty());
    ::SetDlgItemTextW(box, IDC_MC_GROUP, L"239.7.7.8");
    ::SetDlgItemTextW(box, IDC_MC_PORT, L"6200");
    ::SetDlgItemTextW(box, IDC_MC_NAME, L"lobby");
    ::SetDlgItemTextW(box, IDC_MC_CHANNEL, L"2");
    Press(box, IDC_MC_START);
    // The reception has to be switched on before the three joins, each of which has its own code.
    const int joined[] = {kMulticastReceive, kMulticastJoin0, kMulticastJoin1, kMulticastJoin2};
    ASSERT_EQ(callback.calls.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(callback.calls[i].slot, 4);
        EXPECT_EQ(callback.calls[i].code, joined[i]);
        // One value with two meanings: for kMulticastReceive it is 1 for on, and for the joins it
        // is the channel counted from 0, so the typed "2" becomes 1.
        EXPECT_EQ(callback.calls[i].value, 1);  // the reception on; the joins for the second cell
    }
    EXPECT_STREQ(callback.calls[1].descriptor.text, "lobby");
    // The announcements are expected on the typed port plus one, 6201, and the media on 6200
    // itself.
    EXPECT_EQ(callback.calls[1].descriptor.announce.port, 6201);
    EXPECT_EQ(callback.calls[2].descriptor.media.port, 6200);

    // Another stream's name names nothing; the one joined names channel 2.
    char other[kChannelNameBytes] = "hall", lobby[kChannelNameBytes] = "lobby";
    // The foreign name comes first: if the viewer took whatever name arrives, the channel would
    // end up as "hall" or be named too early.
    Lib().CMultiViewer_SetInfo(viewer, MV_STREAM_NAME, 0, 0, other, "");
    Lib().CMultiViewer_SetInfo(viewer, MV_STREAM_NAME, 0, 0, lobby, "");
    const COLORREF colours[2] = {RGB(0, 0, 255), RGB(0, 160, 0)};
    for (int channel = 0; channel < 2; ++channel) {
        Frame frame(32, 24, colours[channel], colours[channel]);
        Lib().CMultiViewer_SendVideoData(viewer, channel, &frame.header, frame.pixels.data(), nullptr, 0, nullptr, 0,
                                         0);
    }
    Pump();
    wchar_t text[64] = {};
    ::GetWindowTextW(window, text, 64);
    // The window text names the channel as the user counts it, from 1, with the name from the
    // announcement that matched the joined stream.
    EXPECT_STREQ(text, L"Channel 2: lobby");

    callback.calls.clear();
    ::CheckDlgButton(box, IDC_MC_AUDIO, BST_UNCHECKED);
    Press(box, IDC_MC_STOP);
    // With audio unticked, two leaves are sent instead of three: Stop follows the ticks as they
    // stand when it is pressed.
    ASSERT_EQ(callback.calls.size(), 2u);
    EXPECT_EQ(callback.calls[0].code, kMulticastLeave0);
    EXPECT_EQ(callback.calls[1].code, kMulticastLeave1);
    callback.calls.clear();
    Press(box, IDC_MC_END_RECEPTION);
    // Leaving a group keeps the reception itself running; this button switches it off, with the
    // same code as at the start and a value of 0.
    ASSERT_EQ(callback.calls.size(), 1u);
    EXPECT_EQ(callback.calls[0].code, kMulticastReceive);
    EXPECT_EQ(callback.calls[0].value, 0);
    Lib().CMultiViewer_Close(viewer);
    EXPECT_FALSE(::IsWindow(box));
    Lib().CMultiViewer_Destroy(viewer);
}

// The update item opens the update window: its check hands back the descriptor the control gave
// (whose password it never shows), its start the report of that check, and it follows what the
// library reports.
TEST_F(ViewerTest, TheUpdateWindowChecksStartsAndFollowsTheReports) {
    updater::UpdateServerDescriptor server{};
    std::strcpy(server.host, "ftp.example.org");
    server.port = 2121;
    std::strcpy(server.userName, "maker");
    std::strcpy(server.password, "secret");
    // Handed over before the window is opened, which then shows this server as the page's own.
    Info(VI_UPDATE_SERVER, 1, &server);
    const int items[] = {kItemUpdate};
    Info(VI_TOOLBAR, 1, items);
    Pump(60);
    Click(window_, Button(0));
    Pump(100);
    HWND box = FindBox(L"Online update");
    ASSERT_TRUE(box);
    EXPECT_EQ(ItemText(box, IDC_UP_SERVER), L"Update server: ftp.example.org:2121 (this page's)");
    // Walks through all the direct children of the box, labels and edit fields alike, so the
    // password is looked for in each text and not only in the server line.
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[256] = {};
        ::GetWindowTextW(child, text, 256);
        EXPECT_EQ(std::wstring(text).find(L"secret"), std::wstring::npos) << "the password is shown";
    }
    // Nothing can be started before a check has found an update.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(box, IDC_UP_START)));

    callback_.calls.clear();
    Press(box, IDC_UP_CHECK);
    Pump(100);
    ASSERT_EQ(callback_.calls.size(), 1u);
    EXPECT_EQ(callback_.calls[0].code, kNotifyUpdateCheck);
    EXPECT_EQ(callback_.calls[0].value, 1);
    EXPECT_STREQ(callback_.calls[0].server.host, "ftp.example.org");
    // The password is left out of what is shown but must reach the control, which needs it to log
    // on to the server.
    EXPECT_STREQ(callback_.calls[0].server.password, "secret");
    // The check is now running, so it can be stopped.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(box, IDC_UP_STOP)));

    // A control without the update library takes no check, and the window says so.
    callback_.answer = FALSE;
    Press(box, IDC_UP_CHECK);
    Pump(100);
    callback_.answer = TRUE;
    EXPECT_EQ(ItemText(box, IDC_UP_STATUS), L"The online update is not available: its library is missing.");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(box, IDC_UP_STOP)));

    updater::UpdateReport found{};
    // The record states its own size, which the window compares before it reads the rest.
    found.size = sizeof found;
    found.state = updater::UpdateState::Available;
    found.version = 9;
    found.fileCount = 2;
    found.totalBytes = 3 * 1024;
    Info(VI_UPDATE_RESULT, 1, &found);
    Pump(100);
    // 3 * 1024 bytes show as 3 KB. An available update is also what enables Start, as checked
    // next.
    EXPECT_EQ(ItemText(box, IDC_UP_STATUS), L"Version 9 is available: 2 files, 3 KB.");
    ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(box, IDC_UP_START)));

    callback_.calls.clear();
    Press(box, IDC_UP_START);
    Pump(100);
    ASSERT_EQ(callback_.calls.size(), 1u);
    EXPECT_EQ(callback_.calls[0].code, kNotifyUpdateStart);
    EXPECT_EQ(callback_.calls[0].value, 1);
    // The start carries the report that was shown, so the control can tell which version the user
    // agreed to.
    EXPECT_EQ(callback_.calls[0].report.version, 9);

    updater::UpdateProgress progress{};
    progress.size = sizeof progress;
    progress.phase = updater::UpdatePhase::Downloading;
    progress.fileCount = 2;
    // Half of the 3072 bytes, so the bar stands at 50. The text rounds 1.5 KB up to 2, and the
    // file index left at 0 is shown as file 1.
    progress.doneBytes = 1536;
    progress.totalBytes = 3 * 1024;
    Info(VI_UPDATE_PROGRESS, 1, &progress);
    Pump(100);
    EXPECT_EQ(ItemText(box, IDC_UP_STATUS), L"Downloading file 1 of 2: 2 KB of 3 KB");
    EXPECT_EQ(::SendDlgItemMessageW(box, IDC_UP_PROGRESS, PBM_GETPOS, 0, 0), 50);
    // A record of another size is not taken.
    progress.size = 4;
    progress.doneBytes = 0;
    Info(VI_UPDATE_PROGRESS, 1, &progress);
    Pump(100);
    EXPECT_EQ(::SendDlgItemMessageW(box, IDC_UP_PROGRESS, PBM_GETPOS, 0, 0), 50);

    // Version and file count are still filled in from before; the state alone must decide that
    // there is nothing to start.
    found.state = updater::UpdateState::BadSignature;
    Info(VI_UPDATE_RESULT, 1, &found);
    Pump(100);
    EXPECT_EQ(ItemText(box, IDC_UP_STATUS), L"The update's signature does not verify. Nothing was installed.");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(box, IDC_UP_START)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(box, IDC_UP_STOP)));
    // Closes the box before the fixture closes the viewer.
    Press(box, IDCANCEL);
    Pump(60);
}

}  // namespace
