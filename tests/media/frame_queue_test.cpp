/*
 * Exercises the frame queue as its producers and consumers use it: a caller takes the lock, adds,
 * reads or trims frames through the object that Lock returns, and gives the lock back when that
 * object goes. AddBuffer returns the index of the new frame, or -1 when the frame is refused, and
 * index 0 is the oldest frame. The tests tell frames apart by the seconds in their time stamps.
 * They cover trimming, the upper limit, row padding, refused sizes, exhausted memory and waiting
 * for the lock.
 */
#include "media/frame_queue.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using media::CBufferControl;
using media::CVideoBuffer;

// Makes tightly packed rows of three bytes a pixel whose values count up from seed and wrap at
// 256. For 5 x 3 and seed 7 that is 45 bytes, 7 to 51, so a shifted row or byte shows up in a
// comparison.
std::vector<std::uint8_t> Pixels(int width, int height, std::uint8_t seed) {
    std::vector<std::uint8_t> p(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<std::uint8_t>(seed + i);
    return p;
}

// The second serves as the frame's label.
SYSTEMTIME Second(WORD s) {
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wSecond = s;
    return t;
}

TEST(FrameQueue, EmptyQueueHasNothingToGiveOrRemove) {
    CBufferControl queue;
    auto q = queue.Lock();
    EXPECT_EQ(q.GetCount(), 0);
    EXPECT_EQ(q.GetAt(0), nullptr);
    EXPECT_FALSE(q.RemoveHead());
    q.RemoveAllButLast();
    EXPECT_EQ(q.GetCount(), 0);
}

TEST(FrameQueue, PresenterKeepsOnlyTheNewestFrameQueued) {
    CBufferControl queue;
    auto q = queue.Lock();
    const auto pixels = Pixels(4, 2, 0);
    // While there is room, the returned index equals the number of frames queued before: 0, 1, 2.
    for (WORD s = 0; s < 3; ++s)
        EXPECT_EQ(q.AddBuffer(4, 2, pixels.data(), Second(s)), s);
    q.RemoveAllButLast();
    ASSERT_EQ(q.GetCount(), 1);
    EXPECT_EQ(q.GetAt(0)->Time().wSecond, 2);
    // With one frame left, the presenter and full screen leave it queued for the next redraw.
    q.RemoveAllButLast();
    EXPECT_EQ(q.GetCount(), 1);
}

TEST(FrameQueue, ProducerWithoutConsumerRecyclesTheOldestFrame) {
    CBufferControl queue;
    const auto pixels = Pixels(720, 480, 0);
    PROCESS_MEMORY_COUNTERS before{sizeof before};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &before, sizeof before);
    // The object returned by Lock is a temporary, so each pass takes the lock and gives it back
    // before the next.
    for (WORD s = 0; s < 300; ++s)
        queue.Lock().AddBuffer(720, 480, pixels.data(), Second(s % 60));
    // The usage counters are unsigned. The min in the check below turns a process that shrank
    // meanwhile into a growth of zero instead of a huge number.
    PROCESS_MEMORY_COUNTERS after{sizeof after};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &after, sizeof after);

    // 300 frames of 1 MB kept would be 300 MB; a few frames is all the queue may hold.
    EXPECT_LT(after.PagefileUsage - std::min(after.PagefileUsage, before.PagefileUsage), 16u << 20);
    auto q = queue.Lock();
    ASSERT_EQ(q.GetCount(), CBufferControl::kMaxFrames);
    EXPECT_EQ(q.GetAt(CBufferControl::kMaxFrames - 1)->Time().wSecond, 299 % 60);  // the newest stays
}

TEST(FrameQueue, RowsArePaddedToDibRowsWithoutReadingPastTheSource) {
    // The source ends exactly at an inaccessible page: a read past its last byte faults.
    constexpr int kWidth = 5, kHeight = 3;  // 15 bytes a row, no multiple of four
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    // Two pages: the source goes at the end of the first, and the second is made inaccessible.
    auto* block = static_cast<std::uint8_t*>(
        ::VirtualAlloc(nullptr, info.dwPageSize * 2, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(block, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(::VirtualProtect(block + info.dwPageSize, info.dwPageSize, PAGE_NOACCESS, &old));
    const auto pixels = Pixels(kWidth, kHeight, 7);
    // 45 bytes before the page boundary, so the last source byte is the last readable one. Copying
    // a padded 16 bytes for the last row would touch the next page.
    std::uint8_t* source = block + info.dwPageSize - pixels.size();
    std::copy(pixels.begin(), pixels.end(), source);

    CBufferControl queue;
    auto q = queue.Lock();
    ASSERT_EQ(q.AddBuffer(kWidth, kHeight, source, Second(0)), 0);
    const CVideoBuffer* frame = q.GetAt(0);
    // 5 pixels of 3 bytes make 15, rounded up to 16; three such rows make the 48 bytes of the
    // image.
    EXPECT_EQ(frame->Stride(), 16);
    EXPECT_EQ(frame->Header().biSizeImage, 48u);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth * 3; ++x)
            EXPECT_EQ(frame->GetData()[y * 16 + x], pixels[y * 15 + x]) << y << "," << x;
        // The sixteenth byte of each row is padding and must be zero, not a byte of the next
        // source row.
        EXPECT_EQ(frame->GetData()[y * 16 + 15], 0);
    }
    ::VirtualFree(block, 0, MEM_RELEASE);
}

TEST(FrameQueue, AbsurdSizesAreRefusedAndTheQueueKeepsItsFrames) {
    CBufferControl queue;
    auto q = queue.Lock();
    const auto pixels = Pixels(2, 2, 0);
    ASSERT_EQ(q.AddBuffer(2, 2, pixels.data(), Second(1)), 0);
    // A zero width, a negative height, a side one over the limit, and a height whose byte count no
    // longer fits 32 bits: 2 pixels pad to 8 bytes a row, times 2^30 rows is 2^33.
    for (auto [w, h] : {std::pair{0, 2}, {2, -1}, {media::kMaxFrameSide + 1, 2}, {2, 1 << 30}})
        EXPECT_EQ(q.AddBuffer(w, h, pixels.data(), Second(2)), -1) << w << "x" << h;
    ASSERT_EQ(q.GetCount(), 1);
    EXPECT_EQ(q.GetAt(0)->Time().wSecond, 1);
}

// Takes the address space in large blocks while it lives, so that no large allocation can succeed.
class AddressSpaceTaken {
  public:
    AddressSpaceTaken() {
        constexpr SIZE_T kBlock = 32u << 20;
        blocks_.reserve(256);  // more than a 32-bit process has: taking the space needs no memory
        // Reserving without committing uses up addresses but no memory. The loop ends when no free
        // stretch of 32 MB is left; smaller gaps remain, so small allocations can still succeed.
        while (void* block = ::VirtualAlloc(nullptr, kBlock, MEM_RESERVE, PAGE_NOACCESS))
            blocks_.push_back(block);
    }
    ~AddressSpaceTaken() {
        for (void* block : blocks_)
            ::VirtualFree(block, 0, MEM_RELEASE);
    }
    // A copy would release the same blocks a second time.
    AddressSpaceTaken(const AddressSpaceTaken&) = delete;
    AddressSpaceTaken& operator=(const AddressSpaceTaken&) = delete;

  private:
    std::vector<void*> blocks_;
};

// A failed AddBuffer must neither drop a frame nor spoil the one it meant to reuse. Afterwards a
// small frame goes in normally: with 2 queued it gets the next free index, and in a full queue the
// oldest makes way and it gets the last index, kMaxFrames - 1.
TEST(FrameQueue, AFrameWhoseMemoryRunsOutLeavesTheEarlierFramesIntact) {
    const auto pixels = Pixels(8, 8, 7);
    // A queue with room left, and a full one whose oldest frame would otherwise be refilled.
    for (int queued : {2, CBufferControl::kMaxFrames}) {
        CBufferControl queue;
        auto q = queue.Lock();
        for (int i = 0; i < queued; ++i)
            ASSERT_EQ(q.AddBuffer(8, 8, pixels.data(), Second(static_cast<WORD>(i))), i);
        int added = 0;
        {
            // The inner scope gives the address space back before the checks, which need memory
            // themselves.
            AddressSpaceTaken taken;
            added = q.AddBuffer(media::kMaxFrameSide, media::kMaxFrameSide, nullptr, Second(59));
        }
        EXPECT_EQ(added, -1) << queued;
        ASSERT_EQ(q.GetCount(), queued);
        for (int i = 0; i < queued; ++i) {
            const CVideoBuffer* frame = q.GetAt(i);
            EXPECT_EQ(frame->Time().wSecond, i);
            ASSERT_NE(frame->GetData(), nullptr);
            EXPECT_EQ(frame->Width(), 8);
            // Compares the first row only: 24 bytes, already a multiple of four, so the source and
            // the frame agree without padding.
            EXPECT_EQ(std::memcmp(frame->GetData(), pixels.data(), 8 * 3), 0);
        }
        // The next frame is queued as ever.
        EXPECT_EQ(q.AddBuffer(8, 8, pixels.data(), Second(30)), std::min(queued, CBufferControl::kMaxFrames - 1));
    }
}

TEST(FrameQueue, ABlackFrameWhenNoPixelsAreGiven) {
    CBufferControl queue;
    auto q = queue.Lock();
    // A row of 3 pixels is 9 bytes, padded to 12, so the loop checks the padding too.
    ASSERT_EQ(q.AddBuffer(3, 1, nullptr, Second(0)), 0);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(q.GetAt(0)->GetData()[i], 0);
}

TEST(FrameQueue, ATimedLockGivesUpWhileAnotherThreadHoldsIt) {
    CBufferControl queue;
    // held tells the test that the lock is taken, and release tells the holder to let go.
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        auto q = queue.Lock();
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(queue.Lock(std::chrono::milliseconds(0)));
    EXPECT_FALSE(queue.Lock(std::chrono::milliseconds(20)));
    release = true;
    // The join makes sure that the holder's lock is gone, so the last attempt cannot fail through
    // slow scheduling of that thread.
    holder.join();
    EXPECT_TRUE(queue.Lock(std::chrono::milliseconds(20)));
}

TEST(FrameQueue, FlushEmptiesTheQueue) {
    CBufferControl queue;
    const auto pixels = Pixels(2, 2, 0);
    // Both temporary locks are gone before Flush is called, so the test does not hold the lock
    // during it.
    queue.Lock().AddBuffer(2, 2, pixels.data(), Second(0));
    queue.Lock().AddBuffer(2, 2, pixels.data(), Second(1));
    queue.Flush();
    EXPECT_EQ(queue.Lock().GetCount(), 0);
}

}  // namespace
