// How a command's block is carried: what a request takes from the caller's block and what is
// written back into it, within the block's bounds whatever either side holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "wire/commands.h"
#include "wire/messages.h"

namespace {

using namespace wire;

// Looks a command up in the table and returns a reference to its entry, so the id passed must be
// one that has a block.
const CommandBlock& Block(CommandId id) {
    const CommandBlock* block = FindBlock(static_cast<std::int32_t>(id));
    EXPECT_NE(block, nullptr);
    return *block;
}

// A caller's sized block: the count word, then room for `room` bytes, then guard bytes.
std::vector<std::uint8_t> Sized(std::uint32_t count, std::size_t room, std::uint8_t fill) {
    // The count and the real room are separate arguments, so a test can let the count claim more
    // than there is. Sized(2, 2, 0xEE) makes ten bytes: the count in 0 to 3, the data in 4 and 5,
    // and the guard in 6 to 9.
    std::vector<std::uint8_t> block(4 + room + 4, fill);
    std::memcpy(block.data(), &count, 4);
    return block;
}

std::uint32_t CountOf(const std::vector<std::uint8_t>& block) {
    std::uint32_t count = 0;
    std::memcpy(&count, block.data(), 4);
    return count;
}

TEST(WireCommands, RequestsTakeTheCallersBlockWithinItsBounds) {
    // A fixed block whole, or zeros without one.
    const std::uint8_t image[8] = {2, 10, 20, 30, 40, 0, 0xEE, 0xEE};
    // The block is six bytes long, so the two 0xEE bytes behind it must not be sent.
    EXPECT_EQ(RequestBlock(Block(CommandId::SetCameraImage), image), (Bytes{2, 10, 20, 30, 40, 0}));
    EXPECT_EQ(RequestBlock(Block(CommandId::CameraSwitch), nullptr), Bytes(44, 0));
    // A missing block becomes 92 zeros rather than an empty request, because FitsRequest refuses a
    // CountRequest of 0 bytes.
    EXPECT_EQ(RequestBlock(Block(CommandId::CountRequest), nullptr), Bytes(92, 0));
    // This command sends no block, so the pointer given is ignored.
    EXPECT_EQ(RequestBlock(Block(CommandId::UserRights), image), Bytes{});

    // A text up to its terminator; a longer one is cut and terminated.
    const char text[] = "hello";
    EXPECT_EQ(RequestBlock(Block(CommandId::PageText68), text), (Bytes{'h', 'e', 'l', 'l', 'o', 0}));
    // There is no terminator in these 400 characters, so reading must stop at the bound. The
    // result is 260 bytes: 259 letters and the zero that replaces the rest.
    const std::vector<char> endless(400, 'x');
    const std::optional<Bytes> cut = RequestBlock(Block(CommandId::PageText68), endless.data());
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), 260u);
    EXPECT_EQ(cut->back(), 0);
    // No text is sent as an empty text, which still has its terminator; FitsRequest refuses a text
    // of 0 bytes.
    EXPECT_EQ(RequestBlock(Block(CommandId::PageText68), nullptr), Bytes{0});

    // A sized block's bytes after its count, up to the bound and not one more.
    const std::vector<std::uint8_t> three = Sized(3, 3, 7);
    // The count word is not sent, since the length of the request data already tells it.
    EXPECT_EQ(RequestBlock(Block(CommandId::PageCommand26), three.data()), (Bytes{7, 7, 7}));
    const std::vector<std::uint8_t> largest = Sized(kMaxSizedBlockBytes, kMaxSizedBlockBytes, 1);
    EXPECT_EQ(RequestBlock(Block(CommandId::PageCommand26), largest.data())->size(), kMaxSizedBlockBytes);
    const std::vector<std::uint8_t> beyond = Sized(kMaxSizedBlockBytes + 1, kMaxSizedBlockBytes + 1, 1);
    // A sized block beyond the bound is refused, not cut as a text is.
    EXPECT_FALSE(RequestBlock(Block(CommandId::PageCommand26), beyond.data()));
    EXPECT_EQ(RequestBlock(Block(CommandId::PageQuery16), nullptr), Bytes{});
}

TEST(WireCommands, RepliesNeverWriteBeyondTheBlock) {
    // The answer is longer than any block below can take, so where writing stops is decided by the
    // block and not by the answer.
    const Bytes big(kMaxSizedBlockBytes + 100, 0x5A);

    std::uint8_t image[8] = {};
    std::memset(image, 0xEE, sizeof image);
    WriteReply(Block(CommandId::CameraImage), big, image);
    EXPECT_EQ(image[5], 0x5A);
    EXPECT_EQ(image[6], 0xEE);

    std::uint32_t word = 0xA5A5A5A5;
    WriteReply(Block(CommandId::SetSpeakerVolume), big, &word);  // a command that does not answer
    EXPECT_EQ(word, 0xA5A5A5A5u);

    // A sized answer fills the room its count gives, and the count becomes what was written.
    std::vector<std::uint8_t> small = Sized(2, 2, 0xEE);
    // Data starts at byte 4, so bytes 4 and 5 are filled and byte 6 is the first guard byte.
    WriteReply(Block(CommandId::PageQuery121), big, small.data());
    EXPECT_EQ(CountOf(small), 2u);
    EXPECT_EQ(small[5], 0x5A);
    EXPECT_EQ(small[6], 0xEE);

    std::vector<std::uint8_t> roomy = Sized(16, 16, 0xEE);
    // Three bytes go into a room of sixteen. They fill bytes 4 to 6, the count drops from 16 to 3,
    // and byte 7 keeps its old value: the unused room is not cleared.
    WriteReply(Block(CommandId::PageQuery121), Bytes{1, 2, 3}, roomy.data());
    EXPECT_EQ(CountOf(roomy), 3u);
    EXPECT_EQ(roomy[6], 3);
    EXPECT_EQ(roomy[7], 0xEE);

    // The count claims far more than the room. Writing must stop at kMaxSizedBlockBytes whatever
    // the count says, and adding the four count bytes to it in 32 bits would wrap round to 3.
    std::vector<std::uint8_t> claimed = Sized(0xFFFFFFFF, kMaxSizedBlockBytes, 0xEE);
    WriteReply(Block(CommandId::PageQuery121), big, claimed.data());
    EXPECT_EQ(CountOf(claimed), kMaxSizedBlockBytes);
    EXPECT_EQ(claimed[4 + kMaxSizedBlockBytes], 0xEE);

    std::vector<std::uint8_t> set = Sized(4, 4, 0xEE);
    WriteReply(Block(CommandId::PageCommand26), big, set.data());
    EXPECT_EQ(CountOf(set), 4u) << "a block sent by a command that does not answer is left alone";
}

TEST(WireCommands, TheServerTakesOnlyTheSizesACommandAllows) {
    // A fixed block fits only at its exact size. A text needs at least its terminator, so 0 bytes
    // fail and 260 pass, while a sized block may be empty. A command that sends nothing, such as
    // CameraCount, accepts 0 bytes and no more.
    struct Case {
        CommandId id;
        std::size_t bytes;
        bool fits;
    };
    for (const Case& c :
         {Case{CommandId::SetCameraImage, 6, true}, Case{CommandId::SetCameraImage, 5, false},
          Case{CommandId::UserRights, 1, false}, Case{CommandId::PageText68, 0, false},
          Case{CommandId::PageText68, 260, true}, Case{CommandId::PageText68, 261, false},
          Case{CommandId::PageCommand26, 0, true}, Case{CommandId::PageCommand26, kMaxSizedBlockBytes, true},
          Case{CommandId::PageCommand26, kMaxSizedBlockBytes + 1, false}, Case{CommandId::CountRequest, 92, true},
          Case{CommandId::CountRequest, 0, false}, Case{CommandId::CameraCount, 0, true},
          Case{CommandId::CameraCount, 4, false}})
        EXPECT_EQ(FitsRequest(Block(c.id), c.bytes), c.fits) << static_cast<int>(c.id) << " " << c.bytes;

    // The largest block of any command fits a request and a reply frame.
    std::size_t largest = 0;
    // The largest size is taken from the table itself, so a new command with a bigger block is
    // held against both frame limits without a change here.
    for (const CommandBlock& b : kCommandBlocks)
        largest = std::max({largest, std::size_t{b.requestBytes}, std::size_t{b.replyBytes}});
    // This keeps the checks below from passing on a table that has lost its largest entries.
    EXPECT_GE(largest, 123404u);  // the visual-I/O regions
    Request request;
    request.data.assign(largest, 1);
    EXPECT_LE(Encode(request).size(), MaxPayload(static_cast<std::uint16_t>(Kind::Request)));
    EXPECT_TRUE(DecodeRequest(Encode(request)));
    Reply reply;
    reply.data.assign(largest, 1);
    EXPECT_LE(Encode(reply).size(), MaxPayload(static_cast<std::uint16_t>(Kind::Reply)));
    EXPECT_TRUE(DecodeReply(Encode(reply)));
}

TEST(WireCommands, AHeadedBlockCarriesTheLengthItsHeaderGives) {
    const CommandBlock& extra = Block(CommandId::ExtraData);
    // The buffer holds a head and ten data bytes, and the length at offset 4 counts the head as
    // well.
    std::vector<std::uint8_t> block(kHeadBytes + 10, 3);
    const auto setLength = [&](std::uint32_t length) { std::memcpy(block.data() + 4, &length, 4); };
    setLength(kHeadBytes + 10);
    EXPECT_EQ(RequestBlock(extra, block.data())->size(), kHeadBytes + 10);
    setLength(kHeadBytes + 4);
    EXPECT_EQ(RequestBlock(extra, block.data())->size(), kHeadBytes + 4);  // the rest is not the block's
    // The first two lengths are shorter than the head itself, the third is one byte beyond the
    // largest block, and the last would wrap if anything were added to it in 32 bits.
    for (std::uint32_t bad : {0u, kHeadBytes - 1, kHeadBytes + kMaxSceneDataBytes + 1, 0xFFFFFFFFu}) {
        setLength(bad);
        EXPECT_FALSE(RequestBlock(extra, block.data())) << bad;
    }
    // Without a block there is no head to take a length from, so this is refused where the other
    // forms send zeros, an empty text or nothing.
    EXPECT_FALSE(RequestBlock(extra, nullptr));
    EXPECT_TRUE(FitsRequest(extra, kHeadBytes));
    EXPECT_FALSE(FitsRequest(extra, kHeadBytes - 1));
    EXPECT_FALSE(FitsRequest(extra, kHeadBytes + kMaxSceneDataBytes + 1));
}

TEST(WireCommands, WholeRecordsCountOnlyAtTheirSizes) {
    // Most rows pair an exact size with a near miss. VisualIOConfig has two accepted sizes, 123404
    // and 30860, and these are separate values rather than the ends of a range: 30861 is refused.
    struct Case {
        CommandId id;
        std::size_t bytes;
        bool fits;
    };
    for (const Case& c :
         {Case{CommandId::MaskRegionRecord, 3564, true},  Case{CommandId::MaskRegionRecord, 3563, false},
          Case{CommandId::MaskRegionRecord, 3565, false}, Case{CommandId::PanelStoreBlock, 3708, true},
          Case{CommandId::PanelStoreBlock, 0, false},     Case{CommandId::ConfigBlockSizes, 68, true},
          Case{CommandId::ConfigBlockSizes, 64, false},   Case{CommandId::MotionRegions, 100, true},
          Case{CommandId::MotionRegions, 99, false},      Case{CommandId::IOActiveMask, 220, true},
          Case{CommandId::IOActiveMask, 219, false},      Case{CommandId::VisualIOConfig, 123404, true},
          Case{CommandId::VisualIOConfig, 30860, true},  // an older server's layout
          Case{CommandId::VisualIOConfig, 30861, false},  Case{CommandId::VisualIOConfig, 0, false},
          Case{CommandId::CameraCount, 4, true},          Case{CommandId::CameraCount, 2, false},
          Case{CommandId::CameraCount, 0, false},         Case{CommandId::CameraImage, 6, true},
          Case{CommandId::CameraImage, 5, false},         Case{CommandId::CameraImage, 1, false}})
        EXPECT_EQ(FitsReply(Block(c.id), c.bytes), c.fits) << static_cast<int>(c.id) << " " << c.bytes;
}

}  // namespace
