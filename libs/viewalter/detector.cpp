#include "viewalter/detector.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "viewalter/editor.h"

namespace viewalter {

namespace {

// The editor shows frames up to this many pixels; a larger one is shown from its samples.
constexpr std::size_t kMaxPicturePixels = 1920 * 1088;

bool ValidCamera(int camera) noexcept {
    return camera >= 0 && camera < kMaxCameras;
}

}  // namespace

const SceneChangeHeader* CheckRecord(int camera, int length, const void* data, RecordKind kind,
                                     std::size_t size) noexcept {
    if (!ValidCamera(camera) || !data || length < 0 || static_cast<std::size_t>(length) < size) return nullptr;
    const auto* header = static_cast<const SceneChangeHeader*>(data);
    if (header->magic != kRecordMagic || header->kind != kind || header->version != kRecordVersion ||
        header->camera != camera || header->length < size || header->length > static_cast<std::uint32_t>(length))
        return nullptr;
    return header;
}

std::optional<SceneChangeSettings> SettingsFrom(int camera, int length, const void* data) noexcept {
    SceneChangeSettings settings;
    if (CheckRecord(camera, length, data, kKindSettings, sizeof(SceneChangeSettings))) {
        std::memcpy(&settings, data, sizeof(settings));
    } else if (CheckRecord(camera, length, data, kKindReport, sizeof(SceneChangeReport))) {
        constexpr std::size_t at = offsetof(SceneChangeReport, settings);
        const auto* carried = static_cast<const std::uint8_t*>(data) + at;
        if (!CheckRecord(camera, static_cast<int>(sizeof(SceneChangeSettings)), carried, kKindSettings,
                         sizeof(SceneChangeSettings)))
            return std::nullopt;
        std::memcpy(&settings, carried, sizeof(settings));
    } else {
        return std::nullopt;
    }
    settings.header = DefaultSettings(camera).header;  // kept, and carried by reports, at its own size
    return Bounded(settings);
}

DetectorCore::DetectorCore(SceneChangeCallback* callback) noexcept : callback_(callback) {
    auto state = state_.Lock();
    for (int camera = 0; camera < kMaxCameras; ++camera) {
        state->settings[camera] = state->saved[camera] = DefaultSettings(camera);
        state->states[camera] = kStateRunning;
    }
}

bool DetectorCore::Upload(const void* record, int length) noexcept {
    return callback_ && callback_->OnDetectData(0, length, record) != 0;
}

bool DetectorCore::SaveSettings(int camera) noexcept {
    if (!ValidCamera(camera)) return false;
    std::lock_guard lock(callMutex_);
    SceneChangeSettings record;
    {
        auto state = state_.Lock();
        record = Bounded(state->settings[camera]);
    }
    record.header = DefaultSettings(camera).header;
    if (!Upload(&record, sizeof(record))) return false;
    state_.Lock()->saved[camera] = record;
    return true;
}

bool DetectorCore::UploadReport(SceneChangeReport report) noexcept {
    const int camera = report.header.camera;
    if (!ValidCamera(camera)) return false;
    std::lock_guard lock(callMutex_);
    report.settings = state_.Lock()->saved[camera];
    return Upload(&report, sizeof(report));
}

void DetectorCore::Detach() noexcept {
    std::lock_guard lock(callMutex_);
    callback_ = nullptr;
}

Detector::Detector(SceneChangeCallback* callback) : core_(std::make_shared<DetectorCore>(callback)) {}

Detector::~Detector() {
    core_->Detach();
    core_->editorWindow = nullptr;
    if (editor_) editor_->Close();
}

HWND Detector::ShowAreaEditor(int camera, HWND parent) noexcept {
    if (!ValidCamera(camera) || !parent) return nullptr;
    try {
        if (editor_ && editor_->IsWindow()) {
            editor_->SetCamera(camera);
            if (::GetParent(editor_->Hwnd()) != parent) ::SetParent(editor_->Hwnd(), parent);
            return editor_->Hwnd();
        }
        editor_ = AreaEditor::Make(core_, camera, parent);
        core_->editorWindow = editor_ ? editor_->Hwnd() : nullptr;
        return editor_ ? editor_->Hwnd() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

int Detector::OnFrame(int camera, const void* pixels, int width, int height, int format) noexcept {
    if (!ValidCamera(camera) || !pixels || format != kFormatBgr24 || width < kMinFrameWidth ||
        height < kMinFrameHeight || width > kMaxFrameSide || height > kMaxFrameSide)
        return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(pixels);
    const GreyPicture grey = Reduce(bytes, width, height);
    std::optional<SceneChangeReport> report;
    HWND editor = core_->editorWindow.load();
    {
        auto state = core_->State().Lock();
        if (state->camera != camera) {  // another camera: its first frame is its reference
            state->watch.Reset();
            state->camera = camera;
        }
        if (editor && static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= kMaxPicturePixels) {
            try {
                Picture& picture = state->picture;
                picture.pixels.assign(bytes, bytes + RowBytes(width) * static_cast<std::size_t>(height));
                picture.width = width;
                picture.height = height;
                state->pictureCamera = camera;
            } catch (...) {
                state->picture = {};
            }
        }
        if (state->states[camera] != kStateRunning) return 1;
        const SceneChangeSettings& settings = state->settings[camera];
        if (const std::optional<Comparison> change = state->watch.Feed(grey, settings, ::GetTickCount())) {
            SceneChangeReport r{};
            r.header = {kRecordMagic, kKindReport, kRecordVersion, camera, sizeof(SceneChangeReport)};
            ::GetLocalTime(&r.time);
            r.changed = change->changed;
            r.changedCount = change->changedCount;
            r.peakDifference = change->peak;
            r.width = width;
            r.height = height;
            report = r;
            state->lastChange = change->changed;
            state->lastChangeCamera = camera;
        }
    }
    if (report) core_->UploadReport(*report);
    if (editor) ::InvalidateRect(editor, nullptr, FALSE);
    return 1;
}

int Detector::OnReport(int camera, int length, const void* data) noexcept {
    if (!CheckRecord(camera, length, data, kKindReport, sizeof(SceneChangeReport))) return 0;
    SceneChangeReport report;
    std::memcpy(&report, data, sizeof(report));
    {
        auto state = core_->State().Lock();
        state->lastChange = report.changed;
        state->lastChangeCamera = camera;
    }
    if (HWND editor = core_->editorWindow.load()) ::InvalidateRect(editor, nullptr, FALSE);
    return 1;
}

int Detector::SetData(int camera, int length, const void* data) noexcept {
    const std::optional<SceneChangeSettings> settings = SettingsFrom(camera, length, data);
    if (!settings) return 0;
    {
        auto state = core_->State().Lock();
        state->settings[camera] = state->saved[camera] = *settings;
        if (state->camera == camera) state->watch.Reset();  // the areas may have moved
    }
    if (HWND editor = core_->editorWindow.load()) ::InvalidateRect(editor, nullptr, FALSE);
    return 1;
}

void Detector::SetState(int camera, int newState) noexcept {
    if (!ValidCamera(camera) || newState < kStateRunning || newState > kStateVideoLost) return;
    auto state = core_->State().Lock();
    state->states[camera] = newState;
    // Whatever the new state, the reference is taken again from the next frame that runs.
    if (state->camera == camera) state->watch.Reset();
}

}  // namespace viewalter
