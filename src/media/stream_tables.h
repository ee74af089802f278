// The fixed tables of stream switching: resolution ids, the quality codes of ChangeQualityX and
// SetReceiveImageSize, codec and size labels. Peers and pages know these numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "media/image_size.h"

namespace media {

// The version the control announces with its change requests.
inline constexpr int kControlVersion = 8330;

// The resolution id of a size (1 to 28); 0 for a size without one.
int ResolutionIdFromSize(FrameSize size) noexcept;

struct QualityChoice {
    int quality;     // 0 best, 1 good, 2 low
    FrameSize size;  // 0 × 0: none
};
// A code of ChangeQualityX: 0 to 2 ask a quality at 320 × 240, 128 to 133 a size at quality 0.
QualityChoice QualityToResolution(int code) noexcept;
// The viewer's quality code (VI_QUALITY) of a quality: 2 for the best, 1 for good, 0 otherwise.
constexpr int ViewerQualityCode(int quality) noexcept {
    return quality == 0 ? 2 : quality == 1 ? 1 : 0;
}
// A code of SetReceiveImageSize.
FrameSize ReceiveImageSize(int code) noexcept;

// Field formats: half the lines of a frame, shown at twice the height.
bool IsFieldSize(FrameSize size) noexcept;

// The label of a codec id; `hardware` is the translated "IDS_VS_HW_ENCODE". Empty for an unknown id.
std::wstring CodecLabel(int32_t codecId, std::wstring_view hardware);
// "W*H", or "W*2H De-interlace" for a field size.
std::wstring ResolutionLabel(FrameSize size);
// The size with the text of a quality code (1 low, 2 middle, 3 high; other codes have none, and
// device mode never shows one): "text(W*H)", "W*H" without a text, "text W*H" when the language
// reads right to left; field sizes as in ResolutionLabel, the quality text outside the brackets.
// `qualityText` looks the quality's key up.
std::wstring QualityResolutionLabel(int quality, FrameSize size, bool deviceMode, bool rightToLeft,
                                    const std::function<std::wstring(std::wstring_view)>& qualityText);

}  // namespace media
