// The fixed tables of stream switching: resolution ids, the quality codes of ChangeQualityX and
// SetReceiveImageSize, codec and size labels. Peers and pages know these numbers.
#pragma once

#include <cstdint>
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
// A code of SetReceiveImageSize.
FrameSize ReceiveImageSize(int code) noexcept;

// Field formats: half the lines of a frame, shown at twice the height.
bool IsFieldSize(FrameSize size) noexcept;

// The label of a codec id; `hardware` is the translated "IDS_VS_HW_ENCODE". Empty for an unknown id.
std::wstring CodecLabel(int32_t codecId, std::wstring_view hardware);
// "W*H", or "W*2H De-interlace" for a field size.
std::wstring ResolutionLabel(FrameSize size);

}  // namespace media
