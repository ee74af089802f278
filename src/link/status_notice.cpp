#include "link/status_notice.h"

#include <cwchar>
#include <utility>

namespace link {

namespace {

using core::Colour;
using core::StatusCode;
using core::StatusLines;

constexpr Colour kPale = core::kStatusColour;  // 0xCFECE0
constexpr Colour kRed = core::kAlertColour;    // 0x0000FF
constexpr size_t kStackBytes = 512 * 1024;

// Where a notice goes: the video window's caption is line 1, the caption label's middle zone
// line 3; with FixSize the caption label is not shown, so the notice goes to line 1.
enum class Lines {
    Line1,          // always line 1
    Line1Or3,       // FixSize: line 1; otherwise line 3
    Lines1And3Or3,  // FixSize: lines 1 and 3; otherwise line 3
};

StatusLines Place(std::wstring text, Lines lines, bool fixSize, Colour fixColour, Colour otherColour) {
    StatusLines out;
    out.colour = fixSize ? fixColour : otherColour;
    switch (lines) {
        case Lines::Line1:
            out.line1 = std::move(text);
            break;
        case Lines::Line1Or3:
            (fixSize ? out.line1 : out.line3) = std::move(text);
            break;
        case Lines::Lines1And3Or3:
            if (fixSize) out.line1 = text;
            out.line3 = std::move(text);
            break;
    }
    return out;
}

std::wstring Format(const wchar_t* format, const std::wstring& a, int n) {
    wchar_t text[256];
    std::swprintf(text, 256, format, a.c_str(), n);
    return text;
}

}  // namespace

NoticeTexts LoadNoticeTexts(const std::function<std::wstring(std::wstring_view key)>& lookup,
                            const core::StatusTexts& cached) {
    NoticeTexts t;
    t.connecting = lookup(L"IDS_CONNTSERVER");
    t.passwordError = lookup(L"IDS_PWDERROR");
    t.loginError = lookup(L"IDS_LOGINERR");
    t.cannotConnect = lookup(L"IDS_CANTCNTSERVER");
    t.cameraAccessFailed = lookup(L"IDS_CAMACCESSFAIL");
    t.bestQuality = lookup(L"IDS_BESTQUALITY");
    t.goodQuality = lookup(L"IDS_GOODQUALITY");
    t.lowQuality = lookup(L"IDS_LOWQUALITY");
    t.changeCamera = lookup(L"IDS_CHANGECAM");
    t.videoLost = cached.videoLost;
    t.cameraOff = lookup(L"IDS_CAMERAOFF");
    t.stop = cached.stop;
    t.serverClose = lookup(L"IDS_SERVERCLOSE");
    t.invalidVersion = lookup(L"IDS_INVALIDVERSION");
    t.tooManyUsers = lookup(L"IDS_TOMANYUSER");
    t.maxUsers = lookup(L"IDS_MAXUSERS");
    t.reconnecting = lookup(L"IDS_AUTORECONNECT");
    t.connectTimeout = lookup(L"IDS_CONNECT_TIMEOUT");
    t.rsaFailure = lookup(L"IDS_RSA_FAILE");
    t.newPasswordNeeded = lookup(L"IDS_VS_NEW_PWD_NEED_CHANGE");
    t.firmwareUpdate = lookup(L"IDS_LIVE_FRAMEWARE_UPDATE");
    t.addressChanged = lookup(L"IDS_VS_IP_ADDRESS_CHANGED");
    t.networkChanged = lookup(L"IDS_LIVE_NETWORK_SETTING_CHANGE");
    return t;
}

Notice NoticeFor(core::Status status, const NoticeInputs& in, const NoticeTexts& t) {
    Notice n;
    auto show = [&](std::wstring text, Lines lines, Colour fixColour, Colour otherColour) {
        n.lines = Place(std::move(text), lines, in.fixSize, fixColour, otherColour);
        n.repaint = true;
    };
    switch (status.code) {
        case StatusCode::Connecting:
            show(t.connecting, Lines::Line1, kPale, kPale);
            break;
        case StatusCode::LoginRefused:
            show(in.fixSize ? t.passwordError : t.loginError, Lines::Line1Or3, kPale, kRed);
            break;
        case StatusCode::CannotConnect:
            show(t.cannotConnect, Lines::Line1Or3, kPale, kPale);
            n.post = ombrix::WM_OCX_CNT_CONNECT;
            break;
        case StatusCode::CameraAccessFailed:
            show(t.cameraAccessFailed, Lines::Line1Or3, kPale, kRed);
            break;
        case StatusCode::NewFrame:
            n.presentFrame = true;
            break;
        case StatusCode::BestQuality:
        case StatusCode::GoodQuality:
        case StatusCode::LowQuality: {
            const std::wstring& text = status.code == StatusCode::BestQuality   ? t.bestQuality
                                       : status.code == StatusCode::GoodQuality ? t.goodQuality
                                                                                : t.lowQuality;
            show(text, Lines::Line1Or3, kPale, kPale);
            n.videoShown = true;
            break;
        }
        case StatusCode::ChangingCamera:
            show(Format(L"%ls %02d", t.changeCamera, in.currentCamera + 1), Lines::Line1Or3, kPale, kPale);
            n.videoShown = true;
            n.flushFrames = true;
            break;
        case StatusCode::Clear:
        case StatusCode::ClearAfterResume:
            n.lines = StatusLines{};
            n.repaint = true;
            break;
        case StatusCode::VideoLost:
            show(t.videoLost, Lines::Lines1And3Or3, kRed, kRed);
            // The caption is redrawn from its texts alone: the last picture stays beneath it.
            n.repaint = false;
            n.post = ombrix::WM_OCX_REFRESH_CAPTION;
            break;
        case StatusCode::CameraOff:
            show(t.cameraOff, Lines::Lines1And3Or3, kRed, kRed);
            break;
        case StatusCode::Stopped:
            show(t.stop, Lines::Lines1And3Or3, kPale, kPale);
            break;
        case StatusCode::ServerClosed:
            show(t.serverClose, Lines::Lines1And3Or3, kRed, kRed);
            break;
        case StatusCode::InvalidVersion:
            show(t.invalidVersion, Lines::Lines1And3Or3, kRed, kRed);
            break;
        case StatusCode::TooManyUsers: {
            // The value is the user limit the server reported with the refusal.
            std::wstring text = t.tooManyUsers;
            if (!in.deviceMode) {
                wchar_t limit[300];
                std::swprintf(limit, 300, L"%ls (%ls:%d)", t.tooManyUsers.c_str(), t.maxUsers.c_str(), status.value);
                text = limit;
            }
            show(std::move(text), Lines::Lines1And3Or3, kRed, kRed);
            break;
        }
        case StatusCode::Reconnecting:
            show(t.reconnecting, Lines::Line1Or3, kPale, kPale);
            break;
        case StatusCode::Repaint:
            n.repaint = true;
            break;
        case StatusCode::TimeLimitReached:
            show(t.connectTimeout, Lines::Lines1And3Or3, kPale, kPale);
            break;
        case StatusCode::RsaFailure:
            show(t.rsaFailure, Lines::Line1Or3, kPale, kRed);
            break;
        case StatusCode::NewPasswordNeeded:
            show(t.newPasswordNeeded, Lines::Line1Or3, kPale, kRed);
            break;
        case StatusCode::FirmwareUpdate:
            show(t.firmwareUpdate, Lines::Line1Or3, kPale, kRed);
            break;
        case StatusCode::AddressChanged:
            show(t.addressChanged, Lines::Line1Or3, kPale, kRed);
            break;
        default:  // 27, 28, 44 to 46 and codes without a row show nothing here
            break;
    }
    return n;
}

StatusNoticeThread::StatusNoticeThread(Setup setup) : setup_(std::move(setup)) {}

bool StatusNoticeThread::Start() {
    if (thread_.Joinable() || !setup_.event) return false;
    exit_ = false;
    return thread_.Start([this] { Run(); }, kStackBytes);
}

void StatusNoticeThread::Stop() noexcept {
    exit_ = true;
    if (setup_.event) ::SetEvent(setup_.event);
    thread_.Join();
}

void StatusNoticeThread::Run() noexcept {
    while (!exit_) {
        // A wait that fails would fail again at once: end rather than spin.
        if (::WaitForSingleObject(setup_.event, INFINITE) != WAIT_OBJECT_0) return;
        ::ResetEvent(setup_.event);
        if (exit_) return;
        try {
            core::Status status = setup_.status.Get();
            NoticeInputs inputs = setup_.inputs ? setup_.inputs() : NoticeInputs{};
            Act(NoticeFor(status, inputs, setup_.texts));
        } catch (...) {
            // Out of memory while composing a text: this notice is lost, the next one may show.
        }
    }
}

void StatusNoticeThread::Act(const Notice& notice) {
    if (notice.presentFrame) {
        if (setup_.presentFrame) setup_.presentFrame();
        return;
    }
    if (notice.flushFrames && setup_.flushFrames) setup_.flushFrames();
    if (notice.lines) {
        core::SetStatusText(setup_.lines, *notice.lines);
        if (setup_.setVideoShown) setup_.setVideoShown(notice.videoShown);
    }
    if (notice.repaint) setup_.poster.Repaint();
    if (notice.post) setup_.poster.Post(*notice.post);
}

}  // namespace link
