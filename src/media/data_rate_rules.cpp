#include "media/data_rate_rules.h"

#include <string_view>

namespace media {

namespace {

std::wstring_view KindName(int32_t kind) noexcept {
    switch (kind) {
        case 0:
            return L"PCM";
        case 1:
        case 2:
            return L"ADPCM";
        case 5:
            return L"MP3";
        case 6:
            return L"AAC";
        case 7:
            return L"G711";
        case 8:
            return L"G723";
        case 9:
            return L"G726";
        case 10:
            return L"G721";
        case 11:
            return L"G723.1";
        default:
            return {};
    }
}

std::wstring_view RateText(int32_t kind, int32_t rateType) noexcept {
    // Two kinds have one rate whatever the type says.
    if (kind == 11) return L"(8Kbps)";
    if (kind == 1) return L"(48Kbps)";
    switch (rateType) {
        case 1:
            return L"(64Kbps)";
        case 2:
            return L"(256Kbps)";
        case 3:
            return L"(352Kbps)";
        case 4:
            return L"(384Kbps)";
        case 5:
            return L"(24Kbps)";
        case 6:
            return L"(512Kbps)";
        case 7:
            return L"(704Kbps)";
        case 8:
            return L"(768Kbps)";
        case 9:
            return L"(32Kbps)";
        case 10:
            return L"(40Kbps)";
        case 11:
            return L"(48Kbps)";
        case 12:
            return L"(56Kbps)";
        case 13:
            return L"(16Kbps)";
        case 14:
        case 15:
            return L"(128Kbps)";
        case 16:
            return L"(256Kbps)";
        default:
            return {};
    }
}

}  // namespace

std::wstring AudioCodecText(int32_t kind, int32_t rateType) {
    std::wstring text(KindName(kind));
    text += L' ';
    text += RateText(kind, rateType);
    return text;
}

int GetSampleBias(int32_t sampleType) noexcept {
    switch (sampleType) {
        case 2:
            return 280;
        case 3:
            return 570;
        case 4:
            return 870;
        case 5:
            return 1110;
        case 6:
            return 1700;
        case 7:
            return 2270;
        default:
            return 0;
    }
}

bool HasSampleBias(int32_t serverType) noexcept {
    return serverType == 500 || serverType == 504;
}

}  // namespace media
