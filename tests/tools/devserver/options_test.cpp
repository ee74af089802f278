/*
 * Turns command-line words and lines of standard input into settings and events, and checks what
 * comes out. ParseOptions takes a word list and gives an optional Options together with an error
 * text. ParseIncident takes one line and gives an optional variant with one alternative for each
 * kind of incident. In both, refusal is an empty optional, so the tests assert success before they
 * dereference it or call std::get.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using devserver::ParseOptions;

TEST(DevServerOptions, DefaultsAreALoopbackRecorderWithoutAnAccount) {
    const devserver::ParsedOptions parsed = ParseOptions({});
    ASSERT_TRUE(parsed.options);
    // This refers into parsed, which is a named local so that it outlives the uses of o below.
    const devserver::Options& o = *parsed.options;
    EXPECT_EQ(o.commandPort, 4550);
    EXPECT_EQ(o.dataPort, 5550);
    EXPECT_EQ(o.audioPort, 6550);
    EXPECT_EQ(o.listen, "127.0.0.1");
    EXPECT_FALSE(o.deviceMode);
    EXPECT_EQ(o.version, 8300u);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(o.size, (devserver::Size{320, 240}));
    EXPECT_EQ(o.fps, 15);
    EXPECT_EQ(o.rights, 0xFFFFFFFFu);
    EXPECT_FALSE(o.user);
    EXPECT_FALSE(o.password);
}

TEST(DevServerOptions, EveryOptionIsTaken) {
    // Where the test above checks a default, the value given here differs from it, so an option
    // that is accepted but dropped shows up. "p w" keeps its blank because each list element is
    // already one word.
    const devserver::ParsedOptions parsed = ParseOptions(
        {"--command-port", "7001",   "--data-port", "7002",  "--audio-port",  "7003", "--user",      "u",
         "--password",     "p w",    "--device",    "4000",  "--version",     "7100", "--size",      "720x480",
         "--fps",          "25",     "--rights",    "0x204", "--guest-limit", "30",   "--max-users", "2",
         "--listen",       "0.0.0.0"});
    // Stops before an empty optional is dereferenced and prints the parser's own reason.
    ASSERT_TRUE(parsed.options) << parsed.error;
    const devserver::Options& o = *parsed.options;
    EXPECT_EQ(o.commandPort, 7001);
    EXPECT_EQ(o.dataPort, 7002);
    EXPECT_EQ(o.audioPort, 7003);
    EXPECT_EQ(o.user, "u");
    EXPECT_EQ(o.password, "p w");
    EXPECT_TRUE(o.deviceMode);
    EXPECT_EQ(o.deviceId, 4000u);
    EXPECT_EQ(o.version, 7100u);
    EXPECT_EQ(o.size, (devserver::Size{720, 480}));
    EXPECT_EQ(o.fps, 25);
    // The 0x prefix is honoured: read as hexadecimal, 0x204 is 516.
    EXPECT_EQ(o.rights, 0x204u);
    EXPECT_EQ(o.guestLimit, 30);
    EXPECT_EQ(o.maxUsers, 2);
    EXPECT_EQ(o.listen, "0.0.0.0");

    // The first list names none of these switches, so they must have stayed off.
    EXPECT_FALSE(o.encrypt || o.verify || o.mustChange);

    // The three switches take no value: each is followed directly by another option, which must
    // not be swallowed.
    const devserver::ParsedOptions side =
        ParseOptions({"--encrypt", "--hint", "a hint", "--verify", "--must-change", "--version", "8032"});
    ASSERT_TRUE(side.options) << side.error;
    EXPECT_TRUE(side.options->encrypt && side.options->verify && side.options->mustChange);
    EXPECT_EQ(side.options->hint, "a hint");
    EXPECT_EQ(side.options->version, 8032u);
    EXPECT_FALSE(ParseOptions({"--hint", std::string(65, 'h')}).options);

    EXPECT_FALSE(o.stateReports);
    EXPECT_TRUE(ParseOptions({"--state-reports"}).options->stateReports);
    // The word after --device may be a number, as 4000 above, or one of these two words; "server"
    // is accepted and leaves device mode off.
    EXPECT_TRUE(ParseOptions({"--device", "device"}).options->deviceMode);
    EXPECT_FALSE(ParseOptions({"--device", "server"}).options->deviceMode);
    // Alone, last or before another option, --device is a single device.
    for (const std::vector<std::string>& alone :
         {std::vector<std::string>{"--device"}, {"--device", "--ptz-hold", "3"}}) {
        const devserver::ParsedOptions device = ParseOptions(alone);
        ASSERT_TRUE(device.options) << device.error;
        EXPECT_TRUE(device.options->deviceMode);
        // Without a number the device id falls back to 1.
        EXPECT_EQ(device.options->deviceId, 1u);
    }
    // The hold is given in seconds and kept in milliseconds, so 3 becomes 3000. It also shows that
    // --device left the next option alone.
    EXPECT_EQ(ParseOptions({"--device", "--ptz-hold", "3"}).options->ptzHoldMs, 3000u);
    EXPECT_FALSE(ParseOptions({"--ptz-hold", "0"}).options);
}

TEST(DevServerOptions, WhatIsNotUnderstoodIsRefusedWithoutRepeatingIt) {
    // Among the edges: 65536 is one past the largest 16-bit port, 0x1FFFFFFFF needs 33 bits, and
    // --user without --password is only half an account. In the last row the password has been
    // read before the missing value of --user is noticed, so its text is at hand when the error is
    // made.
    const std::vector<std::vector<std::string>> refused = {
        {"--port", "1"},
        {"--command-port"},
        {"--command-port", "65536"},
        {"--data-port", "-1"},
        {"--size", "320"},
        {"--size", "8x8"},
        {"--fps", "0"},
        {"--rights", "0x1FFFFFFFF"},
        {"--device", "camera"},
        {"--user", "u"},
        {"--max-users", "x"},
        {"--version", "1.2"},
        {"--password", "hunter2", "--user"},
    };
    for (const std::vector<std::string>& args : refused) {
        const devserver::ParsedOptions parsed = ParseOptions(args);
        EXPECT_FALSE(parsed.options) << args[0];
        EXPECT_FALSE(parsed.error.empty()) << args[0];
        EXPECT_EQ(parsed.error.find("hunter2"), std::string::npos) << "a secret in the error";
    }
}

TEST(DevServerIncidents, LinesOfStandardInput) {
    using devserver::ParseIncident;
    const auto resize = ParseIncident("size 640x480");
    ASSERT_TRUE(resize);
    // std::get throws when the variant holds another alternative, so this line checks the kind of
    // incident as well as its size.
    EXPECT_EQ(std::get<devserver::ResizeIncident>(*resize).size, (devserver::Size{640, 480}));
    // A carriage return left over from a CRLF line end is not part of the last word.
    const auto stall = ParseIncident("stall on\r");
    ASSERT_TRUE(stall);
    EXPECT_TRUE(std::get<devserver::StallIncident>(*stall).on);
    // Blanks before the first word are skipped.
    const auto lost = ParseIncident("  video-lost 3 off");
    ASSERT_TRUE(lost);
    EXPECT_EQ(std::get<devserver::VideoLostIncident>(*lost).camera, 3);
    EXPECT_FALSE(std::get<devserver::VideoLostIncident>(*lost).on);
    const auto scene = ParseIncident("scene 1 on");
    ASSERT_TRUE(scene);
    EXPECT_EQ(std::get<devserver::SceneIncident>(*scene).camera, 1);
    EXPECT_TRUE(std::get<devserver::SceneIncident>(*scene).on);
    for (const char* bad : {"", "size", "size 10", "stall maybe", "video-lost on", "video-lost -1 on", "reboot",
                            "scene on", "scene 1 maybe"})
        EXPECT_FALSE(ParseIncident(bad)) << bad;
}

TEST(DevServerIncidents, TheIOAndAuxiliaryLines) {
    using devserver::ParseIncident;
    const auto motion = ParseIncident("motion 2 on");
    ASSERT_TRUE(motion);
    EXPECT_EQ(std::get<devserver::MotionIncident>(*motion).camera, 2);
    EXPECT_TRUE(std::get<devserver::MotionIncident>(*motion).on);
    const auto input = ParseIncident("input 1 3 off");
    ASSERT_TRUE(input);
    EXPECT_EQ(std::get<devserver::InputIncident>(*input).module, 1);
    EXPECT_EQ(std::get<devserver::InputIncident>(*input).pin, 3);
    EXPECT_FALSE(std::get<devserver::InputIncident>(*input).on);

    // The GPS text is the rest of the line, its blanks included.
    const auto gps = ParseIncident("gps 1 $GPGGA,1 2\r");
    ASSERT_TRUE(gps);
    // The gps line has no type of its own: it becomes an auxiliary incident with code 114 and the
    // text as its bytes.
    const auto& g = std::get<devserver::AuxiliaryIncident>(*gps);
    EXPECT_EQ(g.code, 114);
    EXPECT_EQ(g.camera, 1);
    EXPECT_EQ(std::string(g.bytes.begin(), g.bytes.end()), "$GPGGA,1 2");

    // The last word is hexadecimal in either case, two digits to a byte: "0aFF" gives 0x0A and
    // 0xFF. The value before it may be negative.
    const auto aux = ParseIncident("aux 133 0 -5 0aFF");
    ASSERT_TRUE(aux);
    const auto& a = std::get<devserver::AuxiliaryIncident>(*aux);
    EXPECT_EQ(a.code, 133);
    EXPECT_EQ(a.value, -5);
    EXPECT_EQ(a.bytes, (std::vector<std::uint8_t>{0x0A, 0xFF}));
    // The hexadecimal word may be left out, which gives no bytes rather than a refusal.
    const auto bare = ParseIncident("aux 132 0 3");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(std::get<devserver::AuxiliaryIncident>(*bare).bytes.empty());

    const auto status = ParseIncident("status 16 0100");
    ASSERT_TRUE(status);
    EXPECT_EQ(std::get<devserver::StatusIncident>(*status).type, 16);
    EXPECT_EQ(std::get<devserver::StatusIncident>(*status).payload, (std::vector<std::uint8_t>{1, 0}));
    const auto burst = ParseIncident("burst 10000");
    ASSERT_TRUE(burst);
    EXPECT_EQ(std::get<devserver::BurstIncident>(*burst).count, 10000);

    // Two blanks between words count as one, but the order is fixed: the list below refuses kdr
    // before hub.
    const auto stations = ParseIncident("stations hub on  kdr off");
    ASSERT_TRUE(stations);
    EXPECT_TRUE(std::get<devserver::StationsIncident>(*stations).stations.hub);
    EXPECT_FALSE(std::get<devserver::StationsIncident>(*stations).stations.kdr);
    // With only kdr on, the byte at offset 4 is 2 and the other seven are zero.
    EXPECT_EQ(devserver::StationStatusBlock({.hub = false, .kdr = true}),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 2, 0, 0, 0}));

    // "123" has an odd number of digits and so ends in half a byte, "zz" and "0g" are not
    // hexadecimal, and a burst needs a count of at least 1.
    for (const char* bad :
         {"motion 1", "motion x on", "input 1 on", "input 1 2 3", "gps", "gps x text", "aux 114 0", "aux 114 0 0 123",
          "aux 114 0 0 zz", "status", "status 3 0g", "burst 0", "burst -1", "stations hub on",
          "stations kdr on hub off", "stations hub yes kdr off", "stations hub on kdr off more"})
        EXPECT_FALSE(ParseIncident(bad)) << bad;
}

}  // namespace
