#include "media/viewers.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "core/message_box.h"
#include "core/private_messages.h"

namespace media {

namespace {

using core::StatusCode;
namespace vp = viewpane;

constexpr struct {
    StatusCode status;
    ViewerNotice notice;
} kNotices[] = {
    {StatusCode::LoginRefused, {vp::VI_NOTICE, vp::kNoticeLoginFailed, false, false}},
    {StatusCode::CannotConnect, {vp::VI_NOTICE, vp::kNoticeCannotConnect, false, true}},
    {StatusCode::CameraAccessFailed, {vp::VI_NOTICE, vp::kNoticeCameraAccess, false, false}},
    {StatusCode::VideoLost, {vp::VI_VIDEO_LOST, 0, false, false}},
    {StatusCode::Stopped, {vp::VI_NOTICE, vp::kNoticeStopped, false, false}},
    {StatusCode::ServerClosed, {vp::VI_NOTICE, vp::kNoticeServerClosed, false, false}},
    {StatusCode::InvalidVersion, {vp::VI_NOTICE, vp::kNoticeInvalidVersion, false, false}},
    {StatusCode::TooManyUsers, {vp::VI_NOTICE, vp::kNoticeTooManyUsers, false, false}},
    {StatusCode::RsaFailure, {vp::VI_NOTICE, vp::kNoticeEncryptionMissing, true, false}},
    {StatusCode::NewPasswordNeeded, {vp::VI_NOTICE, vp::kNoticePasswordChange, false, false}},
    {StatusCode::NoValidCamera, {vp::VI_NOTICE, vp::kNoticeNoValidCamera, true, false}},
    {StatusCode::ViewerNotice45, {vp::VI_NOTICE, vp::kNoticeLinkEnded, true, false}},
    {StatusCode::CameraSwitchRefused, {vp::VI_NOTICE, vp::kNoticeCameraAccess, true, false}},
};

// The default picture's rectangle, which a reset size gives the viewer.
constexpr RECT kDefaultViewerRect{0, 0, 320, 240};
constexpr WPARAM kRelayoutWidth = 320;
constexpr LPARAM kRelayoutHeight = 240;

}  // namespace

std::optional<ViewerNotice> ViewerNoticeFor(StatusCode status) noexcept {
    for (const auto& row : kNotices)
        if (row.status == status) return row.notice;
    return std::nullopt;
}

ToolbarPlan ToolbarFor(int32_t serverType, uint8_t features) noexcept {
    ToolbarPlan plan;
    auto add = [&plan](std::initializer_list<int> items) {
        for (int item : items)
            plan.items[plan.count++] = item;
    };
    using namespace viewpane;
    switch (serverType) {
        case 100:  // people-counting devices
            add({kItemSnapshot, kItemRecord, kItemFullScreen, kItemUpdate, kItemPtz, kItemListen, kItemTalk,
                 kItemCounter, kItemGps});
            break;
        case 600:
        case 601:
            add({kItemSnapshot, kItemRecord, kItemFullScreen, kItemCameraSettings, kItemTalk, kItemListen});
            break;
        default:
            add({kItemSnapshot, kItemRecord, kItemFullScreen, kItemPtz, kItemListen, kItemTalk, kItemCameraSettings});
            if (features & kFeatureGps)
                add({kItemGps});
            else
                plan.removed = kItemGps;
            add({kItemOutputs});
            break;
    }
    return plan;
}

int32_t ViewerDeviceClass(int32_t deviceType) noexcept {
    switch (deviceType) {
        case 0:
        case 51:
        case 100:
            return 30;
        case 62:
        case 505:
            return 0xFFFF;
        default:
            return 0;
    }
}

int StreamAfterCodecChange(int current, std::span<const int32_t> streamCodecs, int32_t codec,
                           bool secondList) noexcept {
    const int count = static_cast<int>(streamCodecs.size());
    for (int i = 0; i < count; ++i) {
        if (streamCodecs[i] != codec) continue;
        if (secondList || current <= i)
            current = i;
        else
            current = count - 1;
    }
    return current;
}

ViewerObjects::ViewerObjects(Parts parts) : p_(std::move(parts)) {}

ViewerObjects::~ViewerObjects() {
    Destroy();
}

template <typename Call>
void ViewerObjects::WithObjects(Call&& call) noexcept {
    try {
        if (OnUiThread()) {
            call();
            return;
        }
        std::shared_lock lock(lock_);
        call();
    } catch (...) {
        // Nothing of the library throws; a lock that can't be had drops the one call.
    }
}

void ViewerObjects::ViewerInfo(int id, int value, const void* data) noexcept {
    WithObjects([&] {
        if (viewer_) p_.api.viewer.setInfo(viewer_.get(), id, value, data);
    });
}

// Making and destroying

void ViewerObjects::CreateViewer(HWND control, const std::wstring& resourceFolder) {
    control_ = control;
    closed_ = false;
    uiThread_ = ::GetCurrentThreadId();
    const ViewerEntries& api = p_.api.viewer;
    if (!viewer_ && api.Complete()) {
        Viewer made(api.create(), {&api});
        if (made) {
            api.init(made.get(), 2);
            api.regCallBack(made.get(), &p_.callback);
            std::unique_lock lock(lock_);
            viewer_ = std::move(made);
        }
    }
    if (!viewer_) return;
    // The library reads a 260-byte ANSI path.
    char folder[vp::kPathBytes]{};
    const int written =
        ::WideCharToMultiByte(CP_ACP, 0, resourceFolder.c_str(), -1, folder, sizeof folder - 1, nullptr, nullptr);
    if (written <= 0) folder[0] = '\0';
    folder[sizeof folder - 1] = '\0';
    api.setInfo(viewer_.get(), vp::VI_RESOURCE_FOLDER, 0, folder);
}

void ViewerObjects::CreateMultiViewer() {
    const MultiViewerEntries& api = p_.api.multiViewer;
    if (multiViewer_ || !api.Complete()) return;
    MultiViewer made(api.create(), {&api});
    if (!made) return;
    api.init(made.get());
    api.regCallBack(made.get(), &p_.callback);
    std::unique_lock lock(lock_);
    multiViewer_ = std::move(made);
}

void ViewerObjects::CreateTextOverlay() {
    const TextOverlayEntries& api = p_.api.textOverlay;
    if (textOverlay_ || !api.Complete()) return;
    TextOverlay made(api.create(), {&api});
    if (!made) return;
    api.init(made.get());
    api.regCallBack(made.get(), &p_.callback);
    std::unique_lock lock(lock_);
    textOverlay_ = std::move(made);
}

void ViewerObjects::CreateOSDConfig() {
    const OsdConfigEntries& api = p_.api.osdConfig;
    if (osdConfig_ || !api.Complete()) return;
    OsdConfig made(api.create(), {&api});
    if (!made) return;
    api.init(made.get());
    api.regCallBack(made.get(), &p_.callback);
    std::unique_lock lock(lock_);
    osdConfig_ = std::move(made);
}

void ViewerObjects::ShowPaintDetect() {
    const PaintDetectEntries& api = p_.api.paintDetect;
    if (!paintDetect_) {
        PaintDetect made(api.create(), {&api});
        if (!made) return;
        api.init(made.get());
        api.regCallBack(made.get(), &p_.callback);
        std::unique_lock lock(lock_);
        paintDetect_ = std::move(made);
    }
    paintWindow_ = api.showDlg(paintDetect_.get(), control_);
    if (HWND editor = paintWindow_ ? p_.scene->ShowAreaEditor(paintWindow_) : nullptr)
        api.showPDetectDlg(paintDetect_.get(), editor);
}

void ViewerObjects::Destroy() noexcept {
    // Each leaves the lock's protection before it is closed: a frame in flight on another thread
    // ends first, and no later call finds it.
    auto take = [this](auto& object) {
        std::unique_lock lock(lock_);
        return std::move(object);
    };
    try {
        take(textOverlay_).reset();
        take(osdConfig_).reset();
        // The detector's editor lives in the area editor's window: the detector goes first.
        if (p_.scene) p_.scene->UnloadSceneChange();
        take(paintDetect_).reset();
        take(multiViewer_).reset();
        take(viewer_).reset();
    } catch (...) {
    }
    overlayWindow_ = osdWindow_ = multiViewerWindow_ = paintWindow_ = nullptr;
    closed_ = true;  // a mode set after the close makes nothing
}

// Display modes

bool ViewerObjects::Available(int32_t mode) const noexcept {
    if (static_cast<DisplayMode>(mode) == DisplayMode::Own) return true;
    // The objects live in the control's window: none is made or shown after its close.
    if (closed_) return false;
    switch (static_cast<DisplayMode>(mode)) {
        case DisplayMode::MultiViewer:
            return p_.api.multiViewer.Complete();
        case DisplayMode::TextOverlay:
            return p_.api.textOverlay.Complete();
        case DisplayMode::OsdConfig:
            return p_.api.osdConfig.Complete();
        case DisplayMode::PaintDetect:
            return p_.api.paintDetect.Complete();
        default:
            return mode > 0 && viewer_ != nullptr;
    }
}

bool ViewerObjects::SetGUIMode(int32_t mode, int32_t a, int32_t b) {
    // Without the library (or the object a mode needs) the viewer modes stay off: the control
    // keeps drawing the picture itself.
    if (!Available(mode)) return false;
    const int32_t before = mode_.exchange(mode);
    ApplyGUIMode(mode, a, b);
    const auto hasPad = [](int32_t m) { return m >= 1 && m <= 3; };
    if (hasPad(before) && !hasPad(mode) && p_.viewerPadGone) p_.viewerPadGone();
    return true;
}

void ViewerObjects::Caption(CaptionChange change) {
    if (change != CaptionChange::Keep && p_.showCaption) p_.showCaption(change == CaptionChange::Show);
}

void ViewerObjects::Relayout() noexcept {
    p_.poster.Post(ombrix::WM_OCX_RELAYOUT, kRelayoutWidth, kRelayoutHeight);
}

void ViewerObjects::HideOthers(HWND shown) noexcept {
    // Objects of other modes stay made, but out of sight: each covers the control's window.
    for (HWND window : {multiViewerWindow_, overlayWindow_, osdWindow_, paintWindow_})
        if (window && window != shown && ::IsWindow(window)) ::ShowWindow(window, SW_HIDE);
}

void ViewerObjects::ApplyGUIMode(int32_t mode, int32_t a, int32_t b) {
    const ViewerEntries& v = p_.api.viewer;
    auto showViewer = [&](bool show) {
        if (viewer_) v.showDlg(viewer_.get(), control_, show);
    };
    switch (static_cast<DisplayMode>(mode)) {
        case DisplayMode::Own:
            showViewer(false);
            HideOthers(nullptr);
            Caption(CaptionChange::Show);
            Relayout();
            break;
        case DisplayMode::Viewer:
        case DisplayMode::ViewerCompact: {
            HideOthers(nullptr);
            showViewer(true);
            ViewerInfo(vp::VI_FRAME_STYLE, vp::kStyleFull);
            const bool compact = mode == static_cast<int32_t>(DisplayMode::ViewerCompact);
            ViewerInfo(vp::VI_TOOLBAR, kModeToolbarCount, compact ? kModeToolbar2 : kModeToolbar1);
            if (p_.sendUpdateServer) p_.sendUpdateServer();
            Caption(CaptionChange::Hide);
            Relayout();
            break;
        }
        case DisplayMode::PictureOnly:
            HideOthers(nullptr);
            showViewer(true);
            ViewerInfo(vp::VI_FRAME_STYLE, vp::kStylePictureOnly);
            Caption(CaptionChange::Hide);
            Relayout();
            break;
        case DisplayMode::MultiViewer:
            CreateMultiViewer();
            if (!multiViewer_) break;
            multiViewerWindow_ = p_.api.multiViewer.showDlg(multiViewer_.get(), control_, TRUE);
            showViewer(false);
            HideOthers(multiViewerWindow_);
            Relayout();
            break;
        case DisplayMode::TextOverlay:
            CreateTextOverlay();
            if (!textOverlay_) break;
            overlayWindow_ = p_.api.textOverlay.showDlg(textOverlay_.get(), control_);
            if (overlayWindow_) ::ShowWindow(overlayWindow_, SW_SHOW);
            showViewer(false);
            HideOthers(overlayWindow_);
            Caption(CaptionChange::Hide);
            Relayout();
            break;
        case DisplayMode::OsdConfig:
            CreateOSDConfig();
            if (!osdConfig_) break;
            osdWindow_ = p_.api.osdConfig.showDlg(osdConfig_.get(), control_);
            if (osdWindow_) ::ShowWindow(osdWindow_, SW_SHOW);
            showViewer(false);
            HideOthers(osdWindow_);
            Caption(CaptionChange::Hide);
            Relayout();
            break;
        case DisplayMode::PaintDetect:
            if (!p_.scene || !p_.scene->LoadSceneChange()) {
                // The mode word says 14 all the same: frames find no detector and are dropped.
                core::ShowMessageBox(control_, L"Can't load ViewAlter.dll", L"", MB_ICONINFORMATION, false);
                break;
            }
            ShowPaintDetect();
            if (!paintDetect_) break;
            paintWindow_ = p_.api.paintDetect.showDlg(paintDetect_.get(), control_);
            if (paintWindow_) ::ShowWindow(paintWindow_, SW_SHOW);
            showViewer(false);
            HideOthers(paintWindow_);
            Caption(CaptionChange::Hide);
            Relayout();
            break;
        case DisplayMode::RemoteLog:
            // The query's window takes the control's place, laid out for the size asked for.
            showViewer(false);
            HideOthers(nullptr);
            if (p_.remoteLog) p_.remoteLog->OpenRemoteLogQuery(a, b);
            break;
        default:
            // Any other value selects nothing.
            break;
    }
}

// Notices

bool ViewerObjects::TakeNotice(core::Status status) noexcept {
    if (!IsGUIMode()) return false;
    const std::optional<ViewerNotice> notice = ViewerNoticeFor(status.code);
    if (!notice) return true;
    if (notice->postCntConnect) p_.poster.Post(ombrix::WM_OCX_CNT_CONNECT);
    if (p_.scene) p_.scene->OnStatus(status.code);
    const int32_t value = notice->info == vp::VI_VIDEO_LOST ? 0 : status.value;
    const int id = notice->info;
    const int n = notice->notice;
    WithObjects([&] {
        if (viewer_) p_.api.viewer.setInfo(viewer_.get(), id, n, &value);
        if (notice->viewerOnly) return;
        if (textOverlay_) p_.api.textOverlay.setInfo(textOverlay_.get(), id, n, 0, &value);
        if (osdConfig_) p_.api.osdConfig.setInfo(osdConfig_.get(), id, n, &value);
    });
    return true;
}

bool ViewerObjects::Tell(vp::ViewerInfo id, int value, const void* data) noexcept {
    if (!IsGUIMode()) return false;
    ViewerInfo(id, value, data);
    return true;
}

BOOL ViewerObjects::Ask(vp::ViewerInfo id, int value, const void* data) noexcept {
    BOOL answer = FALSE;
    WithObjects([&] {
        if (viewer_) answer = p_.api.viewer.setInfo(viewer_.get(), id, value, data);
    });
    return answer;
}

bool ViewerObjects::TellMultiViewer(vp::MultiViewerInfo id, int value, const void* data) noexcept {
    bool made = false;
    WithObjects([&] {
        if (!multiViewer_) return;
        made = true;
        p_.api.multiViewer.setInfo(multiViewer_.get(), id, value, 0, data, nullptr);
    });
    return made;
}

void ViewerObjects::CameraChanged() noexcept {
    if (mode_ == static_cast<int32_t>(DisplayMode::PaintDetect)) p_.poster.Post(ombrix::WM_OCX_SCENE_CHANGE_DATA);
}

// Frames

void ViewerObjects::SendFrame(int camera, const BITMAPINFOHEADER* header, const void* pixels, const SYSTEMTIME& time,
                              int extra) noexcept {
    const int32_t mode = mode_;
    // The detector may upload a report from here and wait for the server's answer: it has a gate of
    // its own, and the objects' lock must not be held meanwhile, or making an object waits too.
    if (mode == static_cast<int32_t>(DisplayMode::PaintDetect) && p_.scene && header)
        p_.scene->SendFrame(camera, *header, pixels);
    WithObjects([&] {
        switch (static_cast<DisplayMode>(mode)) {
            case DisplayMode::TextOverlay:
                if (textOverlay_)
                    p_.api.textOverlay.sendVideoData(textOverlay_.get(), camera, header, pixels, &time, extra);
                break;
            case DisplayMode::OsdConfig:
                if (osdConfig_) p_.api.osdConfig.sendVideoData(osdConfig_.get(), camera, header, pixels, &time, extra);
                break;
            case DisplayMode::PaintDetect:
                // The area editor shows the picture beside the detector's editor.
                if (paintDetect_)
                    p_.api.paintDetect.sendVideoData(paintDetect_.get(), camera, header, pixels, &time, extra);
                break;
            default:
                if (viewer_) p_.api.viewer.sendVideoData(viewer_.get(), camera, header, pixels, &time, extra);
                break;
        }
    });
}

void ViewerObjects::SendCompressedVideo(int camera, int length, BOOL key, const BITMAPINFOHEADER* format,
                                        const void* data, const SYSTEMTIME& time) noexcept {
    if (!IsGUIMode()) return;
    WithObjects([&] {
        if (viewer_)
            p_.api.viewer.sendCompressVideoData(viewer_.get(), camera, length, key, format, data, &time, nullptr);
    });
}

void ViewerObjects::SendCompressedAudio(int camera, int length, const void* format, const void* data,
                                        const SYSTEMTIME& time) noexcept {
    if (!IsGUIMode()) return;
    WithObjects([&] {
        if (viewer_) p_.api.viewer.sendCompressAudioData(viewer_.get(), camera, length, format, data, &time, nullptr);
    });
}

// Rates and levels

void ViewerObjects::SendRates(const ViewerRates& rates) noexcept {
    if (!IsGUIMode() || !viewer_) return;
    const float meters[2] = {rates.byteRate, rates.frameRate};
    ViewerInfo(vp::VI_RATES, 0, meters);
    auto direction = [this](const ViewerRates::Direction& d, int rateId, int levelId, bool speaker) {
        const float none = 0.0f;
        if (d.on) {
            ViewerInfo(rateId, 1, &d.byteRate);
            if (d.lockFree) {
                if (speaker) ViewerInfo(vp::VI_SPEAKER_SAMPLES, d.sampleType);
                ViewerInfo(levelId, vp::kLevelBytes, d.level);
            }
            return;
        }
        // The reader zeroed the buffer when its lock was free and it exists.
        if (d.lockFree && d.made) ViewerInfo(levelId, vp::kLevelBytes, d.level);
        ViewerInfo(rateId, 0, &none);
    };
    direction(rates.speaker, vp::VI_LISTEN_RATE, vp::VI_SPEAKER_LEVEL, true);
    direction(rates.microphone, vp::VI_TALK_RATE, vp::VI_MIC_LEVEL, false);
}

// Login

void ViewerObjects::OnLogin(int camera, const streamclient::ServerInfo& info) noexcept {
    if (!IsGUIMode()) return;
    if (camera <= static_cast<int64_t>(info.cameraCount)) {
        const ToolbarPlan plan = ToolbarFor(info.serverType, info.features);
        ViewerInfo(vp::VI_TOOLBAR_ITEM, vp::kToolbarClear);
        for (int i = 0; i < plan.count; ++i) {
            if (plan.removed && i == plan.count - 1)
                ViewerInfo(vp::VI_TOOLBAR_ITEM, vp::kToolbarRemove, &*plan.removed);
            ViewerInfo(vp::VI_TOOLBAR_ITEM, vp::kToolbarAdd, &plan.items[i]);
        }
    }
    // The detector's settings are read again for the camera of this login.
    if (mode_ == static_cast<int32_t>(DisplayMode::PaintDetect)) p_.poster.Post(ombrix::WM_OCX_SCENE_CHANGE_DATA);
    WithObjects([&] {
        if (viewer_) p_.api.viewer.setInfo(viewer_.get(), vp::VI_SERVER_INFO, 0, &info);
        if (textOverlay_) p_.api.textOverlay.setInfo(textOverlay_.get(), vp::OV_SERVER_INFO, 0, 0, &info);
    });
    if (camera >= 0 && static_cast<uint32_t>(camera) < info.cameraCount && info.cameras)
        ViewerInfo(vp::VI_DEVICE_MODE, ViewerDeviceClass(info.cameras[camera].deviceType));
}

// Multicast reception

bool ViewerObjects::HasMultiViewer() noexcept {
    bool exists = false;
    WithObjects([&] { exists = multiViewer_ != nullptr; });
    return exists;
}

bool ViewerObjects::MultiViewerInfo(int id, int value, int value2, const void* data, const char* name) noexcept {
    bool told = false;
    WithObjects([&] {
        if (multiViewer_) told = p_.api.multiViewer.setInfo(multiViewer_.get(), id, value, value2, data, name) != FALSE;
    });
    return told;
}

bool ViewerObjects::MultiViewerFrame(int channel, const BITMAPINFOHEADER* header, const void* pixels,
                                     const SYSTEMTIME* time, int reserved, const char* name, int nameLength,
                                     int extra) noexcept {
    bool shown = false;
    WithObjects([&] {
        if (multiViewer_)
            shown = p_.api.multiViewer.sendVideoData(multiViewer_.get(), channel, header, pixels, time, reserved, name,
                                                     nameLength, extra) != FALSE;
    });
    return shown;
}

// Pass-through settings

void ViewerObjects::SetMultiViewerInfo(int id, int value, const void* data) noexcept {
    WithObjects([&] {
        if (multiViewer_) p_.api.multiViewer.setInfo(multiViewer_.get(), id, value, 0, data, nullptr);
    });
}

void ViewerObjects::SetMultiViewerRect(int32_t width, int32_t height) noexcept {
    const RECT rect{0, 0, width, height};
    SetMultiViewerInfo(vp::MV_WINDOW_RECT, 0, &rect);
}

void ViewerObjects::SetViewerPageValue(int32_t value, int32_t camera) noexcept {
    if (!IsGUIMode()) return;
    WithObjects([&] {
        if (viewer_) p_.api.viewer.setInfo(viewer_.get(), vp::VI_PAGE_VALUE, value, &camera);
    });
}

void ViewerObjects::SetDirectDrawMode(int32_t value) noexcept {
    directDrawMode_ = value;
    ViewerInfo(vp::VI_DIRECTDRAW, value);
}

void ViewerObjects::ViewerSetCameraMode() noexcept {
    if (!IsGUIMode()) return;
    int camera = 0;
    core::CameraList list = core::CameraList::First;
    {
        auto settings = p_.connection.Lock();
        camera = settings->camera;
        list = settings->cameraList;
    }
    const int32_t second = list == core::CameraList::Second ? 1 : 0;
    ViewerInfo(vp::VI_CAMERA, camera, &second);
}

void ViewerObjects::ViewerSetInfo66(int type, const void* data) noexcept {
    if (IsGUIMode()) ViewerInfo(vp::VI_SERVER_DATA, type, data);
}

void ViewerObjects::ViewerIOStatus(const void* status) noexcept {
    if (IsGUIMode()) ViewerInfo(vp::VI_IO_STATUS, 0, status);
}

void ViewerObjects::ViewerOutputHoldTime(bool granted, int32_t seconds) noexcept {
    if (IsGUIMode()) ViewerInfo(vp::VI_OUTPUT_HOLD_TIME, granted ? 1 : 0, &seconds);
}

HWND ViewerObjects::ShowOSDConfig() noexcept {
    if (!osdConfig_ || !control_) return nullptr;
    osdWindow_ = p_.api.osdConfig.showDlg(osdConfig_.get(), control_);
    return osdWindow_;
}

bool ViewerObjects::TakeOSDDialog(HWND dialog) noexcept {
    return osdConfig_ && dialog && p_.api.osdConfig.showOSDDlg(osdConfig_.get(), dialog);
}

void ViewerObjects::SetWindowRect(const RECT& rect) noexcept {
    ViewerInfo(vp::VI_WINDOW_RECT, 0, &rect);
}

// Messages

LRESULT ViewerObjects::OnMsgDirectDraw(WPARAM, LPARAM) {
    if (!IsGUIMode()) return 0;
    const bool on = p_.directDrawEnabled && p_.directDrawEnabled();
    ViewerInfo(vp::VI_DIRECTDRAW, on ? directDrawMode_.load() : 0);
    SetMultiViewerInfo(vp::MV_DIRECTDRAW, on ? 1 : 0);
    return 0;
}

LRESULT ViewerObjects::OnMsgDrawRect(WPARAM colour, LPARAM) {
    const auto value = static_cast<COLORREF>(colour);
    if (IsGUIMode()) ViewerInfo(vp::VI_RECT_COLOUR, 0, &value);
    return 0;
}

LRESULT ViewerObjects::OnMsgViewerInfo18(WPARAM value, LPARAM) {
    if (IsGUIMode()) ViewerInfo(vp::VI_SERVER_NOTICE, static_cast<int>(value));
    return 0;
}

LRESULT ViewerObjects::OnMsgViewerInfo60(WPARAM value, LPARAM) {
    if (IsGUIMode()) ViewerInfo(vp::VI_SERVER_VALUE, static_cast<int>(value));
    return 0;
}

LRESULT ViewerObjects::OnMsgAudioCodecChanged(WPARAM kind, LPARAM) {
    if (IsGUIMode()) ViewerInfo(vp::VI_AUDIO_CODEC, static_cast<int>(kind));
    return 0;
}

LRESULT ViewerObjects::OnMsgVideoCodecChanged(WPARAM codec, LPARAM lp) {
    const auto id = static_cast<int32_t>(codec);
    core::CameraList list = core::CameraList::First;
    int camera = -1;
    {
        auto settings = p_.connection.Lock();
        list = settings->cameraList;
        camera = settings->camera;
    }
    if (camera >= 0 && IsGUIMode()) {
        ViewerInfo(vp::VI_VIDEO_CODEC, id);
        // A camera outside its list has no streams to choose from.
        if (std::optional<CameraCaps> caps = p_.camera ? p_.camera(list, camera) : std::nullopt) {
            std::vector<int32_t> codecs;
            for (const VideoCodecCaps& stream : caps->video)
                codecs.push_back(stream.id);
            p_.view.stream = StreamAfterCodecChange(p_.view.stream, codecs, id, list == core::CameraList::Second);
        }
    }
    if (p_.relayToStreamSettings) p_.relayToStreamSettings(ombrix::WM_OCX_VIDEO_CODEC_CHANGED, codec, lp);
    return 0;
}

LRESULT ViewerObjects::OnMsgImageSizeChanged(WPARAM width, LPARAM height) {
    if (p_.relayToStreamSettings) p_.relayToStreamSettings(ombrix::WM_OCX_IMAGE_SIZE_CHANGED, width, height);
    return 0;
}

LRESULT ViewerObjects::OnMsgHalfSize(WPARAM half, LPARAM) {
    if (IsGUIMode() && (half == 0 || half == 1)) ViewerInfo(vp::VI_HALF_SIZE, static_cast<int>(half));
    return 0;
}

// The collector of the rates, from the meters and the audio channel.

}  // namespace media
