/*
 * Checks which of two resource tables FreePercentOfKind asks for a kind and what it answers from
 * them, with lambdas that stand in for the tables and record each call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/resource_kinds.h"

namespace kalupa {
namespace {

TEST(FreePercentOfKind, SystemIsTheScarcerTableAndOtherKindsReadOneHundred) {
    struct Case {
        const char* name;
        std::int32_t kind;
        std::int32_t gdi, user;
        std::int32_t expected;
        const char* asked;  // the tables asked, in the order G(DI) and U(SER)
    };
    // In the rows for one table the other holds a lower number, so taking the smaller of both
    // would show: GDI alone expects 33 beside a 1.
    const Case cases[] = {
        {"System when GDI is scarcer", kResourceSystem, 12, 80, 12, "GU"},
        {"System when USER is scarcer", kResourceSystem, 90, 7, 7, "GU"},
        {"System when both are equal", kResourceSystem, 50, 50, 50, "GU"},
        {"GDI alone", kResourceGdi, 33, 1, 33, "G"},
        {"USER alone", kResourceUser, 1, 44, 44, "U"},
        {"a kind past USER", 3, 5, 5, 100, ""},
        {"a negative kind", -1, 5, 5, 100, ""},
    };
    for (const Case& row : cases) {
        std::string asked;
        std::int32_t answer = FreePercentOfKind(
            row.kind,
            [&](std::int32_t forKind) {
                // The kind arrives unchanged, so a System row expects kResourceSystem in both
                // tables.
                EXPECT_EQ(forKind, row.kind) << row.name;
                asked += 'G';
                return row.gdi;
            },
            [&](std::int32_t forKind) {
                EXPECT_EQ(forKind, row.kind) << row.name;
                asked += 'U';
                return row.user;
            });
        EXPECT_EQ(answer, row.expected) << row.name;
        // Either order of asking passes, but a table asked twice fails, as GG is not G.
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, row.asked) << row.name << ": a table the kind does not need is not asked";
    }
}

}  // namespace
}  // namespace kalupa
