#include "link/menu_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/menu_items.h"

namespace {

using link::ItemState;
using link::MenuFacts;

MenuFacts Playing(int version, bool device = false) {
    MenuFacts f;
    f.playing = true;
    f.serverVersion = version;
    f.deviceMode = device;
    return f;
}

TEST(OptionMenuRules, OnlyAnOldServerWhilePlayingTurnsMotionNotificationOff) {
    EXPECT_TRUE(link::TurnsMotionNotifyOff(Playing(6099)));
    EXPECT_FALSE(link::TurnsMotionNotifyOff(Playing(6100)));
    EXPECT_FALSE(link::TurnsMotionNotifyOff(Playing(0, true)));  // device mode
    EXPECT_FALSE(link::TurnsMotionNotifyOff(MenuFacts{}));       // not playing
}

TEST(OptionMenuRules, ItemsFollowThePlayStateTheModeAndTheServer) {
    MenuFacts idle;
    MenuFacts lost = Playing(8000);
    lost.usable = false;
    MenuFacts second = Playing(8000);
    second.secondList = true;
    MenuFacts recording = Playing(8000);
    recording.recording = true;
    MenuFacts named = Playing(7020);
    named.cameraNameShown = true;
    MenuFacts viewer = idle;
    viewer.displayMode = 10;

    const ItemState on{true, std::nullopt}, off{false, std::nullopt};
    struct Case {
        UINT item;
        MenuFacts facts;
        ItemState state;
    };
    for (const Case& c : {
             Case{core::kServerList, idle, on},
             Case{core::kServerList, recording, off},
             Case{core::kAlarmNotify, idle, off},
             Case{core::kAlarmNotify, Playing(6099), off},
             Case{core::kAlarmNotify, Playing(6100), on},
             Case{core::kAlarmNotify, Playing(0, true), on},
             Case{core::kAlarmNotify, second, off},
             Case{core::kStreamSettings, idle, off},
             Case{core::kStreamSettings, Playing(6099), off},
             Case{core::kStreamSettings, Playing(6100), on},
             Case{core::kStreamSettings, Playing(0, true), on},
             Case{core::kRemoteConfig, Playing(7020), off},
             Case{core::kRemoteConfig, Playing(7021), on},
             Case{core::kRemoteConfig, Playing(0, true), on},
             Case{core::kRemoteConfig, lost, off},
             Case{core::kImageEnhance, idle, off},
             Case{core::kImageEnhance, Playing(0), on},
             Case{core::kShowCameraName, idle, ItemState{false, false}},
             Case{core::kShowCameraName, viewer, on},
             Case{core::kShowCameraName, lost, off},
             Case{core::kShowCameraName, Playing(7019), ItemState{false, false}},
             Case{core::kShowCameraName, Playing(0, true), ItemState{true, false}},
             Case{core::kShowCameraName, named, ItemState{true, true}},
         }) {
        std::optional<ItemState> state = link::OptionItemState(c.item, c.facts);
        ASSERT_TRUE(state) << c.item;
        EXPECT_EQ(*state, c.state) << c.item << " at version " << c.facts.serverVersion;
    }
    EXPECT_FALSE(link::OptionItemState(core::kDirectDraw, idle));
}

// A server description with two lists, built in the test's memory.
struct Server {
    std::vector<streamclient::CameraEntry> first, second;
    streamclient::ServerInfo info{};

    Server(std::vector<std::pair<const char*, int>> firstList, std::vector<std::pair<const char*, int>> secondList) {
        for (auto [name, valid] : firstList)
            first.push_back(Entry(name, valid));
        for (auto [name, valid] : secondList)
            second.push_back(Entry(name, valid));
        info.cameraCount = static_cast<uint32_t>(first.size());
        info.cameras = first.data();
        info.subCameraCount = static_cast<uint32_t>(second.size());
        info.subCameras = second.data();
    }
    static streamclient::CameraEntry Entry(const char* name, int valid) {
        streamclient::CameraEntry e{};
        std::strncpy(e.name, name, sizeof e.name - 1);
        e.valid = valid;
        return e;
    }
};

std::vector<link::CameraMenuItem> Items(std::initializer_list<link::CameraMenuItem> items) {
    return items;
}

TEST(CameraMenuPlan, ValidCamerasOfBothLists) {
    Server server({{"Gate", 1}, {"Hall", 0}, {"Yard", 1}}, {{"Sub A", 2}, {"Sub B", 1}, {"Sub C", 3}});
    EXPECT_EQ(link::PlanCameraMenu(&server.info, false, true).items,
              Items({{64000, L"Gate (1)"}, {64002, L"Yard (3)"}, {0, L""}, {65001, L"Sub B"}, {65002, L"Sub C"}}));
    EXPECT_EQ(link::PlanCameraMenu(&server.info, true, false).items, Items({{64000, L"Gate"}, {64002, L"Yard"}}));
    EXPECT_EQ(link::PlanCameraMenu(&server.info, false, true).firstListCount, 3u);
}

TEST(CameraMenuPlan, SecondListOnlyBehindTheFirst) {
    Server noFirst({{"Gate", 0}}, {{"Sub A", 1}});
    EXPECT_TRUE(link::PlanCameraMenu(&noFirst.info, false, true).items.empty());
    Server noSecond({{"Gate", 1}}, {{"Sub A", 2}});
    EXPECT_EQ(link::PlanCameraMenu(&noSecond.info, false, true).items, Items({{64000, L"Gate (1)"}}));
    EXPECT_TRUE(link::PlanCameraMenu(nullptr, false, true).items.empty());
}

TEST(CameraMenuPlan, CountsBeyondTheMenusRangeOrWithoutAListAreCut) {
    Server server({}, {});
    std::vector<streamclient::CameraEntry> many(600, Server::Entry("C", 1));
    server.info.cameras = many.data();
    server.info.cameraCount = 600;
    server.info.subCameras = many.data();
    server.info.subCameraCount = 600;
    auto items = link::PlanCameraMenu(&server.info, false, true).items;
    ASSERT_EQ(items.size(), 501u + 1 + 11);
    EXPECT_EQ(items[500].id, 64500u);
    EXPECT_EQ(items.back().id, 65010u);

    server.info.cameras = nullptr;
    EXPECT_TRUE(link::PlanCameraMenu(&server.info, false, true).items.empty());

    // A name that fills its whole field is cut at the field's end.
    Server full({{"", 1}}, {});
    std::memset(full.first[0].name, 'N', sizeof full.first[0].name);
    EXPECT_EQ(link::PlanCameraMenu(&full.info, true, false).items[0].text, std::wstring(36, L'N'));
}

}  // namespace
