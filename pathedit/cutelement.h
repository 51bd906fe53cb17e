#ifndef PATHEDIT_CUTELEMENT_H
#define PATHEDIT_CUTELEMENT_H

#include <stdint.h>

// Removes in place the count characters at start (count is at most the
// length of start), then the ";" right after them and every ";" at the end
// of the string; separators in front of start stay. Returns start.
char* cutElement(char* start, uint16_t count);

// Replaces every ";" at the end of s by the terminator; returns s.
char* dropTrailingSeparators(char* s);

#endif
