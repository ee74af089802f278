#include "detect/mask_session.h"

#include <algorithm>
#include <limits>

namespace detect {

using streamclient::MaskRegionRecord;

namespace {

std::uint16_t Word(int v) noexcept {
    return static_cast<std::uint16_t>(std::clamp(v, 0, int{std::numeric_limits<std::uint16_t>::max()}));
}

// The camera's region in stored coordinates, when its entries hold one.
std::optional<MaskShape> StoredRegion(const MaskRegionRecord& record, int camera) {
    if (!HasMaskSlot(camera) || !streamclient::RegionDataFits(record, camera)) return std::nullopt;
    const std::size_t size = record.regionBytes[camera];
    if (size == 0) return std::nullopt;
    return ParseRegionData(record.slots[camera], size);
}

}  // namespace

void MaskSession::SetVideoFormat(int width, int height) noexcept {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    scale_ = MaskScaleFor(width, height);
}

std::optional<bool> MaskSession::Load(int camera) {
    if (!scale_.Known()) return std::nullopt;
    const std::uint32_t generation = store_.Generation();
    if (loadedCamera_ == camera && loadedGeneration_ == generation) return std::nullopt;
    const std::optional<MaskRegionRecord> record = store_.Record();
    loadedCamera_ = camera;
    loadedGeneration_ = generation;

    // No record (none read, or forgotten with the server it came from), a record the device has
    // never been given a mask in, or a camera whose mask is off shows none; the region shown
    // before goes either way.
    const bool on = record && record->magic == streamclient::kRecordMagic && camera >= 0 &&
                    camera < streamclient::kMaskCameras && (record->cameraMask >> camera & 1u);
    enabled_ = on;
    std::optional<MaskShape> stored = on ? StoredRegion(*record, camera) : std::nullopt;
    if (stored)
        region_.Assign(ScaleMaskToWindow(ScaleMaskFromRecord(std::move(*stored), scale_), scale_));
    else
        region_.Clear();
    return on;
}

bool MaskSession::Fill(int camera, bool enabled) {
    enabled_ = enabled;
    // Only the camera whose mask is shown is stored, and only into the record it was loaded from:
    // another camera's, or another server's, would be overwritten with it.
    if (!scale_.Known() || !HasMaskSlot(camera) || loadedCamera_ != camera) return false;
    MaskEntry entry{.enabled = enabled, .videoWidth = Word(width_), .videoHeight = Word(height_)};
    if (region_.HasRegion()) {
        std::optional<MaskShape> shape = region_.Shape();
        if (!shape) return false;  // a region that can't be read is not stored as none
        entry.region = ScaleMaskToVideo(std::move(*shape), scale_);
    }
    return store_.Store(camera, entry, loadedGeneration_);
}

}  // namespace detect
