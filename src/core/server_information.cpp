#include "core/server_information.h"

#include "win/text.h"

namespace core {

namespace {

using streamclient::CameraEntry;
using streamclient::ServerInfo;

// Camera i of the first list, or null.
const CameraEntry* Camera(const ServerInfo* info, int camera) noexcept {
    if (!info || !info->cameras || camera < 0 || static_cast<uint32_t>(camera) >= info->cameraCount) return nullptr;
    return &info->cameras[camera];
}

uint32_t CameraCount(const ServerInfo* info) noexcept {
    return info && info->cameras ? info->cameraCount : 0;
}

}  // namespace

bool ServerInformation::HasAnyValidCamera() {
    return With([](Record info) {
        for (uint32_t i = 0; i < CameraCount(info); ++i)
            if (info->cameras[i].valid) return true;
        return false;
    });
}

bool ServerInformation::IsCameraValid(int camera) {
    return With([camera](Record info) {
        const CameraEntry* entry = Camera(info, camera);
        return entry && entry->valid != 0;
    });
}

int ServerInformation::GetDefaultCameraIndex(int defaultCam, bool autoSetCamera) {
    return With([&](Record info) {
        uint32_t count = CameraCount(info);
        if (defaultCam < 1 || static_cast<uint32_t>(defaultCam) > count) return -1;
        int wanted = defaultCam - 1;
        if (info->cameras[wanted].valid) return wanted;
        if (!autoSetCamera) return -1;
        for (uint32_t i = 0; i < count; ++i)
            if (info->cameras[i].valid) return static_cast<int>(i);
        return wanted;
    });
}

uint32_t ServerInformation::GetValidAudioMask() {
    return With([](Record info) {
        uint32_t mask = 0;
        for (uint32_t i = 0; i < CameraCount(info); ++i) {
            const CameraEntry& entry = info->cameras[i];
            if (entry.audioPresent && i < 32) mask |= 1u << i;
            if (entry.microphonePresent) mask |= 1u << 31;
        }
        return mask;
    });
}

int32_t ServerInformation::GetGuestTimeLimit(int camera) {
    return With([camera](Record info) {
        const CameraEntry* entry = Camera(info, camera);
        return entry ? entry->guestTimeLimit : kNoGuestLimit;
    });
}

int32_t ServerInformation::GetCameraFlag8(int camera) {
    With([&](Record info) {
        if (const CameraEntry* entry = Camera(info, camera)) cameraFlag8_ = entry->flags & 8;
    });
    return cameraFlag8_;
}

ValidCameraMask ServerInformation::BuildValidCameraMask() {
    return With([](Record info) {
        ValidCameraMask mask;
        if (!info) return mask;
        mask.cameraCount = CameraCount(info);
        mask.words.assign(mask.cameraCount > 32 ? (mask.cameraCount + 31) / 32 : 1, 0);
        for (uint32_t i = 0; i < mask.cameraCount; ++i)
            if (info->cameras[i].valid) mask.words[i / 32] |= 1u << (i % 32);
        return mask;
    });
}

int32_t ServerInformation::GetCamCount() {
    ValidCameraMask mask = BuildValidCameraMask();
    return mask.words.empty() ? 0 : static_cast<int32_t>(mask.words[0]);
}

int32_t ServerInformation::GetCameraDeviceType(int camera) {
    return With([camera](Record info) {
        const CameraEntry* entry = Camera(info, camera);
        return entry ? entry->deviceType : 0;
    });
}

std::wstring ServerInformation::GetCamName(int camera) {
    return With([camera](Record info) {
        const CameraEntry* entry = Camera(info, camera);
        return entry ? win::FromAnsi(entry->name) : std::wstring();
    });
}

}  // namespace core
