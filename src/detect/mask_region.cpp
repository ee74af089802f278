#include "detect/mask_region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace detect {

namespace {

constexpr std::size_t kHeaderBytes = sizeof(RGNDATAHEADER);
constexpr std::size_t kRectBytes = sizeof(RECT);
static_assert(kHeaderBytes == 32 && kRectBytes == 16);

// The video sizes whose masks are stored in a 360 × 288 frame.
constexpr SIZE kTallFrames[] = {{720, 288}, {704, 288}, {360, 288}, {352, 288},
                                {720, 576}, {704, 576}, {176, 144}, {180, 144}};

// Toward zero, as the stored masks have always been computed; held within 32 bits.
LONG Truncate(double v) noexcept {
    if (!(v == v)) return 0;  // not a number
    constexpr double lo = std::numeric_limits<LONG>::min(), hi = std::numeric_limits<LONG>::max();
    return static_cast<LONG>(std::clamp(std::trunc(v), lo, hi));
}

template <class Map>
MaskShape MapRects(MaskShape shape, Map map) {
    for (RECT& r : shape.rects) {
        r.left = map(r.left, true);
        r.right = map(r.right, true);
        r.top = map(r.top, false);
        r.bottom = map(r.bottom, false);
    }
    return shape;
}

win::UniqueRegion RectRegion(const RECT& rect) noexcept {
    return win::UniqueRegion(::CreateRectRgnIndirect(&rect));
}

// a op b into a new region; none when GDI fails.
win::UniqueRegion Combine(HRGN a, HRGN b, int op) noexcept {
    win::UniqueRegion out(::CreateRectRgn(0, 0, 0, 0));
    if (!out || ::CombineRgn(out.Get(), a, b, op) == ERROR) return {};
    return out;
}

bool IsEmpty(HRGN region) noexcept {
    RECT box;
    const int kind = ::GetRgnBox(region, &box);
    return kind != SIMPLEREGION && kind != COMPLEXREGION;
}

bool Fits(HRGN region) noexcept {
    const std::size_t size = RegionDataSize(region);
    return size != 0 && size < kMaskRegionLimit;
}

}  // namespace

MaskScale MaskScaleFor(int width, int height) noexcept {
    if (width <= 0 || height <= 0) return {};
    const bool tall = std::any_of(std::begin(kTallFrames), std::end(kTallFrames),
                                  [&](SIZE s) { return s.cx == width && s.cy == height; });
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    return {.scaleX = w / kEditWidth,
            .scaleY = h / kEditHeight,
            .baseX = w / kEditWidth,
            .baseY = h / (tall ? 288.0f : static_cast<float>(kEditHeight))};
}

std::optional<MaskShape> ParseRegionData(std::span<const std::uint8_t> bytes, std::size_t size) {
    if (size < kHeaderBytes || size > bytes.size() || (size - kHeaderBytes) % kRectBytes) return std::nullopt;
    MaskShape shape;
    std::memcpy(&shape.header, bytes.data(), kHeaderBytes);
    const std::size_t count = (size - kHeaderBytes) / kRectBytes;
    const RGNDATAHEADER& h = shape.header;
    if (h.dwSize != kHeaderBytes || h.iType != RDH_RECTANGLES || h.nCount != count ||
        (h.nRgnSize != 0 && h.nRgnSize != count * kRectBytes))
        return std::nullopt;
    shape.rects.resize(count);
    if (count) std::memcpy(shape.rects.data(), bytes.subspan(kHeaderBytes).data(), count * kRectBytes);
    return shape;
}

std::vector<std::uint8_t> RegionDataBytes(const MaskShape& shape) {
    std::vector<std::uint8_t> bytes(kHeaderBytes + shape.rects.size() * kRectBytes);
    std::memcpy(bytes.data(), &shape.header, kHeaderBytes);
    if (!shape.rects.empty())
        std::memcpy(bytes.data() + kHeaderBytes, shape.rects.data(), shape.rects.size() * kRectBytes);
    return bytes;
}

MaskShape ScaleMaskToVideo(MaskShape shape, const MaskScale& s) {
    if (!s.Known()) return shape;
    return MapRects(std::move(shape), [&](LONG v, bool x) {
        return x ? Truncate(static_cast<double>(v) * s.scaleX / s.baseX)
                 : Truncate(static_cast<double>(v) * s.scaleY / s.baseY);
    });
}

MaskShape ScaleMaskFromRecord(MaskShape shape, const MaskScale& s) {
    if (!s.Known()) return shape;
    return MapRects(std::move(shape),
                    [&](LONG v, bool x) { return Truncate(static_cast<double>(v) * (x ? s.baseX : s.baseY)); });
}

MaskShape ScaleMaskToWindow(MaskShape shape, const MaskScale& s) {
    if (!s.Known()) return shape;
    return MapRects(std::move(shape),
                    [&](LONG v, bool x) { return Truncate(static_cast<double>(v) / (x ? s.scaleX : s.scaleY)); });
}

std::size_t RegionDataSize(HRGN region) noexcept {
    if (!region) return 0;
    return ::GetRegionData(region, 0, nullptr);
}

MaskOffer MaskRegion::Offer(const RECT& rect) const {
    auto region = region_.Lock();
    if (!*region) return {};
    win::UniqueRegion copy = Combine(region->Get(), nullptr, RGN_COPY);
    if (!copy || IsEmpty(copy.Get())) return {.add = false, .remove = false};
    win::UniqueRegion drawn = RectRegion(rect);
    if (!drawn) return {.add = false, .remove = false};
    win::UniqueRegion joined = Combine(copy.Get(), drawn.Get(), RGN_OR);
    win::UniqueRegion cut = Combine(copy.Get(), drawn.Get(), RGN_DIFF);
    return {.add = joined && Fits(joined.Get()), .remove = cut && Fits(cut.Get())};
}

bool MaskRegion::Apply(MaskChoice choice, const RECT& rect) {
    if (choice == MaskChoice::Cancel) return false;
    win::UniqueRegion drawn = RectRegion(rect);
    if (!drawn) return false;
    auto region = region_.Lock();
    if (choice == MaskChoice::Add) {
        win::UniqueRegion joined = *region ? Combine(region->Get(), drawn.Get(), RGN_OR) : std::move(drawn);
        // The region must still fit its slot; a rectangle with no area adds nothing.
        if (!joined || !Fits(joined.Get()) || IsEmpty(joined.Get())) return false;
        *region = std::move(joined);
        return true;
    }
    if (!*region) return false;
    win::UniqueRegion cut = Combine(region->Get(), drawn.Get(), RGN_DIFF);
    if (!cut || IsEmpty(cut.Get()))
        region->Reset();
    else
        *region = std::move(cut);
    return true;
}

void MaskRegion::Clear() {
    region_.Lock()->Reset();
}

void MaskRegion::Assign(const MaskShape& shape) {
    win::UniqueRegion made;
    if (!shape.rects.empty()) {
        // GDI is handed a header that matches the rectangles; the stored one may carry the
        // bounds of another frame.
        MaskShape own = shape;
        own.header.dwSize = kHeaderBytes;
        own.header.iType = RDH_RECTANGLES;
        own.header.nCount = static_cast<DWORD>(own.rects.size());
        own.header.nRgnSize = static_cast<DWORD>(own.rects.size() * kRectBytes);
        RECT bounds = own.rects.front();
        for (const RECT& r : own.rects)
            ::UnionRect(&bounds, &bounds, &r);
        own.header.rcBound = bounds;
        const std::vector<std::uint8_t> bytes = RegionDataBytes(own);
        made.Reset(::ExtCreateRegion(nullptr, static_cast<DWORD>(bytes.size()),
                                     reinterpret_cast<const RGNDATA*>(bytes.data())));
        if (made && IsEmpty(made.Get())) made.Reset();
    }
    *region_.Lock() = std::move(made);
}

bool MaskRegion::HasRegion() const {
    return static_cast<bool>(*region_.Lock());
}

std::optional<MaskShape> MaskRegion::Shape() const {
    auto region = region_.Lock();
    if (!*region) return std::nullopt;
    const std::size_t size = RegionDataSize(region->Get());
    if (size < kHeaderBytes) return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    if (::GetRegionData(region->Get(), static_cast<DWORD>(size), reinterpret_cast<RGNDATA*>(bytes.data())) == 0)
        return std::nullopt;
    return ParseRegionData(bytes, size);
}

}  // namespace detect
