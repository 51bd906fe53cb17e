/*
 * Runs trimLeft over a table of strings and checks that it moves the text to the front of the
 * caller's buffer and returns that buffer, leaving the memory behind the terminator alone.
 */
#include "editor/trimleft.h"

#include <gtest/gtest.h>

#include "tests/casename.h"

#include <string>

struct TrimCase {
    const char* why;
    const char* in;
    const char* out;
};

PRINT_CASE_AS_WHY(TrimCase)

class TrimLeft : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimLeft, RemovesLeadingBlanksAndTabsOnly)
{
    const TrimCase& c = GetParam();
    char buffer[32] = {};
    std::string in = c.in;
    // copy writes no terminator; the zero-filled buffer supplies it. An input may have at most 30
    // characters, or the marker falls outside the 32 bytes.
    in.copy(buffer, in.size());
    buffer[in.size() + 1] = 'X';  // a byte behind the terminator stays
    EXPECT_EQ(trimLeft(buffer), buffer) << c.why;
    EXPECT_STREQ(buffer, c.out) << c.why;
    // The index comes from the original length, not the trimmed one.
    EXPECT_EQ(buffer[in.size() + 1], 'X') << c.why;
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimLeft,
                         testing::Values(TrimCase{"nothing to remove", "a b ", "a b "},
                                         TrimCase{"blanks and tabs mixed", " \t \ta=1", "a=1"},
                                         TrimCase{"the end is kept", "  x \t", "x \t"},
                                         TrimCase{"only blanks leave an empty string", " \t ", ""},
                                         TrimCase{"empty stays empty", "", ""},
                                         TrimCase{"the double-byte blank is no blank", "\x81\x40x",
                                                  "\x81\x40x"},
                                         TrimCase{"other control bytes stay", "\r\n x", "\r\n x"}),
                         CaseName());
