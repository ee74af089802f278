// Scene-change detection against a detector of the test's own: the library loaded once, the
// settings read in one or two requests, the detector's uploads, the states, the relayed reports,
// and the teardown that no frame outlives.
#include "scene/scene_change.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/info_code.h"
#include "platform/io_records.h"

namespace {

namespace sc = streamclient;
using scene::SceneChangeDetection;

// The slot tells which method was called: 1 the area editor, 3 a report, 4 data, 5 a state. Frames
// are counted instead, as they come in large numbers and from another thread.
struct Call {
    int slot;
    int camera;
    int value;  // the state, the length or the width
    std::vector<uint8_t> bytes;
};

class FakeDetector final : public viewalter::SceneChangeDetector {
  public:
    // Returns the parent as the editor's window, so a null parent means that no editor is shown.
    HWND ShowAreaEditor(int camera, HWND parent) noexcept override {
        Record({1, camera, 0, {}});
        return parent;
    }
    int OnFrame(int camera, const void*, int width, int, int) noexcept override {
        // A frame after Destroy is counted apart. The counters are atomic because frames arrive on
        // a thread of their own.
        if (destroyed) lateFrames++;
        frames++;
        (void)camera, (void)width;
        return 1;
    }
    int OnReport(int camera, int length, const void* data) noexcept override {
        Record({3, camera, length, Bytes(length, data)});
        return 1;
    }
    int SetData(int camera, int length, const void* data) noexcept override {
        Record({4, camera, length, Bytes(length, data)});
        return 1;
    }
    void SetState(int camera, int state) noexcept override { Record({5, camera, state, {}}); }

    // Returns a copy made under the lock, so a test can walk through it while other calls come in.
    std::vector<Call> Calls() {
        std::lock_guard lock(mutex);
        return calls;
    }

    viewalter::SceneChangeCallback* callback = nullptr;
    std::atomic<bool> destroyed{false};
    std::atomic<int> frames{0};
    std::atomic<int> lateFrames{0};
    int creates = 0;
    int destroys = 0;

  private:
    static std::vector<uint8_t> Bytes(int length, const void* data) {
        const auto* p = static_cast<const uint8_t*>(data);
        // The pointer is not touched unless the length is positive, so a null pointer with length
        // 0 is accepted.
        return length > 0 ? std::vector<uint8_t>(p, p + length) : std::vector<uint8_t>{};
    }
    void Record(Call call) {
        std::lock_guard lock(mutex);
        if (destroyed) call.slot += 100;  // a call after the end shows as such
        calls.push_back(std::move(call));
    }
    std::mutex mutex;
    std::vector<Call> calls;
};

// Create and Destroy are plain functions without a context argument, so they reach the test's
// detector through this pointer. It has to be set before a load and stay valid until the detection
// is gone.
FakeDetector* gDetector = nullptr;

viewalter::SceneChangeDetector* __cdecl Create(viewalter::SceneChangeCallback* callback) noexcept {
    gDetector->callback = callback;
    gDetector->creates++;
    // Hands out an object the test owns. Destroy therefore frees nothing and only marks it, and
    // the counters can still be read after the teardown.
    return gDetector;
}
void __cdecl Destroy(viewalter::SceneChangeDetector*) noexcept {
    gDetector->destroys++;
    gDetector->destroyed = true;
}

struct Sent {
    int index;
    int camera;
    int command;
    std::vector<uint8_t> block;  // command 186: the whole block
    uint32_t capacity = 0;       // command 187: the room offered
    int32_t value = 0, requestCamera = 0;
};

class SceneChangeTest : public ::testing::Test {
  protected:
    SceneChangeTest() { gDetector = &detector; }
    ~SceneChangeTest() override { gDetector = nullptr; }

    // The callbacks capture the fixture, so changing camera, accept or client in a test takes
    // effect at the next call.
    std::unique_ptr<SceneChangeDetection> Make() {
        return std::make_unique<SceneChangeDetection>(SceneChangeDetection::Parts{
            .load = [this]() -> std::unique_ptr<scene::SceneChangeLoader> {
                // Counted before the library's presence is looked at, so failed attempts show up
                // too.
                ++loads;
                if (!libraryPresent) return nullptr;
                return std::make_unique<scene::SceneChangeLoader>(scene::DetectorEntries{&Create, &Destroy});
            },
            .currentCamera = [this] { return camera; },
            .serverIndex = [] { return int32_t{2}; },
            .sendCommand = [this](int32_t index, int cam, int command,
                                  void* data) { return Send(index, cam, command, data); }});
    }

    bool Send(int32_t index, int cam, int command, void* data) {
        if (!client) return false;
        Sent s{index, cam, command, {}};
        if (command == static_cast<int>(sc::InfoCode::ExtraData)) {
            sc::ExtraDataHeader header;
            // The command passes only a pointer; the total length in the header says how many
            // bytes belong to the block.
            std::memcpy(&header, data, sizeof header);
            const auto* p = static_cast<const uint8_t*>(data);
            s.block.assign(p, p + header.totalLength);
        } else if (command == static_cast<int>(sc::InfoCode::SceneChangeData)) {
            auto& request = *static_cast<sc::SceneChangeRequest*>(data);
            s.capacity = request.capacity;
            std::memcpy(&s.value, request.header + 16, 4);
            std::memcpy(&s.requestCamera, request.header + 20, 4);
            // Each request uses up one answer. With none left, the server's data have length 0.
            const std::size_t n = answers.empty() ? 0 : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            // Writes no more than the room offered; byte i holds i modulo 256, so the last byte
            // shows whether the data came whole.
            for (std::size_t i = 0; i < std::min<std::size_t>(n, request.capacity); ++i)
                request.buffer[i] = static_cast<uint8_t>(i);
            // Reports the full length even when it did not fit. With 5121 bytes and room for 5120
            // this is how the caller learns what to ask for next.
            request.returnedLength = static_cast<uint32_t>(n);
        }
        sent.push_back(std::move(s));
        // With accept false the request is still recorded and filled in, and only the result says
        // that it failed.
        return accept;
    }

    FakeDetector detector;
    bool libraryPresent = true;
    int loads = 0;
    int camera = 3;
    bool client = true;
    bool accept = true;
    std::vector<std::size_t> answers;  // the lengths the server's data have, one per request
    std::vector<Sent> sent;
};

TEST_F(SceneChangeTest, TheLibraryCallbackAndDetectorAreMadeOnceAndAFailedLoadIsTriedAgain) {
    auto scene = Make();
    libraryPresent = false;
    EXPECT_FALSE(scene->LoadSceneChange());
    EXPECT_FALSE(scene->HasDetector());
    scene->OnStatus(core::StatusCode::VideoLost);  // nothing to tell
    libraryPresent = true;
    EXPECT_TRUE(scene->LoadSceneChange());
    EXPECT_TRUE(scene->LoadSceneChange());
    // One failed load and one successful one; the third call finds the detector in place and loads
    // nothing.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(detector.creates, 1);
    ASSERT_NE(detector.callback, nullptr);
    scene->ShowAreaEditor(nullptr);
    ASSERT_EQ(detector.Calls().size(), 1u);
    EXPECT_EQ(detector.Calls()[0].slot, 1);
    EXPECT_EQ(detector.Calls()[0].camera, 3);  // the current camera
    scene.reset();
    EXPECT_EQ(detector.destroys, 1);
}

TEST_F(SceneChangeTest, TheDetectorsDataAreReadInOneRequestOrOneMoreWithRoomForThem) {
    struct Case {
        std::vector<std::size_t> answers;
        bool accept;
        size_t requests;
        uint32_t secondCapacity;
        int handed;  // the length given to the detector; -1: nothing
        BOOL result;
    };
    // 5120 bytes just fit the first request's room, while 5121 need a second request for exactly
    // that many. An empty answer is a success and is handed on with length 0.
    const Case cases[] = {
        {{5120}, true, 1, 0, 5120, TRUE},
        {{5121, 5121}, true, 2, 5121, 5121, TRUE},
        {{0}, true, 1, 0, 0, TRUE},
        // Larger than any data a server keeps: no buffer is made for it.
        {{sc::kMaxSceneChangeBytes + 1}, true, 1, 0, -1, FALSE},
        // Grown again between the two requests: what came is not the whole.
        {{6000, 7000}, true, 2, 6000, -1, FALSE},
        {{100}, false, 1, 0, -1, FALSE},
    };
    for (const Case& c : cases) {
        // A detector for each case, so its calls hold nothing from the cases before.
        FakeDetector fresh;
        gDetector = &fresh;
        auto scene = Make();
        ASSERT_TRUE(scene->LoadSceneChange());
        sent.clear();
        answers = c.answers;
        accept = c.accept;
        EXPECT_EQ(scene->FetchSceneChangeData(2, 1, 5), c.result) << c.answers[0];
        ASSERT_EQ(sent.size(), c.requests) << c.answers[0];
        EXPECT_EQ(sent[0].command, 187);
        EXPECT_EQ(sent[0].camera, 5);
        EXPECT_EQ(sent[0].index, 2);
        EXPECT_EQ(sent[0].capacity, 5120u);
        EXPECT_EQ(sent[0].value, 1);
        EXPECT_EQ(sent[0].requestCamera, 5);
        if (c.requests == 2) {
            EXPECT_EQ(sent[1].capacity, c.secondCapacity);
        }
        const auto calls = fresh.Calls();
        if (c.handed < 0) {
            EXPECT_TRUE(calls.empty()) << c.answers[0];
        } else {
            ASSERT_EQ(calls.size(), 1u) << c.answers[0];
            EXPECT_EQ(calls[0].slot, 4);
            EXPECT_EQ(calls[0].camera, 5);
            EXPECT_EQ(calls[0].value, c.handed);
            if (c.handed > 0) {
                // For 5120 bytes the last one is 5119 modulo 256, that is 255; for 5121 it is 0.
                EXPECT_EQ(calls[0].bytes.back(), static_cast<uint8_t>(c.handed - 1));
            }
        }
        // The detection must go while gDetector still points to this case's detector, because
        // Destroy works through that pointer.
        scene.reset();
        gDetector = &detector;
    }
    // Without a client object nothing is sent.
    auto scene = Make();
    client = false;
    sent.clear();
    EXPECT_EQ(scene->FetchSceneChangeData(2, 1, 5), FALSE);
    EXPECT_TRUE(sent.empty());
}

TEST_F(SceneChangeTest, AnUploadCarriesTheHeaderTheServerReadsAndItsAnswerGoesBack) {
    auto scene = Make();
    ASSERT_TRUE(scene->LoadSceneChange());
    const uint8_t data[5] = {9, 8, 7, 6, 5};
    EXPECT_EQ(detector.callback->OnDetectData(0, 5, data), 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 186);
    EXPECT_EQ(sent[0].index, 2);
    EXPECT_EQ(sent[0].camera, 3);
    const std::vector<uint8_t>& block = sent[0].block;
    // 96 bytes of header and 5 of data.
    ASSERT_EQ(block.size(), 101u);
    // Copies a 32-bit value out at a byte offset; the bytes have no alignment to rely on.
    auto word = [&](std::size_t at) {
        int32_t v;
        std::memcpy(&v, block.data() + at, 4);
        return v;
    };
    EXPECT_EQ(word(4), 101);  // the total length
    EXPECT_EQ(word(16), 1);   // the detector's output
    EXPECT_EQ(word(20), 1);
    // The camera and the length of the data, both repeated inside the block.
    EXPECT_EQ(word(24), 3);
    EXPECT_EQ(word(28), 5);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 96, block.end()), std::vector<uint8_t>(data, data + 5));

    accept = false;
    // The server's refusal goes back to the detector as 0.
    EXPECT_EQ(detector.callback->OnDetectData(0, 5, data), 0);
    // More than a server takes, or a length without data: refused unsent.
    sent.clear();
    // One byte above the limit, so it is the length check that refuses it.
    std::vector<uint8_t> huge(sc::kMaxSceneChangeBytes + 1);
    accept = true;
    EXPECT_EQ(detector.callback->OnDetectData(0, static_cast<int>(huge.size()), huge.data()), 0);
    EXPECT_EQ(detector.callback->OnDetectData(0, 4, nullptr), 0);
    EXPECT_EQ(detector.callback->OnDetectData(0, -1, data), 0);
    EXPECT_TRUE(sent.empty());
}

// A report found on a late frame of the camera current before a switch, and a Save in an editor
// that still shows it, are that camera's records.
TEST_F(SceneChangeTest, ADetectorsRecordIsUploadedForTheCameraItNames) {
    auto scene = Make();
    ASSERT_TRUE(scene->LoadSceneChange());
    viewalter::SceneChangeSettings record{};
    // The record names camera 1 while the current camera is 3, so the two results below can be
    // told apart.
    record.header = {viewalter::kRecordMagic, viewalter::kKindSettings, viewalter::kRecordVersion, 1, sizeof record};
    EXPECT_EQ(detector.callback->OnDetectData(0, sizeof record, &record), 1);
    // Without the magic the bytes are plain data whose camera field means nothing, and the current
    // camera is used.
    record.header.magic = 0;  // not a record of the detector's: the current camera's
    EXPECT_EQ(detector.callback->OnDetectData(0, sizeof record, &record), 1);
    ASSERT_EQ(sent.size(), 2u);
    std::vector<int> cameras;
    for (const Sent& s : sent) {
        int32_t labelled;
        std::memcpy(&labelled, s.block.data() + 24, 4);
        // The camera in the block's header must agree with the one the command is sent for.
        EXPECT_EQ(labelled, s.camera);
        cameras.push_back(s.camera);
    }
    EXPECT_EQ(cameras, (std::vector<int>{1, 3}));
}

// The fetch at login or after a camera change points the editor at the camera it fetched.
TEST_F(SceneChangeTest, TheEditorFollowsTheCameraWhoseDataWereFetched) {
    auto scene = Make();
    ASSERT_TRUE(scene->LoadSceneChange());
    HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
    // The empty answer still reaches the detector as data for camera 3, but no editor call
    // follows.
    scene->OnMsgSceneChangeData(0, 0);  // no editor shown yet: none is made
    EXPECT_EQ(scene->ShowAreaEditor(parent), parent);
    camera = 1;
    answers = {10};
    scene->OnMsgSceneChangeData(0, 0);
    // The failed fetch hands over no data, so camera 2 appears only with slot 1 in the list below.
    accept = false;  // a failed fetch still shows the camera whose picture the editor has
    camera = 2;
    scene->OnMsgSceneChangeData(0, 0);
    std::vector<std::pair<int, int>> calls;  // slot, camera
    for (const Call& call : detector.Calls())
        calls.emplace_back(call.slot, call.camera);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{4, 3}, {1, 3}, {4, 1}, {1, 1}, {1, 2}}));
    ::DestroyWindow(parent);
}

TEST_F(SceneChangeTest, NoticesAndTheVideosReturnSetTheCurrentCamerasState) {
    auto scene = Make();
    ASSERT_TRUE(scene->LoadSceneChange());
    scene->OnStatus(core::StatusCode::LoginRefused);
    scene->OnStatus(core::StatusCode::CannotConnect);
    scene->OnStatus(core::StatusCode::Stopped);  // no state of its own
    scene->OnStatus(core::StatusCode::VideoLost);
    scene->OnMsgSceneChangeMode(0, 0);
    scene->OnMsgSceneChangeMode(1, 0);
    std::vector<int> states;
    for (const Call& call : detector.Calls()) {
        EXPECT_EQ(call.slot, 5);
        EXPECT_EQ(call.camera, 3);
        states.push_back(call.value);
    }
    // In order: refused login 2, no connection 2, nothing for Stopped, lost video 3, then mode 0
    // gives state 1 and mode 1 gives state 3.
    EXPECT_EQ(states, (std::vector<int>{2, 2, 3, 1, 3}));
}

TEST_F(SceneChangeTest, OnlyTheCurrentCamerasReportsReachTheDetector) {
    auto scene = Make();
    const uint8_t report[3] = {1, 2, 3};
    scene->OnSceneChangeReport(3, report);  // before any detector: nothing
    ASSERT_TRUE(scene->LoadSceneChange());
    // A report of another camera and an empty one are both dropped; only the third call is passed
    // on.
    scene->OnSceneChangeReport(4, report);
    scene->OnSceneChangeReport(3, {});
    scene->OnSceneChangeReport(3, report);
    const auto calls = detector.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].slot, 3);
    EXPECT_EQ(calls[0].camera, 3);
    EXPECT_EQ(calls[0].bytes, std::vector<uint8_t>(report, report + 3));
}

TEST_F(SceneChangeTest, NoFrameOrCallReachesTheDetectorDuringOrAfterTheTeardown) {
    auto scene = Make();
    ASSERT_TRUE(scene->LoadSceneChange());
    // Three bytes a pixel; a row of 64 takes 192 bytes, already a multiple of 4, so the bitmap
    // needs no padding.
    std::vector<uint8_t> pixels(64 * 48 * 3);
    BITMAPINFOHEADER header{sizeof(header), 64, 48, 1, 24, BI_RGB};
    BITMAPINFOHEADER other = header;
    other.biBitCount = 32;
    scene->SendFrame(0, other, pixels.data());  // not the detector's format
    scene->SendFrame(0, header, nullptr);
    EXPECT_EQ(detector.frames, 0);
    std::atomic<bool> stop{false};
    std::thread frames([&] {
        while (!stop)
            scene->SendFrame(3, header, pixels.data());
    });
    // Waits until frames are really flowing, so the teardown meets a thread that is in the middle
    // of sending.
    while (detector.frames < 50)
        std::this_thread::yield();
    scene->UnloadSceneChange();
    // Read once the teardown has returned. The thread goes on calling SendFrame during the sleep,
    // and the count must not move any more.
    const int atEnd = detector.frames;
    ::Sleep(50);
    stop = true;
    // Joined before the checks, so that no SendFrame is still running when the counters are
    // compared.
    frames.join();
    EXPECT_EQ(detector.destroys, 1);
    EXPECT_EQ(detector.lateFrames, 0);
    EXPECT_EQ(detector.frames, atEnd);
    scene->OnStatus(core::StatusCode::VideoLost);
    scene->OnMsgSceneChangeMode(0, 0);
    const uint8_t report[1] = {1};
    scene->OnSceneChangeReport(3, report);
    answers = {10};
    scene->FetchSceneChangeData(2, 1, 3);
    // A call after Destroy would have been kept with 100 added to its slot, so an empty list shows
    // that none came.
    EXPECT_TRUE(detector.Calls().empty());
    scene.reset();
    // The destructor after an explicit unload does not destroy the detector a second time.
    EXPECT_EQ(detector.destroys, 1);
}

}  // namespace
