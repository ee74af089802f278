/*
 * Checks what core::ServerInformation answers about a server's cameras with no record, with one
 * attached and after it is cleared. Apart from the first test, each fills a Server, whose info
 * points at its camera vector, and Attach puts the address of that info into the object's record
 * slot. Queries then read the test's own memory, so the Server has to outlive them.
 */
#include "core/server_information.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using core::ServerInformation;
using streamclient::CameraEntry;
using streamclient::ServerInfo;

// info.cameras points into the vector's buffer, so growing the vector or copying a Server would
// leave the pointer on the wrong storage.
struct Server {
    explicit Server(size_t count) : cameras(count) {
        info.cameraCount = static_cast<uint32_t>(count);
        info.cameras = cameras.data();
    }
    std::vector<CameraEntry> cameras;
    ServerInfo info{};
};

void Attach(ServerInformation& s, const ServerInfo* info) {
    s.Attach([&](ServerInformation::Record& slot) { slot = info; });
}

TEST(ServerInformation, WithoutARecordEveryQueryGivesItsAbsentValue) {
    ServerInformation s;
    EXPECT_FALSE(s.HasAnyValidCamera());
    EXPECT_FALSE(s.IsCameraValid(0));
    EXPECT_EQ(s.GetGuestTimeLimit(0), -255);
    EXPECT_EQ(s.GetCameraDeviceType(0), 0);
    EXPECT_TRUE(s.GetCamName(0).empty());
    EXPECT_EQ(s.GetCamCount(), 0);
    EXPECT_EQ(s.GetValidAudioMask(), 0u);
    EXPECT_TRUE(s.BuildValidCameraMask().words.empty());
    EXPECT_EQ(s.GetDefaultCameraIndex(1, true), -1);
}

TEST(ServerInformation, ReadsTheRecordInPlaceUntilCleared) {
    Server server(3);
    server.cameras[0].valid = 1;
    server.cameras[2].valid = 1;
    std::strcpy(server.cameras[2].name, "Gate");
    server.cameras[2].guestTimeLimit = 45;
    server.cameras[2].deviceType = 62;
    server.cameras[1].audioPresent = 1;
    server.cameras[2].microphonePresent = 1;
    server.cameras[2].flags = 8 | 1;
    ServerInformation s;
    Attach(s, &server.info);

    EXPECT_EQ(s.GetCamCount(), 5);  // validity bits of cameras 0 and 2
    EXPECT_TRUE(s.IsCameraValid(2));
    EXPECT_FALSE(s.IsCameraValid(1));
    EXPECT_FALSE(s.IsCameraValid(3));
    EXPECT_FALSE(s.IsCameraValid(-1));
    EXPECT_EQ(s.GetCamName(2), L"Gate");
    EXPECT_EQ(s.GetGuestTimeLimit(2), 45);
    EXPECT_EQ(s.GetCameraDeviceType(2), 62);
    EXPECT_EQ(s.GetValidAudioMask(), (1u << 1) | (1u << 31));
    // The flags hold 9, and the query gives back only the bit 8 of them.
    EXPECT_EQ(s.GetCameraFlag8(2), 8);

    s.Clear();
    EXPECT_TRUE(s.GetCamName(2).empty());
    EXPECT_EQ(s.GetCameraFlag8(2), 8);  // the value last found is kept
}

TEST(ServerInformation, ANameThatFillsItsFieldIsReadNoFurther) {
    Server server(1);
    std::memset(server.cameras[0].name, 'A', sizeof server.cameras[0].name);
    // The name has no terminator, and these bytes are not zero, so a read past the field would add
    // characters to the expected 36.
    server.cameras[0].guestTimeLimit = 0x42424242;  // the bytes right after the name
    ServerInformation s;
    Attach(s, &server.info);
    EXPECT_EQ(s.GetCamName(0), std::wstring(36, L'A'));
}

TEST(ServerInformation, ValidCameraMaskTakesAWordPer32Cameras) {
    Server server(33);
    server.cameras[32].valid = 1;
    server.cameras[1].valid = 1;
    ServerInformation s;
    Attach(s, &server.info);
    core::ValidCameraMask mask = s.BuildValidCameraMask();
    EXPECT_EQ(mask.cameraCount, 33u);
    // Camera 1 is bit 1 of the first word, giving 2; camera 32 is bit 0 of the second, giving 1.
    EXPECT_EQ(mask.words, (std::vector<uint32_t>{2u, 1u}));
    // This value is a mask as well, but of one word: camera 1 gives 2 and camera 32 adds nothing.
    EXPECT_EQ(s.GetCamCount(), 2);
}

// Bit 31 is both camera 31's audio and any camera's microphone; cameras beyond 31 have no bit.
TEST(ServerInformation, AudioMaskGivesEveryCameraOfTheFirstWordItsBit) {
    Server server(34);
    server.cameras[31].audioPresent = 1;
    server.cameras[33].audioPresent = 1;
    server.cameras[0].audioPresent = 1;
    ServerInformation s;
    Attach(s, &server.info);
    // Camera 33 must not wrap round to bit 1.
    EXPECT_EQ(s.GetValidAudioMask(), (1u << 31) | 1u);
}

TEST(ServerInformation, DefaultCameraIndex) {
    Server server(4);
    server.cameras[1].valid = 1;
    server.cameras[3].valid = 1;
    ServerInformation s;
    Attach(s, &server.info);
    struct Case {
        int defaultCam;
        bool autoSet;
        int index;
    };
    // DefaultCam counts from 1, so with four cameras 0, -3 and 5 are out of range and give -1 even
    // with the automatic choice on.
    const Case cases[] = {
        {2, false, 1},   // valid: DefaultCam - 1
        {1, false, -1},  // not valid, no automatic choice
        {1, true, 1},    // not valid: the first valid one
        {0, true, -1},  {-3, true, -1}, {5, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.GetDefaultCameraIndex(c.defaultCam, c.autoSet), c.index) << c.defaultCam << c.autoSet;
    // The attached record is these same entries, so the change is seen without attaching again.
    for (auto& camera : server.cameras)
        camera.valid = 0;
    EXPECT_EQ(s.GetDefaultCameraIndex(3, true), 2);  // none valid: DefaultCam - 1
}

}  // namespace
