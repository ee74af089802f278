// What the analytics panel is given for visual PTZ on either route: the capability block, the
// preset names with their defaults and the tour names, every count and name within the panel's
// tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/server_info.h"
#include "visual/visual_io.h"

namespace {

namespace sc = streamclient;
namespace ia = iapanel;

// Flattens the block so that one comparison covers all its fields. The expected lists in both
// tests follow this order, with the preset and tour counts as the last two numbers.
std::vector<int32_t> Words(const ia::VisualPTZCapsBlock& c) {
    return {c.zoom, c.focus, c.reserved, c.home, c.presets, c.panTilt, c.autoFocus, c.iris, c.presetCount, c.tourCount};
}

// Entries of `bytes` each, one after the other, as the client library lays names out.
std::vector<char> Entries(const std::vector<std::string>& names, size_t bytes) {
    // The buffer starts as zeros and at most `bytes - 1` characters are copied, so every entry
    // keeps a terminator. An entry's name starts at its index times `bytes`.
    std::vector<char> out(names.size() * bytes, '\0');
    for (size_t i = 0; i < names.size(); ++i)
        names[i].copy(out.data() + i * bytes, std::min(names[i].size(), bytes - 1));
    return out;
}

const std::string kLong(50, 'x');  // longer than the panel keeps
// What must be left of kLong: the panel's name field less one byte for the terminator.
const std::string kKept(ia::kNameBytes - 1, 'x');

TEST(VisualPTZContent, TheServerRouteTakesTheCamerasWordsToursAndPresets) {
    // All the words differ, so the expected list shows which one feeds which field: zoom is 13
    // from the fourth word, home is 10 from the first. A swapped pair would be noticed.
    sc::PTZCapabilityWords words{{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}};
    sc::PTZCapabilityWords zeroWords{};
    // Seventy names, more than the 64 that are kept. From index 2 on the number in the name is the
    // index, so "T63" at position 63 shows that the list is cut at its end and not shifted.
    std::vector<std::string> tourNames{"Tour A", kLong};
    for (int i = 2; i < 70; ++i)
        tourNames.push_back("T" + std::to_string(i));
    std::vector<char> tourBytes = Entries(tourNames, sc::kTourNameBytes);
    sc::PTZTourList tours{static_cast<uint32_t>(tourNames.size()), tourBytes.data()};
    std::vector<std::string> presetNames{"Gate", "", kLong};
    // Adds 127 empty names. An empty name becomes the default text with its number counted from 1,
    // so index 1 gives "Preset 2" and index 63 gives "Preset 64".
    presetNames.resize(130);
    std::vector<char> presetBytes = Entries(presetNames, sc::kPresetNameBytes);
    // The high half of the count is not the count's.
    sc::PTZPresetList presets{0x10000u | 130u, presetBytes.data()};

    // Missing words and all-zero words give the same defaults of 1. A missing list gives a count
    // of 0 and no names, whatever the words say.
    struct Case {
        const char* what;
        sc::CameraPTZInfo info;
        std::vector<int32_t> caps;
        size_t presets, tours;
    } cases[] = {
        {"everything", {&words, &tours, &presets}, {13, 14, 0, 10, 15, 16, 11, 12, 64, 64}, 64, 64},
        {"no words", {nullptr, &tours, nullptr}, {1, 1, 0, 1, 1, 1, 1, 1, 0, 64}, 0, 64},
        {"words left zero", {&zeroWords, nullptr, &presets}, {1, 1, 0, 1, 1, 1, 1, 1, 64, 0}, 64, 0},
        {"no lists", {&words, nullptr, nullptr}, {13, 14, 0, 10, 15, 16, 11, 12, 0, 0}, 0, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        sc::CameraEntry entry{};
        entry.ptz = &c.info;
        const visual::VisualPTZContent content = visual::ServerVisualPTZContent(&entry, L"Preset");
        EXPECT_EQ(Words(content.caps), c.caps);
        // These stop the test on a wrong size, so the reads at index 63 below cannot run past the
        // vector.
        ASSERT_EQ(content.presets.size(), c.presets);
        ASSERT_EQ(content.tours.size(), c.tours);
        if (c.presets) {
            EXPECT_EQ(content.presets[0], "Gate");
            EXPECT_EQ(content.presets[1], "Preset 2");
            EXPECT_EQ(content.presets[2], kKept);
            EXPECT_EQ(content.presets[63], "Preset 64");
        }
        if (c.tours) {
            EXPECT_EQ(content.tours[0], "Tour A");
            EXPECT_EQ(content.tours[1], kKept);
            EXPECT_EQ(content.tours[63], "T63");
        }
    }
    // A camera without PTZ information gets the panel's defaults and no names.
    sc::CameraEntry bare{};
    EXPECT_EQ(Words(visual::ServerVisualPTZContent(&bare, L"Preset").caps),
              (std::vector<int32_t>{1, 1, 0, 1, 1, 1, 1, 1, 0, 0}));
    EXPECT_TRUE(visual::ServerVisualPTZContent(nullptr, L"Preset").presets.empty());
}

TEST(VisualPTZContent, TheProtocolRouteTakesTheLibrarysAnswersAndTheBlocksNames) {
    // make_unique value-initializes the block, so a name that is not set below is an empty string
    // and must turn into its default.
    auto block = std::make_unique<sc::PTZSettingsBlock>();
    // Section 0 holds a name no other section has, so its appearance shows that section 0 was
    // read. It is expected for camera 12 of the single-camera block and in no other case.
    std::strcpy(block->sections[0].presetNames[0], "Zero's first");
    std::strcpy(block->sections[3].presetNames[0], "Door");
    std::strcpy(block->sections[3].presetNames[2], "Yard");

    ptz::LocalPTZCaps library;
    library.autoFunctions = true;
    library.home = true;
    library.autoFocus = true;
    // More than the panel's table holds: the expected count is 64, both in the block and in the
    // list of names.
    library.presetCount = 100;
    library.autoFunctionNames = {"Scan", kLong};

    // `first` and `third` are the preset names expected at index 0 and 2. Camera 12 is served from
    // section 0 when the block is for a single camera; camera 8 of several, and a block not read,
    // fall back to defaults.
    struct Case {
        const char* what;
        bool single, read;
        int camera;
        std::string first, third;
    } cases[] = {
        {"own section", false, true, 3, "Door", "Yard"},
        {"single-camera block", true, true, 12, "Zero's first", "Preset 3"},
        {"camera 8 of a block of several", false, true, 8, "Preset 1", "Preset 3"},
        {"block not read", false, false, 3, "Preset 1", "Preset 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        block->singleCamera = c.single ? 1 : 0;
        const visual::VisualPTZContent content =
            visual::LocalVisualPTZContent(library, c.read ? block.get() : nullptr, c.camera, L"Preset");
        // The same in all four cases, because the capabilities and counts come from the library's
        // answers. The block supplies names and nothing else.
        EXPECT_EQ(Words(content.caps), (std::vector<int32_t>{1, 0, 0, 1, 0, 1, 1, 1, 64, 2}));
        ASSERT_EQ(content.presets.size(), 64u);
        EXPECT_EQ(content.presets[0], c.first);
        EXPECT_EQ(content.presets[1], "Preset 2");
        EXPECT_EQ(content.presets[2], c.third);
        EXPECT_EQ(content.tours, (std::vector<std::string>{"Scan", kKept}));
    }
    // A dome without presets or auto functions shows none.
    const visual::VisualPTZContent none = visual::LocalVisualPTZContent({}, block.get(), 0, L"Preset");
    // The block is still passed and its section 0 still holds a name, but the library's preset
    // count is 0, so no names are taken from it.
    EXPECT_TRUE(none.presets.empty());
    EXPECT_TRUE(none.tours.empty());
    // Compared with the dome above, the zoom, home and autoFocus words and both counts fall to 0,
    // while panTilt and iris stay 1.
    EXPECT_EQ(Words(none.caps), (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 0, 1, 0, 0}));
}

}  // namespace
