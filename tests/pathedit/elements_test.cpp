#include <gtest/gtest.h>

#include "tests/casename.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "pathedit/elements.h"
#include "simdos/simdos.h"
#include "texts/qorin.h"

namespace {

struct FindCase {
    std::string text;
    std::string pattern;
    int offset;
    const char* why;
};

PRINT_CASE_AS_WHY(FindCase)

class FindIgnoreCase : public testing::TestWithParam<FindCase> {};

TEST_P(FindIgnoreCase, ComparesFoldedCharacters)
{
    const FindCase& c = GetParam();
    SimDos dos;
    EXPECT_EQ(findIgnoreCase(c.text.c_str(), c.pattern.c_str()), c.offset);
    EXPECT_EQ(dos.liveAllocations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindIgnoreCase, testing::ValuesIn(std::vector<FindCase>{
    {"C:\\DOS;c:\\bin", "C:\\BIN", 7, "the text's letters folded"},
    {"C:\\ＢＩＮ", "c:\\ｂｉｎ", 0, "the pattern's full-width letters folded"},
    {"ヂ", "\x83\x41", -1, "ヂ is not ア: its second byte is no letter"},
    {"表", "\\", -1, "no match inside a double-byte character"},
    {"C:\\DOS", "C:\\BIN", -1, "absent"},
    {"c:\\ｂｉｎ", "C:\\ＢＩＮ", 0, "the text's full-width letters folded"},
    {"\x83\x81", "\x83\x60", -1, "a second byte folds only behind 82h"},
    {"ｱa", "ｱA", 0, "half-width katakana is one byte: the a behind it folds"},
    {"X\x82\x81", "x\x82", 0, "a lead byte that ends the pattern takes any second byte"},
    {"x\x82", "X\x82\x60", -1, "a lead byte that ends the text matches no character"},
    {"\x82\x61;A", "a", 3, "a second byte 61h behind 82h is no letter a"},
}), CaseName());

TEST(FindIgnoreCaseMemory, NeedsNoMemory)
{
    SimDos dos;
    dos.failAllocationsAfter(0);
    EXPECT_EQ(findIgnoreCase("C:\\DOS;c:\\bin", "C:\\BIN"), 7);
    EXPECT_EQ(dos.liveAllocations(), 0);
}

class FindElement : public testing::TestWithParam<FindCase> {};

TEST_P(FindElement, MatchesWholeElementsOnly)
{
    const FindCase& c = GetParam();
    SimDos dos;
    EXPECT_EQ(findElement(c.text.c_str(), c.pattern.c_str()), c.offset);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindElement, testing::ValuesIn(std::vector<FindCase>{
    {"C:\\DOS;C:\\BIN", "C:\\DOS", 0, "the first element"},
    {"C:\\DOS;C:\\BIN", "C:\\BIN", 7, "the last element"},
    {"c:\\dos", "C:\\DOS", 0, "case ignored"},
    {";C:\\X;", "C:\\X", 1, "between empty elements"},
    {"C:\\TOOLS\\BIN;C:\\BIN", "\\BIN", -1, "the end of a longer element"},
    {"C:\\BIN\\X;C:\\BIN", "C:\\BIN", 9, "after the start of a longer element"},
    {"C:\\TOOLS\\BIN;\\BIN", "\\BIN", 13, "after the end of a longer element"},
    {"C:\\DOSX", "C:\\DOS", -1, "a longer element only"},
    {"C:\\A;C:\\B;C:\\C", "C:\\A;C:\\B", 0, "a pattern with ; matches adjacent elements"},
    {"C:\\A;C:\\B", "C:\\A;", -1, "a trailing ; is followed by an element"},
    {"表X;表", "表", 4, "the search resumes behind a whole character"},
    {"", "C:\\X", -1, "an empty value"},
}), CaseName());

TEST(FindElementMemory, NeedsNoMemoryForLaterSearches)
{
    SimDos dos;
    dos.failAllocationsAfter(0);  // the first occurrence is no whole element
    EXPECT_EQ(findElement("C:\\BIN\\X;C:\\BIN", "C:\\BIN"), 9);
    EXPECT_EQ(dos.liveAllocations(), 0);
}

struct CutCase {
    std::string text;
    int start;
    int count;
    std::string after;
    const char* why;
};

PRINT_CASE_AS_WHY(CutCase)

class CutElement : public testing::TestWithParam<CutCase> {};

TEST_P(CutElement, RemovesTheElementAndTheSeparatorsBehindIt)
{
    const CutCase& c = GetParam();
    std::string buffer = c.text;
    char* start = &buffer[0] + c.start;
    EXPECT_EQ(cutElement(start, (uint16_t)c.count), start);
    EXPECT_EQ(std::string(buffer.c_str()), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, CutElement, testing::ValuesIn(std::vector<CutCase>{
    {"C:\\A;C:\\B;;;C:\\C", 5, 4, "C:\\A;C:\\C", "the run of ; behind goes"},
    {"C:\\A;C:\\B;", 5, 4, "C:\\A;", "a ; in front stays"},
    {"C:\\B;;C:\\A;;", 0, 4, "C:\\A", "trailing ; go"},
    {"C:\\B", 0, 4, "", "the only element"},
}), CaseName());

TEST(DropTrailingSeparators, LeavesTheRest)
{
    const char* cases[][2] = {{"A;;", "A"}, {";;", ""}, {";A", ";A"}, {"", ""}};
    for (auto& c : cases) {
        std::string buffer = c[0];
        dropTrailingSeparators(&buffer[0]);
        EXPECT_EQ(std::string(buffer.c_str()), c[1]) << c[0];
    }
}

TEST(InsertFront, MovesTheTargetBehindThePrefix)
{
    const char* cases[][3] = {
        {"C:\\DOS", "C:\\BIN;", "C:\\BIN;C:\\DOS"},
        {"", "C:\\X", "C:\\X"},
        {"abc", "", "abc"},
        {"a", "bcdefgh", "bcdefgha"},  // the prefix is longer than the target
    };
    for (auto& c : cases) {
        char buffer[32];
        snprintf(buffer, sizeof buffer, "%s", c[0]);
        EXPECT_EQ(insertFront(buffer, c[1]), buffer);
        EXPECT_EQ(std::string(buffer), c[2]) << c[0] << " " << c[1];
    }
}

TEST(ReportExisting, WritesTheNoticeToStandardOutput)
{
    SimDos dos;
    reportExisting("C:\\BIN");
    EXPECT_EQ(dos.out, texts::qorin::alreadyExistsCrLf("C:\\BIN"));
    EXPECT_EQ(dos.err, "");
}

}  // namespace
