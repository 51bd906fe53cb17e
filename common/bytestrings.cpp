#include "common/bytestrings.h"

char* lastChar(char* s)
{
    if (!s || !*s)
        return s;
    while (s[1])
        ++s;
    return s;
}

const char* lastChar(const char* s) { return lastChar(const_cast<char*>(s)); }

char* nameEnd(char* s)
{
    while (*s && *s != '=')
        ++s;
    return s;
}

const char* nameEnd(const char* s) { return nameEnd(const_cast<char*>(s)); }

char* trimLeft(char* s)
{
    char* rest = s;
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    if (rest != s)
        moveBytes(s, rest, (uint16_t)(strLength(rest) + 1));
    return s;
}

bool equalsIgnoreCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (asciiUpper(*a) != asciiUpper(*b))
            return false;
    return *a == *b;
}

bool equals(const char* a, const char* b)
{
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}
