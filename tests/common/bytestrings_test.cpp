#include "common/bytestrings.h"

#include <gtest/gtest.h>

TEST(LastChar, PointsAtTheLastByteOrAtAnEmptyString)
{
    char text[] = "abc";
    char empty[] = "";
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
    EXPECT_FALSE(equalsIgnoreCase("[", "{"));
}
