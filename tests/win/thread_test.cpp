#include "win/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

struct Event {
    win::UniqueHandle h{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    void Set() { ::SetEvent(h.Get()); }
    bool Wait(DWORD ms) { return ::WaitForSingleObject(h.Get(), ms) == WAIT_OBJECT_0; }
};

// The stack the running thread reserved: the regions of the one allocation that holds it.
size_t ReservedStack() {
    MEMORY_BASIC_INFORMATION here{};
    ::VirtualQuery(&here, &here, sizeof(here));
    size_t size = 0;
    auto* at = static_cast<char*>(here.AllocationBase);
    MEMORY_BASIC_INFORMATION region{};
    while (::VirtualQuery(at + size, &region, sizeof(region)) && region.AllocationBase == here.AllocationBase)
        size += region.RegionSize;
    return size;
}

TEST(Thread, RunsTheBodyOnItsOwnStackAndJoinsWithOrWithoutTimeOut) {
    Event release;
    std::atomic<size_t> stack{0};
    std::atomic<DWORD> id{0};
    win::Thread thread;
    ASSERT_TRUE(thread.Start(
        [&] {
            id = ::GetCurrentThreadId();
            stack = ReservedStack();
            release.Wait(INFINITE);
        },
        512 * 1024));
    EXPECT_FALSE(thread.Start([] {}));  // one thread at a time
    EXPECT_FALSE(thread.Join(50));
    EXPECT_TRUE(thread.Joinable());
    release.Set();
    EXPECT_TRUE(thread.Join());
    EXPECT_FALSE(thread.Joinable());
    EXPECT_NE(id.load(), ::GetCurrentThreadId());
    // Wine reserves at least 1 MiB for any thread; the module's default is 2 MiB.
    EXPECT_GE(stack.load(), 512u * 1024u);
    EXPECT_LE(stack.load(), 1024u * 1024u);
}

TEST(Thread, AnExceptionEndsOnlyTheBody) {
    std::atomic<bool> ran{false};
    win::Thread thread;
    ASSERT_TRUE(thread.Start([&] {
        ran = true;
        throw std::runtime_error("lost");
    }));
    EXPECT_TRUE(thread.Join(5000));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(thread.Start([] {}));  // the object is free again
}

TEST(Thread, TheDestructorWaitsForTheBody) {
    std::atomic<bool> done{false};
    {
        win::Thread thread;
        thread.Start([&] {
            ::Sleep(100);
            done = true;
        });
    }
    EXPECT_TRUE(done);
}

TEST(Thread, ADetachedThreadRunsOnWithWhatItOwns) {
    auto release = std::make_shared<Event>();
    auto finished = std::make_shared<Event>();
    {
        win::Thread thread;
        thread.Start([release, finished] {
            release->Wait(INFINITE);
            finished->Set();
        });
        thread.Detach();
        EXPECT_FALSE(thread.Joinable());
    }
    release->Set();
    EXPECT_TRUE(finished->Wait(5000));
}

}  // namespace
