#include "win/locks.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "support/open_handles.h"

namespace {

// Holds `lock` while another thread comes to wait for it (`take`), then lets it go.
template <typename Lock, typename Take>
void MakeWait(Lock& lock, Take take) {
    std::unique_lock held(lock);
    std::thread waiter([&] { take(lock); });
    ::Sleep(20);
    held.unlock();
    waiter.join();
}

// A lock that threads had to wait for, made and destroyed again and again, gives back what it took.
TEST(LocksTest, ALockThatWasWaitedForLeavesNoHandleBehind) {
    const long before = test::OpenHandles();
    for (int i = 0; i < 10; ++i) {
        auto shared = std::make_unique<win::SharedMutex>();
        MakeWait(*shared, [](win::SharedMutex& m) { std::shared_lock reader(m); });
        MakeWait(*shared, [](win::SharedMutex& m) { std::unique_lock writer(m); });
        auto recursive = std::make_unique<win::RecursiveMutex>();
        MakeWait(*recursive, [](win::RecursiveMutex& m) { std::lock_guard guard(m); });
    }
    EXPECT_EQ(test::OpenHandles(), before);
}

TEST(LocksTest, ReadersShareAndWritersExclude) {
    win::SharedMutex lock;
    std::shared_lock first(lock);
    std::shared_lock second(lock, std::try_to_lock);
    EXPECT_TRUE(second.owns_lock());
    std::unique_lock writer(lock, std::try_to_lock);
    EXPECT_FALSE(writer.owns_lock());
    first.unlock();
    second.unlock();
    EXPECT_TRUE(writer.try_lock());
    std::thread([&] { EXPECT_FALSE(lock.try_lock_shared()); }).join();
}

TEST(LocksTest, TheRecursiveLockIsTakenAgainByItsOwnerOnly) {
    win::RecursiveMutex lock;
    std::lock_guard outer(lock);
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
    std::thread([&] { EXPECT_FALSE(lock.try_lock()); }).join();
}

}  // namespace
