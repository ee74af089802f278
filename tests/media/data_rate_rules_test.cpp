#include "media/data_rate_rules.h"

#include <gtest/gtest.h>

#include "media/stream_tables.h"

namespace {

using media::FrameSize;

TEST(StreamSettingsTables, AudioCodecTextsNameTheKindAndItsRate) {
    struct Case {
        int kind, rate;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, 1, L"PCM (64Kbps)"},    {1, 9, L"ADPCM (48Kbps)"},    // kind 1 is always 48
        {11, 1, L"G723.1 (8Kbps)"}, {11, 16, L"G723.1 (8Kbps)"},  // kind 11 always 8
        {2, 2, L"ADPCM (256Kbps)"}, {5, 14, L"MP3 (128Kbps)"},
        {10, 13, L"G721 (16Kbps)"}, {4, 12, L" (56Kbps)"},
        {6, 17, L"AAC "},           {3, 0, L" "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(media::AudioCodecText(c.kind, c.rate), c.text) << c.kind << " " << c.rate;
    EXPECT_EQ(media::AudioCodecItem(7, 5), 0x00070005u);
}

TEST(StreamSettingsTables, SampleBiasAndWaveHeight) {
    const int biases[] = {0, 0, 280, 570, 870, 1110, 1700, 2270, 0};
    for (int type = 0; type < 9; ++type)
        EXPECT_EQ(media::GetSampleBias(type), biases[type]) << type;
    EXPECT_TRUE(media::HasSampleBias(500));
    EXPECT_TRUE(media::HasSampleBias(504));
    EXPECT_FALSE(media::HasSampleBias(0));

    // 9500 draws 100 pixels above the middle, 97 after the bias of sample type 2; integer division
    // rounds towards the middle line on both sides.
    EXPECT_EQ(media::WaveY(80, 9500), 40 - 100);
    EXPECT_EQ(media::WaveY(80, media::BiasedSample(9500, media::GetSampleBias(2))), 40 - 97);
    EXPECT_EQ(media::WaveY(80, -190), 42);
    EXPECT_EQ(media::WaveY(80, -94), 40);
    // The bias is kept to 16 bits: below -32768 the sample wraps as the device's words do.
    EXPECT_EQ(media::BiasedSample(-32768, 280), static_cast<int16_t>(32768 - 280));
}

TEST(StreamSettingsTables, ResolutionItemsShow352As360AndAskForTheRealWidth) {
    const FrameSize size{352, 240};
    EXPECT_EQ(media::ResolutionItem(size), (352u << 16) | 240u);
    EXPECT_EQ(media::ResolutionOfItem(media::ResolutionItem(size)), size);
    EXPECT_EQ(media::ShownResolution(size), (FrameSize{360, 240}));
    EXPECT_EQ(media::ShownResolution({704, 480}), (FrameSize{704, 480}));

    // The slider's left end skips 29 frames in 30, its right end none.
    EXPECT_EQ(media::FrameSkipOfPosition(0), 29);
    EXPECT_EQ(media::FrameSkipOfPosition(29), 0);
    EXPECT_EQ(media::PositionOfFrameSkip(3), 26);
}

TEST(StreamSettingsTables, QualityResolutionLabels) {
    const auto text = [](std::wstring_view key) { return std::wstring(key.substr(4)); };
    using media::QualityResolutionLabel;
    // Quality 0, as the video page asks: no quality text.
    EXPECT_EQ(QualityResolutionLabel(0, {360, 240}, false, false, text), L"360*240");
    EXPECT_EQ(QualityResolutionLabel(0, {720, 240}, false, false, text), L"(720*480 De-interlace)");
    EXPECT_EQ(QualityResolutionLabel(0, {720, 240}, true, false, text), L"720*480 De-interlace");
    EXPECT_EQ(QualityResolutionLabel(0, {352, 240}, false, true, text), L" 352*240");
    EXPECT_EQ(QualityResolutionLabel(3, {640, 480}, false, false, text), L"HIGHQUALITY(640*480)");
    EXPECT_EQ(QualityResolutionLabel(1, {640, 240}, false, true, text), L"LOWQUALITY2 640*480 De-interlace");
    EXPECT_EQ(QualityResolutionLabel(2, {640, 480}, true, false, text), L"640*480");
}

}  // namespace
