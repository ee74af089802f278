#include "ptz/local_route.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/private_messages.h"

namespace ptz {

namespace {

using streamclient::InfoCode;
using streamclient::PTZCameraSetup;
using streamclient::PTZSerialSettings;
using streamclient::PTZSettingsBlock;

constexpr wchar_t kCantReachServer[] = L"IDS_CANTCNTSERVER";
constexpr wchar_t kPTZNotSetUp[] = L"IDS_VS_PTZ_AVAILABLE";
constexpr char kViscaDome[] = "Korvane_VISCA";  // its port carries replies
constexpr uint32_t kCanSaveFlag = 1u << 3;      // a camera entry's flags: the dialog may save

// The capability words the library's answers fill.
enum CapabilityWord : size_t {
    kWordHome = 0,
    kWordAutoFocus = 1,
    kWordMoves = 2,
    kWordAutoFunctions = 3,
    kWordPresets = 4,
    kWordAux = 5,
    kWordSpeed = 6,
    kWordTourCount = 9,
};

bool Same(const PTZSerialSettings& a, const PTZSerialSettings& b) noexcept {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string DomeName(const PTZCameraSetup& setup) {
    return std::string(setup.domeName, strnlen(setup.domeName, sizeof setup.domeName));
}

}  // namespace

LocalRoute::LocalRoute(Parts parts) : p_(std::move(parts)) {}

LocalRoute::~LocalRoute() = default;

// Reading the camera's records

template <typename Block>
bool LocalRoute::Read(InfoCode code, Block& block) {
    streamclient::WebCamClient* client = p_.client.get();
    if (!client) return false;
    return client->SendCommand(p_.serverIndex, p_.currentCamera(), streamclient::ToCommand(code), 0, &block) != 0;
}

uint32_t LocalRoute::CapabilityWord() {
    uint32_t word = 0;
    return Read(InfoCode::PTZCapability, word) ? word : 0;
}

bool LocalRoute::CameraFlag() {
    const int32_t camera = p_.currentCamera();
    return p_.serverInfo.With([&](core::ServerInformation::Record info) {
        if (!info || !info->cameras || static_cast<uint32_t>(camera) >= info->cameraCount) return false;
        return (static_cast<uint32_t>(info->cameras[camera].flags) & kCanSaveFlag) != 0;
    });
}

bool LocalRoute::ReadSettingsBlock(PTZSettingsBlock& block) {
    block = {};
    return Read(InfoCode::PTZSettingsBlock, block);
}

void LocalRoute::Message(std::wstring_view key) {
    UINT style = MB_OK | MB_ICONINFORMATION;
    if (p_.rightToLeft) style |= MB_RTLREADING | MB_RIGHT;
    ::MessageBoxW(OwnerWindow(), p_.text(key).c_str(), L"", style);
}

std::optional<PTZCameraSetup> LocalRoute::CheckedSetup() {
    PTZCameraSetup setup{};
    if (!Read(InfoCode::PTZSetup, setup)) {
        Message(kCantReachServer);
        return std::nullopt;
    }
    {
        auto expected = expected_.Lock();
        expected->camera = p_.currentCamera();
        expected->domeName = DomeName(setup);
        expected->serial = setup.serial;
    }
    PTZSerialSettings server{};
    if (!Read(InfoCode::PTZSerialSettings, server)) {
        Message(kCantReachServer);
        return std::nullopt;
    }
    if (!setup.enabled || server.baudRate == 0 || DomeName(setup).empty()) {
        Message(kPTZNotSetUp);
        return std::nullopt;
    }
    if (!Same(server, setup.serial) && !p_.sendBlock(InfoCode::SetPTZSerialSettings, &setup.serial)) {
        Message(kCantReachServer);
        return std::nullopt;
    }
    return setup;
}

// Starting the route

bool LocalRoute::LoadHost() {
    host_.SetCamera(p_.currentCamera(), CapabilityWord());
    host_.SetResourceFolder(p_.folders.ptzResources);
    if (!host_.LoadProtocolLibrary(p_.folders.ptz)) {
        p_.poster.Post(ombrix::WM_OCX_PTZ_LIBRARY_FAILED);
        return false;
    }
    host_.MakeCurrent();
    host_.SetOwnerCtrl(this);
    return true;
}

bool LocalRoute::CheckLocalPTZ() noexcept {
    try {
        const std::optional<PTZCameraSetup> setup = CheckedSetup();
        return setup && StartLocalPTZ(setup->serial, *setup);
    } catch (...) {
        return false;
    }
}

bool LocalRoute::StartLocalPTZ(const PTZSerialSettings& serial, const PTZCameraSetup& setup) {
    if (!LoadHost()) return false;
    // A dome the library does not list is told when its dialog is asked for; its commands send
    // nothing.
    host_.SelectDome(serial, setup);
    return true;
}

bool LocalRoute::OpenLocalPTZPanel(const POINT* at) noexcept {
    try {
        if (at && !(p_.sessionReady && p_.sessionReady())) return false;
        return OpenPanel(at);
    } catch (...) {
        return false;
    }
}

bool LocalRoute::OpenPanel(const POINT* at) {
    const std::optional<PTZCameraSetup> setup = CheckedSetup();
    if (!setup) return false;
    host_.SetCameraFlag(CameraFlag() ? 1 : 0);
    if (!LoadHost()) return false;
    const int32_t camera = p_.currentCamera();
    auto block = std::make_unique<PTZSettingsBlock>();
    // A block that could not be read is never the host's, nor is an earlier one: its Save can't
    // write zeros or an old login's settings over the server's, and the speeds stay the host's
    // own.
    if (ReadSettingsBlock(*block)) {
        host_.SetConfigBlock(*block);
        host_.LoadCameraSpeeds(camera, *block);
    } else {
        host_.ForgetConfigBlock();
    }
    // The names are the library's before its dialog shows them.
    if (host_.SelectDome(setup->serial, *setup)) host_.SetPresetNames(camera, *block);
    return host_.OpenControlDlg(setup->serial, *setup, at);
}

LRESULT LocalRoute::OnOpenPTZAndOSD(WPARAM, LPARAM) {
    try {
        if (osdDone_ || !p_.osdDisplayMode || !p_.osdDisplayMode() || !p_.sessionReady || !p_.sessionReady()) return 0;
        // One try per login, as soon as the camera plays: a camera without a dome says so once.
        osdDone_ = true;
        OpenWithOSD();
    } catch (...) {
    }
    return 0;
}

bool LocalRoute::OpenWithOSD() {
    const std::optional<PTZCameraSetup> setup = CheckedSetup();
    if (!setup) return false;
    host_.SetCameraFlag(CameraFlag() ? 1 : 0);
    if (!LoadHost()) return false;
    const int32_t camera = p_.currentCamera();
    auto block = std::make_unique<PTZSettingsBlock>();
    if (ReadSettingsBlock(*block))
        host_.SetConfigBlock(*block);
    else
        host_.ForgetConfigBlock();
    if (!p_.showOSDConfig || !p_.takeOSDDialog) return false;
    HWND pane = p_.showOSDConfig();
    if (!pane) return false;
    if (host_.SelectDome(setup->serial, *setup)) host_.SetPresetNames(camera, *block);
    HWND dialog = host_.OpenOSDDlg(setup->serial, *setup, pane);
    if (!dialog) return false;
    p_.takeOSDDialog(dialog);
    return true;
}

// Commands and capabilities

void LocalRoute::SendCommand(LocalCode code, int32_t param, int32_t speed) noexcept {
    host_.SendCommand(static_cast<int32_t>(code), param, speed);
}

void LocalRoute::LoadLocalPTZCaps() noexcept {
    try {
        // The library is asked first: nothing of it runs under the server information's lock.
        std::array<int32_t, 12> words{};
        words[kWordAutoFunctions] = host_.IsFunctionSupported(domesetup::kFunctionAutoFunctions);
        words[kWordPresets] = host_.IsFunctionSupported(domesetup::kFunctionPresets);
        words[kWordHome] = host_.IsFunctionSupported(domesetup::kFunctionHome);
        words[kWordAux] = host_.IsFunctionSupported(domesetup::kFunctionAux);
        words[kWordAutoFocus] = host_.IsFunctionSupported(domesetup::kFunctionAutoFocus);
        words[kWordSpeed] = words[kWordMoves] = 1;
        const int tours = std::clamp(host_.GetAutoFunctionCount(), 0, kMaxTours);
        words[kWordTourCount] = tours;
        std::vector<std::string> names;
        for (int i = 0; i < tours; ++i)
            names.push_back(host_.GetAutoFunctionName(i));

        const int32_t camera = p_.currentCamera();
        p_.serverInfo.With([&](core::ServerInformation::Record info) {
            if (!info || !info->cameras || static_cast<uint32_t>(camera) >= info->cameraCount) return;
            streamclient::CameraPTZInfo* ptz = info->cameras[camera].ptz;
            if (!ptz) return;
            if (ptz->capabilities) {
                for (size_t w : {kWordAutoFunctions, kWordPresets, kWordHome, kWordAux, kWordAutoFocus, kWordSpeed,
                                 kWordMoves, kWordTourCount})
                    ptz->capabilities->words[w] = words[w];
            }
            if (!ptz->tours) return;
            // A record with room of its own for the names gets as many as it holds; one without
            // gets the camera's own names here, which live as long as the route.
            TourNames& own = tourNames_[camera];
            size_t room = ptz->tours->count;
            if (!ptz->tours->names || ptz->tours->names == own.data()) {
                ptz->tours->names = own.data();
                own.fill(0);
                room = kMaxTours;
            }
            const size_t count = std::min(static_cast<size_t>(tours), room);
            for (size_t i = 0; i < count; ++i) {
                char* entry = ptz->tours->names + i * streamclient::kTourNameBytes;
                const size_t n = std::min(names[i].size(), streamclient::kTourNameBytes - 1);
                std::memcpy(entry, names[i].data(), n);  // NOLINT(bugprone-not-null-terminated-result): ended below
                std::memset(entry + n, 0, streamclient::kTourNameBytes - n);
            }
            ptz->tours->count = static_cast<uint32_t>(count);
        });
    } catch (...) {
    }
}

LocalPTZCaps LocalRoute::VisualPTZCaps() noexcept {
    LocalPTZCaps caps;
    try {
        caps.autoFunctions = host_.IsFunctionSupported(domesetup::kFunctionAutoFunctions);
        caps.presets = host_.IsFunctionSupported(domesetup::kFunctionPresets);
        caps.home = host_.IsFunctionSupported(domesetup::kFunctionHome);
        caps.aux = host_.IsFunctionSupported(domesetup::kFunctionAux);
        caps.autoFocus = host_.IsFunctionSupported(domesetup::kFunctionAutoFocus);
        caps.presetCount = std::max(host_.GetPresetCount(), 0);
        const int tours = std::clamp(host_.GetAutoFunctionCount(), 0, kMaxTours);
        for (int i = 0; i < tours; ++i)
            caps.autoFunctionNames.push_back(host_.GetAutoFunctionName(i));
    } catch (...) {
        caps = {};
    }
    return caps;
}

// The settings block

bool LocalRoute::SendPTZSettingsBlock(const PTZSettingsBlock& block) noexcept {
    try {
        auto copy = std::make_unique<PTZSettingsBlock>(block);
        return p_.sendBlock && p_.sendBlock(InfoCode::SetPTZConfig, copy.get());
    } catch (...) {
        return false;
    }
}

// The bytes for the camera's port

bool LocalRoute::QueueSerialData(std::span<const std::span<const uint8_t>> frames) noexcept {
    try {
        Frame frame;
        {
            // Each frame is for the camera whose dome made it, and for the port set as that
            // camera's setup has it.
            auto expected = expected_.Lock();
            frame.camera = expected->camera;
            frame.serial = expected->serial;
        }
        {
            auto queue = queue_.Lock();
            for (std::span<const uint8_t> bytes : frames) {
                if (queue->size() == kMaxQueuedFrames) queue->pop_front();
                frame.bytes.assign(bytes.begin(), bytes.end());
                queue->push_back(frame);
            }
        }
        p_.poster.Post(ombrix::WM_OCX_SERIAL_DATA_QUEUED);
        return true;
    } catch (...) {
        return false;
    }
}

LRESULT LocalRoute::OnSendSerialData(WPARAM, LPARAM) {
    try {
        SendQueued();
    } catch (...) {
        // What could not be sent stays queued for the next message.
    }
    return 0;
}

bool LocalRoute::PortSetAs(const std::optional<PTZSerialSettings>& wanted) {
    PTZSerialSettings server{};
    if (!Read(InfoCode::PTZSerialSettings, server)) return false;
    if (!wanted || Same(server, *wanted)) return true;
    PTZSerialSettings push = *wanted;
    return p_.sendBlock(InfoCode::SetPTZSerialSettings, &push);
}

void LocalRoute::SendQueued() {
    const int32_t camera = p_.currentCamera();
    // The port's settings checked (and pushed) once for the frames that want the same.
    std::optional<std::optional<PTZSerialSettings>> checked;
    for (;;) {
        std::optional<Frame> frame;
        std::optional<PTZSerialSettings> wanted;
        {
            auto queue = queue_.Lock();
            // Bytes for a camera that is not the current one any more would reach another
            // camera's port, framed for a dome it may not have: they go.
            while (!queue->empty() && queue->front().camera != camera)
                queue->pop_front();
            if (queue->empty()) return;
            Frame& front = queue->front();
            const bool same = checked && checked->has_value() == front.serial.has_value() &&
                              (!front.serial || Same(**checked, *front.serial));
            if (same) {
                frame = std::move(front);
                queue->pop_front();
            } else {
                wanted = front.serial;
            }
        }
        if (!frame) {
            // Bytes that can't go yet stay queued.
            if (!PortSetAs(wanted)) return;
            checked = wanted;
            continue;
        }
        streamclient::RS485DataBlock data{static_cast<int32_t>(frame->bytes.size()),
                                          frame->bytes.empty() ? nullptr : frame->bytes.data()};
        p_.sendBlock(InfoCode::RS485Data, &data);
    }
}

bool LocalRoute::TransactSerial(streamclient::RS485Request& request) noexcept {
    try {
        return Read(InfoCode::RS485Transaction, request);
    } catch (...) {
        return false;
    }
}

bool LocalRoute::SerialRepliesExpected() noexcept {
    try {
        return (p_.deviceType && p_.deviceType() == kViscaDeviceType) || expected_.Lock()->domeName == kViscaDome;
    } catch (...) {
        return false;
    }
}

// Disconnect and teardown

void LocalRoute::LetGoOfDome() noexcept {
    // The dome stops whatever it was doing: the stops of every move for the selected dome, then
    // the stop of a button still held in the library's dialogs, which go as the host closes.
    for (LocalCode code : kStopAll)
        host_.SendCommand(static_cast<int32_t>(code), 0, 0);
    host_.Release();
    // The link is still up here: the stops go now. Whatever can't go is stale for the next
    // login (another server's or another camera's port) and is dropped.
    try {
        SendQueued();
    } catch (...) {
    }
    ClearQueue();
    auto expected = expected_.Lock();
    *expected = Expected{};
    // The OSD dialog closed with the host: it opens again when the camera plays.
    osdDone_ = false;
}

void LocalRoute::Release() noexcept {
    LetGoOfDome();
}

void LocalRoute::OnCameraChanging() noexcept {
    // Before the camera changes: the stops reach the dome of the camera being left, and the host
    // forgets that dome and its setup until the route is checked for the new camera.
    LetGoOfDome();
}

void LocalRoute::ClearQueue() noexcept {
    queue_.Lock()->clear();
}

}  // namespace ptz
