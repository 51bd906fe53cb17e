/*
 * Upper-cases in place, one character at a time; the lead byte decides how the byte after it is
 * treated.
 */
#include "pathedit/sjisupper.h"

#include "envaccess/strings.h"

namespace {

const uint8_t kFullWidthLead = 0x82;
const uint8_t kFullWidthSmallA = 0x81;
const uint8_t kFullWidthSmallZ = 0x9A;
const uint8_t kFullWidthCaseStep = 0x21;

}  // namespace

char upperSecondByte(uint8_t lead, char second)
{
    uint8_t c = (uint8_t)second;
    // For example 82h 85h becomes 82h 64h, while 85h after another lead byte is kept.
    if (lead == kFullWidthLead && c >= kFullWidthSmallA && c <= kFullWidthSmallZ)
        return (char)(c - kFullWidthCaseStep);
    return second;
}

char* sjisUpper(char* text)
{
    char* p = text;
    while (*p) {
        uint8_t c = (uint8_t)p[0];
        if (!isLeadByte(c)) {
            *p = asciiUpper(*p);
            ++p;
            continue;
        }
        // Stepping by two here would skip the terminator.
        if (!p[1])
            break;
        p[1] = upperSecondByte(c, p[1]);
        p += 2;
    }
    return text;
}
