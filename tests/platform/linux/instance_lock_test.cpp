/*
 * Takes several locks within one process, on a folder, a symbolic link to it, another folder and a
 * missing one, and checks which of them report another holder.
 */
#include "platform/linux/instance_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

TEST(InstanceLock, OneHolderPerProgramFolder) {
    testing::TemporaryFolder program, other;
    // A folder the user may only read, as an installed copy's may be.
    std::filesystem::permissions(program.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // The same folder by another name.
    std::string link = other.File("link");
    std::filesystem::create_directory_symlink(program.Path(), link);
    // Held by pointer so that it can be released in mid-test. It must come before the next two
    // locks, which are expected to find the folder taken.
    auto first = std::make_unique<InstanceLock>(program.Path());
    InstanceLock second(program.Path());
    InstanceLock byLink(link);
    InstanceLock elsewhere(other.Path());
    InstanceLock missing(other.File("missing"));
    EXPECT_FALSE(first->HeldElsewhere()) << "a folder the user may only read can be locked";
    EXPECT_TRUE(second.HeldElsewhere());
    EXPECT_TRUE(byLink.HeldElsewhere());
    EXPECT_FALSE(elsewhere.HeldElsewhere());
    EXPECT_FALSE(missing.HeldElsewhere()) << "a lock that cannot be taken does not stop the gauge";
    // The second and byLink objects still exist here, so the third lock also shows that a failed
    // attempt keeps no hold.
    first.reset();
    InstanceLock third(program.Path());
    EXPECT_FALSE(third.HeldElsewhere()) << "the lock goes with its holder";
    EXPECT_TRUE(program.Names().empty()) << "no lock file is left in the folder";
}

}  // namespace
}  // namespace kalupa
