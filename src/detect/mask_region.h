// A camera's privacy mask as it is edited and stored: a union of rectangles drawn on the 360 × 240
// editing window over the video. The device keeps it as a region-data block (RGNDATA: a 32-byte
// header and 16 bytes per rectangle) in a 400-byte slot of the mask record, in stored coordinates.
//
// Three coordinate systems meet here: window (the editing child), video (pixels of the stream)
// and stored (the record). The stored frame is 360 wide, and 288 high for the PAL-like sizes
// listed in MaskScaleFor, 240 otherwise. Every conversion truncates toward zero, as the devices
// and the other clients that share these records do, and works on a copy: the record keeps
// stored coordinates at all times.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "win/guarded.h"
#include "win/handle.h"

namespace detect {

inline constexpr int kEditWidth = 360;
inline constexpr int kEditHeight = 240;
// A region's data must stay below this to fit a slot (header and at most 22 rectangles).
inline constexpr std::size_t kMaskRegionLimit = 400;

// The factors between the three coordinate systems; all zero while the video's size is unknown.
struct MaskScale {
    float scaleX = 0, scaleY = 0;  // video pixels per window pixel
    float baseX = 0, baseY = 0;    // video pixels per stored unit

    bool Known() const noexcept { return scaleX > 0 && scaleY > 0 && baseX > 0 && baseY > 0; }
};
MaskScale MaskScaleFor(int width, int height) noexcept;

// A region-data block taken apart: the header as stored and the rectangles it counts.
struct MaskShape {
    RGNDATAHEADER header{};
    std::vector<RECT> rects;
};

// The block of `size` bytes at the start of `bytes`, or none when it is not a block of rectangles
// whose header counts exactly the rectangles that follow within `size` and `bytes`.
std::optional<MaskShape> ParseRegionData(std::span<const std::uint8_t> bytes, std::size_t size);
// The block as stored: the header, then the rectangles.
std::vector<std::uint8_t> RegionDataBytes(const MaskShape& shape);

// The conversions rewrite every rectangle; the header, bounds included, stays as it was.
// Window → stored (at Save): x × scaleX ÷ baseX, y × scaleY ÷ baseY.
MaskShape ScaleMaskToVideo(MaskShape shape, const MaskScale& scale);
// Stored → video (at load): x × baseX, y × baseY.
MaskShape ScaleMaskFromRecord(MaskShape shape, const MaskScale& scale);
// Video → window (at load): x ÷ scaleX, y ÷ scaleY.
MaskShape ScaleMaskToWindow(MaskShape shape, const MaskScale& scale);

// What the chooser may offer for a rectangle drawn over the mask.
struct MaskOffer {
    bool add = true;
    bool remove = true;
};

// The chooser's answer (the values the chooser's result has always had).
enum class MaskChoice { Cancel = 0, Add = 1, Delete = 2 };

// The mask region being edited, in window coordinates, behind its lock: changed on the
// user-interface thread, read by the frame painter on the presentation path.
class MaskRegion {
  public:
    // The size test: Add when the union stays below the slot's limit, Delete when the cut does;
    // neither when the present region can't be read. Both without a region.
    MaskOffer Offer(const RECT& rect) const;
    // Add: the region gains the rectangle. Delete: it loses it, and an empty result is no region.
    // Cancel: nothing. True when the region changed.
    bool Apply(MaskChoice choice, const RECT& rect);
    // Remove All.
    void Clear();
    // Replaced by the shape's rectangles; no region when they make none.
    void Assign(const MaskShape& shape);
    bool HasRegion() const;
    // The region's data in window coordinates; none without a region or when it can't be read.
    std::optional<MaskShape> Shape() const;

    // `paint(HRGN)` under the lock, with nullptr when there is no region. For the frame painter:
    // the region is not to be kept beyond the call.
    template <class Paint>
    void WithRegion(Paint&& paint) const {
        auto region = region_.Lock();
        paint(region->Get());
    }

  private:
    mutable win::Guarded<win::UniqueRegion> region_;
};

// GetRegionData's size for `region`, 0 when it has none or can't be read.
std::size_t RegionDataSize(HRGN region) noexcept;

}  // namespace detect
