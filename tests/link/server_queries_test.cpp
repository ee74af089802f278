/*
 * Checks which command each information query sends and how the server's block becomes the return
 * value. Queries installs Answer in the fake client, so a command fills its data block from plain
 * fields that a test sets beforehand. Whether the server replied is set apart from the data,
 * because queries differ in what they make of a block that was never answered. Several tests also
 * count commands, to show that a refused question does not reach the server.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fixture.h"
#include "link/info_table.h"
#include "platform/info_blocks.h"

namespace {

using namespace streamclient;
using test::AddressOf;
using test::BoolOf;
using test::IsEmpty;

// A server that answers the rights and state queries from these fields.
class Queries : public test::LinkFixture {
  protected:
    Queries() {
        // The starting point is a linked server of version 8300 with camera 3 chosen. Tests take
        // away the link or lower the version to see questions refused.
        state.serverIndex = 2;
        state.serverVersion = 8300;
        connection.Lock()->camera = 3;
        // Captures the fixture and not its values, so a field changed later counts from the next
        // command on.
        fake.answer = [this](const test::Command& c, void* data) { return Answer(c, data); };
    }

    // The command number alone decides which type data is cast to. Nothing checks the cast, so
    // each case must name the block that its query really passes.
    bool Answer(const test::Command& c, void* data) {
        switch (c.command) {
            case 10:
                // Filled in even when the answer is false, so a query that ignores the return
                // value would be caught using these rights.
                static_cast<UserRightsBlock*>(data)->rights = rights;
                return rightsAnswered;
            case 11:
                // Otherwise the block keeps the words the query preset, which is how an untouched
                // guard looks.
                if (guardTouched) static_cast<RightsGuardBlock*>(data)->second = 0;
                return guardAnswered;
            case 12: {
                auto* block = static_cast<CameraImageBlock*>(data);
                askedCamera = block->camera;
                // Four different values, so a result shows which index was read.
                const uint8_t attributes[4] = {11, 22, 33, 44};
                std::memcpy(block->attributes, attributes, 4);
                return true;
            }
            case 13:
                static_cast<RecordMaskBlock*>(data)->cameras = recording;
                return true;
            case 14:
            case 15:
                // Written only with an answer; without one the query finds the word it preset
                // itself.
                if (stateAnswered) static_cast<StateWord*>(data)->value = stateWord;
                return stateAnswered;
            case 87:
                static_cast<ExtraRightsBlock*>(data)->rights = extraRights;
                return true;
            default:
                return true;
        }
    }
    int Sent(int command) const {
        int n = 0;
        for (const test::Command& c : fake.commands)
            n += c.command == command;
        return n;
    }

    uint32_t rights = 0;
    bool rightsAnswered = true;
    bool guardTouched = false;
    bool guardAnswered = true;
    uint32_t recording = 0;
    uint32_t stateWord = 0;
    bool stateAnswered = true;
    uint32_t extraRights = 0;
    // Starts at -1 so that a command that was never sent cannot pass for one about camera 0.
    int askedCamera = -1;
};

TEST_F(Queries, GetInfoFillsTheCallersBlock) {
    uint8_t block[128] = {};
    struct Case {
        int code, server, camera;
        bool busy;
    };
    // The first four codes go out for camera 0, the other three for camera 3 from the connection
    // settings. Server 4 is the caller's number, not the linked index 2.
    for (Case c : {Case{10, 4, 0}, Case{16, 4, 0}, Case{178, 4, 0}, Case{30, 4, 0}, Case{36, 4, 3}, Case{87, 4, 3},
                   Case{215, 4, 3}}) {
        fake.commands.clear();
        EXPECT_TRUE(IsEmpty(Get(c.code, 4, AddressOf(block))));
        ASSERT_EQ(fake.commands.size(), 1u) << c.code;
        EXPECT_EQ(fake.commands[0].server, c.server);
        EXPECT_EQ(fake.commands[0].camera, c.camera) << c.code;
        EXPECT_EQ(fake.commands[0].command, c.code);
        EXPECT_EQ(fake.commands[0].param, 0u);
        // The address itself is compared: the client writes straight into the caller's block, with
        // no copy between.
        EXPECT_EQ(fake.commands[0].data, block);
    }
    EXPECT_EQ(BoolOf(Get(121, 4, AddressOf(block))), VARIANT_TRUE);
    fake.answer = [](const test::Command&, void*) { return false; };
    EXPECT_EQ(BoolOf(Get(131, 4, AddressOf(block))), 0);
}

TEST_F(Queries, GetInfoAnswersOfTheControl) {
    EXPECT_EQ(BoolOf(Get(0)), 0);
    state.rsaFailure = true;
    EXPECT_EQ(BoolOf(Get(0)), VARIANT_TRUE);

    state.refusalCode = link::kRefusalNewPassword;
    win::Variant refusal = Get(86);
    ASSERT_EQ(V_VT(refusal.Get()), VT_I4);
    // Carried as a 32-bit value, since 65518 does not fit a signed 16-bit one.
    EXPECT_EQ(V_I4(refusal.Get()), 65518);

    uint8_t block[16] = {};
    // These codes give an empty result even with a usable block and send nothing.
    for (int code : {1, 9, 17, 85, 216, 300})
        EXPECT_TRUE(IsEmpty(Get(code, 0, AddressOf(block)))) << code;
    EXPECT_TRUE(fake.commands.empty());
}

TEST_F(Queries, GetInfoNeverWritesWhereItMayNot) {
    uint8_t block[16] = {};
    untrusted = true;
    // Walking the table itself means that a row added later is covered too. The rounds differ in
    // the reason for refusal: an untrusted caller, no usable address, no client.
    for (const link::Forward& row : link::kGetInfoForwards)
        Get(ToCommand(row.code), 0, AddressOf(block));
    EXPECT_EQ(BoolOf(Get(124, 0, AddressOf(block))), 0);
    untrusted = false;
    for (const auto& absent : {test::Empty(), test::Null(), test::Word(0)})
        for (const link::Forward& row : link::kGetInfoForwards)
            Get(ToCommand(row.code), 0, absent);
    NoClient();
    for (const link::Forward& row : link::kGetInfoForwards)
        Get(ToCommand(row.code), 0, AddressOf(block));
    // The log is not cleared between the rounds, so this one check speaks for all of them.
    EXPECT_TRUE(fake.commands.empty());
}

TEST_F(Queries, RightsCountOnlyWhenTheGuardWordsAreUntouched) {
    rights = kRightCameraSettings | kRightPTZ;
    EXPECT_EQ(queries.GetRemotControlPrev(0, 0), 512);  // the masked bit, not 1
    EXPECT_EQ(queries.IOGetRemoteConfigPrev(5, 0, 0), 1);
    EXPECT_EQ(queries.GetRemotControlPrev(8, 0), 4);
    EXPECT_EQ(queries.GetRemotControlPrev(1, 0), 0);
    EXPECT_EQ(queries.IOGetRemoteConfigPrev(5, 8, 0), 1);
    EXPECT_EQ(queries.IOGetRemoteConfigPrev(5, 9, 0), 0);

    guardAnswered = false;  // a server that does not answer leaves the words as preset
    EXPECT_EQ(queries.HasRight(2, kRightCameraSettings), 512u);
    guardAnswered = true;
    guardTouched = true;
    // The rights are the same as before and only one guard word has changed, yet the whole answer
    // is thrown away.
    EXPECT_EQ(queries.HasRight(2, kRightCameraSettings), 0u);
    guardTouched = false;
    rightsAnswered = false;
    // Answer still fills in the rights here, so the 0 comes from the missing reply and not from
    // the data.
    EXPECT_EQ(queries.HasRight(2, kRightCameraSettings), 0u);
}

TEST_F(Queries, RightsNeedALinkAndAKnownQuestion) {
    // With all bits set, a 0 below can come only from an unknown question or a missing link.
    rights = 0xFFFFFFFF;
    EXPECT_EQ(queries.GetRemotControlPrev(10, 0), 0);
    EXPECT_EQ(queries.GetRemotControlPrev(-1, 0), 0);
    EXPECT_EQ(queries.IOGetRemoteConfigPrev(0, 10, 0), 0);
    EXPECT_EQ(queries.IOGetRemoteConfigPrev(-1, 0, 0), 0);
    // Cleared so that the last check speaks only of the calls made without a link.
    fake.commands.clear();
    state.serverIndex = link::kNoServerIndex;
    EXPECT_EQ(queries.GetRemotControlPrev(0, 0), 0);
    EXPECT_FALSE(queries.HasRightBit12());
    EXPECT_TRUE(fake.commands.empty());
}

TEST_F(Queries, RightBitsAndRecordRight) {
    rights = kRightImageAndIO;
    guardTouched = true;  // not looked at by these
    EXPECT_TRUE(queries.HasRightBit12());
    EXPECT_FALSE(queries.HasRightBit14());
    EXPECT_EQ(queries.GetRemotControlPrev(5, 0), 1);

    EXPECT_FALSE(queries.HasRecordRight());
    extraRights = kRightLocalRecording;
    EXPECT_EQ(queries.GetRemotControlPrev(6, 0), 1);
    extraRights = 0;
    connection.Lock()->device.mode = core::DeviceMode::Device;
    EXPECT_EQ(queries.GetRemotControlPrev(7, 0), 1);
    // Two server-mode questions sent the command. The third, in device mode, is granted without
    // asking although extraRights is 0 again.
    EXPECT_EQ(Sent(87), 2);
}

TEST_F(Queries, CameraAttributes) {
    EXPECT_EQ(queries.GetCamAttribute(0, 0), 11);
    EXPECT_EQ(askedCamera, 3);
    EXPECT_EQ(queries.GetCamAttribute(3, 0), 44);
    EXPECT_EQ(queries.GetCamAttribute(4, 0), -1);
    EXPECT_EQ(queries.GetCamAttribute(-1, 0), -1);
    EXPECT_EQ(Sent(12), 2);  // none for the questions without an answer

    fake.answer = [](const test::Command&, void*) { return false; };
    EXPECT_EQ(queries.GetCamAttribute(0, 0), 0);  // the preset block
    // Below the version limit the answer is -1 and nothing is sent, so the count of 3 is the two
    // answered questions plus the unanswered one.
    state.serverVersion = 7099;
    EXPECT_EQ(queries.GetCamAttribute(0, 0), -1);
    EXPECT_EQ(Sent(12), 3);
}

TEST_F(Queries, RecordingState) {
    // Bit 1 stands for camera 1, and 33 modulo 32 finds the same bit. Further down, -1 lands on
    // bit 31, hence 0x80000000.
    recording = 0b10;
    EXPECT_EQ(queries.GetSVRRecordStatus(1), 1);
    EXPECT_EQ(queries.GetSVRRecordStatus(33), 1);  // modulo 32
    EXPECT_EQ(queries.GetSVRRecordStatus(0), 0);
    recording = 0x80000000;
    EXPECT_EQ(queries.GetSVRRecordStatus(-1), 1);
    // Not "recording" from the preset word when the server does not answer.
    fake.answer = [](const test::Command&, void*) { return false; };
    EXPECT_EQ(queries.GetSVRRecordStatus(1), -1);
    state.serverVersion = 7000;
    EXPECT_EQ(queries.GetSVRRecordStatus(1), -1);
}

TEST_F(Queries, ScheduleAndMonitorState) {
    // Commands 14 and 15 both answer with this word. 1 reads as running, while 2 gives 0, so the
    // value is compared and not just tested for being non-zero.
    stateWord = 1;
    EXPECT_EQ(queries.GetSVRScheduleStatus(), 1);
    EXPECT_EQ(queries.GetSVRIOMonitorStatus(), 1);
    stateWord = 2;
    EXPECT_EQ(queries.GetSVRScheduleStatus(), 0);
    stateWord = 1;
    stateAnswered = false;  // not "stopped" when the server does not answer
    EXPECT_EQ(queries.GetSVRIOMonitorStatus(), -1);
    EXPECT_EQ(queries.GetSVRScheduleStatus(), -1);
    stateAnswered = true;
    state.serverVersion = 7019;
    EXPECT_EQ(queries.GetSVRScheduleStatus(), -1);
    // Three schedule questions were sent, one of them unanswered. The fourth, at version 7019, was
    // refused before sending.
    EXPECT_EQ(Sent(15), 3);
    EXPECT_EQ(Sent(14), 2);
}

}  // namespace
