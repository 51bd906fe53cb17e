#include "pathedit/sjis.h"

#include "common/bytestrings.h"

namespace {

const uint8_t kFullWidthLead = 0x82;
const uint8_t kFullWidthSmallA = 0x81;
const uint8_t kFullWidthSmallZ = 0x9A;
const uint8_t kFullWidthCaseStep = 0x21;

// True when text begins with pattern, both folded as sjisUpper folds them.
// Bytes equal once folded are both lead bytes or both not, so the
// characters of pattern begin where those of text do.
bool startsWithFolded(const char* text, const char* pattern)
{
    uint8_t lead = 0;  // the lead byte in front of the current byte, or 0
    for (; *pattern; ++text, ++pattern) {
        char t = lead ? upperSecondByte(lead, *text) : asciiUpper(*text);
        char p = lead ? upperSecondByte(lead, *pattern) : asciiUpper(*pattern);
        if (t != p)
            return false;
        lead = (!lead && isLeadByte((uint8_t)*text)) ? (uint8_t)*text : 0;
    }
    return true;
}

}  // namespace

char upperSecondByte(uint8_t lead, char second)
{
    uint8_t c = (uint8_t)second;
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
        if (!p[1])
            break;
        p[1] = upperSecondByte(c, p[1]);
        p += 2;
    }
    return text;
}

const char* sjisSearch(const char* text, const char* pattern)
{
    if (!*pattern)
        return text;
    uint16_t textLength = strLength(text);
    uint16_t patternLength = strLength(pattern);
    if (!textLength || patternLength > textLength)
        return 0;
    const char* lastStart = text + (textLength - patternLength);
    const char* start = text;
    while (start <= lastStart) {
        if (startsWithFolded(start, pattern))
            return start;
        start += (isLeadByte((uint8_t)start[0]) && start[1]) ? 2 : 1;
    }
    return 0;
}
