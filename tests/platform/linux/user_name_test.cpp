#include "platform/linux/user_name.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <string>

namespace kalupa {
namespace {

TEST(UserName, IsTheEffectiveUsersDatabaseName) {
    // The name as the user database gives it, looked up the plain way.
    const passwd* entry = ::getpwuid(::geteuid());
    ASSERT_TRUE(entry != nullptr && entry->pw_name != nullptr) << "this machine's user has no passwd entry";
    EXPECT_EQ(EffectiveUserName(), entry->pw_name);
}

}  // namespace
}  // namespace kalupa
