#include "platform/x11/x_client_table.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/xcb_connection.h"
#include "tests/support/xvfb_server.h"

namespace kalupa {
namespace {

using testing::XvfbServer;

struct MaskRow {
    std::uint32_t mask;
    int size;
};

void PrintTo(const MaskRow& row, std::ostream* out) { *out << "mask 0x" << std::hex << row.mask << std::dec << " holds " << row.size; }

class ClientTableSizeTest : public ::testing::TestWithParam<MaskRow> {};

TEST_P(ClientTableSizeTest, LeavesTheOtherBitsForClients) {
    EXPECT_EQ(ClientTableSize(GetParam().mask), GetParam().size) << std::hex << GetParam().mask;
}

INSTANTIATE_TEST_SUITE_P(Rows, ClientTableSizeTest,
                         ::testing::Values(MaskRow{0x1FFFFF, 256},   // the X server's default
                                           MaskRow{0x7FFFF, 1024}, MaskRow{0xFFFFF, 512}, MaskRow{0x3FFFFF, 128},
                                           MaskRow{0x7FFFFF, 64}, MaskRow{0x3FFFF, 2048},
                                           MaskRow{0x1FFFFFFF, 1}, MaskRow{0x1, 1 << 28},
                                           // Only the number of bits counts, not where they sit.
                                           MaskRow{0x1FFFFF << 3, 256},
                                           // No server sends these.
                                           MaskRow{0, 0}, MaskRow{0x3FFFFFFF, 0}, MaskRow{0xFFFFFFFF, 0}));

using Connection = testing::XcbConnection;

Connection Connect(const std::string& display) {
    Connection connection(xcb_connect(display.c_str(), nullptr));
    EXPECT_EQ(xcb_connection_has_error(connection.get()), 0) << display;
    return connection;
}

// The Xvfb's own server client plus the connection the table asks through.
constexpr int kBaseClients = 2;

std::int32_t ExpectedPercent(int tableSize, int clients) {
    return (tableSize - clients) * 100 / tableSize;
}

TEST(XClientTable, NoConnectionGivesOneHundred) {
    XClientTable table(nullptr);
    EXPECT_EQ(table.FreePercent(XClientTable::Caller::Gdi), 100);
}

TEST(XClientTable, FailedConnectionGivesOneHundred) {
    // Display numbers this high have no socket.
    Connection connection(xcb_connect(":65000", nullptr));
    ASSERT_NE(xcb_connection_has_error(connection.get()), 0);
    XClientTable table(connection.get());
    EXPECT_EQ(table.FreePercent(XClientTable::Caller::Gdi), 100);
}

class XClientTableServerTest : public ::testing::TestWithParam<int> {};

TEST_P(XClientTableServerTest, FreeShareFollowsTheClients) {
    const int maxClients = GetParam();
    XvfbServer server({"-maxclients", std::to_string(maxClients)});
    ASSERT_TRUE(server.IsRunning());
    Connection connection = Connect(server.Display());
    EXPECT_EQ(ClientTableSize(xcb_get_setup(connection.get())->resource_id_mask), maxClients);

    XClientTable table(connection.get());
    EXPECT_EQ(table.FreePercent(XClientTable::Caller::Gdi), ExpectedPercent(maxClients, kBaseClients));

    // Enough extra clients to move the figure by several points at every size.
    const int extra = maxClients / 8 < 40 ? maxClients / 8 : 40;
    std::vector<Connection> others;
    for (int opened = 1; opened <= extra; ++opened) {
        others.push_back(Connect(server.Display()));
        // A call answers the question the caller put at its previous call,
        // which the server may have taken before or after the new client: the
        // new client shows by the next call at the latest.
        const std::int32_t first = table.FreePercent(XClientTable::Caller::Gdi);
        ASSERT_TRUE(first == ExpectedPercent(maxClients, kBaseClients + opened - 1) ||
                    first == ExpectedPercent(maxClients, kBaseClients + opened))
            << first << " with " << opened << " opened";
        ASSERT_EQ(table.FreePercent(XClientTable::Caller::Gdi), ExpectedPercent(maxClients, kBaseClients + opened)) << opened << " opened";
    }
    EXPECT_LT(table.FreePercent(XClientTable::Caller::Gdi), ExpectedPercent(maxClients, kBaseClients));

    // The server notices closed connections on its own time; ask until it has.
    others.clear();
    std::int32_t percent = -1;
    for (int attempt = 0; attempt < 500 && percent != ExpectedPercent(maxClients, kBaseClients); ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        percent = table.FreePercent(XClientTable::Caller::Gdi);
    }
    EXPECT_EQ(percent, ExpectedPercent(maxClients, kBaseClients));
}

INSTANTIATE_TEST_SUITE_P(MaxClients, XClientTableServerTest, ::testing::Values(64, 256, 512, 2048));

TEST(XClientTable, CallersKeepTheirOwnQuestions) {
    XvfbServer server({"-maxclients", "64"});
    ASSERT_TRUE(server.IsRunning());
    Connection connection = Connect(server.Display());
    XClientTable table(connection.get());
    const std::int32_t before = ExpectedPercent(64, kBaseClients);
    EXPECT_EQ(table.FreePercent(XClientTable::Caller::System), before);
    EXPECT_EQ(table.FreePercent(XClientTable::Caller::Gdi), before);
    Connection other = Connect(server.Display());
    // Each caller's answer after the change may still be its question from
    // before it; the one after that has the new client.
    table.FreePercent(XClientTable::Caller::System);
    table.FreePercent(XClientTable::Caller::Gdi);
    EXPECT_EQ(table.FreePercent(XClientTable::Caller::System), ExpectedPercent(64, kBaseClients + 1));
    EXPECT_EQ(table.FreePercent(XClientTable::Caller::Gdi), ExpectedPercent(64, kBaseClients + 1));
}

TEST(XClientTable, ServerWithoutTheExtensionGivesOneHundred) {
    XvfbServer server({"-maxclients", "64", "-extension", "X-Resource"});
    ASSERT_TRUE(server.IsRunning());
    Connection connection = Connect(server.Display());
    XClientTable table(connection.get());
    std::vector<Connection> others;
    for (int opened = 0; opened < 10; ++opened) others.push_back(Connect(server.Display()));
    EXPECT_EQ(table.FreePercent(XClientTable::Caller::Gdi), 100);
}

TEST(XClientTable, ServerGoneGivesOneHundred) {
    XvfbServer server({"-maxclients", "64"});
    ASSERT_TRUE(server.IsRunning());
    Connection connection = Connect(server.Display());
    XClientTable table(connection.get());
    ASSERT_EQ(table.FreePercent(XClientTable::Caller::Gdi), ExpectedPercent(64, kBaseClients));
    server.Stop();
    // The answer to the question put before the server went may still be read.
    const std::int32_t last = table.FreePercent(XClientTable::Caller::Gdi);
    EXPECT_TRUE(last == 100 || last == ExpectedPercent(64, kBaseClients)) << last;
    EXPECT_EQ(table.FreePercent(XClientTable::Caller::Gdi), 100);
    EXPECT_EQ(table.FreePercent(XClientTable::Caller::Gdi), 100);
}

}  // namespace
}  // namespace kalupa
