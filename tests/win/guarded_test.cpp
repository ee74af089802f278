#include "win/guarded.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(Guarded, TryLockGivesUpWhileAnotherThreadHoldsTheLock) {
    win::Guarded<int> value;
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        auto access = value.Lock();
        *access = 7;
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!held)
        std::this_thread::yield();
    EXPECT_FALSE(value.TryLock().has_value());
    EXPECT_FALSE(value.TryLock(std::chrono::milliseconds(20)).has_value());
    release = true;
    holder.join();
    auto access = value.TryLock();
    ASSERT_TRUE(access.has_value());
    EXPECT_EQ(**access, 7);
}

}  // namespace
