#include "platform/linux/instance_lock.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

TEST(InstanceLock, OneHolderPerProgramFolder) {
    testing::TemporaryFolder runtime;
    auto first = std::make_unique<InstanceLock>("/opt/kalupa", runtime.Path());
    InstanceLock second("/opt/kalupa", runtime.Path());
    InstanceLock elsewhere("/home/alice/kalupa", runtime.Path());
    EXPECT_FALSE(first->HeldElsewhere());
    EXPECT_TRUE(second.HeldElsewhere());
    EXPECT_FALSE(elsewhere.HeldElsewhere());
    first.reset();
    InstanceLock third("/opt/kalupa", runtime.Path());
    EXPECT_FALSE(third.HeldElsewhere()) << "the lock goes with its holder";
}

}  // namespace
}  // namespace kalupa
