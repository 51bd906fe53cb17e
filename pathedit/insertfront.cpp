/*
 * Shifts target with its terminator first, so copying prefix overwrites nothing still needed.
 */
#include "pathedit/insertfront.h"

#include "envaccess/strings.h"

char* insertFront(char* target, const char* prefix)
{
    uint16_t n = strLength(prefix);
    moveBytes(target + n, target, (uint16_t)(strLength(target) + 1));
    copyBytes(target, prefix, n);
    return target;
}
