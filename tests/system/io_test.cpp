// Inputs and outputs end to end: the page's I/O methods through IDispatch against the development
// server, whose pins, output hold and `output` lines answer them, and the events its I/O records
// raise on the user-interface thread.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "page_fixture.h"

namespace systemtest {
namespace {

// Client rectangles are left, top, right, bottom, so this one is 360 by 300. The second client of
// a test gets {380, 10, 740, 310}, the same size and 10 pixels to the right, which keeps two
// controls side by side in the one window.
constexpr RECT kArea{10, 10, 370, 310};

// Each OutControlTime the control fired: granted, seconds.
struct HoldSeen {
    bool granted;
    // For a client that is refused, this is how long it has to wait, which the tests expect to be
    // above 0.
    int seconds;
};

// Each test gets a fresh server. Tests act on the control through Play and Call, then check both
// ends: the events kept by the Recorder and the lines the server logged, which Keep collects and
// Printed and Count look up. Because events come through the message loop of the test's own
// thread, waits go through Pump and never through a plain sleep.
class IOTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        devserver::Options options;
        options.outputHoldMs = 4000;
        server = StartServer(options, [this](const std::string& line) { Keep("", line); });
    }

    // Keeps a line if it begins with "output" or "saved io-mask" (rfind with position 0 tests only
    // the start) and drops the rest. The hold's own lines pass too: "output-hold released" from
    // the second server is stored as "other output-hold released". The prefix is what tells two
    // servers' equal lines apart. The lock lets the server log from another thread while a test
    // reads.
    void Keep(const std::string& server, const std::string& line) {
        if (line.rfind("output", 0) != 0 && line.rfind("saved io-mask", 0) != 0) return;
        std::lock_guard lock(linesLock);
        lines.push_back(server + line);
    }
    // Matches the whole stored line, prefix included, and looks at all that was logged since the
    // test began. A line from an earlier step therefore still answers true; where the same line is
    // expected again, use Count.
    bool Printed(const std::string& line) {
        std::lock_guard lock(linesLock);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Tells the repeats of a line apart: the forced-output test waits for the first, second and
    // third "output 1 1 on" by number.
    int Count(const std::string& line) {
        std::lock_guard lock(linesLock);
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    // Brings one client up to playing: embeds a signed-in control in the shared window, connects
    // it to `server` and pumps messages until OnPlay. The expectations here do not stop the test,
    // so a container comes back even when no OnPlay came. Call it once for each client, with a
    // rectangle of its own if there are two.
    std::unique_ptr<host::ControlContainer> Play(Recorder& recorder, std::vector<HoldSeen>& holds,
                                                 const RECT& area = kArea) {
        // Made by the first client and reused by the next, so both controls live in one parent.
        if (!window) window.emplace();
        // Set before the control exists, so that no early OutControlTime is lost. The vector is
        // captured by reference and must outlive the events, which is why tests declare it before
        // the container.
        recorder.onEvent = [&holds](const host::EventCall& call) {
            if (call.Name() != L"OutControlTime") return;
            holds.push_back({V_BOOL(&call.Arg(0)) != VARIANT_FALSE, V_I4(&call.Arg(1))});
        };
        auto container = EmbedSignedIn(recorder, window->Hwnd(), area, *server);
        EXPECT_EQ(Call(*container, L"Connect"), -1);
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
        return container;
    }

    // Calls a method that answers with a string. The numeric result is dropped and the text starts
    // empty, so a call that yields no text reads as "".
    static std::wstring Text(host::ControlContainer& c, const wchar_t* name, std::vector<int32_t> args) {
        std::wstring text;
        Call(c, name, std::move(args), &text);
        return text;
    }

    std::unique_ptr<devserver::DevServer> server;
    // Empty until a test needs a window; an optional so that it is built after SetUp and only
    // once.
    std::optional<TestWindow> window;
    std::mutex linesLock;
    // Guarded by linesLock; go through Keep, Printed and Count.
    std::vector<std::string> lines;
};

TEST_F(IOTest, PinCountsAndNamesComeFromTheServer) {
    Recorder recorder;
    std::vector<HoldSeen> holds;
    auto c = Play(recorder, holds);
    // The yes of these methods is -1, the value of VARIANT_TRUE, not 1.
    EXPECT_EQ(Call(*c, L"InputDevice"), -1);
    EXPECT_EQ(Call(*c, L"OutputDevice"), -1);
    EXPECT_EQ(Call(*c, L"GetModuleCnt"), 2);
    EXPECT_EQ(Call(*c, L"GetPinCnt", {0}), 4);
    EXPECT_EQ(Call(*c, L"GetPinCnt", {1}), 2);
    // Modules count from 0 and there are two, so module 2 does not exist; the answer is a count of
    // 0.
    EXPECT_EQ(Call(*c, L"GetPinCnt", {2}), 0);
    // Names number the pins through all modules from 1: module 0 has 4 outputs, so pin 1 of module
    // 1 is 4 + 1 + 1 = 6.
    EXPECT_EQ(Text(*c, L"GetOutPinName", {1, 1}), L"Output 6");
    EXPECT_EQ(Text(*c, L"GetInputPinName", {0, 0}), L"Input 1");
    // Module 0 has input pins 0 to 3; pin 4 is one past the last and has an empty name.
    EXPECT_EQ(Text(*c, L"GetInputPinName", {0, 4}), L"");
    // Here -1 is the refusal and 0 the success, the reverse of TriggerOutPin.
    EXPECT_EQ(Call(*c, L"SetDVRInputActive", {2, 1, 0, 0}), -1);  // no third module
    EXPECT_EQ(Call(*c, L"IOMonitor", {0}), -1);
    EXPECT_EQ(c->Close(), 0u);
}

// Follows the one hold on the outputs from client to client: the first takes it and pulses an
// output, the second asks and is told to wait, and the first's release passes it on.
TEST_F(IOTest, AnOutputIsTakenForcedAndReleasedWhileASecondClientWaits) {
    Recorder first, second;
    std::vector<HoldSeen> firstHolds, secondHolds;
    auto holder = Play(first, firstHolds);
    auto waiter = Play(second, secondHolds, RECT{380, 10, 740, 310});

    ASSERT_EQ(Call(*holder, L"ActivePTZ"), -1);  // the PTZ hold is a separate one
    ASSERT_EQ(Call(*holder, L"InActivePTZ"), -1);
    ASSERT_EQ(Call(*holder, L"ActiveOUT"), -1);
    // The grant arrives as an event after ActiveOUT has returned. The test for empty must come
    // first, since back() on an empty vector is undefined.
    ASSERT_TRUE(Pump(4000, [&] { return !firstHolds.empty() && firstHolds.back().granted; })) << "no grant";
    EXPECT_TRUE(server->OutputHolder().has_value());

    // The pulse of a triggered output, and the states the server reports back.
    EXPECT_EQ(Call(*holder, L"TriggerOutPin", {1, 1}), -1);
    // A trigger is a pulse, so both the switching on and the switching off have to be logged.
    EXPECT_TRUE(Pump(4000, [&] { return Printed("output 1 1 on") && Printed("output 1 1 off"); }));
    EXPECT_TRUE(Pump(4000, [&] { return first.Has(L"OutputPinStatusChange"); }));
    EXPECT_EQ(Call(*holder, L"TriggerOutPin", {1, 2}), 0);  // module 1 has two outputs

    // The second client is told how long it waits, and its commands are refused meanwhile.
    ASSERT_EQ(Call(*waiter, L"ActiveOUT"), -1);
    ASSERT_TRUE(Pump(4000, [&] { return !secondHolds.empty(); })) << "the wait was not reported";
    EXPECT_FALSE(secondHolds.back().granted);
    EXPECT_GT(secondHolds.back().seconds, 0);
    EXPECT_EQ(Call(*waiter, L"TriggerOutPin", {0, 0}), 0);
    // The same line is awaited further down once this client holds the outputs. Its absence here
    // is what makes that later wait prove something.
    EXPECT_FALSE(Printed("output 0 0 on"));

    // Released, the outputs go to the one still asking.
    EXPECT_EQ(Call(*holder, L"InActiveOUT"), -1);
    // The waiter does not ask again: its one ActiveOUT stands until the hold is free. The vector
    // is known to be filled from the wait reported above.
    EXPECT_TRUE(Pump(4000, [&] { return secondHolds.back().granted; })) << "the waiter was not handed the outputs";
    EXPECT_EQ(Call(*waiter, L"TriggerOutPin", {0, 0}), -1);
    EXPECT_TRUE(Pump(4000, [&] { return Printed("output 0 0 on"); }));
    EXPECT_EQ(Call(*waiter, L"InActiveOUT"), -1);
    // The server learns of the release a little after the call returns, hence a wait and not a
    // plain check.
    EXPECT_TRUE(Pump(3000, [&] { return !server->OutputHolder().has_value(); }));

    // Events must come on the thread that made the control, which is the one running this test.
    for (const Heard& h : first.heard)
        EXPECT_EQ(h.thread, ::GetCurrentThreadId()) << h.name;
    EXPECT_EQ(waiter->Close(), 0u);
    EXPECT_EQ(holder->Close(), 0u);
}

TEST_F(IOTest, RecordsRaiseTheirEventsInOrderAndAMalformedOneIsDropped) {
    Recorder recorder;
    std::vector<HoldSeen> holds;
    auto c = Play(recorder, holds);
    ASSERT_EQ(Call(*c, L"StartIODetect", {-1}), -1);  // subscribes the I/O status records
    // Nothing visible tells that the subscription has reached the server, so this waits a fixed
    // time; a record applied sooner could find no subscriber.
    Pump(300);

    // An input disabled: the server answers with its enable masks.
    EXPECT_EQ(Call(*c, L"SetDVRInputActive", {0, 0x7, 0, 0}), 0);
    // The masks raise 32 events of each kind, although the server has only 4 + 2 pins, so the
    // count does not follow the number of pins.
    ASSERT_TRUE(Pump(4000, [&] { return recorder.Count(L"OutputPinActiveChange") == 32; }));
    // Read without a wait: the input events have to be in by the time the last output event is.
    EXPECT_EQ(recorder.Count(L"InputPinActiveChange"), 32);
    EXPECT_FALSE(server->InputActive(0, 3));

    server->Apply(*devserver::ParseIncident("status 9 0100000001000000"));
    // Sits between two good records on purpose. It must raise nothing and must not keep the next
    // one from being handled.
    server->Apply(*devserver::ParseIncident("status 99 01"));  // a type of no table
    server->Apply(*devserver::ParseIncident("status 8 000000000100000001000000"));
    // Waiting for the event of the last record is enough, as the records are handled in the order
    // they were applied.
    ASSERT_TRUE(Pump(4000, [&] { return recorder.Has(L"IOMonitorActiveChange"); }));
    std::vector<std::wstring> names;
    // Picks out the two events under test; the 64 pin events from the masks are in the same list.
    for (const Heard& h : recorder.heard)
        if (h.name == L"ScheduleActiveChange" || h.name == L"IOMonitorActiveChange") names.push_back(h.text);
    EXPECT_EQ(names.size(), 2u);
    // The count is only an expectation, so this check keeps a wrong one from indexing past the
    // end.
    if (names.size() == 2) {
        // Only the start of the text is compared, so the event's further arguments may vary.
        EXPECT_EQ(names[0].rfind(L"ScheduleActiveChange(Value=1", 0), 0u) << names[0];
        EXPECT_EQ(names[1].rfind(L"IOMonitorActiveChange(Value=1", 0), 0u) << names[1];
    }
    for (const Heard& h : recorder.heard)
        EXPECT_EQ(h.thread, ::GetCurrentThreadId()) << h.name;
    EXPECT_EQ(c->Close(), 0u);
}

// One control plays from `server` and reaches the outputs of `other` through an I/O link. Both
// servers have the same pins, so the tests of each one's state show where a command went.
TEST_F(IOTest, AnIOLinkWorksTheOutputsOfASecondServer) {
    // The prefix marks this server's lines, so "other output 0 2 on" cannot be taken for a line of
    // the first server.
    auto other = StartServer({}, [this](const std::string& line) { Keep("other ", line); });
    Recorder recorder;
    std::vector<HoldSeen> holds;
    auto c = Play(recorder, holds);

    const int32_t index = IOConnectTo(*c, *other);
    ASSERT_GE(index, 0);
    // The link comes up after IOConnectTo has returned its index, so the module count is polled
    // until it reads 2.
    ASSERT_TRUE(Pump(5000, [&] { return Call(*c, L"IOGetModuleCnt", {index}) == 2; }));
    EXPECT_EQ(Call(*c, L"IOGetOutPinCnt", {index, 0}), 4);
    // Module 1, pin 0: after the 4 outputs of module 0 this is number 5.
    EXPECT_EQ(Text(*c, L"IOGetOutPinName", {index, 1, 0}), L"Output 5");

    // A client of that server holds its outputs: the link's command is refused meanwhile.
    Recorder holderEvents;
    std::vector<HoldSeen> holderHolds;
    if (!window) window.emplace();
    // Play always connects to `server`, so the client of the other server is put together by hand,
    // with the same handler and the same wait for OnPlay.
    holderEvents.onEvent = [&holderHolds](const host::EventCall& call) {
        if (call.Name() == L"OutControlTime")
            holderHolds.push_back({V_BOOL(&call.Arg(0)) != VARIANT_FALSE, V_I4(&call.Arg(1))});
    };
    auto holder = EmbedSignedIn(holderEvents, window->Hwnd(), RECT{380, 10, 740, 310}, *other);
    ASSERT_EQ(Call(*holder, L"Connect"), -1);
    ASSERT_TRUE(Pump(10000, [&] { return holderEvents.Has(L"OnPlay"); }));
    ASSERT_EQ(Call(*holder, L"ActiveOUT"), -1);
    ASSERT_TRUE(Pump(4000, [&] { return !holderHolds.empty() && holderHolds.back().granted; })) << "no grant";
    // IOSetOutPin answers 0 when refused and 1 when accepted, not the -1 of TriggerOutPin.
    EXPECT_EQ(Call(*c, L"IOSetOutPin", {index, 0, 2}), 0);
    EXPECT_FALSE(other->OutputOn(0, 2));

    // Its disconnect gives the hold back over its link before the link ends, and the outputs are free.
    EXPECT_EQ(Call(*holder, L"Disconnect"), -1);
    // There is no Pump here: the release has to be logged by the time Disconnect returns.
    EXPECT_TRUE(Printed("other output-hold released"));
    EXPECT_EQ(Call(*c, L"IOSetOutPin", {index, 0, 2}), 1);
    EXPECT_TRUE(Pump(4000, [&] { return Printed("other output 0 2 on"); }));
    EXPECT_TRUE(other->OutputOn(0, 2));
    // The first server has an output 0 2 as well, and it must not have moved.
    EXPECT_FALSE(server->OutputOn(0, 2));
    EXPECT_EQ(holder->Close(), 0u);
    EXPECT_EQ(Call(*c, L"IODisconnect", {index}), -1);
    EXPECT_EQ(c->Close(), 0u);
}

// The I/O control dialog's controls (its template's ids).
constexpr int kHoldButton = 420, kForceButton = 424, kResetButton = 274, kCountDown = 419, kPinTree = 416;

// A pause for screenshots, when asked for. The script's ticks that come during it find it pausing.
bool pausing = false;
// Returns at once unless the variable is set; its value is taken as milliseconds. Pump keeps
// dispatching messages, so a script can be entered again during the pause, and `pausing` turns
// those ticks away.
void PauseForScreenshot() {
    const char* pause = std::getenv("OMBRIX_SCREENSHOT_PAUSE");
    if (!pause) return;
    pausing = true;
    Pump(static_cast<DWORD>(std::atoi(pause)));
    pausing = false;
}

// The tree item whose data is `data`, depth first.
HTREEITEM FindItem(HWND tree, HTREEITEM from, LPARAM data) {
    for (HTREEITEM item = from; item; item = TreeView_GetNextSibling(tree, item)) {
        TVITEMW tv{};
        tv.mask = TVIF_PARAM | TVIF_HANDLE;
        tv.hItem = item;
        if (TreeView_GetItem(tree, &tv) && tv.lParam == data) return item;
        if (HTREEITEM child = FindItem(tree, TreeView_GetChild(tree, item), data)) return child;
    }
    return nullptr;
}

TEST_F(IOTest, AnOutputIsTakenForcedAndReleasedFromTheDialog) {
    Recorder recorder;
    std::vector<HoldSeen> holds;
    auto c = Play(recorder, holds);

    // The I/O menu of SetInfo 107 tracks modally: its items are read and it is closed from the loop.
    std::optional<bool> dialogItem, visualItem;
    {
        // A script runs from the message loop while a modal call blocks the test below. It returns
        // false to be called again and true when it is done.
        Script look([&] {
            if (pausing) return false;
            // #32768 is the window class Windows gives to menus, as #32770 is that of dialogs.
            HWND menu = ::FindWindowW(L"#32768", nullptr);
            if (!menu || !::IsWindowVisible(menu)) return false;
            auto items = reinterpret_cast<HMENU>(::SendMessageW(menu, MN_GETHMENU, 0, 0));
            // An item that is not in the menu counts as greyed: GetMenuState then returns -1,
            // which has every bit set, MF_GRAYED among them.
            dialogItem = (::GetMenuState(items, 241, MF_BYCOMMAND) & MF_GRAYED) == 0;
            visualItem = (::GetMenuState(items, 2217, MF_BYCOMMAND) & MF_GRAYED) == 0;
            PauseForScreenshot();
            ::EndMenu();
            return true;
        });
        // All five arguments are integers; the vector zeroes its elements, so the four after 107
        // are 0.
        std::vector<VARIANT> args(5);
        V_VT(&args[0]) = VT_I4;
        V_I4(&args[0]) = 107;
        for (size_t i = 1; i < args.size(); ++i)
            V_VT(&args[i]) = VT_I4;
        // Does not return until the menu is closed, which the script above does.
        CallWith(*c, L"SetInfo", std::move(args));
    }
    ASSERT_TRUE(dialogItem.has_value()) << "no I/O menu";
    EXPECT_TRUE(*dialogItem);
    EXPECT_TRUE(*visualItem);  // the server has regions for camera 0

    // Module 1's second output (pin 1): pin << 24 | module << 16 | 1.
    constexpr LPARAM kOutput = 1 << 24 | 1 << 16 | 1;
    int phase = 0;
    // Both start at the value that fails the test, so a script that never gets to read them cannot
    // pass.
    bool forceBeforeHold = true, resetShown = false;
    std::wstring countDown, afterStop;
    // IOControlX blocks until the dialog ends, so the dialog is worked in phases from its own
    // message loop. A phase first checks that the last step has taken effect, returns false if
    // not, and otherwise acts once and moves on.
    Script drive([&] {
        if (pausing) return false;
        HWND dialog = ::FindWindowW(L"#32770", L"I/O Control");
        if (!dialog || !::IsWindowVisible(dialog)) return false;
        HWND tree = ::GetDlgItem(dialog, kPinTree);
        HWND force = ::GetDlgItem(dialog, kForceButton);
        switch (phase) {
            case 0: {
                HTREEITEM item = FindItem(tree, TreeView_GetRoot(tree), kOutput);
                if (!item) return false;
                TreeView_SelectItem(tree, item);
                // Has to be read before the hold button is clicked, as the grant is what enables
                // the force button.
                forceBeforeHold = ::IsWindowEnabled(force);
                resetShown = ::IsWindowVisible(::GetDlgItem(dialog, kResetButton));
                ::SendMessageW(::GetDlgItem(dialog, kHoldButton), BM_CLICK, 0, 0);
                ++phase;
                return false;
            }
            case 1:
                if (!::IsWindowEnabled(force)) return false;  // not granted yet
                countDown = TextOf(::GetDlgItem(dialog, kCountDown));
                PauseForScreenshot();
                ::SendMessageW(force, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
                // Press and release are separate phases because the output stays on for as long as
                // the button is down.
                ++phase;
                return false;
            case 2:
                if (!Printed("output 1 1 on")) return false;
                ::SendMessageW(force, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
                ++phase;
                return false;
            case 3:
                if (!Printed("output 1 1 off")) return false;
                ::SendMessageW(::GetDlgItem(dialog, kHoldButton), BM_CLICK, 0, 0);
                // The same button gives the hold back on its second click.
                ++phase;
                return false;
            case 4:
                if (server->OutputHolder().has_value()) return false;
                // Read only after the server has no holder any more, when the count-down must be
                // back at 0.
                afterStop = TextOf(::GetDlgItem(dialog, kCountDown));
                ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                ++phase;
                return true;
        }
        return true;
    });
    // Blocks here while the script runs; cancelling the dialog in phase 4 lets it return.
    EXPECT_EQ(Call(*c, L"IOControlX"), -1);
    EXPECT_EQ(phase, 5) << "the dialog's steps stopped at " << phase;
    EXPECT_FALSE(forceBeforeHold) << "force was offered before the outputs were held";
    EXPECT_TRUE(resetShown);
    EXPECT_EQ(countDown.size(), 4u) << "the count-down read \"" << std::string(countDown.begin(), countDown.end())
                                    << "\"";
    EXPECT_EQ(afterStop, L"0");
    EXPECT_EQ(c->Close(), 0u);
}

TEST_F(IOTest, TheDialogClosesWhenTheServerCloses) {
    Recorder recorder;
    std::vector<HoldSeen> holds;
    auto c = Play(recorder, holds);
    bool stopped = false;
    Script stop([&] {
        HWND dialog = ::FindWindowW(L"#32770", L"I/O Control");
        if (!dialog || !::IsWindowVisible(dialog)) return false;
        server->Stop();
        stopped = true;
        return true;
    });
    // Returns once the dialog is gone: nothing else closes it.
    EXPECT_EQ(Call(*c, L"IOControlX"), -1);
    EXPECT_TRUE(stopped);
    // The event may have come while the dialog was still running its loop, so it is looked for
    // first and waited for only if absent.
    EXPECT_TRUE(recorder.Has(L"OnServerClose") || Pump(3000, [&] { return recorder.Has(L"OnServerClose"); }));
    EXPECT_EQ(c->Close(), 0u);
}

TEST_F(IOTest, TheDialogIsRefusedBeforePlay) {
    Recorder recorder;
    if (!window) window.emplace();
    // Play would connect, so the control is embedded directly and never connected. The 0 also
    // shows that no dialog opened, since an open one would block the call.
    auto c = EmbedSignedIn(recorder, window->Hwnd(), kArea, *server);
    EXPECT_EQ(Call(*c, L"IOControlX"), 0);
    EXPECT_EQ(c->Close(), 0u);
}

// The settings dialog's controls and the I/O control dialog's others.
constexpr int kSettingsButton = 300, kAlarmTree = 421, kSettingsTree = 4002, kApply = 4001;
constexpr wchar_t kSettingsCaption[] = L"I/O Enable/Disable Settings";

// A script that has not finished in time ends the dialogs it drives, so that a fault fails the test
// rather than hanging it.
bool OutOfTime(DWORD started) {
    if (::GetTickCount() - started < 20000) return false;
    if (HWND open = FindDialog([](HWND) { return true; })) ::PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
    return true;
}

// Null while the dialog does not exist or is not shown yet, so scripts can use it as their "not
// ready" test.
HWND IODialogWindow() {
    HWND dialog = ::FindWindowW(L"#32770", L"I/O Control");
    return dialog && ::IsWindowVisible(dialog) ? dialog : nullptr;
}

HWND SettingsDialog() {
    return FindDialog([](HWND h) { return TextOf(h) == kSettingsCaption && ::GetDlgItem(h, kSettingsTree); });
}

// A message box over the settings: its caption is theirs, and it has no tree.
HWND SettingsMessage() {
    return FindDialog([](HWND h) { return TextOf(h) == kSettingsCaption && !::GetDlgItem(h, kSettingsTree); });
}

// The tree keeps the check box as a state image number in bits 12 to 15: 0x1000 gives 1,
// unchecked, and 0x2000 gives 2, checked. 0 means the item has no check box.
int CheckOf(HWND tree, HTREEITEM item) {
    return static_cast<int>((TreeView_GetItemState(tree, item, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) >> 12);
}

// A click on the check box of a tree item: left of its picture, which is left of its label. False
// while the tree has not laid the item out yet.
bool ClickCheck(HWND tree, HTREEITEM item) {
    TreeView_Expand(tree, TreeView_GetParent(tree, item), TVE_EXPAND);  // a module's pins start folded
    RECT label{};
    if (!TreeView_GetItemRect(tree, item, &label, TRUE) || !::IsWindowVisible(tree)) return false;
    TVHITTESTINFO hit{};
    // Steps left over the 16 pixel picture and 8 more into the check box: a label starting at 60
    // is clicked at x = 36.
    hit.pt = {label.left - 16 - 8, (label.top + label.bottom) / 2};
    // Asks the tree what lies at that point and clicks only if it is this item's check box, since
    // a click elsewhere would merely select.
    if (TreeView_HitTest(tree, &hit) != item || !(hit.flags & TVHT_ONITEMSTATEICON)) return false;
    ::SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hit.pt.x, hit.pt.y));
    ::SendMessageW(tree, WM_LBUTTONUP, 0, MAKELPARAM(hit.pt.x, hit.pt.y));
    return true;
}

// Input pin 1 of module 0 in the settings tree (module << 16 | pin; the inputs come first) and in
// the I/O tree (pin << 24 | module << 16 | 2).
constexpr LPARAM kSettingsInput = 1;
constexpr LPARAM kTreeInput = 1 << 24 | 2;

TEST_F(IOTest, APinDisabledInTheSettingsIsSavedAndComesBackDimmedAfterANewLogin) {
    Recorder recorder;
    std::vector<HoldSeen> holds;
    auto c = Play(recorder, holds);
    const DWORD started = ::GetTickCount();
    int phase = 0;
    int checkAfterClick = -1;
    // Start at the failing values, as does checkAfterClick, so the expectations hold only if the
    // script has read the real ones.
    bool applyOffered = false, applyBefore = true;
    Script drive([&] {
        if (OutOfTime(started)) return false;
        if (pausing) return false;
        HWND dialog = IODialogWindow();
        if (!dialog) return false;
        switch (phase) {
            case 0:
                if (!::IsWindowEnabled(::GetDlgItem(dialog, kSettingsButton))) return false;
                Press(dialog, kSettingsButton);
                ++phase;
                return false;
            case 1: {
                HWND settings = SettingsDialog();
                if (!settings) return false;
                HWND tree = ::GetDlgItem(settings, kSettingsTree);
                HTREEITEM item = FindItem(tree, TreeView_GetRoot(tree), kSettingsInput);
                if (!item) return false;
                // Taken before the click, which is what should make the button available.
                applyBefore = ::IsWindowEnabled(::GetDlgItem(settings, kApply));
                if (!ClickCheck(tree, item)) return false;
                checkAfterClick = CheckOf(tree, item);
                applyOffered = ::IsWindowEnabled(::GetDlgItem(settings, kApply));
                PauseForScreenshot();
                Press(settings, kApply);
                ++phase;
                return false;
            }
            case 2:
                // The settings are closed only after the server has logged the save, so that
                // closing cannot overtake it.
                if (!Printed("saved io-mask")) return false;
                ::PostMessageW(SettingsDialog(), WM_COMMAND, IDCANCEL, 0);
                ++phase;
                return false;
            case 3:
                // The settings lie over the I/O dialog and have to be gone before that one is
                // cancelled.
                if (SettingsDialog()) return false;
                ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                ++phase;
                return true;
        }
        return true;
    });
    EXPECT_EQ(Call(*c, L"IOControlX"), -1);
    ASSERT_EQ(phase, 4) << "the settings' steps stopped at " << phase;
    EXPECT_FALSE(applyBefore);
    EXPECT_EQ(checkAfterClick, 1) << "the pin was not unchecked";
    EXPECT_TRUE(applyOffered);
    EXPECT_FALSE(server->InputEnabled(0, 1));
    // The neighbouring pin shows that only the unchecked one was changed.
    EXPECT_TRUE(server->InputEnabled(0, 0));

    // A new login reads the pins' enabling from the server.
    EXPECT_EQ(Call(*c, L"Disconnect"), -1);
    EXPECT_EQ(Call(*c, L"Connect"), -1);
    // The first login has already left one OnPlay in the record, so the second is told by the
    // count.
    ASSERT_TRUE(Pump(10000, [&] { return recorder.Count(L"OnPlay") == 2; })) << "no second OnPlay";
    std::optional<bool> dimmed, otherDimmed;
    Script look([&] {
        HWND dialog = IODialogWindow();
        if (!dialog) return false;
        HWND tree = ::GetDlgItem(dialog, kPinTree);
        HTREEITEM item = FindItem(tree, TreeView_GetRoot(tree), kTreeInput);
        HTREEITEM other = FindItem(tree, TreeView_GetRoot(tree), 2);  // input 0 of module 0
        if (!item || !other) return false;
        // TVIS_CUT is the state in which a tree draws an item's picture dimmed.
        dimmed = (TreeView_GetItemState(tree, item, TVIS_CUT) & TVIS_CUT) != 0;
        // Set in the same tick as `dimmed`, so checking that one for a value covers both.
        otherDimmed = (TreeView_GetItemState(tree, other, TVIS_CUT) & TVIS_CUT) != 0;
        ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    EXPECT_EQ(Call(*c, L"IOControlX"), -1);
    ASSERT_TRUE(dimmed.has_value()) << "no pin in the I/O tree";
    EXPECT_TRUE(*dimmed);
    EXPECT_FALSE(*otherDimmed);
    EXPECT_EQ(c->Close(), 0u);
}

// The hold button's click as the dialog hears it, without a mouse press that takes the capture.
void ClickHold(HWND dialog) {
    HWND hold = ::GetDlgItem(dialog, kHoldButton);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kHoldButton, BN_CLICKED), reinterpret_cast<LPARAM>(hold));
}

// Ends a press in three ways without a button-up message: the capture is taken away, the hold is
// given back, and the page disconnects. Each time the server must log the output going off again.
TEST_F(IOTest, AForcedOutputIsLetGoOfHoweverThePressEnds) {
    Recorder recorder;
    std::vector<HoldSeen> holds;
    auto c = Play(recorder, holds);
    // Module 1's outputs 1 (forced) and 0 (selected meanwhile).
    constexpr LPARAM kOutput = 1 << 24 | 1 << 16 | 1, kOtherOutput = 1 << 16 | 1;
    const DWORD started = ::GetTickCount();
    int phase = 0;
    // Disconnect is called from within a tick and may let further ticks in before it returns;
    // `calling` stops them from running the same phase again. `late` records that the time limit
    // was hit.
    bool late = false, calling = false;
    Script drive([&] {
        // The comma sets `late` and then returns false, so the ticks go on and close what is still
        // open.
        if (OutOfTime(started)) return late = true, false;
        HWND dialog = IODialogWindow();
        if (!dialog || calling) return false;
        HWND tree = ::GetDlgItem(dialog, kPinTree);
        HWND force = ::GetDlgItem(dialog, kForceButton);
        const auto select = [&](LPARAM data) {
            HTREEITEM item = FindItem(tree, TreeView_GetRoot(tree), data);
            if (item) TreeView_SelectItem(tree, item);
            return item != nullptr;
        };
        const auto press = [&] { ::SendMessageW(force, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); };
        switch (phase) {
            case 0:
                if (!select(kOutput)) return false;
                ClickHold(dialog);
                ++phase;
                return false;
            case 1:
                if (!::IsWindowEnabled(force)) return false;  // not granted yet
                press();
                ++phase;
                return false;
            case 2:
                // Another window takes the mouse while another output is selected.
                if (Count("output 1 1 on") < 1) return false;
                // Moves the selection off the forced output. The release must go to output 1,
                // which was switched on, and not to the one now selected.
                select(kOtherOutput);
                ::SetCapture(dialog);
                ++phase;
                return false;
            case 3:
                if (Count("output 1 1 off") < 1) return false;
                ::ReleaseCapture();
                // Phase 2 left the other output selected, so the forced one is chosen again before
                // the next press.
                select(kOutput);
                press();
                ++phase;
                return false;
            case 4:
                // The hold given back disables the button under the mouse.
                if (Count("output 1 1 on") < 2) return false;
                ClickHold(dialog);
                ++phase;
                return false;
            case 5:
                if (Count("output 1 1 off") < 2) return false;
                // The hold was given back in phase 4; this click takes it again for the third
                // press.
                ClickHold(dialog);
                ++phase;
                return false;
            case 6:
                if (!::IsWindowEnabled(force)) return false;
                press();
                ++phase;
                return false;
            case 7:
                // The page disconnects while the button is held: the release reaches this server
                // before the link ends, and the dialog closes.
                if (Count("output 1 1 on") < 3) return false;
                calling = true;
                Call(*c, L"Disconnect");
                calling = false;
                ++phase;
                return true;
        }
        return true;
    });
    EXPECT_EQ(Call(*c, L"IOControlX"), -1);
    EXPECT_FALSE(late) << "the dialog stayed open after the disconnect";
    EXPECT_EQ(phase, 8) << "the steps stopped at " << phase;
    // Exact counts: three presses give three of each, so neither a missed nor a doubled release
    // passes.
    EXPECT_EQ(Count("output 1 1 on"), 3);
    EXPECT_EQ(Count("output 1 1 off"), 3);
    EXPECT_EQ(c->Close(), 0u);
}

// The disconnect comes with the settings open over the I/O dialog, so both have to close for
// IOControlX to return.
TEST_F(IOTest, ADisconnectByThePageClosesTheSettingsAndTheDialog) {
    Recorder recorder;
    std::vector<HoldSeen> holds;
    auto c = Play(recorder, holds);
    const DWORD started = ::GetTickCount();
    int phase = 0;
    bool late = false, calling = false;
    Script drive([&] {
        if (OutOfTime(started)) return late = true, false;
        HWND dialog = IODialogWindow();
        if (!dialog || calling) return false;
        switch (phase) {
            case 0:
                if (!::IsWindowEnabled(::GetDlgItem(dialog, kSettingsButton))) return false;
                Press(dialog, kSettingsButton);
                ++phase;
                return false;
            case 1:
                if (!SettingsDialog()) return false;
                calling = true;
                Call(*c, L"Disconnect");
                calling = false;
                ++phase;
                return true;
        }
        return true;
    });
    EXPECT_EQ(Call(*c, L"IOControlX"), -1);
    EXPECT_EQ(phase, 2) << "the steps stopped at " << phase;
    EXPECT_FALSE(late) << "the settings or the dialog stayed open after the disconnect";
    EXPECT_FALSE(SettingsDialog());
    EXPECT_EQ(c->Close(), 0u);
}

TEST_F(IOTest, ARefusedApplyShowsTheFailureAndChangesNothing) {
    Recorder holder, recorder;
    std::vector<HoldSeen> holderHolds, holds;
    // While another client holds the outputs, the server refuses the change.
    auto other = Play(holder, holderHolds, RECT{380, 10, 740, 310});
    ASSERT_EQ(Call(*other, L"ActiveOUT"), -1);
    ASSERT_TRUE(Pump(4000, [&] { return !holderHolds.empty() && holderHolds.back().granted; })) << "no grant";
    auto c = Play(recorder, holds);

    const DWORD started = ::GetTickCount();
    int phase = 0;
    std::wstring failure;
    Script drive([&] {
        if (OutOfTime(started)) return false;
        HWND dialog = IODialogWindow();
        if (!dialog) return false;
        switch (phase) {
            case 0:
                Press(dialog, kSettingsButton);
                ++phase;
                return false;
            case 1: {
                HWND settings = SettingsDialog();
                if (!settings) return false;
                HWND tree = ::GetDlgItem(settings, kSettingsTree);
                HTREEITEM item = FindItem(tree, TreeView_GetRoot(tree), kSettingsInput);
                if (!item || !ClickCheck(tree, item)) return false;
                Press(settings, kApply);
                ++phase;
                return false;
            }
            case 2: {
                HWND box = SettingsMessage();
                if (!box) return false;
                // Closes the message box and keeps its text for the comparison below.
                failure = Acknowledge(box);
                ++phase;
                return false;
            }
            case 3:
                // The box must be gone and the settings still there: a refusal leaves them open,
                // and the script cancels them itself.
                if (SettingsMessage() || !SettingsDialog()) return false;
                ::PostMessageW(SettingsDialog(), WM_COMMAND, IDCANCEL, 0);
                ++phase;
                return false;
            case 4:
                if (SettingsDialog()) return false;
                ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                ++phase;
                return true;
        }
        return true;
    });
    EXPECT_EQ(Call(*c, L"IOControlX"), -1);
    EXPECT_EQ(phase, 5) << "the settings' steps stopped at " << phase;
    EXPECT_EQ(failure, L"Failed to change I/O status");
    // Neither a save in the log nor a change in the server's own state: the pin unchecked in the
    // tree stays enabled there.
    EXPECT_FALSE(Printed("saved io-mask"));
    EXPECT_TRUE(server->InputEnabled(0, 1));
    EXPECT_EQ(c->Close(), 0u);
    EXPECT_EQ(other->Close(), 0u);
}

TEST_F(IOTest, AnInputAlarmAddsItsLineAndIconToTheOpenDialog) {
    Recorder recorder;
    std::vector<HoldSeen> holds;
    auto c = Play(recorder, holds);
    int phase = 0;
    // Hides the fixture's `lines`; this one holds tree texts, not server output.
    std::vector<std::wstring> lines;  // the date, the time and the entry
    int icon = -1;
    const DWORD opened = ::GetTickCount(), started = opened;
    Script drive([&] {
        if (OutOfTime(started)) return false;
        if (pausing) return false;
        HWND dialog = IODialogWindow();
        if (!dialog) return false;
        HWND alarms = ::GetDlgItem(dialog, kAlarmTree);
        switch (phase) {
            case 0:
                // The dialog's subscription reaches the server first.
                if (::GetTickCount() - opened < 300) return false;
                server->Apply(*devserver::ParseIncident("input 0 1 on"));
                ++phase;
                return false;
            case 1: {
                // Alarms are filed three levels under the root: date, time, then the entry. A
                // missing level gives null and the tick is tried again.
                HTREEITEM date = TreeView_GetChild(alarms, TreeView_GetRoot(alarms));
                HTREEITEM time = date ? TreeView_GetChild(alarms, date) : nullptr;
                HTREEITEM entry = time ? TreeView_GetChild(alarms, time) : nullptr;
                if (!entry) return false;
                for (HTREEITEM item : {date, time, entry}) {
                    wchar_t text[128] = {};
                    TVITEMW tv{};
                    tv.mask = TVIF_TEXT | TVIF_HANDLE;
                    tv.hItem = item;
                    tv.pszText = text;
                    tv.cchTextMax = 128;
                    TreeView_GetItem(alarms, &tv);
                    lines.push_back(text);
                }
                HWND tree = ::GetDlgItem(dialog, kPinTree);
                TVITEMW tv{};
                tv.mask = TVIF_IMAGE | TVIF_HANDLE;
                tv.hItem = FindItem(tree, TreeView_GetRoot(tree), kTreeInput);
                if (tv.hItem && TreeView_GetItem(tree, &tv)) icon = tv.iImage;
                if (icon != 26) return false;  // the icon's message may come after the line
                PauseForScreenshot();
                ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                ++phase;
                return true;
            }
        }
        return true;
    });
    EXPECT_EQ(Call(*c, L"IOControlX"), -1);
    EXPECT_EQ(phase, 2) << "the alarm did not reach the dialog";
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(lines[0].empty());
    EXPECT_FALSE(lines[1].empty());
    // Modules and pins are shown counting from 1, the module with two digits: module 0, pin 1
    // reads as Module 01, Input 2.
    EXPECT_EQ(lines[2], L"(Module 01)Input 2");
    EXPECT_EQ(icon, 26);
    EXPECT_EQ(c->Close(), 0u);
}

}  // namespace
}  // namespace systemtest
