// The privacy masks: the conversions between window, video and stored coordinates, the region's
// size limit, and the record kept whole across loads, camera changes, saves, failed reads and
// logins to other servers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "detect/mask_region.h"
#include "detect/mask_session.h"
#include "detect/mask_store.h"

namespace detect {
namespace {

using streamclient::InfoCode;
using streamclient::MaskRegionRecord;

MaskShape OneRect(RECT r) {
    MaskShape shape;
    shape.header = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, 1, sizeof(RECT), r};
    shape.rects = {r};
    return shape;
}

TEST(MaskScale, TheStoredFrameIs288HighOnlyForTheListedSizes) {
    struct Case {
        int width, height;
        float baseY;
    };
    const Case cases[] = {{720, 576, 2.0f}, {352, 288, 1.0f}, {176, 144, 0.5f},  {720, 480, 2.0f},
                          {704, 480, 2.0f}, {640, 480, 2.0f}, {1280, 720, 3.0f}, {720, 577, 577.0f / 240}};
    for (const Case& c : cases) {
        const MaskScale s = MaskScaleFor(c.width, c.height);
        EXPECT_FLOAT_EQ(s.baseY, c.baseY) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(s.baseX, c.width / 360.0f);
        EXPECT_FLOAT_EQ(s.scaleY, c.height / 240.0f);
    }
    EXPECT_FALSE(MaskScaleFor(0, 576).Known());
    EXPECT_FALSE(MaskScaleFor(720, -1).Known());
}

// Window → stored at Save, then stored → video → window at the next load: the truncating
// arithmetic the stored masks have always had.
TEST(MaskConversions, RoundTripsTruncateTowardZero) {
    struct Case {
        int width, height;
        RECT window, stored, shown;
    };
    const Case cases[] = {
        // Row 100 is stored as 120 and comes back just below 100.
        {720, 576, {100, 100, 200, 200}, {100, 120, 200, 240}, {100, 99, 200, 199}},
        // Rows are stored 6 ÷ 5 higher; the single-precision factors lose a pixel on the way back.
        {352, 288, {1, 5, 7, 240}, {1, 6, 7, 288}, {0, 4, 6, 239}},
        {640, 480, {0, 0, 33, 33}, {0, 0, 33, 33}, {0, 0, 32, 33}},
        {1280, 720, {-5, -5, 3, 3}, {-5, -5, 3, 3}, {-4, -5, 2, 3}},  // toward zero, not down
    };
    for (const Case& c : cases) {
        const MaskScale s = MaskScaleFor(c.width, c.height);
        const MaskShape stored = ScaleMaskToVideo(OneRect(c.window), s);
        EXPECT_TRUE(EqualRect(&stored.rects[0], &c.stored))
            << c.width << "x" << c.height << " stored " << stored.rects[0].top;
        const MaskShape shown = ScaleMaskToWindow(ScaleMaskFromRecord(stored, s), s);
        EXPECT_TRUE(EqualRect(&shown.rects[0], &c.shown))
            << c.width << "x" << c.height << " shown " << shown.rects[0].top;
        // The header, bounds included, is left as it was.
        EXPECT_TRUE(EqualRect(&shown.header.rcBound, &c.window));
    }
    // Nothing is divided by a scale that is not known yet.
    const MaskShape untouched = ScaleMaskToWindow(OneRect({5, 5, 9, 9}), MaskScale{});
    EXPECT_EQ(untouched.rects[0].right, 9);
}

TEST(MaskRegionData, OnlyABlockWhoseHeaderCountsItsRectanglesIsRead) {
    MaskShape two = OneRect({0, 0, 10, 10});
    two.rects.push_back({20, 20, 30, 30});
    two.header.nCount = 2;
    two.header.nRgnSize = 32;
    std::vector<std::uint8_t> bytes = RegionDataBytes(two);
    ASSERT_EQ(bytes.size(), 64u);
    ASSERT_TRUE(ParseRegionData(bytes, 64));
    EXPECT_EQ(ParseRegionData(bytes, 64)->rects[1].left, 20);
    EXPECT_FALSE(ParseRegionData(bytes, 48));  // the header counts two
    EXPECT_FALSE(ParseRegionData(bytes, 80));  // beyond the bytes
    EXPECT_FALSE(ParseRegionData(bytes, 60));  // not whole rectangles
    bytes[8] = 200;                            // a count beyond what follows
    EXPECT_FALSE(ParseRegionData(bytes, 64));
}

TEST(MaskRegionEditing, AddDeleteAndTheSlotsSizeLimit) {
    MaskRegion region;
    EXPECT_TRUE(region.Offer({0, 0, 10, 10}).add);
    EXPECT_TRUE(region.Offer({0, 0, 10, 10}).remove);
    // A line adds nothing: no empty region is left behind to block the next Add.
    EXPECT_FALSE(region.Apply(MaskChoice::Add, {5, 5, 50, 5}));
    EXPECT_FALSE(region.HasRegion());

    // A column of separate squares: one rectangle each, 22 of them fit (32 + 22 × 16 = 384 bytes).
    int added = 0;
    for (int i = 0; i < 40; ++i) {
        const RECT r{0, i * 10, 20, i * 10 + 5};
        if (!region.Offer(r).add) break;
        ASSERT_TRUE(region.Apply(MaskChoice::Add, r));
        ++added;
    }
    EXPECT_EQ(added, 22);
    EXPECT_EQ(region.Shape()->rects.size(), 22u);
    EXPECT_FALSE(region.Apply(MaskChoice::Add, {100, 0, 104, 4}));  // refused even without the chooser
    // A union that covers everything is one rectangle again; a cut through every square is 44.
    EXPECT_TRUE(region.Offer({0, 0, 360, 240}).add);
    EXPECT_FALSE(region.Offer({8, 0, 12, 240}).remove);
    EXPECT_TRUE(region.Offer({0, 0, 20, 240}).remove);
    EXPECT_TRUE(region.Apply(MaskChoice::Delete, {0, 0, 20, 240}));
    EXPECT_FALSE(region.HasRegion());  // emptied: no region at all

    ASSERT_TRUE(region.Apply(MaskChoice::Add, {10, 10, 100, 100}));
    EXPECT_FALSE(region.Apply(MaskChoice::Cancel, {0, 0, 50, 50}));
    ASSERT_TRUE(region.Apply(MaskChoice::Delete, {10, 10, 50, 100}));
    ASSERT_TRUE(region.Shape());
    ASSERT_EQ(region.Shape()->rects.size(), 1u);
    EXPECT_EQ(region.Shape()->rects[0].left, 50);
}

// A device that keeps a mask record: what it reports, what it sends and what it was sent.
struct FakeDevice {
    std::uint32_t reportedSize = sizeof(MaskRegionRecord);
    bool readWorks = true;
    bool writeWorks = true;
    MaskRegionRecord held{};
    std::optional<MaskRegionRecord> uploaded;
    int uploads = 0;

    bool Send(InfoCode code, void* block) {
        switch (code) {
            case InfoCode::ConfigBlockSizes:
                static_cast<streamclient::ConfigBlockSizes*>(block)->maskRecordBytes = reportedSize;
                return true;
            case InfoCode::MaskRegionRecord:
                if (!readWorks) return false;
                std::memcpy(block, &held, sizeof held);
                return true;
            case InfoCode::SetMaskRegionRecord:
                ++uploads;
                if (!writeWorks) return false;
                std::memcpy(&held, block, sizeof held);
                uploaded = held;
                return true;
            default:
                return false;
        }
    }
};

// A record as a device that has masks of cameras 1 and 3 holds it (stored coordinates).
MaskRegionRecord RecordWithMasks() {
    MaskRegionRecord r{};
    r.magic = streamclient::kRecordMagic;
    r.version = streamclient::kRecordVersion;
    r.cameraMask = 0b1010;
    for (int camera : {1, 3}) {
        const std::vector<std::uint8_t> bytes = RegionDataBytes(OneRect({camera * 10, 12, camera * 10 + 60, 120}));
        std::memcpy(r.slots[camera], bytes.data(), bytes.size());
        r.regionBytes[camera] = static_cast<std::uint16_t>(bytes.size());
        r.videoSize[camera] = {720, 576};
    }
    r.reserved[0] = 0x5A;
    r.slots[1][399] = 0x77;  // behind the block: kept
    return r;
}

struct MaskFixture : testing::Test {
    FakeDevice device{.held = RecordWithMasks()};
    MaskStore store{{.sendBlock = [this](InfoCode code, void* block) { return device.Send(code, block); }}};
    MaskRegion region;
    MaskSession session{store, region};

    void SetUp() override {
        store.SetMaskMode(true);
        session.SetVideoFormat(720, 576);
    }
    RECT Shown() {
        const std::optional<MaskShape> shape = region.Shape();
        return shape && shape->rects.size() == 1 ? shape->rects[0] : RECT{-1, -1, -1, -1};
    }
};

TEST_F(MaskFixture, ASavedMaskChangesOnlyItsCamerasEntries) {
    store.OnLoggedIn(true);
    ASSERT_EQ(session.Load(1), std::optional<bool>(true));
    EXPECT_EQ(Shown().left, 10);
    EXPECT_EQ(Shown().top, 9);  // stored 12 → video 24 → window 24 ÷ 2.4

    ASSERT_TRUE(region.Apply(MaskChoice::Add, {200, 100, 250, 150}));
    ASSERT_TRUE(session.Fill(1, true));
    ASSERT_TRUE(store.Upload());
    ASSERT_TRUE(device.uploaded);
    const MaskRegionRecord& sent = *device.uploaded;
    const MaskRegionRecord before = RecordWithMasks();
    EXPECT_EQ(sent.cameraMask, before.cameraMask);
    EXPECT_EQ(0, std::memcmp(sent.slots[3], before.slots[3], sizeof sent.slots[3]));
    EXPECT_EQ(sent.regionBytes[3], before.regionBytes[3]);
    EXPECT_EQ(0, std::memcmp(sent.reserved, before.reserved, sizeof sent.reserved));
    EXPECT_EQ(sent.slots[1][399], 0x77);
    const std::optional<MaskShape> saved = ParseRegionData(sent.slots[1], sent.regionBytes[1]);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->rects.size(), 2u);          // the old rectangle and the new square, in bands of their own
    EXPECT_EQ(saved->rects.back().bottom, 180);  // window 150 stored in the 288-high frame

    // A second save of the same camera with nothing changed sends the same slot: the stored
    // record never holds window coordinates.
    ASSERT_TRUE(session.Fill(1, true));
    ASSERT_TRUE(store.Upload());
    EXPECT_EQ(0, std::memcmp(device.uploaded->slots[1], sent.slots[1], sizeof sent.slots[1]));
}

TEST_F(MaskFixture, ACameraChangeShowsAndSavesTheNewCamerasMask) {
    store.OnLoggedIn(true);
    ASSERT_TRUE(session.Load(1));
    EXPECT_FALSE(session.Load(1));        // a refresh of the same camera keeps what is shown
    EXPECT_FALSE(session.Fill(3, true));  // camera 1's region is never stored as camera 3's
    ASSERT_EQ(session.Load(3), std::optional<bool>(true));
    EXPECT_EQ(Shown().left, 30);
    ASSERT_TRUE(session.Fill(3, true));
    ASSERT_TRUE(store.Upload());
    const MaskRegionRecord before = RecordWithMasks();
    EXPECT_EQ(0, std::memcmp(device.uploaded->slots[1], before.slots[1], sizeof before.slots[1]));
    EXPECT_EQ(device.uploaded->regionBytes[1], before.regionBytes[1]);

    // A camera without a mask shows none and saving it off leaves the others.
    ASSERT_EQ(session.Load(2), std::optional<bool>(false));
    EXPECT_FALSE(region.HasRegion());
    ASSERT_TRUE(session.Fill(2, false));
    ASSERT_TRUE(store.Upload());
    EXPECT_EQ(device.uploaded->cameraMask, 0b1010u);
    EXPECT_EQ(device.uploaded->regionBytes[2], 0);
}

TEST_F(MaskFixture, NothingIsSavedAfterAReadThatFailed) {
    struct Case {
        const char* name;
        std::uint32_t reportedSize;
        bool readWorks;
    };
    const Case cases[] = {{"read refused", sizeof(MaskRegionRecord), false}, {"no record", 3563, true}};
    for (const Case& c : cases) {
        device = FakeDevice{.reportedSize = c.reportedSize, .readWorks = c.readWorks, .held = RecordWithMasks()};
        store.OnLoggedIn(true);
        EXPECT_FALSE(store.Record()) << c.name;
        EXPECT_EQ(session.Load(0), std::optional<bool>(false)) << c.name;
        ASSERT_TRUE(region.Apply(MaskChoice::Add, {0, 0, 10, 10}));
        EXPECT_FALSE(session.Fill(0, true)) << c.name;
        EXPECT_FALSE(store.Upload()) << c.name;
        EXPECT_EQ(device.uploads, 0) << c.name;
        region.Clear();
    }
    // A later read that works makes saving possible again, and shows the new record.
    device = FakeDevice{.held = RecordWithMasks()};
    store.OnLoggedIn(true);
    EXPECT_EQ(session.Load(0), std::optional<bool>(false));
    EXPECT_TRUE(session.Fill(0, true));
    EXPECT_TRUE(store.Upload());
}

TEST_F(MaskFixture, SlotsAndSizesBeyondTheirTablesAreNotUsed) {
    MaskRegionRecord odd = RecordWithMasks();
    odd.cameraMask |= 1u << 9 | 1u << 4;
    odd.regionBytes[4] = 900;  // beyond its slot
    odd.regionBytes[9] = 48;   // a camera with no slot
    device.held = odd;
    store.OnLoggedIn(true);
    EXPECT_EQ(session.Load(4), std::optional<bool>(true));  // on, with no region to show
    EXPECT_FALSE(region.HasRegion());
    EXPECT_EQ(session.Load(9), std::optional<bool>(true));
    EXPECT_FALSE(region.HasRegion());
    EXPECT_FALSE(session.Fill(9, true));  // nowhere to keep it
    EXPECT_FALSE(session.Fill(-1, true));
    EXPECT_EQ(session.Load(40), std::optional<bool>(false));

    // Without the video size nothing is shown or stored.
    session.SetVideoFormat(0, 0);
    EXPECT_FALSE(session.Load(1));
    EXPECT_FALSE(session.Fill(1, true));
}

TEST_F(MaskFixture, ALoginOrDisconnectWithoutAReadLeavesNoRecord) {
    // The record and the mask shown come from the server logged in before; what follows must
    // not send them to the next one, whose masks they would all replace.
    struct Case {
        const char* name;
        std::function<void()> then;
    };
    const Case cases[] = {
        {"login with the mask mode off",
         [&] {
             store.SetMaskMode(false);
             store.OnLoggedIn(true);
             store.SetMaskMode(true);
         }},
        {"login in server mode", [&] { store.OnLoggedIn(false); }},
        {"disconnect", [&] { store.Forget(); }},
    };
    for (const Case& c : cases) {
        device = FakeDevice{.held = RecordWithMasks()};
        store.SetMaskMode(true);
        store.OnLoggedIn(true);
        ASSERT_EQ(session.Load(1), std::optional<bool>(true)) << c.name;
        c.then();
        EXPECT_FALSE(store.Record()) << c.name;
        EXPECT_FALSE(session.Fill(1, true)) << c.name;  // the region still shown is the old record's
        EXPECT_FALSE(store.Upload()) << c.name;
        // The next refresh drops it, and Save stays without effect.
        EXPECT_EQ(session.Load(1), std::optional<bool>(false)) << c.name;
        EXPECT_FALSE(region.HasRegion()) << c.name;
        EXPECT_FALSE(session.Fill(1, true)) << c.name;
        EXPECT_FALSE(store.Upload()) << c.name;
        EXPECT_EQ(device.uploads, 0) << c.name;
    }
}

TEST_F(MaskFixture, AMaskLoadedFromOneRecordIsNotStoredIntoTheNextRead) {
    store.OnLoggedIn(true);
    ASSERT_TRUE(session.Load(1));
    // Another server's record, read at a login before the dialog's next refresh.
    MaskRegionRecord other = RecordWithMasks();
    const std::vector<std::uint8_t> bytes = RegionDataBytes(OneRect({100, 100, 200, 200}));
    std::memcpy(other.slots[1], bytes.data(), bytes.size());
    other.regionBytes[1] = static_cast<std::uint16_t>(bytes.size());
    device = FakeDevice{.held = other};
    store.OnLoggedIn(true);
    EXPECT_FALSE(session.Fill(1, true));
    // Loaded again, its own mask is shown and saved.
    ASSERT_EQ(session.Load(1), std::optional<bool>(true));
    EXPECT_EQ(Shown().left, 100);
    ASSERT_TRUE(session.Fill(1, true));
    ASSERT_TRUE(store.Upload());
    const std::optional<MaskShape> saved = ParseRegionData(device.uploaded->slots[1], device.uploaded->regionBytes[1]);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->rects.at(0).left, 100);
}

TEST_F(MaskFixture, TheRecordIsReadOnlyInMaskModeAndARefusedUploadReportsFailure) {
    store.OnLoggedIn(true);
    ASSERT_TRUE(store.Record());
    device.writeWorks = false;
    ASSERT_TRUE(session.Load(1));
    ASSERT_TRUE(session.Fill(1, false));
    EXPECT_FALSE(store.Upload());
    EXPECT_EQ(device.uploads, 1);
    // A device that now reports no record of our size is sent nothing.
    device.reportedSize = 100;
    EXPECT_FALSE(store.Upload());
    EXPECT_EQ(device.uploads, 1);
}

}  // namespace
}  // namespace detect
