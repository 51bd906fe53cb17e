#include "pathedit/findignorecase.h"

#include "envaccess/dosplatform.h"
#include "envaccess/strings.h"
#include "pathedit/sjissearch.h"
#include "pathedit/sjisupper.h"

namespace {

// An upper-cased copy of s, or null without memory.
char* upperCopy(const char* s)
{
    uint16_t n = (uint16_t)(strLength(s) + 1);
    char* copy = static_cast<char*>(allocBytes(n));
    if (!copy)
        return 0;
    copyBytes(copy, s, n);
    return sjisUpper(copy);
}

}  // namespace

int16_t findIgnoreCase(const char* text, const char* pattern)
{
    char* upperText = upperCopy(text);
    if (!upperText)
        return kOutOfMemory;
    char* upperPattern = upperCopy(pattern);
    if (!upperPattern) {
        freeBytes(upperText);
        return kOutOfMemory;
    }
    // Upper-casing keeps every length, so the offset holds for text too.
    const char* hit = sjisSearch(upperText, upperPattern);
    int16_t offset = hit ? (int16_t)(hit - upperText) : kNotFound;
    freeBytes(upperPattern);
    freeBytes(upperText);
    return offset;
}
