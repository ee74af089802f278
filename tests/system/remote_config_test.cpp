// The remote-configuration dialog through the dispatch interface, against the development server:
// the camera image page changes the server's camera image and brings back its defaults, a user
// without the right gets a read-only page, the device-mode tabs and status page, the firmware-only
// and empty dialogs of SetInfo, the stream's end closing the dialog, and AdjustCamAttribute; the
// recording and monitoring pages changing the server and following its reports, and the status
// page following the server's station report.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "win/handle.h"

namespace systemtest {

namespace {

constexpr RECT kArea{10, 10, 370, 310};

// Ids of the dialog and its pages.
constexpr int kTab = 332, kContrast = 342, kContrastValue = 348, kDefault = 406, kApply = 1018, kClose = 373;
constexpr int kBrightness = 341, kStatusTree = 426;
constexpr int kRecordTree = 425, kRecordSend = 300, kMonitorBox = 367, kMonitorSend = 300;
constexpr int kTicked = 2;
constexpr int kFirmwareBrowse = 300, kFirmwareUpgrade = 409;
// The product id of the images: a server's device type checks none.
constexpr int32_t kAnyProduct = 550;
// The file name box of the open-file dialog, in either of its layouts.
constexpr int kFileNameCombo = 1148, kFileNameEdit = 1152;
constexpr int32_t kContrastAttribute = 1;

HWND ConfigDialog() {
    return FindDialog([](HWND h) { return ::GetDlgItem(h, kTab) && TextOf(h) == L"Remote Configuration"; });
}

HWND PageWith(HWND dialog, int id) {
    HWND tab = ::GetDlgItem(dialog, kTab);
    for (HWND page = ::FindWindowExW(tab, nullptr, L"#32770", nullptr); page;
         page = ::FindWindowExW(tab, page, L"#32770", nullptr))
        if (::GetDlgItem(page, id)) return page;
    return nullptr;
}

int TabCount(HWND dialog) {
    return static_cast<int>(::SendMessageW(::GetDlgItem(dialog, kTab), TCM_GETITEMCOUNT, 0, 0));
}

std::wstring TabText(HWND dialog, int index) {
    wchar_t text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    ::SendMessageW(::GetDlgItem(dialog, kTab), TCM_GETITEMW, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&item));
    return text;
}

bool Shown(HWND window) {
    return window && (::GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

// A slider dragged to `value` and released, as its page hears it.
void Drag(HWND page, int id, int value) {
    HWND slider = ::GetDlgItem(page, id);
    ::SendMessageW(slider, TBM_SETPOS, TRUE, value);
    ::SendMessageW(page, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, value), reinterpret_cast<LPARAM>(slider));
    ::SendMessageW(page, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(slider));
}

// The tab `index` chosen as by the user's click.
void ChooseTab(HWND dialog, int index) {
    HWND tab = ::GetDlgItem(dialog, kTab);
    TabCtrl_SetCurSel(tab, index);
    NMHDR change{tab, static_cast<UINT_PTR>(kTab), static_cast<UINT>(TCN_SELCHANGE)};
    ::SendMessageW(dialog, WM_NOTIFY, kTab, reinterpret_cast<LPARAM>(&change));
}

// The recording tree's camera items, in order.
std::vector<HTREEITEM> CameraItems(HWND tree) {
    std::vector<HTREEITEM> items;
    for (HTREEITEM item = TreeView_GetChild(tree, TreeView_GetRoot(tree)); item;
         item = TreeView_GetNextSibling(tree, item))
        items.push_back(item);
    return items;
}
// The cameras whose boxes are ticked, as a mask.
uint32_t TickedMask(HWND tree) {
    uint32_t mask = 0;
    const std::vector<HTREEITEM> items = CameraItems(tree);
    for (size_t i = 0; i < items.size(); ++i)
        if (((TreeView_GetItemState(tree, items[i], TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) >> 12) == kTicked)
            mask |= 1u << i;
    return mask;
}

std::wstring ItemText(HWND tree, HTREEITEM item) {
    wchar_t text[64] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.pszText = text;
    data.cchTextMax = 64;
    data.hItem = item;
    TreeView_GetItem(tree, &data);
    return text;
}

// An image file of `bytes` for `product` whose header names three records, in the temporary folder.
std::wstring WriteImage(const wchar_t* name, size_t bytes, int32_t product) {
    std::vector<uint8_t> image(bytes);
    for (size_t i = 0; i < bytes; ++i)
        image[i] = static_cast<uint8_t>((i * 131) >> 3);
    const int32_t records = 3;
    std::memcpy(&image[0], &records, 4);
    std::memcpy(&image[8], &product, 4);
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + name;
    win::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    ::WriteFile(file.Get(), image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
    return path;
}

// Steps run one after the other on the timer ticks of the dialog's modal loop: each is repeated
// until it returns true.
class Steps {
  public:
    explicit Steps(std::vector<std::function<bool()>> steps)
        : steps_(std::move(steps)), script_([this] { return Next(); }) {}
    bool Done() const { return next_ == steps_.size(); }

  private:
    bool Next() {
        while (next_ < steps_.size() && steps_[next_]())
            ++next_;
        return Done();
    }
    std::vector<std::function<bool()>> steps_;
    size_t next_ = 0;
    Script script_;
};

class RemoteConfigTest : public PageTest {
  protected:
    std::unique_ptr<host::ControlContainer> Play(Recorder& recorder, devserver::Options options = {}) {
        const bool device = options.deviceMode;
        if (device) options.deviceId = 4001;
        server = StartServer(options, [this](const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        });
        auto container = EmbedSignedIn(recorder, window.Hwnd(), kArea, *server);
        if (device) Put(*container, L"SvrType", int32_t{6000});
        Call(*container, L"Connect");
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); }));
        return container;
    }
    // How often the server heard command `id` since the mark.
    int Heard(int id) {
        const std::string prefix = "command " + std::to_string(id) + " ";
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(mark), lines.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    bool Printed(const std::string& line) {
        std::lock_guard lock(mutex);
        return std::find(lines.begin() + static_cast<std::ptrdiff_t>(mark), lines.end(), line) != lines.end();
    }
    void Mark() {
        std::lock_guard lock(mutex);
        mark = lines.size();
    }
    int32_t SetInfo(host::ControlContainer& c, int32_t code, int32_t index) {
        std::vector<VARIANT> args(5);
        V_VT(&args[0]) = V_VT(&args[1]) = V_VT(&args[2]) = VT_I4;
        V_I4(&args[0]) = code;
        V_I4(&args[1]) = index;
        V_I4(&args[2]) = 0;
        V_VT(&args[3]) = VT_BSTR;
        V_BSTR(&args[3]) = nullptr;
        ::VariantInit(&args[4]);
        return CallWith(c, L"SetInfo", args);
    }

    bool UploadFromPage(const std::function<void()>& open, int tab, size_t bytes, int32_t product, bool closeEarly);

    std::unique_ptr<devserver::DevServer> server;
    std::mutex mutex;
    std::vector<std::string> lines;
    size_t mark = 0;
    TestWindow window;
};

}  // namespace

TEST_F(RemoteConfigTest, TheCameraPageChangesTheServersImageAndBringsItsDefaults) {
    Recorder recorder;
    auto container = Play(recorder);
    Mark();
    HWND dialog = nullptr, camera = nullptr;
    Steps steps({[&] {
                     dialog = ConfigDialog();
                     camera = dialog ? PageWith(dialog, kContrast) : nullptr;
                     if (!camera) return false;
                     EXPECT_EQ(TabCount(dialog), 3);
                     EXPECT_EQ(TabText(dialog, 0), L"Camera");
                     EXPECT_EQ(TabText(dialog, 1), L"Recording");
                     EXPECT_EQ(TabText(dialog, 2), L"I/O Monitoring");
                     EXPECT_TRUE(Shown(camera));
                     EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(camera, kContrast)));
                     EXPECT_FALSE(Shown(::GetDlgItem(camera, kApply)));
                     EXPECT_EQ(TextOf(::GetDlgItem(camera, kContrastValue)), L"128");
                     // A drag changes the value text and sends once, at the release.
                     Drag(camera, kContrast, 44);
                     EXPECT_EQ(TextOf(::GetDlgItem(camera, kContrastValue)), L"44");
                     return true;
                 },
                 [&] {
                     EXPECT_EQ(Heard(17), 1);
                     EXPECT_EQ(Call(*container, L"GetCamAttribute", {kContrastAttribute, 0}), 44);
                     EXPECT_EQ(Call(*container, L"GetCamAttribute", {0, 0}), 128) << "brightness kept";
                     Press(camera, kDefault);
                     return true;
                 },
                 [&] {
                     // The defaults are shown, not applied: the server keeps 44 until the next release.
                     if (TextOf(::GetDlgItem(camera, kContrastValue)) != L"128") return false;
                     EXPECT_EQ(::SendMessageW(::GetDlgItem(camera, kContrast), TBM_GETPOS, 0, 0), 128);
                     EXPECT_EQ(Call(*container, L"GetCamAttribute", {kContrastAttribute, 0}), 44);
                     EXPECT_EQ(Heard(17), 2);
                     Press(camera, kClose);
                     return true;
                 }});
    EXPECT_EQ(Call(*container, L"ShowRemoteCfgDlg"), 0);
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(Heard(25), 1) << "the remote configuration let go of";
    EXPECT_EQ(Heard(10), 1) << "the rights read once, by the opener";
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(RemoteConfigTest, AUserWithoutTheRightGetsAReadOnlyPage) {
    Recorder recorder;
    devserver::Options options;
    options.rights = ~uint32_t{0x200};
    auto container = Play(recorder, options);
    Steps steps({[&] {
        HWND dialog = ConfigDialog();
        HWND camera = dialog ? PageWith(dialog, kContrast) : nullptr;
        if (!camera) return false;
        for (int id : {kBrightness, kContrast, kDefault})
            EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(camera, id))) << id;
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(camera, kClose)));
        ::PostMessageW(dialog, WM_CLOSE, 0, 0);
        return true;
    }});
    EXPECT_EQ(Call(*container, L"ShowRemoteCfgDlg"), 0);
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(Call(*container, L"AdjustCamAttribute", {kContrastAttribute, 44, 0}), 0);
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(RemoteConfigTest, DeviceModeShowsTheStatusPageAndAReadOnlyCameraPage) {
    Recorder recorder;
    devserver::Options options;
    options.deviceMode = true;
    auto container = Play(recorder, options);
    Mark();
    Steps steps(
        {[&] {
             HWND dialog = ConfigDialog();
             HWND camera = dialog ? PageWith(dialog, kContrast) : nullptr;
             HWND status = dialog ? PageWith(dialog, kStatusTree) : nullptr;
             if (!camera || !status) return false;
             EXPECT_EQ(TabCount(dialog), 3);
             EXPECT_EQ(TabText(dialog, 1), L"Status");
             EXPECT_EQ(TabText(dialog, 2), L"Firmware Update");
             // No device answers the support query: nothing on the page can be changed.
             EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(camera, kContrast)));
             EXPECT_TRUE(Shown(::GetDlgItem(camera, kApply)));
             EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(camera, kApply)));

             // The status tab: the server's address with both station links down.
             TabCtrl_SetCurSel(::GetDlgItem(dialog, kTab), 1);
             NMHDR change{::GetDlgItem(dialog, kTab), static_cast<UINT_PTR>(kTab), static_cast<UINT>(TCN_SELCHANGE)};
             ::SendMessageW(dialog, WM_NOTIFY, kTab, reinterpret_cast<LPARAM>(&change));
             EXPECT_TRUE(Shown(status));
             EXPECT_FALSE(Shown(camera));
             HWND tree = ::GetDlgItem(status, kStatusTree);
             auto root = TreeView_GetRoot(tree);
             wchar_t text[64] = {};
             TVITEMW item{};
             item.mask = TVIF_TEXT | TVIF_IMAGE;
             item.pszText = text;
             item.cchTextMax = 64;
             item.hItem = root;
             TreeView_GetItem(tree, &item);
             EXPECT_EQ(std::wstring(text), L"127.0.0.1");
             EXPECT_EQ(item.iImage, 20);
             item.hItem = TreeView_GetChild(tree, root);
             TreeView_GetItem(tree, &item);
             EXPECT_EQ(std::wstring(text), L"HubDeskV2 Disconnected");
             EXPECT_EQ(item.iImage, 10);
             item.hItem = TreeView_GetNextSibling(tree, item.hItem);
             TreeView_GetItem(tree, &item);
             EXPECT_EQ(std::wstring(text), L"KDR Disconnected");
             // The server's station report: the central station's link comes up.
             server->Apply(devserver::StationsIncident{{.hub = true, .kdr = false}});
             return true;
         },
         [&] {
             HWND dialog = ConfigDialog();
             HWND status = dialog ? PageWith(dialog, kStatusTree) : nullptr;
             HWND tree = ::GetDlgItem(status, kStatusTree);
             HTREEITEM hub = TreeView_GetChild(tree, TreeView_GetRoot(tree));
             if (ItemText(tree, hub) != L"HubDeskV2 Connected") return false;
             EXPECT_EQ(ItemText(tree, TreeView_GetNextSibling(tree, hub)), L"KDR Disconnected");
             // The page's Close ends the whole dialog.
             Press(status, IDCANCEL);
             return true;
         }});
    EXPECT_EQ(Call(*container, L"ShowRemoteCfgDlg"), 0);
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(Heard(16), 1);
    EXPECT_EQ(Heard(10), 0) << "device mode reads no rights block";
    EXPECT_EQ(Heard(25), 0) << "device mode releases nothing";
    // Opened and closed untouched: the device gets its saved values back once.
    EXPECT_EQ(Heard(17), 1);
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(RemoteConfigTest, TheRecordingAndMonitoringPagesChangeTheServerAndFollowItsReports) {
    Recorder recorder;
    devserver::Options options;
    options.stateReports = true;  // the rows' enable flags come with the first reports
    auto container = Play(recorder, options);
    ASSERT_TRUE(Pump(4000, [&] { return recorder.Has(L"IOMonitorActiveChange"); }));
    Mark();
    HWND dialog = nullptr, record = nullptr, io = nullptr;
    Steps steps({[&] {
                     dialog = ConfigDialog();
                     record = dialog ? PageWith(dialog, kRecordTree) : nullptr;
                     io = dialog ? PageWith(dialog, kMonitorBox) : nullptr;
                     if (!record || !io) return false;
                     ChooseTab(dialog, 1);
                     EXPECT_TRUE(Shown(record));
                     EXPECT_FALSE(Shown(io));
                     HWND tree = ::GetDlgItem(record, kRecordTree);
                     const std::vector<HTREEITEM> cameras = CameraItems(tree);
                     if (cameras.size() != 4) return false;
                     EXPECT_EQ(TickedMask(tree), 0u);
                     // Camera 1 ticked, as a click on its box does, and sent.
                     TreeView_SetItemState(tree, cameras[1], INDEXTOSTATEIMAGEMASK(kTicked), TVIS_STATEIMAGEMASK);
                     Press(record, kRecordSend);
                     return true;
                 },
                 [&] {
                     if (!Printed("saved recording cameras 2")) return false;
                     ChooseTab(dialog, 2);
                     EXPECT_TRUE(Shown(io));
                     EXPECT_FALSE(Shown(record));
                     EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(io, kMonitorBox)));
                     ::CheckDlgButton(io, kMonitorBox, BST_CHECKED);
                     Press(io, kMonitorSend);
                     return true;
                 },
                 [&] {
                     if (!Printed("saved monitoring on")) return false;
                     // The server's own reports while the dialog is open: camera 3 alone records
                     // and monitoring is off.
                     for (const devserver::StatusReport& report :
                          devserver::RecordingReports({.cameras = 0x8, .monitoring = false, .schedule = false}))
                         server->Apply(devserver::StatusIncident{static_cast<int32_t>(report.type), report.payload});
                     return true;
                 },
                 [&] {
                     HWND tree = ::GetDlgItem(record, kRecordTree);
                     if (TickedMask(tree) != 0x8 || ::IsDlgButtonChecked(io, kMonitorBox) != BST_UNCHECKED)
                         return false;
                     ::PostMessageW(dialog, WM_CLOSE, 0, 0);
                     return true;
                 }});
    EXPECT_EQ(Call(*container, L"ShowRemoteCfgDlg"), 0);
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(Heard(25), 1);
    EXPECT_EQ(container->Close(), 0u);
}

// The firmware page of the dialog that `open` runs (chosen by its tab `tab`) picks an image of
// `bytes` for `product` in the open-file dialog, upgrades with the warning answered Yes, and closes the dialog once
// the server has it whole or, with `closeEarly`, as soon as the upload has started; whether the server
// had it whole when the dialog closed.
bool RemoteConfigTest::UploadFromPage(const std::function<void()>& open, int tab, size_t bytes, int32_t product,
                                      bool closeEarly) {
    const std::wstring path = WriteImage(L"ombrix-page-upload.img", bytes, product);
    const std::string received = "firmware received " + std::to_string(bytes) + " bytes";
    auto receivedSeen = [&] {
        std::lock_guard lock(mutex);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(received, 0) == 0; });
    };
    HWND dialog = nullptr, page = nullptr;
    const ULONGLONG started = ::GetTickCount64();
    auto late = [&] { return ::GetTickCount64() - started > 20000; };
    bool whole = false;
    Steps steps({[&] {
                     dialog = ConfigDialog();
                     page = dialog ? PageWith(dialog, kFirmwareUpgrade) : nullptr;
                     if (!page) return false;
                     ChooseTab(dialog, tab);
                     EXPECT_TRUE(Shown(page));
                     Press(page, kFirmwareBrowse);
                     return true;
                 },
                 [&] {
                     HWND picker = FindDialog([&](HWND h) {
                         return h != dialog && (::GetDlgItem(h, kFileNameCombo) || ::GetDlgItem(h, kFileNameEdit));
                     });
                     if (!picker) return late();
                     for (int id : {kFileNameCombo, kFileNameEdit})
                         if (HWND box = ::GetDlgItem(picker, id)) ::SetWindowTextW(box, path.c_str());
                     ::PostMessageW(picker, WM_COMMAND, IDOK, 0);
                     return true;
                 },
                 [&] {
                     if (!::IsWindowEnabled(::GetDlgItem(page, kFirmwareUpgrade))) return late();
                     Press(page, kFirmwareUpgrade);
                     return true;
                 },
                 [&] {
                     // The warning before the upgrade, answered Yes.
                     HWND box = FindDialog([&](HWND h) { return h != dialog && ::GetDlgItem(h, IDYES); });
                     if (!box) return late();
                     ::PostMessageW(box, WM_COMMAND, IDYES, 0);
                     return true;
                 },
                 [&] {
                     if (!closeEarly && !receivedSeen() && !late()) return false;
                     whole = receivedSeen();
                     // A box left open by a failure would keep the dialog's run from ending.
                     if (HWND box = FindDialog([&](HWND h) { return h != dialog; }))
                         ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
                     ::PostMessageW(dialog, WM_CLOSE, 0, 0);
                     return true;
                 }});
    open();
    EXPECT_TRUE(steps.Done());
    ::DeleteFileW(path.c_str());
    return whole;
}

TEST_F(RemoteConfigTest, TheFirmwareOnlyDialogUploadsAnImageWhole) {
    Recorder recorder;
    auto container = Play(recorder);
    EXPECT_TRUE(UploadFromPage([&] { SetInfo(*container, 211, 4300); }, 0, 96 * 1024, kAnyProduct, false));
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(RemoteConfigTest, TheDeviceModeFirmwareTabUploadsAnImageForItsDevice) {
    Recorder recorder;
    devserver::Options options;
    options.deviceMode = true;
    auto container = Play(recorder, options);
    // The probe found a plain device, whose images are of product 21334.
    ASSERT_EQ(Call(*container, L"GetSVRType"), 0);
    EXPECT_TRUE(UploadFromPage([&] { Call(*container, L"ShowRemoteCfgDlg"); }, 2, 96 * 1024, 21334, false));
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(RemoteConfigTest, ClosingTheDialogDuringAnUploadStopsIt) {
    Recorder recorder;
    auto container = Play(recorder);
    EXPECT_FALSE(UploadFromPage([&] { SetInfo(*container, 211, 4300); }, 0, 8 * 1024 * 1024, kAnyProduct, true));
    Pump(500);
    EXPECT_TRUE(server->FirmwareImage().empty()) << "the server kept no image";
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("firmware received", 0) == 0; }),
                  0);
    }
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(RemoteConfigTest, SetInfoOpensTheFirmwareOnlyAndTheEmptyDialog) {
    Recorder recorder;
    auto container = Play(recorder);
    for (const int32_t mode : {4300, 7}) {
        Mark();
        int tabs = -1;
        Steps steps({[&] {
            HWND dialog = ConfigDialog();
            if (!dialog) return false;
            tabs = TabCount(dialog);
            if (tabs == 1) {
                EXPECT_EQ(TabText(dialog, 0), L"Firmware Update");
            }
            EXPECT_EQ(PageWith(dialog, kContrast), nullptr);
            ::PostMessageW(dialog, WM_CLOSE, 0, 0);
            return true;
        }});
        SetInfo(*container, 211, mode);
        EXPECT_TRUE(steps.Done()) << mode;
        EXPECT_EQ(tabs, mode == 4300 ? 1 : 0) << mode;
        for (int id : {10, 11, 12, 25}) {
            EXPECT_EQ(Heard(id), 0) << mode << ": command " << id;
        }
    }
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(RemoteConfigTest, TheStreamsEndClosesTheDialogUnlessTheSizeIsFixed) {
    Recorder recorder;
    auto container = Play(recorder);
    Put(*container, L"FixSize", true);
    ULONGLONG stopped = 0;
    auto disconnectWhenOpen = [&] {
        if (!ConfigDialog()) return false;
        Call(*container, L"Disconnect");
        stopped = ::GetTickCount64();
        return true;
    };
    bool stayed = false;
    Steps steps({disconnectWhenOpen, [&] {
                     if (::GetTickCount64() - stopped < 1500) return false;
                     stayed = ConfigDialog() != nullptr;
                     if (HWND dialog = ConfigDialog()) ::PostMessageW(dialog, WM_CLOSE, 0, 0);
                     return true;
                 }});
    EXPECT_EQ(Call(*container, L"ShowRemoteCfgDlg"), 0);
    EXPECT_TRUE(stayed) << "FixSize keeps the dialog open";

    Put(*container, L"FixSize", false);
    Call(*container, L"Connect");
    EXPECT_TRUE(Pump(10000, [&] { return recorder.Count(L"OnPlay") >= 2; }));
    Steps again({disconnectWhenOpen});
    EXPECT_EQ(Call(*container, L"ShowRemoteCfgDlg"), 0);  // returns: the stream's end closed it
    EXPECT_TRUE(again.Done());
    EXPECT_EQ(container->Close(), 0u);
}

TEST_F(RemoteConfigTest, AdjustCamAttributeChangesOneValueAndRefusesWhatWouldWrap) {
    Recorder recorder;
    auto container = Play(recorder);
    EXPECT_EQ(Call(*container, L"AdjustCamAttribute", {kContrastAttribute, 44, 0}), -1);
    EXPECT_EQ(Call(*container, L"GetCamAttribute", {kContrastAttribute, 0}), 44);
    EXPECT_EQ(Call(*container, L"GetCamAttribute", {0, 0}), 128);
    Mark();
    for (int32_t value : {300, 256, 0})
        EXPECT_EQ(Call(*container, L"AdjustCamAttribute", {kContrastAttribute, value, 0}), 0) << value;
    EXPECT_EQ(Heard(17), 0);
    EXPECT_EQ(Call(*container, L"GetCamAttribute", {kContrastAttribute, 0}), 44);
    EXPECT_EQ(container->Close(), 0u);
}

}  // namespace systemtest
