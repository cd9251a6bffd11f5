/*
 * Checks that the limit of ReadSmallFile is inclusive: 5000 bytes pass a limit of 5000, while 4999
 * gives nullopt and not a shortened text.
 */
#include "platform/profile/small_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

TEST(ReadSmallFileTest, AFileOfExactlyTheLimitIsRead) {
    testing::TemporaryFolder folder;
    std::string path = folder.File("file");
    testing::WriteBytes(path, std::string(5000, 'a'));
    EXPECT_EQ(ReadSmallFile(path, 5000), std::string(5000, 'a'));
    EXPECT_EQ(ReadSmallFile(path, 4999), std::nullopt);
}

}  // namespace
}  // namespace kalupa
