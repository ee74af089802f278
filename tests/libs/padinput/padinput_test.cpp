// The joystick: readings turned into commands (a table of readings, no stick needed), the reader's
// registrations and thread over readings of the test's own, and the library as it is under Wine,
// where there is no stick.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "padinput/reader.h"
#include "padinput/stick_map.h"
#include "platform/padinput.h"
#include "win/handle.h"

using namespace padinput;

namespace {

StickReading At(int x, int y, std::uint32_t buttons = 0) {
    return {true, x, y, buttons};
}
const StickReading kLost{};

struct Step {
    StickReading reading;
    std::vector<StickCommand> expected;
};

void RunSteps(StickMapper& mapper, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto got = mapper.Update(steps[i].reading);
        EXPECT_EQ(got, steps[i].expected) << "step " << i << " at " << steps[i].reading.x << ", " << steps[i].reading.y;
    }
}

constexpr std::uint32_t kZoomIn = 1, kZoomOut = 2, kFocusNear = 4, kHome = 16;

TEST(StickMapper, DirectionsSpeedsAndTheReturnToCentre) {
    // Speed levels start at deflections 150, 320, 490, 660 and 830.
    StickMapper mapper;
    RunSteps(mapper, {
                         {At(0, 0), {}},
                         {At(100, -50), {}},  // inside the dead zone
                         {At(400, 0), {{kStickRight, 2}}},
                         {At(420, 10), {}},  // the same direction and speed: nothing new
                         {At(1000, 0), {{kStickRight, 5}}},
                         {At(0, -1000), {{kStickUp, 5}}},  // a new direction replaces the old
                         {At(-700, -700), {{kStickLeftUp, 5}}},
                         {At(-600, 600), {{kStickLeftDown, 5}}},
                         {At(0, 1000), {{kStickDown, 5}}},  // towards the user is down
                         {At(700, 700), {{kStickRightDown, 5}}},
                         {At(700, -700), {{kStickRightUp, 5}}},
                         {At(-1000, 0), {{kStickLeft, 5}}},
                         {At(0, 0), {{kStickLeft + kStickRelease, 5}}},
                         {At(0, 0), {}},
                     });
}

TEST(StickMapper, EdgesHaveHysteresisSoARestingStickSendsNothing) {
    StickMapper mapper;
    RunSteps(mapper, {
                         {At(330, 0), {{kStickRight, 2}}},
                         {At(300, 0), {}},  // below 320 but within the margin
                         {At(270, 0), {{kStickRight, 1}}},
                         {At(340, 0), {}},  // above 320 but within the margin
                         {At(120, 0), {}},  // below the dead zone but within the margin
                         {At(100, 0), {{kStickRight + kStickRelease, 1}}},
                         {At(140, 0), {}},                    // not yet out again
                         {At(400, 160), {{kStickRight, 2}}},  // 22 degrees down: nearest is right
                         {At(400, -190), {}},                 // 25 degrees up: past the sector, within the margin
                         {At(400, -260), {{kStickRightUp, 2}}},
                     });
}

TEST(StickMapper, ButtonsHoldAndTheLastPressedIsSent) {
    StickMapper mapper;
    RunSteps(mapper, {
                         {At(0, 0, kZoomIn), {{kStickZoomIn, kButtonValue}}},
                         {At(0, 0, kZoomIn), {}},
                         {At(0, 0), {{kStickZoomIn + kStickRelease, kButtonValue}}},
                         // The stick moves, zoom is pressed over it, and let go: the move comes back.
                         {At(-500, 0), {{kStickLeft, 3}}},
                         {At(-500, 0, kZoomOut), {{kStickZoomOut, kButtonValue}}},
                         {At(-500, 0), {{kStickZoomOut + kStickRelease, kButtonValue}, {kStickLeft, 3}}},
                         // Focus pressed over the move; the stick returns first: focus stays sent.
                         {At(-500, 0, kFocusNear), {{kStickFocusNear, kButtonValue}}},
                         {At(0, 0, kFocusNear), {}},
                         {At(0, 0), {{kStickFocusNear + kStickRelease, kButtonValue}}},
                         // Home is sent once at its press and never released.
                         {At(0, 0, kHome), {{kStickHome, kButtonValue}}},
                         {At(0, 0, kHome), {}},
                         {At(0, 0), {}},
                     });
}

TEST(StickMapper, ALostStickReleasesWhatWasHeld) {
    StickMapper mapper;
    RunSteps(mapper, {
                         {At(0, 900), {{kStickDown, 5}}},
                         {kLost, {{kStickDown + kStickRelease, 5}}},
                         {kLost, {}},
                         {At(0, 0, kZoomIn), {{kStickZoomIn, kButtonValue}}},
                         {StickReading{false, 0, 0, kZoomIn}, {{kStickZoomIn + kStickRelease, kButtonValue}}},
                     });
}

TEST(StickMapper, ReleaseEndsWhatWasSentAndTheHeldInputIsSentAgain) {
    StickMapper mapper;
    EXPECT_TRUE(mapper.Release().empty());
    EXPECT_EQ(mapper.Update(At(0, -500)), (std::vector<StickCommand>{{kStickUp, 3}}));
    EXPECT_EQ(mapper.Release(), (std::vector<StickCommand>{{kStickUp + kStickRelease, 3}}));
    EXPECT_TRUE(mapper.Release().empty());
    EXPECT_EQ(mapper.Update(At(0, -500)), (std::vector<StickCommand>{{kStickUp, 3}}));
}

TEST(StickMapper, AxesScaleFromTheirRange) {
    struct Case {
        std::uint32_t raw, low, high;
        int scaled;
    } cases[] = {
        {0, 0, 65535, -1000}, {65535, 0, 65535, 1000}, {32767, 0, 65535, 0},  {100, 100, 300, -1000},
        {200, 100, 300, 0},   {50, 100, 300, -1000},   {900, 100, 300, 1000}, {7, 5, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleAxis(c.raw, c.low, c.high), c.scaled) << c.raw;
}

// ---------------------------------------------------------------------------------------------
// The reader over readings of the test's own.

class ScriptedStick final : public StickSource {
  public:
    bool Find() override {
        std::lock_guard lock(mutex);
        ++finds;
        return present;
    }
    StickReading Read() override {
        std::lock_guard lock(mutex);
        ++reads;
        if (!present) return {};
        return reading;
    }
    void Set(StickReading r) {
        std::lock_guard lock(mutex);
        reading = r;
        present = r.present;
    }

    std::mutex mutex;
    StickReading reading;
    bool present = false;
    int finds = 0, reads = 0;
};

struct Heard {
    void* control;
    std::int32_t registration;
    int code, value;
    bool idle;
};
std::mutex heardMutex;
std::vector<Heard> heard;
StickReader* removeFromCallback = nullptr;  // set: the callback removes its registration

void __stdcall OnCommand(void* control, std::int32_t registration, std::int32_t code, std::int32_t value) {
    {
        std::lock_guard lock(heardMutex);
        heard.push_back({control, registration, code, value, false});
    }
    if (removeFromCallback) removeFromCallback->Remove(registration);
}
void __stdcall OnIdle(void* control, std::int32_t registration, std::int32_t present, std::int32_t, std::int32_t) {
    std::lock_guard lock(heardMutex);
    heard.push_back({control, registration, 0, present, true});
}

std::vector<Heard> Take() {
    std::lock_guard lock(heardMutex);
    return std::exchange(heard, {});
}

// Waits until `count` calls were heard, at most two seconds.
std::vector<Heard> WaitFor(std::size_t count) {
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard lock(heardMutex);
            if (heard.size() >= count) break;
        }
        ::Sleep(10);
    }
    return Take();
}

class Reader : public testing::Test {
  protected:
    void SetUp() override {
        Take();
        removeFromCallback = nullptr;
        auto source = std::make_unique<ScriptedStick>();
        stick = source.get();
        reader = std::make_unique<StickReader>(std::move(source), 10, 50);
        reader->SetCallbacks(&OnCommand, &OnIdle);
    }
    void TearDown() override { removeFromCallback = nullptr; }

    ScriptedStick* stick = nullptr;
    std::unique_ptr<StickReader> reader;
    int a = 0, b = 0;  // the two controls
};

TEST_F(Reader, TheSelectedControlGetsTheMovesAndASwitchReleasesTheOldOne) {
    std::int32_t slotA = -1, slotB = -1;
    const std::int32_t ra = reader->Add(&a, &slotA), rb = reader->Add(&b, &slotB);
    ASSERT_NE(ra, 0);
    ASSERT_NE(rb, 0);
    EXPECT_EQ(slotA, 0);  // no stick yet
    reader->Select(ra);

    stick->Set(At(-1000, 0));  // plugged in, pushed left
    auto calls = WaitFor(3);   // found by both, then the move
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[0].idle && calls[1].idle);
    EXPECT_EQ(slotA, 1);
    EXPECT_EQ(slotB, 1);
    EXPECT_EQ(calls[2].control, &a);
    EXPECT_EQ(calls[2].code, kStickLeft);
    EXPECT_EQ(calls[2].value, 5);

    // Selecting the other control ends the move on the first at once, on this thread.
    reader->Select(rb);
    calls = Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].control, &a);
    EXPECT_EQ(calls[0].code, kStickLeft + kStickRelease);
    // The new one gets the held move from the next reading.
    calls = WaitFor(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].control, &b);
    EXPECT_EQ(calls[0].code, kStickLeft);

    // Removing the selected control releases its move; nothing follows the removal.
    reader->Remove(rb);
    calls = Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, kStickLeft + kStickRelease);
    ::Sleep(60);
    EXPECT_TRUE(Take().empty()) << "a control that is not selected hears no moves";

    // The stick unplugged: the slot says so, once.
    stick->Set(kLost);
    calls = WaitFor(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].idle);
    EXPECT_EQ(calls[0].value, 0);
    EXPECT_EQ(slotA, 0);

    reader->Remove(ra);
    stick->Set(At(0, 1000));
    ::Sleep(120);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Reader, WithoutAStickNothingIsHeardAndTheLastRemovalStopsTheThread) {
    std::int32_t slot = -1;
    const std::int32_t r = reader->Add(&a, &slot);
    ASSERT_NE(r, 0);
    reader->Select(r);
    ::Sleep(150);
    EXPECT_EQ(slot, 0);
    EXPECT_TRUE(Take().empty());
    const DWORD start = ::GetTickCount();
    reader->Remove(r);
    EXPECT_LT(::GetTickCount() - start, 500u) << "the removal waits for the search interval";
    int finds = 0;
    {
        std::lock_guard lock(stick->mutex);
        finds = stick->finds;
    }
    ::Sleep(120);
    std::lock_guard lock(stick->mutex);
    EXPECT_EQ(stick->finds, finds) << "the thread still looks for a stick";
    EXPECT_GE(finds, 2);

    // Unknown registrations are refused.
    reader->Select(r);
    reader->Remove(r);
    reader->Select(0);
}

TEST_F(Reader, AControlMayRemoveItselfFromInsideItsCallback) {
    const std::int32_t r = reader->Add(&a, nullptr);
    reader->Select(r);
    removeFromCallback = reader.get();
    stick->Set(At(0, -800));
    auto calls = WaitFor(2);  // found (idle), the move; the callback removes itself
    ::Sleep(60);
    const auto more = Take();
    calls.insert(calls.end(), more.begin(), more.end());
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1].code, kStickUp);
    // The removal inside the move's callback sent the release too, and then nothing more.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].code, kStickUp + kStickRelease);

    // A new registration starts a new thread.
    removeFromCallback = nullptr;
    const std::int32_t again = reader->Add(&b, nullptr);
    ASSERT_NE(again, 0);
    reader->Select(again);
    calls = WaitFor(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].control, &b);
    EXPECT_EQ(calls[1].code, kStickUp);
    reader->Remove(again);
}

// ---------------------------------------------------------------------------------------------
// The library as the control loads it: Wine has no stick.

TEST(Library, WithoutAStickItReportsNoneAndStaysQuiet) {
    win::UniqueModule module(::LoadLibraryW(kLibraryFile));
    ASSERT_TRUE(module);
    auto get = [&](const char* name) { return reinterpret_cast<void*>(::GetProcAddress(module.Get(), name)); };
    auto reg = reinterpret_cast<decltype(&RegPtzStickCallbackFun)>(get("RegPtzStickCallbackFun"));
    auto regEx = reinterpret_cast<decltype(&RegPtzStickCallbackFunEx)>(get("RegPtzStickCallbackFunEx"));
    auto add = reinterpret_cast<decltype(&Parser_AddPTZStick)>(get("Parser_AddPTZStick"));
    auto select = reinterpret_cast<decltype(&Parser_SelectPTZStick)>(get("Parser_SelectPTZStick"));
    auto remove = reinterpret_cast<decltype(&Parser_RemovePTZStick)>(get("Parser_RemovePTZStick"));
    ASSERT_TRUE(reg && regEx && add && select && remove);

    Take();
    reg(&OnCommand, &OnIdle);
    regEx(nullptr);
    int control = 0;
    std::int32_t slot = -1;
    const std::int32_t r = add(&control, &slot);
    ASSERT_NE(r, 0);
    select(r);
    ::Sleep(400);
    EXPECT_EQ(slot, 0);
    EXPECT_TRUE(Take().empty());
    const DWORD start = ::GetTickCount();
    remove(r);
    EXPECT_LT(::GetTickCount() - start, 1000u);
    remove(r);
    select(12345);
    remove(-1);
}

}  // namespace
