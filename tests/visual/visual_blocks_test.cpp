// The visual-I/O records as the control turns them over: the older servers' layout, the panel's
// block, the panel's saves and the viewer's region table, each bounded by its table.
#include "visual/visual_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace visual {
namespace {

namespace sc = streamclient;
namespace ia = iapanel;

sc::VisualIORegion Region(int left, int top, int right, int bottom, uint8_t tag) {
    sc::VisualIORegion r{};
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    // Fills the bytes after the rectangle with a recognisable tag, so a test can tell whether they
    // were carried over unchanged.
    std::memset(r.rest, tag, sizeof r.rest);
    return r;
}

PanelFacts Facts(int cameras, std::initializer_list<int> absent = {}) {
    PanelFacts f;
    for (int c = 0; c < cameras; ++c)
        f.cameras.push_back({true, "Camera " + std::to_string(c + 1)});
    // An absent camera keeps its place in the list, so the indexes of those after it do not shift.
    for (int c : absent)
        f.cameras[static_cast<size_t>(c)].present = false;
    // Two modules that differ in each respect: four pins against two, outputs enabled or not, and
    // an output word of 0x5, which sets outputs 0 and 2.
    f.modules = std::vector<ModuleFacts>{{4, 4, true, true, 0x5}, {2, 2, true, false, 0}};
    return f;
}

// Everything FillPanelInfo writes to, kept together because the block's camera entries refer to
// their regions by pointer. The two large parts live on the heap.
struct Filled {
    std::unique_ptr<ia::PanelInfoBlock> block = std::make_unique<ia::PanelInfoBlock>();
    std::unique_ptr<PanelRegions> regions = std::make_unique<PanelRegions>();
    std::array<ia::IOModuleRecord, ia::kMaxModules> modules{};
};

TEST(VisualBlocks, AnOlderServersLayoutLandsInThePlacesOfTheFullOne) {
    auto legacy = std::make_unique<sc::LegacyVisualIOConfig>();
    legacy->first = 7;
    legacy->cameraMask = 0x9;
    legacy->last = 9;
    legacy->colour[3] = 0xFF;
    legacy->count[3] = 10;
    for (int i = 0; i < 10; ++i)
        legacy->regions[3][i] = Region(i, i, i + 5, i + 5, static_cast<uint8_t>(i));
    auto config = std::make_unique<sc::VisualIOConfig>();
    // Filling the target with 0xAB first makes a field that the conversion forgets show up; the
    // zeros checked below must have been written.
    std::memset(config.get(), 0xAB, sizeof *config);
    ConvertLegacy(*legacy, *config);

    EXPECT_EQ(config->first, 7u);
    EXPECT_EQ(config->cameraMask, 0x9u);
    EXPECT_EQ(config->last, 9u);
    EXPECT_EQ(config->count[3], 10);
    EXPECT_EQ(config->colour[3], 0xFFu);
    const auto* bytes = reinterpret_cast<const uint8_t*>(config.get());
    // The offset is spelled out in numbers to pin the layout itself: 520 bytes come before the
    // regions and each camera takes 1920, so camera 3 starts at 520 + 5760 = 6280.
    EXPECT_EQ(std::memcmp(bytes + 520 + 3 * 1920, legacy->regions[3], 1920), 0);
    EXPECT_EQ(config->count[16], 0);  // cameras 16-63 zero
    EXPECT_EQ(config->regions[63][31].left, 0);
}

TEST(VisualBlocks, TheServersRegionsReachThePanelDoubledAndCutToTheirSlots) {
    auto config = std::make_unique<sc::VisualIOConfig>();
    config->cameraMask = 0x1;
    config->colour[0] = 0x00FF00;
    config->count[0] = 1;
    config->regions[0][0] = Region(10, 20, 30, 40, 0x5A);
    config->count[1] = 99;  // a count below 100 against 32 slots
    config->count[2] = -4;
    // With ServerConfig as the source the store is not needed, hence the null pointer.
    Filled f;
    FillPanelInfo(*f.block, Facts(4), Source::ServerConfig, config.get(), nullptr, *f.regions, f.modules);

    EXPECT_EQ(f.block->version, ia::kInfoVersion);
    EXPECT_EQ(f.block->type, ia::kBlockTypeLogin);
    EXPECT_EQ(f.block->cameraCount, 4);
    const ia::PanelCameraEntry& e = f.block->cameras[0];
    EXPECT_EQ(e.camera, 0);
    EXPECT_STREQ(e.name, "Camera 1");
    EXPECT_EQ(e.enabled, 1);
    EXPECT_EQ(e.colour, 0x00FF00u);
    ASSERT_EQ(e.regionCount, 1);
    EXPECT_EQ(e.regions[0].left, 20);
    EXPECT_EQ(e.regions[0].top, 40);
    EXPECT_EQ(e.regions[0].right, 60);
    EXPECT_EQ(e.regions[0].bottom, 80);
    EXPECT_EQ(e.regions[0].reserved[0], 0x5A);  // the other bytes as they came
    // The pin lies in the tagged bytes; as all four are equal, the result does not depend on byte
    // order.
    EXPECT_EQ(e.regions[0].pin, 0x5A5A5A5A);
    // The server's own block is left at its scale.
    EXPECT_EQ(config->regions[0][0].left, 10);
    EXPECT_EQ(f.block->cameras[1].regionCount, ia::kMaxRegions);
    // enabled comes from the mask, not from the count: camera 1 has regions but its bit is clear.
    EXPECT_EQ(f.block->cameras[1].enabled, 0);
    EXPECT_EQ(f.block->cameras[2].regionCount, 0);
    EXPECT_EQ(f.block->cameras[4].camera, -1);  // beyond the server's cameras

    // The modules: counts, enabled pins and output states from their words.
    EXPECT_EQ(f.block->moduleCount, 2);
    EXPECT_EQ(f.block->modules[0].outputCount, 4);
    // The word 0x5 is 0101 in binary, so outputs 0 and 2 are on and output 1 is off.
    EXPECT_EQ(f.block->modules[0].outputState[0], 1);
    EXPECT_EQ(f.block->modules[0].outputState[1], 0);
    EXPECT_EQ(f.block->modules[0].outputState[2], 1);
    EXPECT_EQ(f.block->modules[1].outputEnabled[0], 0);
    EXPECT_EQ(f.block->modules[1].inputEnabled[1], 1);
    EXPECT_EQ(f.block->modules[1].inputEnabled[2], 0);  // beyond the count
    // The separate module array receives the same records as the block.
    EXPECT_EQ(std::memcmp(&f.modules[1], &f.block->modules[1], sizeof f.modules[1]), 0);
}

TEST(VisualBlocks, MaskBitsBeyondTheMasksWidthAreNoCamerasAndNoIOTableDescribesNone) {
    EXPECT_TRUE(MaskHas(0x80000000u, 31));
    // The block has 64 cameras but the mask only 32 bits, and shifting by 32 or by a negative
    // number is undefined, so such an index has to be answered before any shift.
    EXPECT_FALSE(MaskHas(0xFFFFFFFFu, 32));
    EXPECT_FALSE(MaskHas(0xFFFFFFFFu, 63));
    EXPECT_FALSE(MaskHas(0xFFFFFFFFu, -1));

    auto config = std::make_unique<sc::VisualIOConfig>();
    config->cameraMask = 0x1;
    config->count[0] = 3;
    PanelFacts facts = Facts(2);
    // No module list at all is different from an empty one: the panel is then told of no cameras,
    // even though the configuration has some.
    facts.modules.reset();
    Filled f;
    FillPanelInfo(*f.block, facts, Source::ServerConfig, config.get(), nullptr, *f.regions, f.modules);
    EXPECT_EQ(f.block->moduleCount, 0);
    EXPECT_EQ(f.block->cameras[0].camera, -1);
    EXPECT_EQ(f.block->cameras[1].camera, -1);

    // So the editor's save of that block leaves the store as it was.
    sc::PanelStoreBlock store{};
    store.cameraMask = 0x3;
    store.count[0] = 4;
    // Entries marked -1 are skipped, and false tells the caller that there is nothing to send.
    EXPECT_FALSE(ApplyPanelSave(*f.block, store));
    EXPECT_EQ(store.cameraMask, 0x3u);
    EXPECT_EQ(store.count[0], 4);
}

TEST(VisualBlocks, AStoreDescribesItsFourCamerasOnlyAndOnlyWithItsMagic) {
    sc::PanelStoreBlock store{};
    store.magic = sc::kRecordMagic;
    store.cameraMask = 0x5;
    store.count[0] = 2;
    store.count[2] = 40;  // beyond the 15 slots
    store.regions[0][1] = Region(1, 2, 3, 4, 0x11);
    Filled f;
    // Six cameras less the absent one give a count of 5, while the entries keep their places:
    // camera 4 is still found at index 4.
    FillPanelInfo(*f.block, Facts(6, {1}), Source::DeviceStore, nullptr, &store, *f.regions, f.modules);
    EXPECT_EQ(f.block->cameraCount, 5);
    EXPECT_EQ(f.block->cameras[0].regionCount, 2);
    EXPECT_EQ(f.block->cameras[0].regions[1].right, 3);  // not doubled
    EXPECT_EQ(f.block->cameras[1].camera, -1);
    EXPECT_EQ(f.block->cameras[2].regionCount, sc::kPanelRegions);
    EXPECT_EQ(f.block->cameras[2].enabled, 1);
    EXPECT_EQ(f.block->cameras[4].camera, 4);
    // A camera beyond the store's four is listed, but has no regions.
    EXPECT_EQ(f.block->cameras[4].regionCount, 0);

    // Without the magic the store's contents are disregarded: the cameras stay listed, without
    // regions and not enabled.
    store.magic = 0;
    Filled without;
    FillPanelInfo(*without.block, Facts(2), Source::DeviceStore, nullptr, &store, *without.regions, without.modules);
    EXPECT_EQ(without.block->cameras[0].regionCount, 0);
    EXPECT_EQ(without.block->cameras[0].enabled, 0);
}

TEST(VisualBlocks, ASaveWritesThePresentCamerasBelowFourCutToTheirSlots) {
    auto edited = std::make_unique<ia::PanelInfoBlock>();
    for (ia::PanelCameraEntry& e : edited->cameras)
        e.camera = -1;
    std::array<ia::VisualIORegion, ia::kMaxRegions> regions{};
    // Each region carries its position plus one in left, so a check can tell which source slot
    // arrived: slot 14 must hold 15.
    for (int i = 0; i < ia::kMaxRegions; ++i)
        regions[static_cast<size_t>(i)].left = i + 1;
    // The entries share one regions array and differ in count and colour, so the count alone
    // decides how much is saved.
    auto present = [&](int camera, int count, bool enabled) {
        ia::PanelCameraEntry& e = edited->cameras[camera];
        e.camera = camera;
        e.regionCount = count;
        e.regions = regions.data();
        e.enabled = enabled ? 1 : 0;
        e.colour = 0x100u + static_cast<uint32_t>(camera);
    };
    present(0, 3, true);
    present(2, 99, false);  // more than the store keeps
    present(5, 2, true);    // the store has no place for it

    sc::PanelStoreBlock store{};
    // All four bits start set. The save clears only camera 2, which is present but not enabled:
    // 0xF without 0x4 is 0xB.
    store.cameraMask = 0xF;
    store.count[1] = 7;  // an absent camera's regions stay
    store.regions[1][0].left = 77;
    ASSERT_TRUE(ApplyPanelSave(*edited, store));
    EXPECT_EQ(store.magic, sc::kRecordMagic);
    EXPECT_EQ(store.version, sc::kRecordVersion);
    // Camera 2's bit goes, cameras 1 and 3 (not at this login) keep theirs.
    EXPECT_EQ(store.cameraMask, 0xBu);
    EXPECT_EQ(store.count[0], 3);
    EXPECT_EQ(store.regions[0][2].left, 3);
    // The shared array has a value in slot 3 as well, but the count of 3 ends the copy before it.
    EXPECT_EQ(store.regions[0][3].left, 0);
    EXPECT_EQ(store.count[2], sc::kPanelRegions);
    EXPECT_EQ(store.regions[2][14].left, 15);
    EXPECT_EQ(store.colour[2], 0x102u);
    EXPECT_EQ(store.count[1], 7);
    EXPECT_EQ(store.regions[1][0].left, 77);

    // A block without a camera the store keeps changes nothing to send.
    auto none = std::make_unique<ia::PanelInfoBlock>();
    for (ia::PanelCameraEntry& e : none->cameras)
        e.camera = -1;
    // The store was saved to above and is still valid; false depends on the edited block alone.
    EXPECT_FALSE(ApplyPanelSave(*none, store));
}

TEST(VisualBlocks, PanelCommandsAreOutputsIgnoredTypesOrPTZ) {
    struct Case {
        int type;
        PanelAction::Kind kind;
    };
    // 0 and 1 switch an output down or up, a few types in between are swallowed, and the others
    // tried here go through as PTZ codes.
    for (const Case& c : {Case{0, PanelAction::OutputDown}, Case{1, PanelAction::OutputUp}, Case{2, PanelAction::None},
                          Case{3, PanelAction::None}, Case{19, PanelAction::None}, Case{20, PanelAction::None},
                          Case{22, PanelAction::None}, Case{4, PanelAction::PTZ}, Case{23, PanelAction::PTZ},
                          Case{35, PanelAction::PTZ}}) {
        // The same first two arguments serve as pin 5 and module 1 of an output. For PTZ the type
        // itself becomes the code and the last argument its value.
        const PanelAction a = ReadPanelCommand(5, 1, c.type, 3);
        EXPECT_EQ(a.kind, c.kind) << c.type;
        if (a.kind == PanelAction::OutputDown) {
            EXPECT_EQ(a.module, 1);
            EXPECT_EQ(a.pin, 5);
        }
        if (a.kind == PanelAction::PTZ) {
            EXPECT_EQ(a.code, c.type);
            EXPECT_EQ(a.value, 3);
        }
    }
}

TEST(VisualBlocks, TheViewersTableHasAnEntryPerCameraWithItsRegions) {
    auto config = std::make_unique<sc::VisualIOConfig>();
    config->cameraMask = 0x2;
    config->count[1] = 2;
    config->regions[1][1] = Region(5, 6, 7, 8, 0x33);
    config->count[2] = 40;
    // 100 is where a count stops being believed: 99 and 40 are cut to the slots, 100 gives no
    // regions and a null pointer.
    config->count[3] = 100;
    const RegionTable table(Facts(4, {0}).cameras, Source::ServerConfig, config.get(), nullptr);
    // The absent camera still has an entry, marked not valid, so the table can be indexed by
    // camera number.
    ASSERT_EQ(table.Holder()->cameraCount, 4);
    EXPECT_EQ(table.Entry(0).valid, 0);
    EXPECT_EQ(table.Entry(0).count, 0);
    EXPECT_EQ(table.Entry(1).valid, 1);
    ASSERT_EQ(table.Entry(1).count, 2);
    sc::VisualIORegion second{};
    // The pointer counts in bytes, so the second record is one record size further on. Copying it
    // out avoids reading through a pointer of another type.
    std::memcpy(&second, table.Entry(1).regions + sizeof second, sizeof second);
    // Doubled from 5, as for the panel; the source keeps its 5, as checked below.
    EXPECT_EQ(second.left, 10);
    EXPECT_EQ(second.rest[0], 0x33);
    EXPECT_EQ(table.Entry(2).count, sc::kVisualIORegions);  // cut to the camera's slots
    EXPECT_EQ(table.Entry(3).count, 0);                     // no count at all
    EXPECT_EQ(table.Entry(3).regions, nullptr);
    EXPECT_EQ(config->regions[1][1].left, 5);
    // A table made without arguments has a holder that can be read and lists no cameras.
    EXPECT_EQ(RegionTable().Holder()->cameraCount, 0);
}

TEST(VisualBlocks, AModulesViewerStatusHasABitPerCountedPin) {
    iapanel::IOModuleRecord record{};
    record.inputCount = 3;
    record.outputCount = 40;  // more than a module has: cut to sixteen
    // All pins are enabled in the record, so the width of the masks below can only come from the
    // counts.
    for (int k = 0; k < iapanel::kMaxPins; ++k)
        record.inputEnabled[k] = record.outputEnabled[k] = 1;
    record.inputState[1] = 1;
    record.inputState[5] = 1;  // beyond the inputs counted
    record.outputState[15] = 1;
    const io::ViewerIOStatus status = ViewerStatusOf(record, 4);
    EXPECT_EQ(status.module, 4);
    // Three counted inputs give the bits 0 to 2, which is 0x7.
    EXPECT_EQ(status.inputsEnabled, 0x7u);
    // Input 1 gives 0x2; input 5 is on but not counted, or this would be 0x22.
    EXPECT_EQ(status.inputStates, 0x2u);
    EXPECT_EQ(status.outputsEnabled, 0xFFFFu);
    // Pin 15, the last of the sixteen, is bit 15: 0x8000.
    EXPECT_EQ(status.outputStates, 0x8000u);
}

}  // namespace
}  // namespace visual
