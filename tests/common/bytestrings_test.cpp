/*
 * Checks the byte-string helpers at their edges: empty and null strings, bytes that only look like
 * letters or blanks, and text trimmed in its own buffer. Single calls are checked directly, while
 * trimming runs over a table whose entries give the text before and after.
 */
#include "common/bytestrings.h"

#include <gtest/gtest.h>

#include "tests/casename.h"

#include <string>

TEST(LastChar, PointsAtTheLastByteOrAtAnEmptyString)
{
    char text[] = "abc";
    char empty[] = "";
    // Comparing char pointers with EXPECT_EQ compares addresses, so this checks the position and
    // not the text.
    EXPECT_EQ(lastChar(text), text + 2);
    EXPECT_EQ(lastChar(empty), empty);
    EXPECT_EQ(lastChar(static_cast<char*>(nullptr)), nullptr);
}

TEST(EqualsIgnoreCase, FoldsOnlyAsciiLetters)
{
    EXPECT_TRUE(equalsIgnoreCase("bye", "BYE"));
    EXPECT_TRUE(equalsIgnoreCase("q!", "Q!"));
    EXPECT_FALSE(equalsIgnoreCase("bye", "bye "));
    EXPECT_FALSE(equalsIgnoreCase("by", "bye"));
    EXPECT_FALSE(equalsIgnoreCase("\x82\x81", "\x82\x60"));  // full-width a is no ASCII letter
    // These two differ by 20h just as "A" and "a" do, so folding by that bit alone would call them
    // equal.
    EXPECT_FALSE(equalsIgnoreCase("[", "{"));
}

TEST(NameEnd, IsTheFirstEqualsSignOrTheTerminator)
{
    char text[] = "A=B=C";
    char none[] = "ABC";
    char empty[] = "";
    EXPECT_EQ(nameEnd(text), text + 1);
    EXPECT_EQ(nameEnd(none), none + 3);
    EXPECT_EQ(nameEnd(empty), empty);
    const char leading[] = "=x";  // the empty name
    EXPECT_EQ(nameEnd(leading), leading);
}

// in may hold at most 30 characters, because the test puts a terminator and a marker byte behind
// it in a buffer of 32.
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
    // copy writes no terminator; the zeroed buffer supplies it.
    in.copy(buffer, in.size());
    buffer[in.size() + 1] = 'X';  // a byte behind the terminator stays
    // The result is the buffer's own start, so the remaining text has to move to the front.
    EXPECT_EQ(trimLeft(buffer), buffer) << c.why;
    EXPECT_STREQ(buffer, c.out) << c.why;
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
