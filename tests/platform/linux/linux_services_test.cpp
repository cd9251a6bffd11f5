/*
 * Checks that the services object hands each kind of call to the right backend and brings the
 * answer back unchanged. Display and session calls end in two recording fakes, whose call lists
 * are compared with the expected text. The user name, profile and resource calls use the real
 * system, so their tests work with the current user, a temporary folder and a private X server.
 * Most tests share a fixture without an X connection; the one that needs real figures builds its
 * own services object.
 */
#include "platform/linux/linux_services.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/user_name.h"
#include "platform/login/login_manager.h"
#include "tests/support/xvfb_server.h"

namespace kalupa {
namespace testing {
namespace {

// Stands in for the session backend: it notes which request arrived and returns the preset answer,
// so no test ends the real session.
class FakeLoginManager : public LoginManager {
public:
    // A test sets this before the call, as the same answer serves both requests.
    LoginRequestResult answer = LoginRequestResult::Started;
    std::vector<std::string> calls;

    LoginRequestResult LogOff() override {
        calls.push_back("LogOff");
        return answer;
    }
    LoginRequestResult PowerOff() override {
        calls.push_back("PowerOff");
        return answer;
    }
};

// Records every call with its arguments and answers with a distinct number
// per call, so a swapped or dropped argument or result shows.
class RecordingDisplayCalls : public DisplayCalls {
public:
    std::vector<std::string> calls;

    std::int32_t GetCursorPos(Point& position) override {
        calls.push_back("GetCursorPos");
        // The negative coordinate shows that the sign survives the way back through the services
        // object.
        position = Point{321, -45};
        return 11;
    }
    std::int32_t GetSystemMetrics(std::int32_t index) override {
        calls.push_back("GetSystemMetrics(" + std::to_string(index) + ")");
        // The result depends on the index, so SM_CYSCREEN, which is 1, must come back as 1001.
        return 1000 + index;
    }
    std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                              std::int32_t cx, std::int32_t cy, std::uint32_t flags) override {
        // Handles are written as signed integers, which makes HWND_TOPMOST appear as -1 in the
        // expected text.
        calls.push_back("SetWindowPos(" + std::to_string(reinterpret_cast<std::intptr_t>(window)) + "," +
                        std::to_string(reinterpret_cast<std::intptr_t>(insertAfter)) + "," + std::to_string(x) + "," +
                        std::to_string(y) + "," + std::to_string(cx) + "," + std::to_string(cy) + "," +
                        std::to_string(flags) + ")");
        return 12;
    }
    std::int32_t ReleaseCapture() override {
        calls.push_back("ReleaseCapture");
        return 13;
    }
    std::int32_t SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                              std::int32_t lParam) override {
        calls.push_back("SendMessageA(" + std::to_string(reinterpret_cast<std::intptr_t>(window)) + "," +
                        std::to_string(message) + "," + std::to_string(wParam) + "," + std::to_string(lParam) + ")");
        return 14;
    }
};

// Gives each test fresh fakes, so the call lists start empty. The null connection means that no X
// server is needed.
class LinuxServicesTest : public ::testing::Test {
protected:
    RecordingDisplayCalls display_;
    FakeLoginManager login_;
    // Must stay below the two fakes: members are constructed in declaration order, and this one is
    // given both.
    LinuxServices services_{nullptr, display_, login_};
};

// The name as the user database gives it, looked up the plain way.
std::string DatabaseName() {
    // The entry belongs to the C library and a later lookup may overwrite it, so the name is
    // copied into the returned string. A user without an entry gives an empty string.
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr && entry->pw_name != nullptr ? entry->pw_name : "";
}

TEST(UserName, IsTheEffectiveUsersDatabaseName) {
    const std::string expected = DatabaseName();
    // Stops here because an empty expected name would let an equally empty result pass.
    ASSERT_FALSE(expected.empty()) << "this machine's user has no passwd entry";
    EXPECT_EQ(EffectiveUserName(), expected);
}

// One buffer size to try, and whether the name with its NUL should fit in it.
struct UserNameRow {
    const char* name;
    // The buffer size handed in, relative to the name's length with its NUL.
    int sizeMinusNeeded;
    bool fits;
};

class GetUserNameTest : public LinuxServicesTest, public ::testing::WithParamInterface<UserNameRow> {};

TEST_P(GetUserNameTest, CopiesOnlyWhenTheNameFits) {
    const std::string name = DatabaseName();
    ASSERT_FALSE(name.empty());
    const std::uint32_t needed = static_cast<std::uint32_t>(name.size() + 1);
    // The sum is taken as int because the offset may be negative. A five-letter name needs 6
    // bytes, so the rows give 6, 66, 5 and 4. Even a one-letter name gives no less than 0 for the
    // offset of -2.
    const std::uint32_t given = static_cast<std::uint32_t>(static_cast<int>(needed) + GetParam().sizeMinusNeeded);

    // The real buffer has 64 spare bytes, more than the 60 the largest row claims, so the size
    // passed in never exceeds the memory behind it when the name fits. The '#' filling makes any
    // stray write visible.
    std::vector<char> buffer(needed + 64, '#');
    const std::vector<char> before = buffer;
    std::uint32_t size = given;
    const std::int32_t result = services_.GetUserNameA(buffer.data(), size);

    if (GetParam().fits) {
        EXPECT_NE(result, 0);
        // On success the size becomes the bytes used, NUL included, even when more room was
        // offered.
        EXPECT_EQ(size, needed);
        EXPECT_EQ(std::string(buffer.data()), name);
        // Nothing written past the NUL.
        EXPECT_TRUE(std::equal(buffer.begin() + needed, buffer.end(), before.begin() + needed));
    } else {
        EXPECT_EQ(result, 0);
        // On failure neither the size nor a single byte of the buffer may change, so no cut-off
        // name is left behind.
        EXPECT_EQ(size, given);
        EXPECT_EQ(buffer, before);
    }
}

// The first two rows lie on and above the limit and the last two below it. "NoRoomForTheNul" has
// space for each letter but not for the terminator, and must still fail.
INSTANTIATE_TEST_SUITE_P(Rows, GetUserNameTest,
                         ::testing::Values(UserNameRow{"Exact", 0, true}, UserNameRow{"Roomy", 60, true},
                                           UserNameRow{"NoRoomForTheNul", -1, false},
                                           UserNameRow{"FarTooSmall", -2, false}),
                         [](const ::testing::TestParamInfo<UserNameRow>& info) { return std::string(info.param.name); });

TEST_F(LinuxServicesTest, GetUserNameWithZeroSizeWritesNothing) {
    char buffer[4] = {'#', '#', '#', '#'};
    std::uint32_t size = 0;
    EXPECT_EQ(services_.GetUserNameA(buffer, size), 0);
    EXPECT_EQ(size, 0u);
    // The length is given because the untouched buffer has no NUL to stop at.
    EXPECT_EQ(std::string(buffer, 4), "####");
}

// One exit request: the flags passed in, the answer the fake gives, and the result and calls
// expected from them.
struct ExitRow {
    const char* name;
    std::uint32_t flags;
    LoginRequestResult answer;
    std::int32_t result;
    std::vector<std::string> calls;
};

class ExitWindowsTest : public LinuxServicesTest, public ::testing::WithParamInterface<ExitRow> {};

TEST_P(ExitWindowsTest, AsksTheLoginManager) {
    login_.answer = GetParam().answer;
    EXPECT_EQ(services_.ExitWindowsEx(GetParam().flags, 0), GetParam().result);
    // The whole list is compared, so a repeated request or one of the wrong kind fails as well as
    // a missing one.
    EXPECT_EQ(login_.calls, GetParam().calls);
}

// Only Started becomes 1; Refused and Unreachable both become 0. The last two rows set the answer
// to Started on purpose: their 0 can then come only from the flags being turned down before
// anything is asked.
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

TEST_F(LinuxServicesTest, DisplayCallsReachTheToolkitUnchanged) {
    // An arbitrary number serves as the handle, since the fake only prints it.
    const auto window = reinterpret_cast<WindowHandle>(static_cast<std::intptr_t>(0x5678));
    Point position;
    EXPECT_EQ(services_.GetCursorPos(position), 11);
    EXPECT_EQ(position.x, 321);
    EXPECT_EQ(position.y, -45);
    EXPECT_EQ(services_.GetSystemMetrics(SM_CYSCREEN), 1001);
    EXPECT_EQ(services_.SetWindowPos(window, HWND_TOPMOST, 1, 2, 3, 4, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE), 12);
    EXPECT_EQ(services_.ReleaseCapture(), 13);
    EXPECT_EQ(services_.SendMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, 7), 14);
    // 22136 is 0x5678 in decimal, 161 is WM_NCLBUTTONDOWN, and 19 is the three flags together: 1 +
    // 2 + 16. One list for the whole test also proves the order and that no extra call was made.
    EXPECT_EQ(display_.calls, (std::vector<std::string>{"GetCursorPos", "GetSystemMetrics(1)",
                                                         "SetWindowPos(22136,-1,1,2,3,4,19)", "ReleaseCapture",
                                                         "SendMessageA(22136,161,2,7)"}));
}

TEST_F(LinuxServicesTest, ProfileCallsReadBackWhatWasWritten) {
    // The process id keeps test runs that overlap from sharing a folder.
    const auto folder = std::filesystem::temp_directory_path() / ("kalupa-linux-profile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "Kalupa.ini").string();

    EXPECT_NE(services_.WritePrivateProfileStringA("Kalupa", "X", "1200", path), 0);
    // A second key in the same section: the reads below show that adding it keeps the first.
    EXPECT_NE(services_.WritePrivateProfileStringA("Kalupa", "Wall", "blue.bmp", path), 0);
    EXPECT_EQ(services_.GetPrivateProfileStringA("Kalupa", "X", "", 255, path), "1200");
    EXPECT_EQ(services_.GetPrivateProfileStringA("Kalupa", "Wall", "", 255, path), "blue.bmp");
    // "Y" was never written, so the default comes back.
    EXPECT_EQ(services_.GetPrivateProfileStringA("Kalupa", "Y", "none", 255, path), "none");
    // The size limits the value to size - 1 bytes.
    EXPECT_EQ(services_.GetPrivateProfileStringA("Kalupa", "Wall", "", 5, path), "blue");
    // Failed EXPECT checks do not end the test, so the folder is removed after them too.
    std::filesystem::remove_all(folder);
}

TEST_F(LinuxServicesTest, UnknownResourceKindsAreFullyFree) {
    EXPECT_EQ(services_.MyGetFreeSystemResources32(3), 100);
    EXPECT_EQ(services_.MyGetFreeSystemResources32(-1), 100);
}

TEST_F(LinuxServicesTest, NoDisplayConnectionLeavesGdiFullyFree) {
    EXPECT_EQ(services_.MyGetFreeSystemResources32(kResourceGdi), 100);
}

// Builds its own objects because the fixture's services have no connection. The expected figures
// are those of the LinuxResources test, now read through the services object.
TEST(LinuxServices, RealFiguresAreSane) {
    XvfbServer server({"-maxclients", "64"});
    ASSERT_TRUE(server.IsRunning());
    xcb_connection_t* connection = xcb_connect(server.Display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    RecordingDisplayCalls display;
    FakeLoginManager login;
    {
        LinuxServices services(connection, display, login);
        // The private server holds its own client and ours: 62 of 64 free.
        EXPECT_EQ(services.MyGetFreeSystemResources32(kResourceGdi), 96);
        const std::int32_t user = services.MyGetFreeSystemResources32(kResourceUser);
        EXPECT_GE(user, 0);
        EXPECT_LE(user, 100);
        const std::int32_t system = services.MyGetFreeSystemResources32(kResourceSystem);
        EXPECT_GE(system, 0);
        EXPECT_LE(system, 96);

        MemoryStatus status;
        // Out of range on purpose, so a call that leaves the record untouched fails the check
        // below.
        status.dwMemoryLoad = 999;
        services.GlobalMemoryStatus(status);
        EXPECT_GT(status.dwTotalPhys, 0u);
        EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
        EXPECT_LE(status.dwMemoryLoad, 100u);
    }
    // The services object is already gone here, so nothing uses the connection after it is closed.
    xcb_disconnect(connection);
    // Reading figures must not send any session request.
    EXPECT_TRUE(login.calls.empty());
}

}  // namespace
}  // namespace testing
}  // namespace kalupa
