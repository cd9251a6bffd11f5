#include "platform/profile/small_file.h"

#include <gtest/gtest.h>

#include <string>

namespace kalupa {
namespace {

TEST(ReadSmallFileTest, TheLimitHoldsForWhatIsReadNotOnlyForTheSizeGiven) {
    // Kernel files say they are empty and still hold text.
    std::optional<std::string> status = ReadSmallFile("/proc/self/status", kMaxProfileFileBytes);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->starts_with("Name:"));
    EXPECT_EQ(ReadSmallFile("/proc/self/status", 16), std::nullopt);
}

}  // namespace
}  // namespace kalupa
