/*
 * Checks upper-casing and substring search on Shift-JIS text, where the second byte of a
 * double-byte character can equal an ASCII letter or a backslash. Both tests run from tables, and
 * the rows concentrate on bytes that a plain bytewise routine would misread.
 */
#include <gtest/gtest.h>

#include "tests/casename.h"

#include <string>
#include <vector>

#include "pathedit/sjis.h"
#include "tests/shiftjis.h"

namespace {

struct UpperCase {
    const char* why;
    std::string text;
    std::string upper;
};

PRINT_CASE_AS_WHY(UpperCase)

class SjisUpper : public testing::TestWithParam<UpperCase> {};

TEST_P(SjisUpper, FoldsLettersAndKeepsDoubleByteCharactersWhole)
{
    const UpperCase& c = GetParam();
    // sjisUpper writes into its argument, so it gets a copy of the constant row; it must also
    // return the same pointer.
    std::string buffer = c.text;
    char* text = &buffer[0];
    EXPECT_EQ(sjisUpper(text), text);
    EXPECT_EQ(std::string(text), c.upper);
}

// ヂ is 83h 61h, and folding its second byte as an a would give 83h 41h, another character.
// Full-width ａ to ｚ are 82h 81h to 82h 9Ah, so the 82h 80h and 82h 9Bh row tests the neighbours on
// either side.
INSTANTIATE_TEST_SUITE_P(Cases, SjisUpper, testing::ValuesIn(std::vector<UpperCase>{
    {"ASCII letters", "c:\\bin", "C:\\BIN"},
    {"full-width letters", sjis("c:\\ｂｉｎ"), sjis("C:\\ＢＩＮ")},
    {"both ends of the full-width range", sjis("ａｚ"), sjis("ＡＺ")},
    {"just outside the full-width range", "\x82\x80\x82\x9B", "\x82\x80\x82\x9B"},
    {"second byte 61h of ヂ is no letter", sjis("ヂb"), sjis("ヂB")},
    {"second byte 5Ch of 表 stays", sjis("表x"), sjis("表X")},
    {"second byte of a lead byte from E0h", "\xE0\x61", "\xE0\x61"},
    {"half-width katakana is a single byte", sjis("ｱa"), sjis("ｱA")},
    {"a lead byte before the terminator stays", "a\x82", "A\x82"},
    {"empty", "", ""},
}), CaseName());

struct SearchCase {
    const char* why;
    std::string text;
    std::string pattern;
    int offset;  // -1: null
};

PRINT_CASE_AS_WHY(SearchCase)

class SjisSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(SjisSearch, FindsOnlyAtCharacterStarts)
{
    const SearchCase& c = GetParam();
    const char* text = c.text.c_str();
    const char* hit = sjisSearch(text, c.pattern.c_str());
    // The offset counts bytes, not characters: a match behind one double-byte character is at 2.
    EXPECT_EQ(hit ? (int)(hit - text) : -1, c.offset);
}

INSTANTIATE_TEST_SUITE_P(Cases, SjisSearch, testing::ValuesIn(std::vector<SearchCase>{
    {"an empty pattern is at the start", "abc", "", 0},
    {"an empty pattern in an empty text", "", "", 0},
    {"an empty text", "", "a", -1},
    {"a pattern longer than the text", "ab", "abc", -1},
    {"the last possible start", "C:\\DOS;C:\\BIN", "C:\\BIN", 7},
    {"letters compare folded", "C:\\DOS;C:\\BIN", "c:\\bin", 7},
    {"never inside 表 (95h 5Ch)", sjis("表"), "\\", -1},
    {"the backslash behind 表", sjis("表\\"), "\\", 2},
    {"no start on the second byte", sjis("表\\"), "\\\\", -1},
    {"the a behind ヂ (83h 61h)", sjis("ヂa"), "a", 2},
    {"a lead byte before the terminator is a start", "a\x83", "\x83", 1},
}), CaseName());

}  // namespace
