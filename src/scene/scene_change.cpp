#include "scene/scene_change.h"

#include <cstring>
#include <mutex>
#include <optional>

#include "platform/info_code.h"
#include "platform/io_records.h"

namespace scene {

namespace {

namespace sc = streamclient;

constexpr int kExtraDataCommand = static_cast<int>(sc::InfoCode::ExtraData);
constexpr int kSceneChangeDataCommand = static_cast<int>(sc::InfoCode::SceneChangeData);

// The detector's data the control uploads (command 1 of the extra data), always enabled.
constexpr int32_t kDetectorOutput = 1;
constexpr int32_t kEnabled = 1;

// The request header of the detector's data: the value at 16, the camera at 20.
constexpr std::size_t kRequestValueOffset = 16;
constexpr std::size_t kRequestCameraOffset = 20;

// The largest picture the detector is handed: beyond it no frame is a camera's.
constexpr LONG kMaxFrameSide = 4096;

// The camera a detector's record names. A report may be found on a late frame of the camera that
// was current before a switch, and the editor may still show that camera: each is the server's
// record of its own camera, never of the one current at the upload.
std::optional<int> RecordCamera(std::span<const uint8_t> data) noexcept {
    viewalter::SceneChangeHeader header;
    if (data.size() < sizeof header) return std::nullopt;
    std::memcpy(&header, data.data(), sizeof header);
    if (header.magic != viewalter::kRecordMagic || header.camera < 0 || header.camera >= viewalter::kMaxCameras)
        return std::nullopt;
    return header.camera;
}

}  // namespace

std::unique_ptr<SceneChangeLoader> SceneChangeLoader::Load(std::wstring_view folder) {
    auto loader = std::make_unique<SceneChangeLoader>(DetectorEntries{});
    loader->library_ = win::Library::LoadFrom(folder, viewalter::kLibraryFile);
    if (!loader->library_) {
        ::OutputDebugStringW(L"@@@@ ViewAlter.dll Faile\n");
        return nullptr;
    }
    DetectorEntries& e = loader->entries_;
    if (!loader->library_.Require(win::Entry{"CreateSceneChange", &e.create},
                                  win::Entry{"DestroySceneChange", &e.destroy}))
        return nullptr;
    return loader;
}

int CSceneChangeCallBak::OnDetectData(int, int length, const void* data) noexcept {
    if (length < 0 || (length > 0 && !data) || !upload_) return 0;
    try {
        return upload_({static_cast<const uint8_t*>(data), static_cast<std::size_t>(length)}) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

std::vector<uint8_t> ExtraDataBlock(int32_t command, int32_t camera, int32_t enable, std::span<const uint8_t> data) {
    if (data.size() > sc::kMaxSceneChangeBytes) return {};
    sc::ExtraDataHeader header{};
    header.totalLength = static_cast<uint32_t>(sc::kExtraDataHeaderBytes + data.size());
    header.command = command;
    header.enable = enable;
    header.camera = camera;
    header.dataLength = static_cast<uint32_t>(data.size());
    std::vector<uint8_t> block(sc::kExtraDataHeaderBytes + data.size());
    std::memcpy(block.data(), &header, sizeof header);
    if (!data.empty()) std::memcpy(block.data() + sc::kExtraDataHeaderBytes, data.data(), data.size());
    return block;
}

SceneChangeDetection::SceneChangeDetection(Parts parts) : p_(std::move(parts)) {}

SceneChangeDetection::~SceneChangeDetection() {
    UnloadSceneChange();
}

bool SceneChangeDetection::LoadSceneChange() noexcept {
    try {
        auto state = state_.Lock();
        // A failed load leaves nothing: the next choice of the mode tries again.
        if (!state->loader) {
            state->loader = p_.load ? p_.load() : nullptr;
            if (!state->loader) return false;
        }
        if (!state->callback)
            state->callback = std::make_unique<CSceneChangeCallBak>([this](std::span<const uint8_t> data) {
                const int camera = RecordCamera(data).value_or(p_.currentCamera());
                return SendExtraData(p_.serverIndex(), kDetectorOutput, camera, kEnabled, data);
            });
        if (!state->detector) {
            state->detector = state->loader->Entries().create(state->callback.get());
            frameTarget_ = state->detector;
        }
        return true;
    } catch (...) {
        return false;
    }
}

HWND SceneChangeDetection::ShowAreaEditor(HWND parent) noexcept {
    try {
        const int camera = p_.currentCamera();
        auto state = state_.Lock();
        if (!state->detector) return nullptr;
        state->editorParent = parent;
        return state->detector->ShowAreaEditor(camera, parent);
    } catch (...) {
        return nullptr;
    }
}

void SceneChangeDetection::SendFrame(int camera, const BITMAPINFOHEADER& header, const void* pixels) noexcept {
    // The detector reads 24-bit rows bottom-up; a frame of another form is not the camera's picture.
    if (!pixels || header.biBitCount != 24 || header.biCompression != BI_RGB || header.biWidth <= 0 ||
        header.biHeight <= 0 || header.biWidth > kMaxFrameSide || header.biHeight > kMaxFrameSide)
        return;
    // Never waits: while the teardown holds the gate the frame is dropped.
    std::shared_lock gate(frameGate_, std::try_to_lock);
    if (!gate.owns_lock()) return;
    if (viewalter::SceneChangeDetector* detector = frameTarget_.load())
        detector->OnFrame(camera, pixels, header.biWidth, header.biHeight, viewalter::kFormatBgr24);
}

void SceneChangeDetection::OnStatus(core::StatusCode status) noexcept {
    using S = core::StatusCode;
    switch (status) {
        case S::LoginRefused:
        case S::CannotConnect:
            SetState(kDetectorPaused);
            break;
        case S::VideoLost:
            SetState(kDetectorVideoLost);
            break;
        default:
            break;
    }
}

void SceneChangeDetection::UnloadSceneChange() noexcept {
    try {
        {
            // A frame under way ends first; none follows.
            std::unique_lock gate(frameGate_);
            frameTarget_ = nullptr;
        }
        Loaded gone;
        {
            auto state = state_.Lock();
            if (state->detector) state->loader->Entries().destroy(state->detector);
            state->detector = nullptr;
            gone.callback = std::move(state->callback);
            gone.loader = std::move(state->loader);
        }
        // The callback, then the library, go outside the lock: no detector is left to call them.
    } catch (...) {
    }
}

bool SceneChangeDetection::HasDetector() noexcept {
    return state_.Lock()->detector != nullptr;
}

BOOL SceneChangeDetection::FetchSceneChangeData(int32_t server, int32_t value, int camera) noexcept {
    try {
        uint8_t header[sc::kSceneRequestHeaderBytes]{};
        std::memcpy(header + kRequestValueOffset, &value, sizeof value);
        std::memcpy(header + kRequestCameraOffset, &camera, sizeof camera);
        std::vector<uint8_t> buffer(kFirstCapacity + kBufferSlack);
        sc::SceneChangeRequest request{header, kFirstCapacity, buffer.data(), 0, 0};
        if (!p_.sendCommand) return FALSE;
        bool sent = p_.sendCommand(server, camera, kSceneChangeDataCommand, &request);
        if (sent && request.returnedLength > kFirstCapacity) {
            // The server's size is trusted only up to the largest data a server keeps.
            if (request.returnedLength > sc::kMaxSceneChangeBytes) return FALSE;
            const uint32_t length = request.returnedLength;
            buffer.assign(static_cast<std::size_t>(length) + kBufferSlack, 0);
            request.buffer = buffer.data();
            request.capacity = length;
            request.returnedLength = 0;
            sent = p_.sendCommand(server, camera, kSceneChangeDataCommand, &request);
        }
        if (!sent) return FALSE;
        // Data that grew past the room asked for are not the whole: the detector is not given them.
        if (request.returnedLength > request.capacity) return FALSE;
        auto state = state_.Lock();
        if (state->detector) state->detector->SetData(camera, static_cast<int>(request.returnedLength), buffer.data());
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

bool SceneChangeDetection::SendExtraData(int32_t server, int32_t command, int camera, int32_t enable,
                                         std::span<const uint8_t> data) noexcept {
    try {
        std::vector<uint8_t> block = ExtraDataBlock(command, camera, enable, data);
        return !block.empty() && p_.sendCommand && p_.sendCommand(server, camera, kExtraDataCommand, block.data());
    } catch (...) {
        return false;
    }
}

void SceneChangeDetection::SetState(int detectorState) noexcept {
    try {
        const int camera = p_.currentCamera();
        auto state = state_.Lock();
        if (state->detector) state->detector->SetState(camera, detectorState);
    } catch (...) {
    }
}

void SceneChangeDetection::OnSceneChangeReport(int camera, std::span<const uint8_t> report) noexcept {
    try {
        if (report.empty() || report.size() > sc::kMaxSceneChangeBytes || camera != p_.currentCamera()) return;
        auto state = state_.Lock();
        if (state->detector) state->detector->OnReport(camera, static_cast<int>(report.size()), report.data());
    } catch (...) {
    }
}

LRESULT SceneChangeDetection::OnMsgSceneChangeData(WPARAM, LPARAM) {
    try {
        const int camera = p_.currentCamera();
        FetchSceneChangeData(p_.serverIndex(), 1, camera);
        // The editor edits, and its Save stores, the camera whose settings the detector now has;
        // also when the fetch failed, for the editor shows that camera's picture.
        auto state = state_.Lock();
        if (state->detector && state->editorParent && ::IsWindow(state->editorParent))
            state->detector->ShowAreaEditor(camera, state->editorParent);
    } catch (...) {
    }
    return 0;
}

LRESULT SceneChangeDetection::OnMsgSceneChangeMode(WPARAM lost, LPARAM) {
    SetState(lost != 0 ? kDetectorVideoLost : kDetectorRunning);
    return 0;
}

}  // namespace scene
