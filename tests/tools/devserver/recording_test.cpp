// The development server's recording, monitoring and schedule: the right each change needs, the
// values it takes, and the reports it sends.
#include "recording.h"

#include <gtest/gtest.h>

namespace devserver {
namespace {

using wire::ReplyStatus;
namespace right = wire::right;

// Lays out the eight bytes of a recording request: a leading 1, then the camera mask with its
// lowest byte first. Cameras 0xF1 thus become 1 0 0 0 F1 0 0 0.
wire::Bytes Block(std::uint32_t cameras) {
    return {1,
            0,
            0,
            0,
            static_cast<std::uint8_t>(cameras),
            static_cast<std::uint8_t>(cameras >> 8),
            static_cast<std::uint8_t>(cameras >> 16),
            static_cast<std::uint8_t>(cameras >> 24)};
}

TEST(DevServerRecording, CamerasStartedNeedTheStartRightAndCamerasStoppedTheStopRight) {
    struct Case {
        std::uint32_t before, wanted, rights;
        ReplyStatus status;
        std::uint32_t after;
    };
    // The right follows from the bits that change, not from the mask wanted. Going from 0x3 to 0x1
    // only takes camera 1 away, so the start right is of no use and the state stays at 0x3. With
    // four cameras the wanted 0xF1 is cut to 0x1.
    const Case cases[] = {
        {0x1, 0x3, right::kRecordStart, ReplyStatus::Ok, 0x3},
        {0x3, 0x1, right::kRecordStart, ReplyStatus::Denied, 0x3},
        {0x3, 0x1, right::kRecordStop, ReplyStatus::Ok, 0x1},
        {0x1, 0x2, right::kRecordStop, ReplyStatus::Denied, 0x1},  // one on, one off: both rights
        {0x1, 0x2, right::kRecordStart | right::kRecordStop, ReplyStatus::Ok, 0x2},
        {0x1, 0xF1, right::kAll, ReplyStatus::Ok, 0x1},  // cameras the server lacks are not kept
        {0x1, 0x1, 0, ReplyStatus::Ok, 0x1},             // no change needs no right
    };
    for (const Case& c : cases) {
        RecordingState state{c.before};
        const RecordingChange change = SetRecording(state, Block(c.wanted), c.rights, 4);
        // The pointer difference is the row's index, which names the failing case.
        EXPECT_EQ(change.status, c.status) << &c - cases;
        EXPECT_EQ(state.cameras, c.after) << &c - cases;
        // A refusal reports nothing, while a request that is granted but alters nothing still
        // sends its report.
        EXPECT_EQ(change.reports.size(), c.status == ReplyStatus::Ok ? 1u : 0u);
    }
    RecordingState state{0x2};
    const RecordingChange change = SetRecording(state, Block(0x3), right::kAll, 4);
    EXPECT_EQ(change.saved, "saved recording cameras 3");
    ASSERT_EQ(change.reports.size(), 1u);
    EXPECT_EQ(change.reports[0].type, streamclient::IOStatusType::CameraRecordStatus);
    // Read as little-endian words this is 0, 3, 1, 0: the 3 is the whole mask after the change,
    // and the 1 agrees with camera 0, the only one switched on.
    EXPECT_EQ(change.reports[0].payload, (wire::Bytes{0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(RecordStatusReply(state), (wire::Bytes{1, 0, 0, 0, 3, 0, 0, 0}));
}

TEST(DevServerRecording, ACameraCountOutsideTheBlocksRangeIsHeldToIt) {
    // A mask built by shifting a 32-bit value by the camera count is undefined from 32 on and for
    // negative counts, so the ends need care of their own. 31 cameras keep the low 31 bits, 40
    // count as 32, and -1 counts as none.
    const struct {
        int cameras;
        std::uint32_t kept;
    } cases[] = {{-1, 0}, {0, 0}, {31, 0x7FFFFFFF}, {32, 0xFFFFFFFF}, {40, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        RecordingState state{};
        EXPECT_EQ(SetRecording(state, Block(0xFFFFFFFF), right::kAll, c.cameras).status, ReplyStatus::Ok);
        EXPECT_EQ(state.cameras, c.kept) << c.cameras;
    }
}

TEST(DevServerRecording, OneStartsTwoOrZeroStopsAndEachNeedsItsRight) {
    struct Case {
        wire::CommandId command;
        std::uint8_t value;
        std::uint32_t rights;
        ReplyStatus status;
        bool on;
    };
    // A value outside 0 to 2 is Failed even with all rights, so it is told apart from a missing
    // right. The recording right does not stand in for the schedule's own, and a refused row
    // leaves the switch as it was.
    const Case cases[] = {
        {wire::CommandId::SetMonitor, 1, right::kRecordStart, ReplyStatus::Ok, true},
        {wire::CommandId::SetMonitor, 1, right::kRecordStop, ReplyStatus::Denied, false},
        {wire::CommandId::SetMonitor, 0, right::kRecordStop, ReplyStatus::Ok, false},
        {wire::CommandId::SetMonitor, 2, right::kRecordStart, ReplyStatus::Denied, true},
        {wire::CommandId::SetMonitor, 3, right::kAll, ReplyStatus::Failed, true},
        {wire::CommandId::SetSchedule, 1, right::kScheduleStart, ReplyStatus::Ok, true},
        {wire::CommandId::SetSchedule, 1, right::kRecordStart, ReplyStatus::Denied, false},
        {wire::CommandId::SetSchedule, 2, right::kScheduleStop, ReplyStatus::Ok, false},
    };
    for (const Case& c : cases) {
        const bool schedule = c.command == wire::CommandId::SetSchedule;
        RecordingState state;
        // A stop starts from a running state.
        (schedule ? state.schedule : state.monitoring) = c.value != 1;
        const RecordingChange change = SetSwitch(state, c.command, c.value, c.rights);
        EXPECT_EQ(change.status, c.status) << &c - cases;
        EXPECT_EQ(schedule ? state.schedule : state.monitoring, c.on) << &c - cases;
    }
    RecordingState state;
    const RecordingChange change = SetSwitch(state, wire::CommandId::SetSchedule, 1, right::kAll);
    EXPECT_EQ(change.saved, "saved schedule on");
    ASSERT_EQ(change.reports.size(), 1u);
    EXPECT_EQ(change.reports[0].payload, (wire::Bytes{1, 0, 0, 0, 1, 0, 0, 0}));
    // The whole state takes three reports, where a single change gave one.
    EXPECT_EQ(RecordingReports(state).size(), 3u);
}

}  // namespace
}  // namespace devserver
