// The page's recording, monitoring and schedule switches: the version and rights they need, the
// block each sends, and that nothing is sent when the server's mask could not be read.
#include "config/server_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/info_blocks.h"

namespace config {
namespace {

using streamclient::InfoCode;

// One command as the library would get it. The index is kept because a switch can address a link
// other than the control's own.
struct Sent {
    int32_t index;
    InfoCode code;
    std::vector<uint8_t> bytes;
};

// A server link as the switches see it: its version, the user's rights, the recording mask it
// answers (none: the query fails) and whether the library takes the command.
struct FakeLink {
    // With these defaults every switch is allowed and accepted, so a test changes only the
    // condition it is about. The mask 0x5 means that cameras 0 and 2 are recording.
    int32_t index = 0;
    int32_t version = 8300;
    uint32_t rights = 0xFFFFFFFF;
    std::optional<uint32_t> mask = 0x5;
    bool accepts = true;
    std::vector<Sent> sent;
    std::vector<std::wstring> messages;
    std::vector<uint32_t> rightsAsked;

    // The callbacks hold a pointer to this link and read its fields at each call. The link must
    // outlive the object returned and stay in place, and a test may change a field between two
    // calls.
    ServerRecording Make() {
        return ServerRecording({
            .serverIndex = [this] { return index; },
            .serverVersion = [this] { return version; },
            .hasRight =
                [this](int32_t, uint32_t m) {
                    // Noted before the answer is given, so rights that are refused are listed too.
                    rightsAsked.push_back(m);
                    return rights & m;
                },
            .query =
                [this](int32_t, InfoCode code, void* block) {
                    EXPECT_EQ(code, InfoCode::RecordMask);
                    // A failed read leaves the caller's block untouched, so the false is the only
                    // sign that its mask means nothing.
                    if (!mask) return false;
                    auto& b = *static_cast<streamclient::RecordMaskBlock*>(block);
                    b.flag = 1;
                    b.cameras = *mask;
                    return true;
                },
            .send =
                [this](int32_t i, InfoCode code, void* block) {
                    // The recording command carries a flag word and the mask, eight bytes in all.
                    // The monitoring and schedule commands carry a single byte.
                    const size_t size = code == InfoCode::SetRecordMask ? 8 : 1;
                    const auto* p = static_cast<const uint8_t*>(block);
                    sent.push_back({i, code, std::vector<uint8_t>(p, p + size)});
                    // Recorded first and answered second, so a refused command still appears in
                    // `sent`.
                    return accepts;
                },
            .showMessage = [this](std::wstring_view key) { messages.emplace_back(key); },
        });
    }
};

uint32_t MaskOf(const Sent& s) {
    uint32_t mask = 0;
    // The mask is the second word of the block. This may be used only on a recording command, as
    // the one-byte commands have no byte 4.
    std::memcpy(&mask, s.bytes.data() + 4, 4);
    return mask;
}

TEST(ServerRecording, ARecordingSwitchChangesOneCameraAndKeepsTheOthers) {
    FakeLink link;
    ServerRecording r = link.Make();
    EXPECT_TRUE(r.StartSVRRecord(3, true));
    EXPECT_TRUE(r.StartSVRRecord(0, false));
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[0].code, InfoCode::SetRecordMask);
    // Camera 3 adds 0x08 to the 0x05 read from the server, which gives 0x0D. Cameras 0 and 2 stay
    // on because the whole mask is sent.
    EXPECT_EQ(link.sent[0].bytes, (std::vector<uint8_t>{1, 0, 0, 0, 0x0D, 0, 0, 0}));
    EXPECT_EQ(MaskOf(link.sent[1]), 0x4u);  // from the server's 0x5 again
    EXPECT_EQ(link.sent[1].bytes[0], 1);    // "on" is 1 for a stop too
    // Starting asks for 0x80 and stopping for 0x100, one question per switch.
    EXPECT_EQ(link.rightsAsked, (std::vector<uint32_t>{0x80, 0x100}));
    EXPECT_TRUE(link.messages.empty());

    // Camera 31 is the last with a bit.
    EXPECT_TRUE(r.StartSVRRecord(31, true));
    EXPECT_EQ(MaskOf(link.sent.back()), 0x80000005u);
}

TEST(ServerRecording, NothingIsSentWithoutTheVersionTheRightACameraOfTheBlockOrTheServersMask) {
    struct Case {
        const char* name;
        int32_t version;
        uint32_t rights;
        std::optional<uint32_t> mask;
        int16_t camera;
        bool enable;
    };
    const Case cases[] = {
        {"server too old", 7099, 0xFFFFFFFF, 0x5, 5, true}, {"no start right", 8300, 0x100, 0x5, 5, true},
        {"no stop right", 8300, 0x80, 0x5, 5, false},       {"camera -1", 8300, 0xFFFFFFFF, 0x5, -1, true},
        {"camera 32", 8300, 0xFFFFFFFF, 0x5, 32, true},     {"mask not read", 8300, 0xFFFFFFFF, std::nullopt, 5, true},
    };
    // Each case spoils one condition of an otherwise valid request. An unread mask matters most:
    // sending from an assumed 0 would stop every other camera.
    for (const Case& c : cases) {
        FakeLink link;
        link.version = c.version;
        link.rights = c.rights;
        link.mask = c.mask;
        ServerRecording r = link.Make();
        EXPECT_FALSE(r.StartSVRRecord(c.camera, c.enable)) << c.name;
        EXPECT_TRUE(link.sent.empty()) << c.name;
    }
}

TEST(ServerRecording, TheLinkSwitchGoesToItsLinkWhateverTheVersion) {
    FakeLink link;
    link.version = 0;
    ServerRecording r = link.Make();
    // The first argument names the link, so the command goes to 4 and not to the control's own
    // index 0. Camera 1 adds 0x2 to 0x5, giving 0x7, and a version of 0 does not stop it.
    EXPECT_TRUE(r.IOStartSVRRecord(4, 1, true, 0));
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].index, 4);
    EXPECT_EQ(MaskOf(link.sent[0]), 0x7u);
    EXPECT_FALSE(r.IOStartSVRRecord(-1, 1, true, 0));
    EXPECT_EQ(link.sent.size(), 1u);
}

TEST(ServerRecording, ARefusedStartIsReportedAsAFullDiskAndEveryRefusalAnswersFalse) {
    FakeLink link;
    link.accepts = false;
    ServerRecording r = link.Make();
    EXPECT_FALSE(r.StartSVRRecord(1, true));
    EXPECT_FALSE(r.StartSVRRecord(1, false));
    EXPECT_FALSE(r.StartSVRIOMonitor(true));
    EXPECT_FALSE(r.StartSVRIOMonitor(false));
    EXPECT_FALSE(r.StartSVRSchedule(true));
    EXPECT_FALSE(r.StartSVRSchedule(false));
    // All six commands reached the library and were refused there. Only two messages result, so a
    // false return does not always come with one.
    EXPECT_EQ(link.sent.size(), 6u);
    EXPECT_EQ(link.messages, (std::vector<std::wstring>{L"IDS_VS_HDD_FULL", L"IDS_VS_HDD_FULL"}));
}

TEST(ServerRecording, MonitoringAndScheduleSendTheirByteWithTheirOwnRights) {
    struct Case {
        bool schedule;
        bool enable;
        uint32_t right;
        uint8_t byte;
    };
    const Case cases[] = {
        {false, true, 0x80, 1},
        {false, false, 0x100, 0},  // the method stops with 0; the page with 2
        {true, true, 0x400, 1},
        {true, false, 0x800, 2},
    };
    for (const Case& c : cases) {
        FakeLink link;
        link.rights = c.right;
        ServerRecording r = link.Make();
        EXPECT_TRUE(c.schedule ? r.StartSVRSchedule(c.enable) : r.StartSVRIOMonitor(c.enable));
        ASSERT_EQ(link.sent.size(), 1u);
        EXPECT_EQ(link.sent[0].code, c.schedule ? InfoCode::SetSchedule : InfoCode::SetMonitor);
        EXPECT_EQ(link.sent[0].bytes, std::vector<uint8_t>{c.byte});

        // The other right alone, an old server or no control link: nothing.
        link.sent.clear();
        // Every right except the needed one, which shows that no other bit is accepted in its
        // place.
        link.rights = ~c.right;
        EXPECT_FALSE(c.schedule ? r.StartSVRSchedule(c.enable) : r.StartSVRIOMonitor(c.enable));
        link.rights = c.right;
        link.version = 7019;
        EXPECT_FALSE(c.schedule ? r.StartSVRSchedule(c.enable) : r.StartSVRIOMonitor(c.enable));
        // The right and the version are restored before the index goes to -1, so each of the three
        // refusals has its own cause.
        link.version = 7020;
        link.index = -1;
        EXPECT_FALSE(c.schedule ? r.StartSVRSchedule(c.enable) : r.StartSVRIOMonitor(c.enable));
        EXPECT_TRUE(link.sent.empty());
    }
}

}  // namespace
}  // namespace config
