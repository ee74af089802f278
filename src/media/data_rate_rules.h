// What the stream-settings window computes: the texts and item data of its combos, the smoothness
// slider's scale and the wave displays' arithmetic. Plain functions, beside the dialogs.
#pragma once

#include <cstdint>
#include <string>

#include "media/image_size.h"

namespace media {

// Audio codec items: the codec kind in the high word, the rate type in the low one. The audio
// page posts this word with WM_OCX_AUDIO_PARAMS.
constexpr uint32_t AudioCodecItem(int32_t kind, int32_t rateType) noexcept {
    return (static_cast<uint32_t>(kind) << 16) | (static_cast<uint32_t>(rateType) & 0xFFFF);
}
// "name (rate)" of an audio codec item; either part may be empty.
std::wstring AudioCodecText(int32_t kind, int32_t rateType);

// Resolution items: the width the server is asked for in the high word, the height in the low one.
constexpr uint32_t ResolutionItem(FrameSize size) noexcept {
    return (static_cast<uint32_t>(size.width) << 16) | (static_cast<uint32_t>(size.height) & 0xFFFF);
}
constexpr FrameSize ResolutionOfItem(uint32_t item) noexcept {
    return {static_cast<int>(item >> 16), static_cast<int>(item & 0xFFFF)};
}
// A size as the resolution combo shows it: 352 wide is shown as 360.
constexpr FrameSize ShownResolution(FrameSize size) noexcept {
    return {size.width == 352 ? 360 : size.width, size.height};
}

// The smoothness slider runs from 0 to 29; its position is 29 less the frame-skip word.
inline constexpr int kSmoothnessMax = 29;
constexpr int FrameSkipOfPosition(int position) noexcept {
    return kSmoothnessMax - position;
}
constexpr int PositionOfFrameSkip(int frameSkip) noexcept {
    return kSmoothnessMax - frameSkip;
}

// What a speaker sample of a device (servers of type 500 and 504) is drawn less, by the packet's
// sample type: the device's silence is not at 0.
int GetSampleBias(int32_t sampleType) noexcept;
bool HasSampleBias(int32_t serverType) noexcept;
// A sample less the bias, kept to 16 bits.
constexpr int16_t BiasedSample(int16_t sample, int bias) noexcept {
    return static_cast<int16_t>(static_cast<uint16_t>(sample - bias));
}
// The wave display's y for a sample: the middle line less one pixel per 95 (integer division).
constexpr int WaveY(int height, int16_t sample) noexcept {
    return height / 2 - sample / 95;
}
// The samples a wave display draws at most.
inline constexpr int kWaveSamples = 199;

}  // namespace media
