#include "pathedit/cutelement.h"

#include "envaccess/strings.h"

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
