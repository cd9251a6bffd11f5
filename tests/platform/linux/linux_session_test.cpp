/*
 * Checks two session calls: copying the user's name into a caller's buffer, and turning exit flags
 * into requests to a login manager. The fixture gives the session a recording login manager, so a
 * test sets its answer first, makes the call, then reads which requests arrived. Both groups run
 * from tables of rows, and a row's name becomes part of the test's name.
 */
#include "platform/linux/linux_session.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/stand_ins.h"

namespace kalupa {
namespace testing {
namespace {

class LinuxSessionTest : public ::testing::Test {
protected:
    // Must stay above session_: members are built in declaration order, and session_ is built from
    // this one.
    RecordingLoginManager login_;
    LinuxSession session_{login_};
};

// The name as the user database gives it, looked up the plain way.
std::string DatabaseName() {
    // getpwuid returns storage that a later call may overwrite, so the name is copied into a
    // string at once. An empty result means there was no entry.
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr && entry->pw_name != nullptr ? entry->pw_name : "";
}

struct UserNameRow {
    const char* name;
    // The buffer size handed in, relative to the name's length with its NUL.
    int sizeMinusNeeded;
    bool fits;
};

// GoogleTest finds this by argument type and prints the row's name instead of its raw bytes.
void PrintTo(const UserNameRow& row, std::ostream* out) { *out << row.name; }

class GetUserNameTest : public LinuxSessionTest, public ::testing::WithParamInterface<UserNameRow> {};

TEST_P(GetUserNameTest, CopiesOnlyWhenTheNameFits) {
    const std::string name = DatabaseName();
    ASSERT_FALSE(name.empty());
    const std::uint32_t needed = static_cast<std::uint32_t>(name.size() + 1);
    // Added as int because the offset may be negative. For a four-letter name needed is 5, and the
    // rows give sizes 5, 65, 4 and 3.
    const std::uint32_t given = static_cast<std::uint32_t>(static_cast<int>(needed) + GetParam().sizeMinusNeeded);

    // The 64 spare bytes exceed the largest offset, 60, so the size handed in never goes past the
    // real buffer. The '#' filling makes stray writes visible.
    std::vector<char> buffer(needed + 64, '#');
    const std::vector<char> before = buffer;
    std::uint32_t size = given;
    const std::int32_t result = session_.GetUserNameA(buffer.data(), size);

    if (GetParam().fits) {
        EXPECT_NE(result, 0);
        // The size is also an output: on success it becomes the length with the NUL, even if more
        // room was offered.
        EXPECT_EQ(size, needed);
        EXPECT_EQ(std::string(buffer.data()), name);
        // Nothing written past the NUL.
        EXPECT_TRUE(std::equal(buffer.begin() + needed, buffer.end(), before.begin() + needed));
    } else {
        EXPECT_EQ(result, 0);
        // A failed call leaves the size as it was and does not report how much room is needed.
        EXPECT_EQ(size, given);
        EXPECT_EQ(buffer, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, GetUserNameTest,
                         ::testing::Values(UserNameRow{"Exact", 0, true}, UserNameRow{"Roomy", 60, true},
                                           UserNameRow{"NoRoomForTheNul", -1, false},
                                           UserNameRow{"FarTooSmall", -2, false}),
                         [](const ::testing::TestParamInfo<UserNameRow>& info) { return std::string(info.param.name); });

TEST_F(LinuxSessionTest, GetUserNameWithZeroSizeWritesNothing) {
    char buffer[4] = {'#', '#', '#', '#'};
    std::uint32_t size = 0;
    EXPECT_EQ(session_.GetUserNameA(buffer, size), 0);
    EXPECT_EQ(size, 0u);
    // The length is given because the buffer holds no NUL.
    EXPECT_EQ(std::string(buffer, 4), "####");
}

struct ExitRow {
    const char* name;
    std::uint32_t flags;
    LoginRequestResult answer;
    std::int32_t result;
    // The requests expected in order; empty when the flags are turned down without asking.
    std::vector<std::string> calls;
};

void PrintTo(const ExitRow& row, std::ostream* out) { *out << row.name; }

class ExitWindowsTest : public LinuxSessionTest, public ::testing::WithParamInterface<ExitRow> {};

TEST_P(ExitWindowsTest, AsksTheLoginManager) {
    // Rows with unsupported flags also answer Started, so their result of 0 can only come from the
    // flags.
    login_.answer = GetParam().answer;
    EXPECT_EQ(session_.ExitWindowsEx(GetParam().flags, 0), GetParam().result);
    EXPECT_EQ(login_.requests, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExitWindowsTest,
    ::testing::Values(ExitRow{"LogOffStarted", EWX_LOGOFF, LoginRequestResult::Started, 1, {"LogOff"}},
                      ExitRow{"LogOffRefused", EWX_LOGOFF, LoginRequestResult::Refused, 0, {"LogOff"}},
                      ExitRow{"LogOffUnreachable", EWX_LOGOFF, LoginRequestResult::Unreachable, 0, {"LogOff"}},
                      ExitRow{"ShutDownStarted", EWX_SHUTDOWN, LoginRequestResult::Started, 1, {"PowerOff"}},
                      ExitRow{"ShutDownRefused", EWX_SHUTDOWN, LoginRequestResult::Refused, 0, {"PowerOff"}},
                      ExitRow{"ShutDownUnreachable", EWX_SHUTDOWN, LoginRequestResult::Unreachable, 0, {"PowerOff"}},
                      // Reboot (2) and the force flag (4) are not asked of the login manager.
                      ExitRow{"Reboot", 2, LoginRequestResult::Started, 0, {}},
                      ExitRow{"ForcedLogOff", EWX_LOGOFF | 4, LoginRequestResult::Started, 0, {}}),
    [](const ::testing::TestParamInfo<ExitRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing
}  // namespace kalupa
