/*
 * Runs the text output and line input functions against a simulated machine, which captures both
 * output streams and supplies standard input. Each test constructs its SimDos first, since
 * platform calls need a current machine.
 */
#include "common/textio.h"

#include <gtest/gtest.h>

#include "tests/casename.h"

#include <string>
#include <vector>

#include "simdos/simdos.h"

TEST(TextOutput, LineFeedsGoOutAsCrLf)
{
    SimDos dos;
    writeString("a\nb");
    writeLine("c");
    writeLine(nullptr);  // nothing at all, not even the line feed
    writeString("d");
    writeString("\r\n");  // stays CR LF
    writeError("x\n");
    EXPECT_EQ(dos.out, "a\r\nbc\r\nd\r\n");
    EXPECT_EQ(dos.err, "x\r\n");
}

// input is a std::string so that a case can carry a NUL byte with an explicit length.
struct ReadCase {
    const char* why;
    std::string input;
    uint16_t readLimit;
    std::vector<std::string> lines;
};
PRINT_CASE_AS_WHY(ReadCase)

class LineInput : public testing::TestWithParam<ReadCase> {};

TEST_P(LineInput, FollowsTextModeRules)
{
    const ReadCase& c = GetParam();
    SimDos dos;
    dos.setInput(c.input);
    dos.setReadLimit(c.readLimit);
    LineReader reader;
    char buffer[8];
    std::vector<std::string> lines;
    // The bound makes a reader that never reports the end fail the comparison instead of hanging
    // the test.
    for (int guard = 0; guard < 100; ++guard) {
        LineStatus status = reader.readLine(buffer, sizeof buffer);
        if (status == kEndOfInput)
            break;
        // A leading "!" marks a line that was too long. Appending buffer as a C string stops at
        // the first NUL, so a line of a, NUL, b is compared as "a".
        lines.push_back(std::string(status == kLineTooLong ? "!" : "") + buffer);
    }
    EXPECT_EQ(lines, c.lines) << c.why;
    // The end of input must be reported again on a further call.
    EXPECT_EQ(reader.readLine(buffer, sizeof buffer), kEndOfInput) << c.why;
}

// With a limit of 3 the long line arrives as 123, 456, 78 and LF: seven characters fit, the 8 is
// dropped, and "ok" is still read as its own line. A limit of 1 splits CR from LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineInput,
    testing::Values(
        ReadCase{"empty input has no line", "", 0xFFFF, {}},
        ReadCase{"LF ends a line", "a\nb\n", 0xFFFF, {"a", "b"}},
        ReadCase{"CR LF gives the same lines", "a\r\nb\r\n", 0xFFFF, {"a", "b"}},
        ReadCase{"a last line without LF is a line", "a\nbc", 0xFFFF, {"a", "bc"}},
        ReadCase{"an empty line is a line", "\n\nx\n", 0xFFFF, {"", "", "x"}},
        ReadCase{"1Ah ends input, its line still counts", "a\nbc\x1A" "d\ne\n", 0xFFFF, {"a", "bc"}},
        ReadCase{"1Ah at a line start ends input", "a\n\x1A\n", 0xFFFF, {"a"}},
        ReadCase{"byte by byte reads alike", "ab\r\ncd", 1, {"ab", "cd"}},
        ReadCase{"7 bytes fit the buffer of 8", "1234567\n", 0xFFFF, {"1234567"}},
        ReadCase{"a longer line is consumed whole", "12345678\nok\n", 3, {"!1234567", "ok"}},
        ReadCase{"a NUL byte is kept in the line", std::string("a\0b\n", 4), 0xFFFF,
                 {"a"}}), CaseName());
