// The block table's conversions between the editing window and the server's cells, and its
// editing rules.
#include "detect/motion_blocks.h"

#include <gtest/gtest.h>

namespace detect {
namespace {

using streamclient::MotionRegionPacket;

MotionRegionPacket Packet(uint32_t bits, std::initializer_list<std::pair<int, streamclient::MotionBlock>> blocks) {
    MotionRegionPacket packet{};
    packet.blockBits = bits;
    for (const auto& [k, b] : blocks)
        packet.blocks[k] = b;
    return packet;
}

TEST(MotionBlocks, NoScaleBeforeTheVideoHasASize) {
    EXPECT_FALSE(ScaleFor(0, 240));
    EXPECT_FALSE(ScaleFor(352, 0));
    EXPECT_FALSE(ScaleFor(-352, 240));
    ASSERT_TRUE(ScaleFor(720, 480));
    EXPECT_FLOAT_EQ(ScaleFor(720, 480)->x, 2.0f);
    EXPECT_FLOAT_EQ(ScaleFor(720, 480)->y, 2.0f);
    // A conversion with no scale gives 0 rather than dividing by it.
    EXPECT_EQ(CellToWindow(5, 0.0f), 0);
}

TEST(MotionBlocks, CellsRoundTripThroughTheWindow) {
    struct Case {
        int width, height;
        streamclient::MotionBlock cells;
        BlockRect window;
    };
    const Case cases[] = {
        // A 352-wide video: cell 22 on the right is drawn to the window's edge and saved as 22 again.
        {352, 240, {0, 22, 0, 15, 2, 0}, {0, 0, 360, 240}},
        // 720 × 480: each cell is 8 window pixels.
        {720, 480, {2, 10, 3, 9, 1, 0}, {16, 24, 80, 72}},
        // 320 × 240, the development server's size: 0.8889 video pixels a window pixel across, in
        // single precision, so that cell 1 is pixel 18 (16 / 0.8889 is just below 18 in double).
        {320, 240, {1, 19, 2, 14, 3, 0}, {18, 32, 342, 224}},
        // 352 × 288: 1.2 down; cells 3 and 12 are rows 40 and 160.
        {352, 288, {2, 11, 3, 12, 1, 0}, {32, 40, 180, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const VideoScale scale = *ScaleFor(c.width, c.height);
        const BlockTable table = LoadBlocks(Packet(0x8001, {{0, c.cells}}), scale);
        ASSERT_TRUE(table[0].used);
        EXPECT_EQ(table[0].rect, c.window);
        EXPECT_EQ(table[0].sensitivity, c.cells.sensitivity);
        const MotionRegionPacket back = StoreBlocks(table, scale);
        EXPECT_EQ(back.blockBits, 0x8001u);
        EXPECT_EQ(back.blocks[0].left, c.cells.left);
        EXPECT_EQ(back.blocks[0].right, c.cells.right);
        EXPECT_EQ(back.blocks[0].top, c.cells.top);
        EXPECT_EQ(back.blocks[0].bottom, c.cells.bottom);
        EXPECT_EQ(back.blocks[0].sensitivity, c.cells.sensitivity);
    }
}

TEST(MotionBlocks, WindowPixelsRoundToTheNearerCellAndAHalfGoesDown) {
    struct Case {
        int videoSide, windowSide;  // the scale, as the video's side over the window's
        int32_t pixel;
        uint16_t cell;
    };
    const Case cases[] = {
        // Scale 1: pixel 24 is cell 1.5 exactly (down), 25 is above the half (up), 23 below.
        {240, 240, 24, 1},
        {240, 240, 25, 2},
        {240, 240, 23, 1},
        {240, 240, -5, 0},
        // The video's pixel of each of these is a half cell exactly in single precision (a hair
        // above it in double): the cell below.
        {320, kEditWidth, 9, 0},
        {320, kEditWidth, 27, 1},
        {320, kEditWidth, 18, 1},
        {288, kEditHeight, 20, 1},
        {288, kEditHeight, 60, 4},
        {288, kEditHeight, 140, 10},
        {704, kEditWidth, 45, 5},
        {576, kEditHeight, 10, 1},
        {176, kEditWidth, 180, 5},
        {144, kEditHeight, 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.videoSide << " / " << c.windowSide << " at " << c.pixel);
        const float scale =
            c.windowSide == kEditWidth ? ScaleFor(c.videoSide, kEditHeight)->x : ScaleFor(kEditWidth, c.videoSide)->y;
        EXPECT_EQ(WindowToCell(c.pixel, scale), c.cell);
    }
}

TEST(MotionBlocks, CellsAreDrawnAtTheirSinglePrecisionPixel) {
    // Each of these is a whole pixel in single precision and just below it in double.
    EXPECT_EQ(CellToWindow(1, ScaleFor(320, 240)->x), 18);
    EXPECT_EQ(CellToWindow(3, ScaleFor(352, 288)->y), 40);
    EXPECT_EQ(CellToWindow(3, ScaleFor(704, 576)->y), 20);
    EXPECT_EQ(CellToWindow(11, ScaleFor(704, 576)->x), 90);
    EXPECT_EQ(CellToWindow(3, ScaleFor(176, 144)->y), 80);
}

TEST(MotionBlocks, RecordsArePackedAndAPacketWithoutTheMarkerIsEmpty) {
    const VideoScale scale = *ScaleFor(720, 480);
    const streamclient::MotionBlock a{1, 2, 3, 4, 1, 0}, b{5, 6, 7, 8, 3, 0};
    // Records 0 and 2 load as two blocks and save back as records 0 and 1.
    BlockTable table = LoadBlocks(Packet(0x8005, {{0, a}, {2, b}}), scale);
    EXPECT_TRUE(table[0].used);
    EXPECT_TRUE(table[1].used);
    EXPECT_FALSE(table[2].used);
    MotionRegionPacket saved = StoreBlocks(table, scale);
    EXPECT_EQ(saved.blockBits, 0x8003u);
    EXPECT_EQ(saved.blocks[1].left, 5);
    EXPECT_EQ(saved.blocks[1].sensitivity, 3);
    EXPECT_EQ(saved.blocks[2].sensitivity, 0);

    // Bits without the marker: nothing loads.
    table = LoadBlocks(Packet(0x0005, {{0, a}, {2, b}}), scale);
    for (const WindowBlock& entry : table)
        EXPECT_FALSE(entry.used);

    // An empty table saves as a bare zero word.
    ClearBlocks(table);
    saved = StoreBlocks(table, scale);
    EXPECT_EQ(saved.blockBits, 0u);
    EXPECT_EQ(saved.blocks[0].right, 0);
}

TEST(MotionBlocks, AServersOutlandishCellsStayWithinNumbers) {
    const VideoScale scale = *ScaleFor(8, 8);
    const BlockTable table = LoadBlocks(Packet(0x80FF, {{7, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 9, 0}}}), scale);
    EXPECT_EQ(table[7].rect.left, 32767);
    EXPECT_EQ(table[7].rect.right, kEditWidth);
    EXPECT_EQ(table[7].rect.bottom, kEditHeight);
}

TEST(MotionBlocks, ADragOffersDeleteOverABlockAndAddElsewhere) {
    BlockTable table{};
    ASSERT_TRUE(MakeRoom(table));
    ASSERT_TRUE(AddBlock(table, Normalise(100, 80, 20, 10), 2));
    EXPECT_EQ(table[0].rect, (BlockRect{20, 10, 100, 80}));
    EXPECT_TRUE(TouchesAnyBlock(table, {90, 70, 200, 200}));
    EXPECT_FALSE(TouchesAnyBlock(table, {100, 0, 200, 200}));  // edges meet, no pixel shared
    ASSERT_TRUE(AddBlock(table, {150, 150, 200, 200}, 3));
    DeleteBlocks(table, {0, 0, 160, 160});  // touches both
    EXPECT_FALSE(table[0].used);
    EXPECT_FALSE(table[1].used);
}

TEST(MotionBlocks, AFullTableGivesUpABlockWithoutAreaAtTheNextAdd) {
    BlockTable table{};
    for (int k = 0; k < 8; ++k)
        ASSERT_TRUE(AddBlock(table, {k * 40, 0, k * 40 + 30, 30}, 1));
    EXPECT_FALSE(MakeRoom(table));
    EXPECT_FALSE(AddBlock(table, {0, 100, 10, 110}, 1));

    // A block of no height can be added; it goes at the next attempt to add one.
    table[3].used = false;
    ASSERT_TRUE(AddBlock(table, {0, 50, 100, 50}, 2));
    EXPECT_TRUE(table[3].used);
    EXPECT_TRUE(MakeRoom(table));
    EXPECT_FALSE(table[3].used);
}

TEST(MotionBlocks, CapabilityComesFromTheCamerasBitsWithinTheMasks) {
    streamclient::MotionStatusBlock status{};
    status.editable = 1u << 2 | 1u << 31;
    status.mask48 = 1u << 2;
    EXPECT_EQ(CapabilityOf(status, 2), kCanSaveBlocks | kCapability48);
    EXPECT_EQ(CapabilityOf(status, 31), kCanSaveBlocks);
    EXPECT_EQ(CapabilityOf(status, 1), 0u);
    EXPECT_EQ(CapabilityOf(status, 32), 0u);  // no bit of its own
    EXPECT_EQ(CapabilityOf(status, -1), 0u);
}

}  // namespace
}  // namespace detect
