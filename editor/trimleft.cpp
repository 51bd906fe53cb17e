/*
 * Shifts text left over its leading blanks, in place.
 */
#include "editor/trimleft.h"

#include "common/bytestrings.h"

char* trimLeft(char* s)
{
    char* rest = s;
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    // Two blanks and "ab" move 3 bytes; all blanks leave "".
    if (rest != s)
        moveBytes(s, rest, (uint16_t)(strLength(rest) + 1));
    return s;
}
