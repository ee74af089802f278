// Shows the analytics panel of IA_PANEL.dll (loaded from beside the program) as the control opens
// it, over a moving test picture that a worker thread hands it, or the area editor of
// ViewAlter.dll fed the same picture. What the panel and the detector report goes to standard
// output.
//   ombrix-analytics-demo [io|ptz|edit|areas] [--hold] [--waiting] [--seconds N]
// io: visual I/O with three regions, one output on; ptz: visual PTZ with presets, tours and a
// count-down (--waiting: of a client that waits); edit: the region editor at the detection dialog's
// size; areas: the detector's editor with a few blocks marked. --hold presses a region or the left
// arrow after a second and keeps it pressed.
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <thread>
#include <vector>

#include "iapanel/layout.h"
#include "platform/iapanel.h"
#include "platform/viewalter.h"
#include "win/library.h"

using namespace iapanel;

namespace {

struct Entries {
    decltype(&InitDlg) initDlg = nullptr;
    decltype(&IA_CreateDlg) createDlg = nullptr;
    decltype(&SetObjectPtr) setObjectPtr = nullptr;
    decltype(&ShowDlg) showDlg = nullptr;
    decltype(&CloseDlg) closeDlg = nullptr;
    decltype(&RpyVideo) rpyVideo = nullptr;
    decltype(&SetStatus) setStatus = nullptr;
    decltype(&SetPinName) setPinName = nullptr;
    decltype(&IA_SetInfo) setInfo = nullptr;
    decltype(&IA_GetWindow) getWindow = nullptr;
    decltype(&RegSendCmd) regSendCmd = nullptr;
    decltype(&RegSave) regSave = nullptr;
};

BOOL __cdecl OnCommand(void*, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t type,
                       std::int32_t value) {
    std::printf("command type %d (%d, %d, %d, %d) value %d\n", type, a, b, c, d, value);
    std::fflush(stdout);
    return TRUE;
}

BOOL __cdecl OnSave(void*, const PanelInfoBlock* block) {
    std::printf("save: camera 0 has %d regions\n", block->cameras[0].regionCount);
    std::fflush(stdout);
    return TRUE;
}

class Uploads final : public viewalter::SceneChangeCallback {
  public:
    int OnDetectData(int, int length, const void* data) noexcept override {
        viewalter::SceneChangeHeader header;
        std::memcpy(&header, data, sizeof(header));
        std::printf("upload kind %d, %d bytes\n", header.kind, length);
        std::fflush(stdout);
        return 1;
    }
};

// A test picture: colour bars that drift, with a bright square going round.
void DrawPicture(std::vector<std::uint8_t>& pixels, int width, int height, int tick) {
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    static constexpr std::uint8_t kBars[][3] = {{192, 192, 192}, {0, 192, 192}, {192, 192, 0}, {0, 192, 0},
                                                {192, 0, 192},   {0, 0, 192},   {192, 0, 0},   {40, 40, 40}};
    const double angle = tick * 0.05;
    const int cx = static_cast<int>(width / 2.0 + std::cos(angle) * width / 3);
    const int cy = static_cast<int>(height / 2.0 + std::sin(angle) * height / 4);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = pixels.data() + stride * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* bar = kBars[((x + tick) * 8 / width) % 8];
            const bool square = std::abs(x - cx) < width / 16 && std::abs(y - cy) < width / 16;
            for (int k = 0; k < 3; ++k)
                row[x * 3 + k] = square ? 255 : static_cast<std::uint8_t>(bar[k] * (height - y / 2) / height);
        }
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::wstring mode = L"io";
    bool hold = false, waiting = false;
    int seconds = 0;
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    for (int i = 1; i < argc; ++i) {
        if (!std::wcscmp(argv[i], L"--hold"))
            hold = true;
        else if (!std::wcscmp(argv[i], L"--waiting"))
            waiting = true;
        else if (!std::wcscmp(argv[i], L"--seconds") && i + 1 < argc)
            seconds = _wtoi(argv[++i]);
        else
            mode = argv[i];
    }
    ::LocalFree(argv);
    const bool editor = mode == L"edit", areas = mode == L"areas";

    Entries e;
    win::Library library = win::Library::Load(kLibraryFile);
    if (!library.Require(win::Entry{"InitDlg", &e.initDlg}, win::Entry{"IA_CreateDlg", &e.createDlg},
                         win::Entry{"SetObjectPtr", &e.setObjectPtr}, win::Entry{"ShowDlg", &e.showDlg},
                         win::Entry{"CloseDlg", &e.closeDlg}, win::Entry{"RpyVideo", &e.rpyVideo},
                         win::Entry{"SetStatus", &e.setStatus}, win::Entry{"SetPinName", &e.setPinName},
                         win::Entry{"IA_SetInfo", &e.setInfo}, win::Entry{"IA_GetWindow", &e.getWindow},
                         win::Entry{"RegSendCmd", &e.regSendCmd}, win::Entry{"RegSave", &e.regSave})) {
        std::fprintf(stderr, "IA_PANEL.dll or one of its entry points is missing\n");
        return 1;
    }
    decltype(&viewalter::CreateSceneChange) createScene = nullptr;
    decltype(&viewalter::DestroySceneChange) destroyScene = nullptr;
    win::Library detectorLibrary = win::Library::Load(viewalter::kLibraryFile);
    if (areas && !detectorLibrary.Require(win::Entry{"CreateSceneChange", &createScene},
                                          win::Entry{"DestroySceneChange", &destroyScene})) {
        std::fprintf(stderr, "ViewAlter.dll or one of its entry points is missing\n");
        return 1;
    }

    // The video window: a plain child of a frame window, as the control's is.
    const int width = editor ? 360 : 640, height = editor ? 240 : (areas ? 268 : 480);
    RECT frameRect{0, 0, width, height};
    ::AdjustWindowRect(&frameRect, WS_OVERLAPPEDWINDOW, FALSE);
    const wchar_t* title = editor           ? L"Analytics panel - editor"
                           : areas          ? L"Scene change - areas"
                           : mode == L"ptz" ? L"Analytics panel - visual PTZ"
                                            : L"Analytics panel - visual I/O";
    HWND frame = ::CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20,
                                   frameRect.right - frameRect.left, frameRect.bottom - frameRect.top, nullptr, nullptr,
                                   nullptr, nullptr);
    HWND video = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                                   frame, nullptr, nullptr, nullptr);
    int context = 0;

    auto block = std::make_unique<PanelInfoBlock>();
    block->version = kInfoVersion;
    block->type = kBlockTypePanel;
    block->cameraCount = 1;
    block->moduleCount = 2;
    for (IOModuleRecord& m : block->modules) {
        m.outputCount = 4;
        std::memset(m.outputEnabled, 1, sizeof(m.outputEnabled));
    }
    auto region = [](int l, int t, int r, int b, int module, int pin) {
        VisualIORegion v{};
        v.left = l, v.top = t, v.right = r, v.bottom = b, v.action = 2, v.module = module, v.pin = pin;
        return v;
    };
    std::vector<VisualIORegion> regions = {region(60, 60, 260, 200, 0, 0), region(420, 80, 660, 260, 0, 1),
                                           region(200, 300, 520, 440, 1, 2)};
    for (int c = 0; c < kMaxCameras; ++c)
        block->cameras[c].camera = c == 0 ? 0 : -1;
    PanelCameraEntry& entry = block->cameras[0];
    std::strcpy(entry.name, "Loading dock");
    entry.regionCount = static_cast<int>(regions.size());
    entry.regions = regions.data();
    entry.enabled = 1;
    entry.colour = 0x00FFFF00;

    e.regSendCmd(OnCommand);
    e.regSave(OnSave);
    Uploads uploads;
    viewalter::SceneChangeDetector* detector = nullptr;
    if (areas) {
        detector = createScene(&uploads);
        viewalter::SceneChangeSettings settings{};
        settings.header = {viewalter::kRecordMagic, viewalter::kKindSettings, viewalter::kRecordVersion, 0,
                           sizeof(settings)};
        for (int row = 3; row < 9; ++row)
            settings.areas.rows[row] = 0x0FF0;
        settings.threshold = viewalter::kDefaultThreshold;
        settings.settleMs = 200;
        settings.minBlocks = 1;
        settings.enabled = 1;
        detector->SetData(0, sizeof(settings), &settings);
        HWND areasWindow = detector->ShowAreaEditor(0, video);
        ::MoveWindow(areasWindow, 0, 0, width, height, TRUE);
        ::ShowWindow(areasWindow, SW_SHOW);
    } else {
        e.initDlg(block.get(), &context);
        e.createDlg(kBlockTypePanel, 0, &context);
        e.setObjectPtr(&context, &context);
        e.showDlg(video, RECT{}, &context);
        if (editor) {
            const RECT rect{0, 0, width, height};
            e.setInfo(kInfoRect, 0, &rect, &context);
        } else {
            e.setInfo(kInfoMode, mode == L"ptz" ? kModeVisualPTZ : kModeVisualIO, nullptr, &context);
            e.setInfo(kInfoCameraName, 1, nullptr, &context);
        }
        IOModuleRecord status[kMaxModules] = {};
        std::memcpy(status, block->modules, sizeof(status));
        status[0].outputState[1] = 1;
        e.setStatus(status, &context);
        e.setPinName(kPinOutput, 0, 0, "Gate", &context);
        e.setPinName(kPinOutput, 0, 1, "Barrier", &context);
        e.setPinName(kPinOutput, 1, 2, "Floodlight", &context);
        const VisualPTZCapsBlock caps{1, 1, 0, 1, 1, 1, 1, 1, 4, 2};
        e.setInfo(kInfoPtzCaps, 0, &caps, &context);
        const char* presets[] = {"Gate", "Ramp 1", "Ramp 2", "Parking"};
        for (int i = 0; i < 4; ++i)
            e.setInfo(kInfoPresetName, i, presets[i], &context);
        e.setInfo(kInfoTourName, 0, "Perimeter", &context);
        e.setInfo(kInfoTourName, 1, "Night round", &context);
    }

    // The frame thread, as the status-notice thread hands the control's frames on.
    std::atomic<bool> stop{false};
    std::thread frames([&] {
        const int fw = 704, fh = 480;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(fw) * 3 * fh);
        BITMAPINFOHEADER header{sizeof(header), fw, fh, 1, 24, BI_RGB};
        for (int tick = 0; !stop; ++tick) {
            DrawPicture(pixels, fw, fh, tick);
            if (detector)
                detector->OnFrame(0, pixels.data(), fw, fh, viewalter::kFormatBgr24);
            else
                e.rpyVideo(&header, pixels.data(), &context);
            ::Sleep(66);
        }
    });

    int left = 42;
    auto tick = [&] {
        PanelTimeText text{};
        std::snprintf(text.text, sizeof(text.text), waiting ? "Wait %04d" : "%04d", left);
        e.setInfo(kInfoTimeRunning, waiting ? 0 : 1, nullptr, &context);
        e.setInfo(kInfoTimeText, 0, &text, &context);
        if (left > 0) --left;
    };
    if (!areas) tick();
    const UINT_PTR second = ::SetTimer(nullptr, 0, 1000, nullptr);
    const UINT_PTR end = seconds > 0 ? ::SetTimer(nullptr, 0, seconds * 1000, nullptr) : 0;
    bool pressed = false;
    MSG msg;
    while (::IsWindow(frame) && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && !msg.hwnd) {
            if (msg.wParam == end) break;
            if (msg.wParam != second || areas) continue;
            tick();
            if (hold && !pressed) {
                RECT client{};
                HWND panel = e.getWindow(&context);
                ::GetClientRect(panel, &client);
                const auto items = PtzLayout(client.right, client.bottom);
                const RECT left = Find(items, kPtzLeft)->rect;
                const POINT at = mode == L"ptz" ? POINT{(left.left + left.right) / 2, (left.top + left.bottom) / 2}
                                                : POINT{client.right / 2, client.bottom * 3 / 4};
                ::PostMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
                pressed = true;
            }
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    stop = true;
    frames.join();
    e.closeDlg(&context);
    if (detector) destroyScene(detector);
    if (::IsWindow(frame)) ::DestroyWindow(frame);
    return 0;
}
