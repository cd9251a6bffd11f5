/*
 * Checks how the free share of a limit on tasks is worked out, first in pieces and then as a
 * whole. Tables of rows feed texts to the parsers and numbers to the percentage; TaskLimit then
 * runs over fixture folders that take the place of /proc and the cgroup mount. There the smallest
 * free share among the limited levels is expected, the system-wide thread figures when no level
 * sets a limit, and 100 when those cannot be read either. The last fixture rewrites files between
 * calls on one object to show that each call reads them again.
 */
#include "platform/proc/task_limit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

// The macro must expand to a string literal, since it is joined to the next one at compile time.
// The slash at the end lets a fixture's name be appended directly.
const std::string kFixtures = KALUPA_PROC_FIXTURES "/tasks/";

// An empty hierarchy and a missing one differ: "" is the unified hierarchy, nullopt means that
// nothing was found. The path is compared only when something was found.
struct CgroupRow {
    const char* name;
    std::string text;
    std::optional<std::string> hierarchy;  // nullopt: no pids cgroup found
    std::string path;
};

// GoogleTest finds this overload through the row's namespace, so it must stay in the same one as
// the type. Failures then show the row's name instead of its raw bytes.
void PrintTo(const CgroupRow& row, std::ostream* out) { *out << row.name; }

class FindPidsCgroupTest : public ::testing::TestWithParam<CgroupRow> {};

TEST_P(FindPidsCgroupTest, FindsTheHierarchyAndPath) {
    const CgroupRow& row = GetParam();
    const auto found = FindPidsCgroup(row.text);
    // Stops the test when only one side has a value, so both can be dereferenced once the line
    // below has let the empty case out.
    ASSERT_EQ(found.has_value(), row.hierarchy.has_value());
    if (!found) return;
    EXPECT_EQ(found->hierarchy, *row.hierarchy);
    EXPECT_EQ(found->path, row.path);
}

// A line that lists pids wins over the "0::" line whichever comes first: the hybrid row has it
// second, the co-mounted row first. The hierarchy is then the whole controller list as written,
// "cpu,pids,memory", not just "pids". Row names become parts of test names, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, FindPidsCgroupTest,
    ::testing::Values(CgroupRow{"Unified", "0::/user.slice/user-1000.slice/session-3.scope\n", "",
                                "/user.slice/user-1000.slice/session-3.scope"},
                      CgroupRow{"UnifiedRoot", "0::/\n", "", "/"},
                      CgroupRow{"UnifiedWithoutNewline", "0::/a/b", "", "/a/b"},
                      CgroupRow{"HybridTakesPidsLine",
                                "0::/user.slice\n12:pids:/user.slice/user-1000.slice\n1:name=systemd:/user.slice\n",
                                "pids", "/user.slice/user-1000.slice"},
                      CgroupRow{"CoMountedController", "4:cpu,pids,memory:/app\n0::/\n", "cpu,pids,memory", "/app"},
                      // "pids" inside another controller's name is not the pids controller.
                      CgroupRow{"SimilarControllerName", "7:mypids,pidsx:/other\n0::/mine\n", "", "/mine"},
                      CgroupRow{"NamedHierarchyOnly", "1:name=systemd:/user.slice\n", std::nullopt, ""},
                      CgroupRow{"V1WithoutPids", "3:cpu,cpuacct:/\n4:memory:/x\n", std::nullopt, ""},
                      // A v2 line with controllers listed is not the unified hierarchy.
                      CgroupRow{"ZeroWithControllers", "0:cpu:/x\n", std::nullopt, ""},
                      CgroupRow{"RelativePath", "0::user.slice\n", std::nullopt, ""},
                      CgroupRow{"Empty", "", std::nullopt, ""},
                      CgroupRow{"Garbage", "hello\n::\n:\n", std::nullopt, ""}),
    [](const ::testing::TestParamInfo<CgroupRow>& info) { return std::string(info.param.name); });

// The levels run from the innermost folder out to the mount, and their order is compared too. An
// empty list means that the path was refused.
struct LevelsRow {
    const char* name;
    std::string path;
    std::vector<std::string> levels;
};

void PrintTo(const LevelsRow& row, std::ostream* out) { *out << row.name; }

class CgroupLevelsTest : public ::testing::TestWithParam<LevelsRow> {};

TEST_P(CgroupLevelsTest, WalksUpToTheRoot) {
    EXPECT_EQ(CgroupLevels("/cg", GetParam().path), GetParam().levels);
}

// The root gives the mount alone, and a doubled slash adds no level of its own. "/a/../../b" goes
// down to a, back to the root and then above it, so it gives nothing at all, not even the mount.
INSTANTIATE_TEST_SUITE_P(
    Rows, CgroupLevelsTest,
    ::testing::Values(LevelsRow{"Root", "/", {"/cg"}},
                      LevelsRow{"Nested", "/a/b/c", {"/cg/a/b/c", "/cg/a/b", "/cg/a", "/cg"}},
                      LevelsRow{"DoubledAndTrailingSlashes", "/a//b/", {"/cg/a/b", "/cg/a", "/cg"}},
                      LevelsRow{"NamesWithDots", "/user@1000.service/app.slice",
                                {"/cg/user@1000.service/app.slice", "/cg/user@1000.service", "/cg"}},
                      // Outside the cgroup namespace's root: not reachable below the mount.
                      LevelsRow{"ClimbsOut", "/../sibling", {}},
                      LevelsRow{"ClimbsOutLater", "/a/../../b", {}},
                      LevelsRow{"Relative", "a/b", {}},
                      LevelsRow{"Empty", "", {}}),
    [](const ::testing::TestParamInfo<LevelsRow>& info) { return std::string(info.param.name); });

// One text goes to both parsers. Their answers part only on "max", which is a limit (kNoTaskLimit)
// but not a count.
struct ValueRow {
    std::string text;
    std::optional<std::uint64_t> pidsMax;
    std::optional<std::uint64_t> count;
};

// PrintToString quotes the text and escapes its newlines, so that the empty row and the "\n" row
// can be told apart in a failure.
void PrintTo(const ValueRow& row, std::ostream* out) { *out << ::testing::PrintToString(row.text); }

class TaskValueTest : public ::testing::TestWithParam<ValueRow> {};

TEST_P(TaskValueTest, ParsesPidsMaxAndCount) {
    EXPECT_EQ(ParsePidsMax(GetParam().text), GetParam().pidsMax) << GetParam().text;
    EXPECT_EQ(ParseCount(GetParam().text), GetParam().count) << GetParam().text;
}

// Blanks around a number are skipped, but anything else beside the digits refuses the whole text,
// a sign included. 18446744073709551616 is 2^64, one more than 64 bits hold: wrapped around it
// would become 0, a limit that forbids every task. "max" counts only as the whole word in lower
// case.
INSTANTIATE_TEST_SUITE_P(Rows, TaskValueTest,
                         ::testing::Values(ValueRow{"max\n", kNoTaskLimit, std::nullopt},
                                           ValueRow{"max", kNoTaskLimit, std::nullopt},
                                           ValueRow{"4915\n", 4915, 4915}, ValueRow{"0\n", 0, 0},
                                           ValueRow{"  12 \n", 12, 12},
                                           ValueRow{"18446744073709551616\n", std::nullopt, std::nullopt},
                                           ValueRow{"-1\n", std::nullopt, std::nullopt},
                                           ValueRow{"+5\n", std::nullopt, std::nullopt},
                                           ValueRow{"12ab\n", std::nullopt, std::nullopt},
                                           ValueRow{"1 2\n", std::nullopt, std::nullopt},
                                           ValueRow{"maximum\n", std::nullopt, std::nullopt},
                                           ValueRow{"MAX\n", std::nullopt, std::nullopt},
                                           ValueRow{"\n", std::nullopt, std::nullopt},
                                           ValueRow{"", std::nullopt, std::nullopt}));

// The threads are the number after the slash in the fourth field: 224 in "2/224".
struct LoadavgRow {
    std::string text;
    std::optional<std::uint64_t> threads;
};

void PrintTo(const LoadavgRow& row, std::ostream* out) { *out << ::testing::PrintToString(row.text); }

class LoadavgTest : public ::testing::TestWithParam<LoadavgRow> {};

TEST_P(LoadavgTest, GivesTheThreadCount) {
    EXPECT_EQ(ParseLoadavgThreads(GetParam().text), GetParam().threads) << GetParam().text;
}

// The text may end right after the count, as in "1/3", but both sides of the slash need a number.
// A carriage return belongs to its field, so it does no harm in the first one, which is skipped,
// while "22\r4" is no number. The literal after \xC3 is split because a hex escape would otherwise
// take the digits 11 as well.
INSTANTIATE_TEST_SUITE_P(Rows, LoadavgTest,
                         ::testing::Values(LoadavgRow{"0.11 0.05 0.01 2/224 4915\n", 224},
                                           LoadavgRow{"12.50 9.03 7.77 17/123456 3999999\n", 123456},
                                           LoadavgRow{"0.00 0.00 0.00 1/3", 3},
                                           // Fields read eight characters at a time: runs of
                                           // blanks and tabs, a field of eight characters
                                           // and of nine, other control characters within a
                                           // field (its own, not an end), a byte above 0x7F.
                                           LoadavgRow{"0.11\t0.05  0.01 \t2/224 4915\n", 224},
                                           LoadavgRow{"12345678 0.01 0.05 2/224\n", 224},
                                           LoadavgRow{"100000.00 0.01 0.05 2/224 4915\n", 224},
                                           LoadavgRow{"0.11\r 0.05 0.01 2/224 4915\n", 224},
                                           LoadavgRow{"0.\xC3" "11 0.05 0.01 2/224 4915\n", 224},
                                           LoadavgRow{"0.00 0.01 0.05 2/22\r4 4915\n", std::nullopt},
                                           LoadavgRow{"0.00 0.01 0.05\n", std::nullopt},
                                           LoadavgRow{"0.00 0.01 0.05 224 4915\n", std::nullopt},
                                           LoadavgRow{"0.00 0.01 0.05 /224 4915\n", std::nullopt},
                                           LoadavgRow{"0.00 0.01 0.05 2/ 4915\n", std::nullopt},
                                           LoadavgRow{"0.00 0.01 0.05 2/x 4915\n", std::nullopt},
                                           LoadavgRow{"", std::nullopt}));

// The percentage is the part of the limit still free, from 0 to 100, not the part in use.
struct PercentRow {
    std::uint64_t limit;
    std::uint64_t current;
    std::int32_t percent;
};

void PrintTo(const PercentRow& row, std::ostream* out) { *out << row.current << " of " << row.limit << " used"; }

class FreeTaskPercentTest : public ::testing::TestWithParam<PercentRow> {};

TEST_P(FreeTaskPercentTest, FloorsTheFreeShare) {
    EXPECT_EQ(FreeTaskPercent(GetParam().limit, GetParam().current), GetParam().percent)
        << GetParam().limit << " " << GetParam().current;
}

// For 3 and 2 one third is free, 33.3, floored to 33. With 150 in use of 100 the unsigned
// difference would wrap to a huge number, so that case must be caught before subtracting. Halving
// the huge limit rounds the used part down, so at least half stays free and the result is 50.
INSTANTIATE_TEST_SUITE_P(Rows, FreeTaskPercentTest,
                         ::testing::Values(PercentRow{1000, 250, 75}, PercentRow{1000, 0, 100},
                                           PercentRow{1000, 1, 99},  // 99.9 is floored, not rounded
                                           PercentRow{3, 2, 33}, PercentRow{1000, 1000, 0},
                                           // pids.current passes pids.max when a limit is lowered.
                                           PercentRow{100, 150, 0},
                                           // A limit of 0 forbids every new task: nothing is free.
                                           PercentRow{0, 0, 0},
                                           // Huge counts must not overflow the product.
                                           PercentRow{kNoTaskLimit - 1, 0, 100},
                                           PercentRow{kNoTaskLimit - 1, (kNoTaskLimit - 1) / 2, 50}));

// The fixture is a folder below kFixtures and also the test's name, so it may hold only letters,
// digits and underscores.
struct TreeRow {
    const char* fixture;
    std::int32_t percent;
};

void PrintTo(const TreeRow& row, std::ostream* out) { *out << row.fixture; }

class TaskLimitTreeTest : public ::testing::TestWithParam<TreeRow> {};

TEST_P(TaskLimitTreeTest, GivesTheTightestFreeShare) {
    const std::string root = kFixtures + GetParam().fixture;
    TaskLimit limit(root + "/proc", root + "/cgroup");
    EXPECT_EQ(limit.FreePercent(), GetParam().percent);
    // A second call reads the same files again and gives the same figure.
    EXPECT_EQ(limit.FreePercent(), GetParam().percent);
}

// Shares are compared, not numbers of free tasks. In the nested tree the slice has 1813 tasks free
// against 45 and 50 on the inner levels, yet 1813 of 10813 is 16.7 %, the smallest share, floored
// to 16. In the v1 tree 277 of 400 is 69.25 %, floored to 69.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, TaskLimitTreeTest,
    ::testing::Values(
        // 1000 on the user's slice with 250 in use; the levels above and below say "max".
        TreeRow{"v2_one_limit", 75},
        // Limits on three levels: the scope 50/5 (90 %), user@1000.service 200/150 (25 %),
        // the user's slice 10813/9000 (16 %): the outermost is the tightest.
        TreeRow{"v2_nested_limits", 16},
        // Every level "max": threads-max 1000 against 300 threads.
        TreeRow{"v2_no_limit", 70},
        // The v1 pids mount's 400/123; the unified path's tighter 10/9 is not looked at.
        TreeRow{"v1_pids", 69},
        // The unreadable inner level is passed over; the parent's 100/60 counts.
        TreeRow{"v2_bad_level", 40},
        // No limit, and the fallback's own files are garbage too.
        TreeRow{"garbage", 100},
        TreeRow{"no_limit_bad_loadavg", 100},
        // No cgroup to be found: threads-max 2000 against 500 threads.
        TreeRow{"no_cgroup_line", 75}),
    [](const ::testing::TestParamInfo<TreeRow>& info) { return std::string(info.param.fixture); });

TEST(TaskLimit, MissingTreesGiveOneHundred) {
    // With neither tree there, no limit is known, and that counts as everything free rather than
    // as an error.
    TaskLimit limit("/nonexistent/kalupa/proc", "/nonexistent/kalupa/cgroup");
    EXPECT_EQ(limit.FreePercent(), 100);
}

TEST(TaskLimit, RealSystemIsInRange) {
    TaskLimit limit;
    // The figure depends on the machine that runs the test, so only its range can be checked.
    const std::int32_t percent = limit.FreePercent();
    EXPECT_GE(percent, 0);
    EXPECT_LE(percent, 100);
}

// A copy of a fixture tree whose files the test rewrites between readings.
class TaskLimitChangingTreeTest : public ::testing::Test {
protected:
    // Works on a copy so that the shared fixture stays as it is for the other tests. This form of
    // copy throws on failure, which fails the test before it runs on half a tree.
    void SetUp() override {
        std::filesystem::copy(kFixtures + "v2_one_limit", root_, std::filesystem::copy_options::recursive);
    }

    // The path must not begin with a slash: joining an absolute path would drop root_ and write
    // outside the copy.
    void Write(const std::string& relativePath, const std::string& text) const {
        testing::WriteBytes((root_ / relativePath).string(), text);
    }

    testing::TemporaryFolder folder_;
    // Declared after folder_, which it calls while being initialised.
    std::filesystem::path root_ = folder_.File("tree");
    const std::string slice_ = "cgroup/user.slice/user-1000.slice/";
};

TEST_F(TaskLimitChangingTreeTest, EveryCallReadsAfresh) {
    // The same object serves every step below, so a value kept from an earlier call would show up
    // as a wrong figure.
    TaskLimit limit((root_ / "proc").string(), (root_ / "cgroup").string());
    EXPECT_EQ(limit.FreePercent(), 75);

    // One task of 1000 is still free, 0.1 %, which floors to 0.
    Write(slice_ + "pids.current", "999\n");
    EXPECT_EQ(limit.FreePercent(), 0);

    // More in use than the limit allows still gives 0, not a negative or wrapped figure.
    Write(slice_ + "pids.current", "1200\n");
    EXPECT_EQ(limit.FreePercent(), 0);

    // 995 of 1000 free is 99.5 %, floored to 99.
    Write(slice_ + "pids.current", "5\n");
    EXPECT_EQ(limit.FreePercent(), 99);

    // The limit lifted: threads-max 192689 against 224 threads.
    Write(slice_ + "pids.max", "max\n");
    // 192465 of 192689 free is 99.88 %, floored. This equals the figure before it, so the loadavg
    // change that follows is what shows where the number now comes from.
    EXPECT_EQ(limit.FreePercent(), 99);
    // Leaves 96345 of 192689 free, just over half.
    Write("proc/loadavg", "0.11 0.05 0.01 2/96344 4915\n");
    EXPECT_EQ(limit.FreePercent(), 50);

    // A limit set again on a level that had none.
    Write("cgroup/user.slice/pids.max", "400\n");
    // Only the limit is written here; the count in use is the one copied from the fixture. A
    // figure of 25 means that 100 to 103 of the 400 are free, and it comes from the cgroup level
    // again, not from threads-max.
    EXPECT_EQ(limit.FreePercent(), 25);
}

}  // namespace
}  // namespace kalupa
