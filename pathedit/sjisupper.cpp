#include "pathedit/sjisupper.h"

#include "envaccess/strings.h"

namespace {

const uint8_t kFullWidthLead = 0x82;
const uint8_t kFullWidthSmallA = 0x81;
const uint8_t kFullWidthSmallZ = 0x9A;
const uint8_t kFullWidthCaseStep = 0x21;

}  // namespace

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
        uint8_t second = (uint8_t)p[1];
        if (!second)
            break;
        if (c == kFullWidthLead && second >= kFullWidthSmallA && second <= kFullWidthSmallZ)
            p[1] = (char)(second - kFullWidthCaseStep);
        p += 2;
    }
    return text;
}
