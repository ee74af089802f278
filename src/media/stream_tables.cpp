/*
 * Maps stream numbers, picture sizes and label texts onto each other through constant tables.
 * Nothing here keeps state, so the functions can be called in any order. A number or size without
 * an entry gives a fallback instead of an error: 0, a size of 0 x 0, 320 x 240 or an empty text,
 * depending on the function. Both size labels rely on IsFieldSize to decide when the height is
 * doubled.
 */
#include "media/stream_tables.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace media {

namespace {

// The id is the position plus one, so the order must stay: 320 x 240 at index 3 has id 4, and 176
// x 144 at index 20 has id 21. Inserting a size before the end would renumber those behind it.
constexpr std::array<FrameSize, 28> kResolutions{{
    {80, 60},   {160, 120}, {320, 120},  {320, 240},  {320, 288},   {320, 576},   {360, 240},
    {360, 288}, {360, 576}, {640, 240},  {640, 480},  {720, 240},   {720, 288},   {720, 480},
    {720, 576}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}, {1600, 1200}, {176, 144},
    {176, 112}, {352, 240}, {352, 288},  {704, 240},  {704, 480},   {704, 288},   {704, 576},
}};

struct QualityEntry {
    int code;
    QualityChoice choice;
};
constexpr QualityEntry kQualities[] = {
    {0, {0, {320, 240}}},   {1, {1, {320, 240}}},   {2, {2, {320, 240}}},
    {128, {0, {640, 240}}}, {129, {0, {640, 480}}}, {130, {0, {720, 240}}},
    {131, {0, {720, 480}}}, {132, {0, {720, 288}}}, {133, {0, {720, 576}}},
};

// Indexed by the code itself; entry 0 is also the answer for codes out of range. ReceiveImageSize
// has the bound 6 written out, so a longer table needs that changed too.
constexpr FrameSize kReceiveSizes[] = {{320, 240}, {640, 240}, {720, 240}, {720, 288},
                                       {640, 480}, {720, 480}, {720, 576}};

struct CodecName {
    int32_t id;
    bool hardware;  // the translated hardware prefix comes first
    std::wstring_view name;
};
constexpr CodecName kCodecs[] = {
    {1, false, L"Kor MPEG2"},
    {2, false, L"Kor MPEG4"},
    {3, false, L"Kor MPEG4"},
    {4, false, L"Kor H264"},
    {5, false, L"Kor WMV9"},
    {7, false, L"Kor WMVX"},
    {15, false, L"Kor MJPEG"},
    {16, false, L"Kor JPEG"},
    {17, false, L"Kor WAVELET"},
    {18, false, L"Kor JPEG2000"},
    {19, true, L" MPEG4"},
    {20, true, L" MPEG4"},
    {21, true, L" JPEG"},
    {22, true, L" JPEG"},
    {23, true, L" H264"},
    {24, true, L" JPEG2000"},
    {26, true, L" MPEG2"},
    {27, true, L" MPEG4"},
    {28, true, L" MPEG4"},
    {29, true, L" JPEG"},
    {30, true, L" JPEG"},
    {31, true, L" H264"},
    {32, true, L" JPEG2000"},
    {34, true, L" MPEG2"},
    {36, false, L"IP Camera MPEG4"},
};

}  // namespace

int ResolutionIdFromSize(FrameSize size) noexcept {
    const auto* found = std::find(kResolutions.begin(), kResolutions.end(), size);
    return found == kResolutions.end() ? 0 : static_cast<int>(found - kResolutions.begin()) + 1;
}

QualityChoice QualityToResolution(int code) noexcept {
    for (const QualityEntry& e : kQualities)
        if (e.code == code) return e.choice;
    // Codes 3 to 127, for example, have no entry and end here.
    return {0, {0, 0}};
}

FrameSize ReceiveImageSize(int code) noexcept {
    // Code 4 gives 640 x 480; code 7 or -1 gives 320 x 240.
    return code >= 1 && code <= 6 ? kReceiveSizes[code] : kReceiveSizes[0];
}

bool IsFieldSize(FrameSize size) noexcept {
    return size == FrameSize{640, 240} || size == FrameSize{720, 240} || size == FrameSize{720, 288};
}

std::wstring CodecLabel(int32_t codecId, std::wstring_view hardware) {
    for (const CodecName& c : kCodecs) {
        if (c.id != codecId) continue;
        // The hardware names begin with a space, so the prefix joins them without one of its own.
        std::wstring label = c.hardware ? std::wstring(hardware) : std::wstring();
        label += c.name;
        return label;
    }
    return {};
}

std::wstring ResolutionLabel(FrameSize size) {
    wchar_t text[64];
    if (IsFieldSize(size))
        std::swprintf(text, std::size(text), L"%d*%d De-interlace", size.width, size.height * 2);
    else
        std::swprintf(text, std::size(text), L"%d*%d", size.width, size.height);
    return text;
}

std::wstring QualityResolutionLabel(int quality, FrameSize size, bool deviceMode, bool rightToLeft,
                                    const std::function<std::wstring(std::wstring_view)>& qualityText) {
    std::wstring text;
    if (!deviceMode && qualityText) {
        switch (quality) {
            case 1:
                text = qualityText(L"IDS_LOWQUALITY2");
                break;
            case 2:
                text = qualityText(L"IDS_MIDQUALITY");
                break;
            case 3:
                text = qualityText(L"IDS_HIGHQUALITY");
                break;
            default:
                break;
        }
    }
    const bool field = IsFieldSize(size);
    const int height = field ? size.height * 2 : size.height;
    std::wstring dimensions = std::to_wstring(size.width) + L"*" + std::to_wstring(height);
    if (field) {
        dimensions += L" De-interlace";
        // Device mode returns before the reading direction is looked at.
        if (deviceMode) return dimensions;
    } else if (!rightToLeft && text.empty()) {
        return dimensions;
    }
    // Quality 3 looked up as "High" with 720 x 288 reads "High(720*576 De-interlace)" from left to
    // right.
    return rightToLeft ? text + L" " + dimensions : text + L"(" + dimensions + L")";
}

}  // namespace media
