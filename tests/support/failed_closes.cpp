// Every test program ends by checking that no kernel handle of its own module failed to close. A
// failure means a handle closed twice or one that was never ours, and the same mistake made when
// the value has been handed out again closes someone else's handle, which is rarely seen where it
// happens.
#include <gtest/gtest.h>

#include <memory>

#include "win/handle.h"

namespace {

class NoFailedCloses : public ::testing::Environment {
  public:
    void TearDown() override {
        EXPECT_EQ(win::FailedCloses(), 0u) << "handles failed to close; the debugger output names each";
    }
};

[[maybe_unused]] const auto* const registered =
    ::testing::AddGlobalTestEnvironment(std::make_unique<NoFailedCloses>().release());

}  // namespace
