/*
 * Tries the pattern at each character start of the text, from left to right.
 */
#include "pathedit/sjissearch.h"

#include "envaccess/strings.h"

const char* sjisSearch(const char* text, const char* pattern)
{
    if (!*pattern)
        return text;
    uint16_t textLength = strLength(text);
    uint16_t patternLength = strLength(pattern);
    if (!textLength || patternLength > textLength)
        return 0;
    // The last start with room for the whole pattern: 10 bytes and a pattern of 3 give offset 7.
    const char* lastStart = text + (textLength - patternLength);
    const char* start = text;
    while (start <= lastStart) {
        uint16_t i = 0;
        while (i < patternLength && start[i] == pattern[i])
            ++i;
        if (i == patternLength)
            return start;
        // A lead byte right before the terminator counts as one byte.
        start += (isLeadByte((uint8_t)start[0]) && start[1]) ? 2 : 1;
    }
    return 0;
}
