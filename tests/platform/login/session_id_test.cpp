/*
 * Runs IsSessionId over a table of accepted and refused ids, among them an empty one, path pieces,
 * separators and bytes outside ASCII.
 */
#include "platform/login/session_id.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <ostream>
#include <string>

namespace kalupa {
namespace {

struct SessionIdCase {
    std::string text;
    bool valid;
};

// Quoted, with anything but plain ASCII shown as \xNN, so a row's name stays on one line.
void PrintTo(const SessionIdCase& row, std::ostream* out) {
    *out << '"';
    // Taken as unsigned, since a signed 0xC3 would be negative and print as FFFFFFC3.
    for (unsigned char character : row.text) {
        // The space is left out on purpose of the test's range: "c7 c9" prints as "c7\x20c9".
        if (character > ' ' && character < 0x7F)
            *out << character;
        else
            *out << "\\x" << std::hex << std::uppercase << std::setw(2) << std::setfill('0')
                 << static_cast<int>(character) << std::dec;
    }
    *out << '"';
}

class SessionIdTest : public ::testing::TestWithParam<SessionIdCase> {};

TEST_P(SessionIdTest, AcceptsOnlyLettersDigitsUnderscoresAndHyphens) {
    EXPECT_EQ(IsSessionId(GetParam().text), GetParam().valid) << ::testing::PrintToString(GetParam());
}

// The last row gives its length, 5, to keep the NUL in the middle; without it the text would end
// at "c7", which is a valid id.
INSTANTIATE_TEST_SUITE_P(
    Ids, SessionIdTest,
    ::testing::Values(SessionIdCase{"2", true}, SessionIdCase{"c7", true}, SessionIdCase{"session_a-1", true},
                      SessionIdCase{"ABCxyz09", true}, SessionIdCase{"-", true},
                      SessionIdCase{"", false}, SessionIdCase{"c7 c9", false}, SessionIdCase{"../c7", false},
                      SessionIdCase{"c7/", false}, SessionIdCase{"c7.1", false}, SessionIdCase{"c7\n", false},
                      SessionIdCase{"c7;c9", false}, SessionIdCase{"*", false}, SessionIdCase{"\xC3\xA9", false},
                      SessionIdCase{std::string("c7\0c9", 5), false}));

}  // namespace
}  // namespace kalupa
