/*
 * Finds elements in a ";"-separated list and edits the list in the caller's buffer. findElement
 * narrows the raw hits of findIgnoreCase to whole elements, and its offset tells where cutElement
 * can start. Cutting only shortens the string; insertFront lengthens it, within the room the
 * caller provides.
 */
#include "pathedit/elements.h"

#include "common/bytestrings.h"
#include "common/textio.h"
#include "pathedit/sjis.h"
#include "texts/qorin.h"

int16_t findIgnoreCase(const char* text, const char* pattern)
{
    const char* hit = sjisSearch(text, pattern);
    return hit ? (int16_t)(hit - text) : kNotFound;
}

int16_t findElement(const char* value, const char* pathname)
{
    uint16_t length = strLength(pathname);
    int16_t from = 0;
    for (;;) {
        int16_t found = findIgnoreCase(value + from, pathname);
        if (found == kNotFound)
            return kNotFound;
        // found counts from the resume point, so it is added back: for C:\DOS in "C:\DOSX;C:\DOS"
        // the hit at 0 fails on the X, the search resumes at 1, finds 7, and at is 8.
        int16_t at = (int16_t)(from + found);
        bool startsElement = at == 0 || value[at - 1] == ';';
        char after = value[at + length];
        if (startsElement && (after == ';' || after == 0))
            return at;
        if (!value[at])
            return kNotFound;  // an empty pathname, at the end of the value
        // Resume behind the occurrence's first character, kept whole.
        from = (int16_t)(at + ((isLeadByte((uint8_t)value[at]) && value[at + 1]) ? 2 : 1));
    }
}

namespace {

// Moves the rest of the string, terminator included, count bytes to start.
void removeFront(char* start, uint16_t count)
{
    char* rest = start + count;
    moveBytes(start, rest, (uint16_t)(strLength(rest) + 1));
}

}  // namespace

char* cutElement(char* start, uint16_t count)
{
    removeFront(start, count);
    // Cutting B from "A;B;C" leaves "A;;C"; this drops the second ";".
    while (*start == ';')
        removeFront(start, 1);
    return dropTrailingSeparators(start);
}

char* dropTrailingSeparators(char* s)
{
    for (char* last = lastChar(s); *last == ';'; last = lastChar(s))
        *last = 0;
    return s;
}

char* insertFront(char* target, const char* prefix)
{
    uint16_t n = strLength(prefix);
    // The tail moves first, since prefix is copied over its old place.
    moveBytes(target + n, target, (uint16_t)(strLength(target) + 1));
    copyBytes(target, prefix, n);
    return target;
}

void reportExisting(const char* pathname)
{
    writeString(texts::qorin::kAlreadyExistsHead);
    writeString(pathname);
    writeString(texts::qorin::kAlreadyExistsTail);
}

